// The version 2.8 calling interface of the embedded database engine over
// the version 3 library. Only what the driver calls is served, and the few
// calls that map one to one; the other names of the old interface are not
// exported (the driver's loader leaves their places empty).
//
// Beyond the old interface, two entry points read a row typed, straight
// from the engine's buffers (sqlite_step_values, sqlite_row_values): each
// value as the engine holds it (integer, float, text or blob with its byte
// count, or NULL), without the texts of the old interface.
//
// Old-interface rules kept here: every value of a row is handed out as a
// zero-terminated text (a null pointer for NULL), with the column names
// followed by the declared column types when "PRAGMA show_datatypes = ON"
// was run on the handle; error texts are allocated by the library and
// freed by the caller with sqlite_freemem.

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db/drivers/sqlite/sqlite_typed_row.h"

// The typed row hands out the engine's own type numbers.
static_assert(svInteger == SQLITE_INTEGER && svFloat == SQLITE_FLOAT && svText == SQLITE_TEXT &&
              svBlob == SQLITE_BLOB && svNull == SQLITE_NULL);

#define MX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct TShimDatabase {
  sqlite3* Db = nullptr;
  bool ShowDatatypes = false;
  // Rows changed by the last statement run to its end (0 for statements
  // that change none, such as CREATE or SELECT).
  int LastChanges = 0;
  // Machines not finalized yet; a handle closed while some are open is
  // freed with the last of them.
  int OpenMachines = 0;
  bool Closed = false;
};

// The changes of a statement that just ended, given the engine's running
// total before it.
void SettleChanges(TShimDatabase& handle, sqlite3_int64 totalBefore) {
  handle.LastChanges =
      sqlite3_total_changes64(handle.Db) == totalBefore ? 0 : sqlite3_changes(handle.Db);
}

void ReleaseMachineOf(TShimDatabase* handle) {
  if (--handle->OpenMachines == 0 && handle->Closed) delete handle;
}


struct TShimMachine {
  TShimDatabase* Owner = nullptr;
  sqlite3_stmt* Statement = nullptr;
  int ColumnCount = 0;
  // Column names, then declared types (null where there is none).
  std::vector<const char*> Names;
  std::vector<std::string> NameTexts;
  // The current row's values: texts of the row, null for NULL.
  std::vector<const char*> Values;
  std::vector<std::string> ValueTexts;
  // The current row read typed (sqlite_step_values, sqlite_row_values).
  std::vector<TSQLiteValue> TypedValues;
  bool NamesFilled = false;
  bool Started = false;
  sqlite3_int64 TotalBefore = 0;
};

char* CopyText(const char* text) {
  if (!text) text = "";
  const size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(sqlite3_malloc64(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

void SetError(char** errorText, const char* text) {
  if (errorText) *errorText = CopyText(text);
}

// The old interface's text of a stored value: integers and texts as they
// are (texts up to a zero byte, as the old interface ends them); floating
// values in their shortest form that reads back the same double (the
// version 3 library writes only 15 digits); blobs in the form binary
// values have in the old files of the driver, a zero byte as "%0" and "%"
// as "%%", so that every byte of them arrives.
void ValueText(sqlite3_stmt* statement, int column, std::string& text) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
      char buffer[24];
      const auto result =
          std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_int64(statement, column));
      text.assign(buffer, result.ptr);
      return;
    }
    case SQLITE_FLOAT: {
      char buffer[32];
      const double value = sqlite3_column_double(statement, column);
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
      text.assign(buffer, result.ptr);
      // Whole values keep a decimal point, as the engine writes them.
      if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
      return;
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
      const auto size = static_cast<size_t>(sqlite3_column_bytes(statement, column));
      SQLiteBlobText(bytes, size, text);
      return;
    }
    default: {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      text.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
      const size_t zero = text.find('\0');
      if (zero != std::string::npos) text.resize(zero);
      return;
    }
  }
}

void FillNames(TShimMachine& vm) {
  if (vm.NamesFilled) return;
  vm.NamesFilled = true;
  const int n = vm.ColumnCount;
  vm.NameTexts.assign(static_cast<size_t>(2 * n), std::string());
  vm.Names.assign(static_cast<size_t>(2 * n), nullptr);
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(vm.Statement, i);
    vm.NameTexts[static_cast<size_t>(i)] = name ? name : "";
    vm.Names[static_cast<size_t>(i)] = vm.NameTexts[static_cast<size_t>(i)].c_str();
    if (vm.Owner->ShowDatatypes) {
      if (const char* type = sqlite3_column_decltype(vm.Statement, i)) {
        vm.NameTexts[static_cast<size_t>(n + i)] = type;
        vm.Names[static_cast<size_t>(n + i)] = vm.NameTexts[static_cast<size_t>(n + i)].c_str();
      }
    }
  }
}

// "PRAGMA show_datatypes = ON" (any letter case and spacing): the version 3
// library ignores the pragma, so the handle keeps the setting itself.
bool IsShowDatatypes(const char* sql, bool& on) {
  std::string compact;
  for (const char* p = sql; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
      compact += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 32 : *p);
  if (compact.rfind("PRAGMASHOW_DATATYPES=", 0) != 0) return false;
  const std::string value = compact.substr(21);
  on = value == "ON" || value == "1" || value == "TRUE" || value == "YES";
  return true;
}

}  // namespace

MX_EXPORT void* sqlite_open(const char* filename, int /*mode*/, char** errorText) {
  if (errorText) *errorText = nullptr;
  auto* handle = new (std::nothrow) TShimDatabase;
  if (!handle) {
    SetError(errorText, "out of memory");
    return nullptr;
  }
  // A handle is used by one thread at a time (the driver's connections
  // are), so the engine's per-call locking of the handle is left out.
  const int code =
      sqlite3_open_v2(filename ? filename : "", &handle->Db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    SetError(errorText, handle->Db ? sqlite3_errmsg(handle->Db) : sqlite3_errstr(code));
    sqlite3_close_v2(handle->Db);
    delete handle;
    return nullptr;
  }
  return handle;
}

MX_EXPORT void sqlite_close(void* db) {
  auto* handle = static_cast<TShimDatabase*>(db);
  if (!handle) return;
  // The engine closes the file once the open machines are finalized.
  sqlite3_close_v2(handle->Db);
  handle->Closed = true;
  if (handle->OpenMachines == 0) delete handle;
}

MX_EXPORT int sqlite_exec(void* db, const char* sql, void* callback, void* argument,
                          char** errorText) {
  if (errorText) *errorText = nullptr;
  auto* handle = static_cast<TShimDatabase*>(db);
  bool on = false;
  if (IsShowDatatypes(sql, on)) {
    handle->ShowDatatypes = on;
    return SQLITE_OK;
  }
  // The driver passes no callback; rows of a text run here are dropped.
  (void)argument;
  if (callback) {
    SetError(errorText, "callbacks are not supported");
    return SQLITE_MISUSE;
  }
  const sqlite3_int64 before = sqlite3_total_changes64(handle->Db);
  const int code = sqlite3_exec(handle->Db, sql, nullptr, nullptr, errorText);
  SettleChanges(*handle, before);
  return code;
}

MX_EXPORT int sqlite_last_insert_rowid(void* db) {
  return static_cast<int>(sqlite3_last_insert_rowid(static_cast<TShimDatabase*>(db)->Db));
}

MX_EXPORT int sqlite_changes(void* db) { return static_cast<TShimDatabase*>(db)->LastChanges; }

// The rows changed by the last statement alone (the old interface's
// sqlite_changes counted a whole sqlite_exec text; here both count the
// last statement run to its end).
MX_EXPORT int sqlite_last_statement_changes(void* db) {
  return static_cast<TShimDatabase*>(db)->LastChanges;
}

MX_EXPORT const char* sqlite_error_string(int code) { return sqlite3_errstr(code); }

MX_EXPORT void sqlite_interrupt(void* db) {
  sqlite3_interrupt(static_cast<TShimDatabase*>(db)->Db);
}

MX_EXPORT int sqlite_complete(const char* sql) { return sqlite3_complete(sql); }

MX_EXPORT void sqlite_busy_timeout(void* db, int milliseconds) {
  sqlite3_busy_timeout(static_cast<TShimDatabase*>(db)->Db, milliseconds);
}

MX_EXPORT void sqlite_freemem(void* pointer) { sqlite3_free(pointer); }

MX_EXPORT const char* sqlite_libversion() { return "2.8.17-compat"; }

MX_EXPORT const char* sqlite_libencoding() { return "UTF-8"; }

MX_EXPORT int sqlite_compile(void* db, const char* sql, const char** tail, void** vm,
                             char** errorText) {
  if (errorText) *errorText = nullptr;
  if (vm) *vm = nullptr;
  auto* handle = static_cast<TShimDatabase*>(db);
  sqlite3_stmt* statement = nullptr;
  const int code = sqlite3_prepare_v2(handle->Db, sql, -1, &statement, tail);
  if (code != SQLITE_OK) {
    SetError(errorText, sqlite3_errmsg(handle->Db));
    return code;
  }
  auto* machine = new (std::nothrow) TShimMachine;
  if (!machine) {
    sqlite3_finalize(statement);
    SetError(errorText, "out of memory");
    return SQLITE_NOMEM;
  }
  machine->Owner = handle;
  machine->Statement = statement;
  machine->ColumnCount = statement ? sqlite3_column_count(statement) : 0;
  ++handle->OpenMachines;
  if (vm) *vm = machine;
  return SQLITE_OK;
}

namespace {

// Steps the machine, keeping the old interface's bookkeeping (the changes
// of a statement run to its end, the names and types of the columns): the
// old interface's result code.
int StepMachine(TShimMachine& vm) {
  if (!vm.Started) {
    vm.Started = true;
    vm.TotalBefore = sqlite3_total_changes64(vm.Owner->Db);
  }
  const int code = sqlite3_step(vm.Statement);
  if (code == SQLITE_DONE) SettleChanges(*vm.Owner, vm.TotalBefore);
  FillNames(vm);
  if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_DONE : sqlite3_errcode(vm.Owner->Db);
  return SQLITE_ROW;
}

// The current row's values as the engine holds them. Texts and blobs point
// into the engine's buffers (valid until the next step); a text ends with a
// zero byte after its Length bytes.
const TSQLiteValue* TypedRow(TShimMachine& vm) {
  const int n = vm.ColumnCount;
  vm.TypedValues.resize(static_cast<size_t>(n));
  TSQLiteValue* values = vm.TypedValues.data();
  sqlite3_stmt* statement = vm.Statement;
  for (int i = 0; i < n; ++i) {
    TSQLiteValue& value = values[i];
    // The column's value object once; reading it needs no further lock of
    // the handle (the machine is used by one thread at a time).
    sqlite3_value* column = sqlite3_column_value(statement, i);
    const int kind = sqlite3_value_type(column);
    value.Kind = static_cast<TSQLiteValueKind>(kind);
    switch (kind) {
      case SQLITE_INTEGER:
        value.Integer = sqlite3_value_int64(column);
        break;
      case SQLITE_FLOAT:
        value.Float = sqlite3_value_double(column);
        break;
      case SQLITE_TEXT:
        value.Bytes = reinterpret_cast<const char*>(sqlite3_value_text(column));
        value.Length = sqlite3_value_bytes(column);
        if (!value.Bytes) {
          value.Bytes = "";
          value.Length = 0;
        }
        break;
      case SQLITE_BLOB:
        value.Bytes = static_cast<const char*>(sqlite3_value_blob(column));
        value.Length = sqlite3_value_bytes(column);
        break;
      default:
        value.Kind = svNull;
        break;
    }
  }
  return values;
}

}  // namespace

MX_EXPORT int sqlite_step(void* vmHandle, int* columnCount, const char*** values,
                          const char*** names) {
  auto* vm = static_cast<TShimMachine*>(vmHandle);
  if (values) *values = nullptr;
  if (columnCount) *columnCount = vm->ColumnCount;
  if (!vm->Statement) {
    // An empty text: finished without a row.
    if (names) *names = nullptr;
    return SQLITE_DONE;
  }
  const int code = StepMachine(*vm);
  if (names) *names = vm->Names.empty() ? nullptr : vm->Names.data();
  if (code != SQLITE_ROW) return code;
  const size_t n = static_cast<size_t>(vm->ColumnCount);
  vm->ValueTexts.resize(n);
  vm->Values.assign(n, nullptr);
  for (size_t i = 0; i < n; ++i) {
    if (sqlite3_column_type(vm->Statement, static_cast<int>(i)) == SQLITE_NULL) continue;
    ValueText(vm->Statement, static_cast<int>(i), vm->ValueTexts[i]);
    vm->Values[i] = vm->ValueTexts[i].c_str();
  }
  if (values) *values = vm->Values.data();
  return SQLITE_ROW;
}

// sqlite_step without the texts: `values` receives the row read typed (null
// when there is no row).
MX_EXPORT int sqlite_step_values(void* vmHandle, const TSQLiteValue** values) {
  auto* vm = static_cast<TShimMachine*>(vmHandle);
  if (values) *values = nullptr;
  if (!vm->Statement) return SQLITE_DONE;
  const int code = StepMachine(*vm);
  if (code == SQLITE_ROW && values) *values = TypedRow(*vm);
  return code;
}

// The row the last step gave, read typed (after sqlite_step as well).
MX_EXPORT const TSQLiteValue* sqlite_row_values(void* vmHandle) {
  auto* vm = static_cast<TShimMachine*>(vmHandle);
  if (!vm->Statement) return nullptr;
  return TypedRow(*vm);
}

MX_EXPORT int sqlite_finalize(void* vmHandle, char** errorText) {
  if (errorText) *errorText = nullptr;
  auto* vm = static_cast<TShimMachine*>(vmHandle);
  if (!vm) return SQLITE_OK;
  const int code = sqlite3_finalize(vm->Statement);
  if (code != SQLITE_OK) SetError(errorText, sqlite3_errmsg(vm->Owner->Db));
  TShimDatabase* owner = vm->Owner;
  delete vm;
  ReleaseMachineOf(owner);
  return code;
}

MX_EXPORT int sqlite_reset(void* vmHandle, char** errorText) {
  if (errorText) *errorText = nullptr;
  auto* vm = static_cast<TShimMachine*>(vmHandle);
  const int code = sqlite3_reset(vm->Statement);
  if (code != SQLITE_OK) SetError(errorText, sqlite3_errmsg(vm->Owner->Db));
  return code;
}
