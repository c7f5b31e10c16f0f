// A stand-in for the call-interface client library of the "oracle" driver,
// built as libclntsh.so for the driver's tests. It serves the entry points
// the driver calls, with the published argument lists, over SQLite 3:
//
// - every handle and descriptor is a checked heap object: a call with a
//   handle that is not live or not of the type named fails with status -2
//   (and counts as a fault); the live ones are counted, and those left
//   unfreed when the library is unloaded are reported on standard error;
// - a server attachment opens the connect string as a SQLite 3 file; a
//   session begun on it gets the data-dictionary views the catalog reads
//   (ALL_TABLES, ALL_TAB_COLUMNS, ALL_INDEXES, ... ; "SYS." before them is
//   accepted);
// - statements run on the service context's attachment at execution:
//   describe-only execution fills the column descriptors from the declared
//   column types, fetches fill the defined buffers by their external type
//   code, bound buffers are read at each execution;
// - large-object locators hold their bytes in memory;
// - work runs inside a transaction begun on first use and ended by commit
//   and rollback; a read-only transaction refuses changes;
// - the tests script failures and statuses of the next call of an entry
//   point (standin_script) and read a journal of the calls made.
//
// It shows the driver's call discipline, buffers and SQL; it is not the
// real client and proves nothing of the real server's behaviour.

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// Lets driver tests run the call interface against SQLite, with one shared State for live handles,
// faults, journal lines and scripted results. An entry point typically turns its raw pointers into
// checked objects through As, notes itself, lets STANDIN_SCRIPT replace its result and then does
// the work. The working order is: attach a server, set it and a session on a service context,
// begin the session, prepare, execute for description only, define and bind, then execute and
// fetch. OCIStmtExecute compiles the text and already steps to the first row. Failures are stored
// in an Err and read back with OCIErrorGet.
#define STANDIN_API extern "C" __attribute__((visibility("default")))

namespace {

using sword = int32_t;
using ub1 = uint8_t;
using ub2 = uint16_t;
using ub4 = uint32_t;
using sb1 = int8_t;
using sb2 = int16_t;
using sb4 = int32_t;

constexpr sword kSuccess = 0;
constexpr sword kSuccessWithInfo = 1;
constexpr sword kNoData = 100;
constexpr sword kError = -1;
constexpr sword kInvalidHandle = -2;

constexpr ub4 kEnv = 1, kErr = 2, kSvc = 3, kStmt = 4, kServer = 8, kSession = 9, kTrans = 10;
constexpr ub4 kLob = 50, kParam = 53, kTimestamp = 68;

constexpr uint32_t kMagic = 0x5354414E;  // "STAN"

// Common base of the objects the caller holds as void pointers. The virtual destructor is needed
// because Drop deletes through Handle*, and a Server or Stmt must then close its database or
// finalize its statement.
struct Handle {
  explicit Handle(ub4 t) : type(t) {}
  virtual ~Handle() = default;
  uint32_t magic = kMagic;
  ub4 type;
};

struct Env : Handle {
  Env() : Handle(kEnv) {}
};

// Holds the last failure reported through it. Success does not clear it, so OCIErrorGet keeps
// answering with the old code until another failure or a script overwrites it.
struct Err : Handle {
  Err() : Handle(kErr) {}
  sb4 code = 0;
  std::string message;
};

struct Server : Handle {
  Server() : Handle(kServer) {}
  // Closes the database if the handle is freed while still attached. sqlite3_close_v2 accepts
  // statements that are not finalized yet and lets the connection go with the last of them.
  ~Server() override {
    if (db) sqlite3_close_v2(db);
  }
  sqlite3* db = nullptr;
  std::string name;
};

struct Trans : Handle {
  Trans() : Handle(kTrans) {}
  ub4 flags = 0;
};

struct Session : Handle {
  Session() : Handle(kSession) {}
  std::string user, password;
};

// Ties a server, a session and a transaction together for the calls that take a service context.
// The three pointers are borrowed: freeing the Svc leaves them allocated, and they must stay
// allocated as long as the context is used.
struct Svc : Handle {
  Svc() : Handle(kSvc) {}
  Server* server = nullptr;
  Session* session = nullptr;
  Trans* trans = nullptr;
};

struct Lob : Handle {
  Lob() : Handle(kLob) {}
  std::string data;
  bool temporary = false;
  bool open = false;
};

struct DateTime : Handle {
  DateTime() : Handle(kTimestamp) {}
  sb2 year = 0;
  ub1 month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ub4 fraction = 0;  // nanoseconds
};

// A column descriptor; owned by its statement.
struct Param : Handle {
  // Column descriptors are not made through Make, so they are in no live count and must not be
  // passed to OCIDescriptorFree, which would count a fault.
  Param() : Handle(kParam) {}
  ub2 dataType = 1;
  ub2 dataSize = 0;
  sb2 precision = 0;
  sb1 scale = 0;
  std::string name;
};

// A define or bind of a statement; owned by it.
struct Slot {
  ub4 position = 0;
  // Address of the caller's buffer, kept and not copied: binds are read from it at execution and
  // defines written to it at execution and fetch, so it must stay valid until then.
  void* value = nullptr;
  sb4 size = 0;
  ub2 dty = 0;
  sb2* indicator = nullptr;
};

// Keeps the text from OCIStmtPrepare and compiles it at the first execution, because only then is
// the connection known. The column descriptors, defines and binds are owned here and go with the
// handle.
struct Stmt : Handle {
  Stmt() : Handle(kStmt) {}
  ~Stmt() override {
    if (st) sqlite3_finalize(st);
  }
  std::string text;
  ub2 kind = 0;
  sqlite3_stmt* st = nullptr;
  sqlite3* db = nullptr;
  std::vector<std::unique_ptr<Param>> params;
  std::map<ub4, std::unique_ptr<Slot>> defines, binds;
  ub4 rows = 0;
  // Set when execution finds a first row and cleared when the rows run out; OCIStmtFetch refuses
  // to step without it.
  bool active = false;
};

struct Script {
  std::string call;
  sword status;
  sb4 code;
  std::string message;
};

// One instance serves the whole library. The entry points and the standin_ functions share it
// without locking, so calls must come from one thread at a time.
struct State {
  std::set<Handle*> live;
  std::map<ub4, int> liveByType;
  int faults = 0;
  int initializeCalls = 0;
  std::vector<std::string> journal;
  std::string journalText;
  std::deque<Script> scripts;
};

State& S() {
  static State* state = new State;  // outlives every static destructor
  return *state;
}

void Note(const std::string& line) { S().journal.push_back(line); }

// Entering the object in the live set is what makes it acceptable to As. The constructor has
// already set the type when the count per type goes up.
template <typename T>
T* Make() {
  T* h = new T;
  S().live.insert(h);
  ++S().liveByType[h->type];
  return h;
}

// The entry leaves the set before the object is deleted, so a later use of the pointer is caught
// by As unless the address has been given out again. The type must be read before the delete.
void Drop(Handle* h) {
  S().live.erase(h);
  --S().liveByType[h->type];
  delete h;
}

// The live handle of the type at `p`, or null (a fault).
template <typename T>
T* As(const void* p, ub4 type) {
  auto* h = static_cast<Handle*>(const_cast<void*>(p));
  // The set is searched by address before h->type is read, so a freed or foreign pointer is not
  // dereferenced.
  if (!h || !S().live.count(h) || h->type != type) {
    ++S().faults;
    std::fprintf(stderr, "oracle stand-in: bad handle %p used as type %u\n", p, type);
    return nullptr;
  }
  return static_cast<T*>(h);
}

// Stores the failure and returns kError, so a caller can return the result of Fail directly. Code
// 20005 gives a message that starts with ERR-20005 and goes on with the text. A null error handle
// just loses the details.
sword Fail(Err* err, sb4 code, const std::string& message) {
  if (err) {
    err->code = code;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "ERR-%05d: ", code);
    err->message = prefix + message;
  }
  return kError;
}

// A scripted status for this call of `call`: true with the status to
// return (the error handle filled); a status of 1 lets the call run and is
// returned when it succeeds (see Done).
bool Scripted(const char* call, Err* err, sword& status) {
  auto& scripts = S().scripts;
  // Takes the oldest entry for this call and leaves entries for other calls in place, so several
  // scripts for one call are used up in the order they were queued.
  for (auto it = scripts.begin(); it != scripts.end(); ++it) {
    if (it->call != call) continue;
    status = it->status;
    if (err) {
      err->code = it->code;
      err->message = it->message;
    }
    scripts.erase(it);
    return true;
  }
  status = kSuccess;
  return false;
}

// Result of a call that ran to its end. Only a scripted status of 1 can arrive here, since
// STANDIN_SCRIPT has already returned for the others.
sword Done(sword scripted) { return scripted == kSuccessWithInfo ? kSuccessWithInfo : kSuccess; }

// Leaves the entry point at once with the scripted status, even for a scripted 0, so the real work
// is skipped. Status 1 goes on, and scripted_ stays declared for Done; if the work then fails,
// Fail overwrites the scripted code and message. Use it once per function and only after err is
// known.
#define STANDIN_SCRIPT(name, err) \
  sword scripted_ = kSuccess;     \
  if (Scripted(name, err, scripted_) && scripted_ != kSuccessWithInfo) return scripted_;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The part of a declared type: 0 the name, 1 the first number, 2 the second.
void TypePart(sqlite3_context* context, int, sqlite3_value** values) {
  // For NUMBER(10,2) the parts are NUMBER, 10 and 2. For NUMBER(10) part 2 is null, and for plain
  // DATE both numbers are. A null type counts as an empty one.
  const unsigned char* raw = sqlite3_value_text(values[0]);
  const std::string type = raw ? Upper(reinterpret_cast<const char*>(raw)) : std::string();
  const int part = sqlite3_value_int(values[1]);
  const size_t open = type.find('(');
  if (part == 0) {
    std::string name = type.substr(0, open);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    sqlite3_result_text(context, name.c_str(), -1, SQLITE_TRANSIENT);
    return;
  }
  if (open == std::string::npos) {
    sqlite3_result_null(context);
    return;
  }
  const size_t comma = type.find(',', open);
  // Without a comma the pointer lands on the terminating zero, which the next test turns into
  // null. Otherwise atoi below stops at the comma or the closing bracket by itself.
  const char* at = type.c_str() +
                   (part == 1 ? open + 1 : (comma == std::string::npos ? type.size() : comma + 1));
  if (!*at) {
    sqlite3_result_null(context);
    return;
  }
  sqlite3_result_int(context, std::atoi(at));
}

// The dictionary views of a session, owned by the session's user.
std::string DictionarySql(const std::string& owner) {
  const std::string o = "'" + owner + "'";
  // The drops come first because a second session on the same attachment would find the views
  // already there. Being views over main.sqlite_master, they show tables created later without a
  // new session. Tables named with the prefix SEQ_ are listed as sequences instead of tables:
  // SEQ_ORDERS appears as ORDERS, since substr starts at character 5. NUMBER(10) reports scale 0,
  // plain NUMBER a null scale. DISTINCT reduces a key of several columns to one constraint row.
  // The synonym and privilege views have their columns but no rows.
  return "DROP VIEW IF EXISTS temp.ALL_TABLES; DROP VIEW IF EXISTS temp.ALL_VIEWS;"
         "DROP VIEW IF EXISTS temp.ALL_SYNONYMS; DROP VIEW IF EXISTS temp.ALL_SEQUENCES;"
         "DROP VIEW IF EXISTS temp.ALL_USERS; DROP VIEW IF EXISTS temp.ALL_TAB_COLUMNS;"
         "DROP VIEW IF EXISTS temp.ALL_INDEXES; DROP VIEW IF EXISTS temp.ALL_IND_COLUMNS;"
         "DROP VIEW IF EXISTS temp.ALL_CONSTRAINTS; DROP VIEW IF EXISTS temp.ALL_CONS_COLUMNS;"
         "DROP VIEW IF EXISTS temp.ALL_COL_PRIVS; DROP VIEW IF EXISTS temp.ALL_TAB_PRIVS;"
         "CREATE TEMP VIEW ALL_TABLES AS SELECT " +
         o +
         " AS OWNER, name AS TABLE_NAME FROM main.sqlite_master "
         "WHERE type='table' AND name NOT LIKE 'sqlite%' AND name NOT LIKE 'SEQ\\_%' ESCAPE '\\';"
         "CREATE TEMP VIEW ALL_VIEWS AS SELECT " +
         o +
         " AS OWNER, name AS VIEW_NAME FROM main.sqlite_master "
         "WHERE type='view';"
         "CREATE TEMP VIEW ALL_SYNONYMS AS SELECT " +
         o +
         " AS OWNER, NULL AS SYNONYM_NAME WHERE 0;"
         "CREATE TEMP VIEW ALL_SEQUENCES AS SELECT " +
         o +
         " AS SEQUENCE_OWNER, substr(name, 5) AS SEQUENCE_NAME "
         "FROM main.sqlite_master WHERE type='table' AND name LIKE 'SEQ\\_%' ESCAPE '\\';"
         "CREATE TEMP VIEW ALL_USERS AS SELECT " +
         o +
         " AS USERNAME;"
         "CREATE TEMP VIEW ALL_TAB_COLUMNS AS SELECT " +
         o +
         " AS OWNER, m.name AS TABLE_NAME, "
         "c.name AS COLUMN_NAME, standin_type_part(c.type, 0) AS DATA_TYPE, "
         "CASE standin_type_part(c.type, 0) WHEN 'NUMBER' THEN 22 WHEN 'DATE' THEN 7 "
         "ELSE coalesce(standin_type_part(c.type, 1), 0) END AS DATA_LENGTH, "
         "CASE standin_type_part(c.type, 0) WHEN 'NUMBER' THEN standin_type_part(c.type, 1) END AS "
         "DATA_PRECISION, "
         "CASE standin_type_part(c.type, 0) WHEN 'NUMBER' THEN coalesce(standin_type_part(c.type, "
         "2), "
         "CASE WHEN standin_type_part(c.type, 1) IS NOT NULL THEN 0 END) END AS DATA_SCALE, "
         "CASE WHEN c.\"notnull\" OR c.pk THEN 'N' ELSE 'Y' END AS NULLABLE, c.dflt_value AS "
         "DATA_DEFAULT, "
         "c.cid + 1 AS COLUMN_ID FROM main.sqlite_master m, pragma_table_info(m.name) c "
         "WHERE m.type IN ('table', 'view');"
         "CREATE TEMP VIEW ALL_INDEXES AS SELECT " +
         o + " AS OWNER, upper(i.name) AS INDEX_NAME, " + o +
         " AS TABLE_OWNER, m.name AS TABLE_NAME, CASE WHEN i.\"unique\" THEN 'UNIQUE' ELSE "
         "'NONUNIQUE' END "
         "AS UNIQUENESS, CASE WHEN i.origin = 'c' THEN 'N' ELSE 'Y' END AS GENERATED "
         "FROM main.sqlite_master m, pragma_index_list(m.name) i WHERE m.type = 'table';"
         "CREATE TEMP VIEW ALL_IND_COLUMNS AS SELECT " +
         o + " AS INDEX_OWNER, upper(i.name) AS INDEX_NAME, " + o +
         " AS TABLE_OWNER, m.name AS TABLE_NAME, x.name AS COLUMN_NAME, x.seqno + 1 AS "
         "COLUMN_POSITION, "
         "CASE WHEN x.\"desc\" THEN 'DESC' ELSE 'ASC' END AS DESCEND "
         "FROM main.sqlite_master m, pragma_index_list(m.name) i, pragma_index_xinfo(i.name) x "
         "WHERE m.type = 'table' AND x.key;"
         "CREATE TEMP VIEW ALL_CONSTRAINTS AS SELECT DISTINCT " +
         o +
         " AS OWNER, m.name || '_PK' AS CONSTRAINT_NAME, "
         "'P' AS CONSTRAINT_TYPE, m.name AS TABLE_NAME FROM main.sqlite_master m, "
         "pragma_table_info(m.name) c "
         "WHERE m.type = 'table' AND c.pk > 0;"
         "CREATE TEMP VIEW ALL_CONS_COLUMNS AS SELECT " +
         o +
         " AS OWNER, m.name || '_PK' AS CONSTRAINT_NAME, "
         "m.name AS TABLE_NAME, c.name AS COLUMN_NAME, c.pk AS POSITION "
         "FROM main.sqlite_master m, pragma_table_info(m.name) c WHERE m.type = 'table' AND c.pk > "
         "0;"
         "CREATE TEMP VIEW ALL_COL_PRIVS AS SELECT NULL AS TABLE_SCHEMA, NULL AS TABLE_NAME, NULL "
         "AS COLUMN_NAME, "
         "NULL AS GRANTOR, NULL AS GRANTEE, NULL AS PRIVILEGE, NULL AS GRANTABLE WHERE 0;"
         "CREATE TEMP VIEW ALL_TAB_PRIVS AS SELECT NULL AS TABLE_SCHEMA, NULL AS TABLE_NAME, "
         "NULL AS GRANTOR, NULL AS GRANTEE, NULL AS PRIVILEGE, NULL AS GRANTABLE WHERE 0;";
}

// The statement type of a text by its first word.
ub2 KindOf(const std::string& text) {
  // Blanks and opening brackets before the first word are passed over, so a SELECT in brackets
  // counts as a query. Unknown words give 0. OCIAttrGet hands the number out as attribute 24, and
  // OCIStmtExecute relies on 5 to 7 being the statements that commit.
  size_t at = 0;
  while (at < text.size() && !std::isalpha(static_cast<unsigned char>(text[at]))) ++at;
  std::string word;
  while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) word += text[at++];
  word = Upper(word);
  if (word == "SELECT" || word == "WITH") return 1;
  if (word == "UPDATE") return 2;
  if (word == "DELETE") return 3;
  if (word == "INSERT") return 4;
  if (word == "CREATE") return 5;
  if (word == "DROP") return 6;
  if (word == "ALTER") return 7;
  if (word == "BEGIN" || word == "DECLARE") return 8;
  return 0;
}

// The message belongs to the connection and changes with its next call, so this must run straight
// after the failing one. The code is chosen by the wording: a missing table gives 20100, a UNIQUE
// violation 20101, the rest 20102.
sword SqliteFail(Err* err, sqlite3* db) {
  const char* message = sqlite3_errmsg(db);
  const sb4 code = std::strstr(message, "no such table") ? 20100
                   : std::strstr(message, "UNIQUE")      ? 20101
                                                         : 20102;
  return Fail(err, code, message);
}

// Opens the engine's transaction when none runs.
bool Begin(sqlite3* db) {
  // SQLite leaves autocommit mode inside a transaction, so a running one is kept and BEGIN is sent
  // only when there is none; a BEGIN inside a transaction would fail.
  return !sqlite3_get_autocommit(db) ||
         sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Writes the form that ReadMoment parses. The fraction is cut to milliseconds: 250000000 / 1000000
// gives .250, and finer digits are lost. A zero fraction is left out altogether.
std::string MomentText(const DateTime* d) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02u:%02u:%02u", d->year, d->month, d->day,
                d->hour, d->minute, d->second);
  std::string text = buffer;
  if (d->fraction) {
    std::snprintf(buffer, sizeof buffer, ".%03u", d->fraction / 1000000);
    text += buffer;
  }
  return text;
}

// Fields that the text lacks keep their zeros, so a date alone gives midnight. The three digits
// that MomentText writes after the point are milliseconds and are scaled back to nanoseconds: 250
// becomes 250000000.
void ReadMoment(const char* text, DateTime* d) {
  int y = 0, mo = 0, day = 0, h = 0, mi = 0, s = 0, ms = 0;
  std::sscanf(text, "%d-%d-%d %d:%d:%d.%d", &y, &mo, &day, &h, &mi, &s, &ms);
  d->year = static_cast<sb2>(y);
  d->month = static_cast<ub1>(mo);
  d->day = static_cast<ub1>(day);
  d->hour = static_cast<ub1>(h);
  d->minute = static_cast<ub1>(mi);
  d->second = static_cast<ub1>(s);
  d->fraction = static_cast<ub4>(ms) * 1000000u;
}

// Reads the bound buffers into the engine's statement.
sword BindAll(Stmt* s, Err* err) {
  // Values of the previous execution would otherwise stay on markers that have no bind now.
  sqlite3_clear_bindings(s->st);
  for (auto& [position, slot] : s->binds) {
    const int at = static_cast<int>(position);
    // Checked here and not in OCIBindByPos, because the number of markers is known only after the
    // text is compiled.
    if (at > sqlite3_bind_parameter_count(s->st))
      return Fail(err, 20001, "no marker at this bind position");
    // The null test comes before the buffer test, so a null parameter needs no buffer.
    if (slot->indicator && *slot->indicator < 0) {
      sqlite3_bind_null(s->st, at);
      continue;
    }
    if (!slot->value) return Fail(err, 20002, "a bound parameter has no buffer");
    switch (slot->dty) {
      case 3:
        if (slot->size == 8)
          sqlite3_bind_int64(s->st, at, *static_cast<int64_t*>(slot->value));
        else
          sqlite3_bind_int(s->st, at, *static_cast<int32_t*>(slot->value));
        break;
      case 4:
        sqlite3_bind_double(s->st, at,
                            slot->size == 4 ? *static_cast<float*>(slot->value)
                                            : *static_cast<double*>(slot->value));
        break;
      case 5:
        // The text ends at its first zero byte or at the buffer size, whichever comes first.
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the buffer may change afterwards.
        sqlite3_bind_text(
            s->st, at, static_cast<const char*>(slot->value),
            static_cast<int>(strnlen(static_cast<const char*>(slot->value), slot->size)),
            SQLITE_TRANSIENT);
        break;
      case 94:
      case 95: {
        sb4 length;
        std::memcpy(&length, slot->value, 4);
        const char* bytes = static_cast<const char*>(slot->value) + 4;
        if (slot->dty == 94)
          sqlite3_bind_text(s->st, at, bytes, length, SQLITE_TRANSIENT);
        else
          sqlite3_bind_blob(s->st, at, bytes, length, SQLITE_TRANSIENT);
        break;
      }
      case 112:
      case 113: {
        // The buffer holds a pointer to the locator, not the locator itself, and that pointer is
        // checked like a handle argument. An empty object binds as empty text or an empty blob,
        // not as null, because std::string::data() does not return null.
        Lob* lob = As<Lob>(*static_cast<void**>(slot->value), kLob);
        if (!lob) return kInvalidHandle;
        if (slot->dty == 112)
          sqlite3_bind_text(s->st, at, lob->data.data(), static_cast<int>(lob->data.size()),
                            SQLITE_TRANSIENT);
        else
          sqlite3_bind_blob(s->st, at, lob->data.data(), static_cast<int>(lob->data.size()),
                            SQLITE_TRANSIENT);
        break;
      }
      case 187: {
        DateTime* d = As<DateTime>(*static_cast<void**>(slot->value), kTimestamp);
        if (!d) return kInvalidHandle;
        // The copy requested by SQLITE_TRANSIENT is needed: the string from MomentText is gone at
        // the end of this statement.
        sqlite3_bind_text(s->st, at, MomentText(d).c_str(), -1, SQLITE_TRANSIENT);
        break;
      }
      default:
        return Fail(err, 20003, "external type not served by the stand-in");
    }
  }
  return kSuccess;
}

// Fills the defined buffers from the current row.
sword FillDefines(Stmt* s, Err* err) {
  for (auto& [position, slot] : s->defines) {
    const int column = static_cast<int>(position) - 1;
    const bool null = sqlite3_column_type(s->st, column) == SQLITE_NULL;
    if (slot->indicator) *slot->indicator = null ? -1 : 0;
    // The buffer keeps its old content for a null; only the indicator tells.
    if (null) continue;
    switch (slot->dty) {
      case 3: {
        const sqlite3_int64 v = sqlite3_column_int64(s->st, column);
        if (slot->size == 8) {
          std::memcpy(slot->value, &v, 8);
        } else {
          // A 4-byte buffer refuses values it cannot hold instead of cutting them: 2147483647
          // passes, 2147483648 fails with 20004.
          if (v < INT32_MIN || v > INT32_MAX)
            return Fail(err, 20004, "value too large for a 4-byte integer buffer");
          const int32_t narrow = static_cast<int32_t>(v);
          std::memcpy(slot->value, &narrow, 4);
        }
        break;
      }
      case 4: {
        const double v = sqlite3_column_double(s->st, column);
        std::memcpy(slot->value, &v, 8);
        break;
      }
      case 5: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s->st, column));
        // Room for the closing zero is kept, so a buffer of 4 bytes receives HEL from HELLO.
        // sqlite3_column_text has to run first, because sqlite3_column_bytes gives the length of
        // the form last asked for.
        const size_t length =
            std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(s->st, column)),
                             static_cast<size_t>(slot->size - 1));
        std::memcpy(slot->value, text, length);
        static_cast<char*>(slot->value)[length] = 0;
        break;
      }
      case 94:
      case 95: {
        const void* bytes = sqlite3_column_blob(s->st, column);
        // Four bytes of the buffer hold the length, so size 10 leaves room for 6; longer values
        // are cut.
        const sb4 length = std::min(sqlite3_column_bytes(s->st, column), slot->size - 4);
        std::memcpy(slot->value, &length, 4);
        if (length > 0)
          std::memcpy(static_cast<char*>(slot->value) + 4, bytes, static_cast<size_t>(length));
        break;
      }
      case 112:
      case 113: {
        Lob* lob = As<Lob>(*static_cast<void**>(slot->value), kLob);
        if (!lob) return kInvalidHandle;
        const void* bytes = sqlite3_column_blob(s->st, column);
        lob->data.assign(static_cast<const char*>(bytes),
                         static_cast<size_t>(sqlite3_column_bytes(s->st, column)));
        break;
      }
      case 187: {
        DateTime* d = As<DateTime>(*static_cast<void**>(slot->value), kTimestamp);
        if (!d) return kInvalidHandle;
        ReadMoment(reinterpret_cast<const char*>(sqlite3_column_text(s->st, column)), d);
        break;
      }
      default:
        return Fail(err, 20003, "external type not served by the stand-in");
    }
  }
  return kSuccess;
}

// Column descriptors from the declared types.
void Describe(Stmt* s) {
  s->params.clear();
  const int count = sqlite3_column_count(s->st);
  for (int i = 0; i < count; ++i) {
    auto p = std::make_unique<Param>();
    p->name = sqlite3_column_name(s->st, i);
    // A result column that is an expression has no declared type. It gives null here and ends up
    // in the last branch, as type 1 with size 4000.
    const char* declared = sqlite3_column_decltype(s->st, i);
    std::string type = declared ? Upper(declared) : std::string();
    // The -1 marks a missing second number: (10,2) gives 10 and 2, while (10) leaves -1, which
    // becomes scale 0 below.
    int first = 0, second = -1;
    const size_t open = type.find('(');
    if (open != std::string::npos) {
      std::sscanf(type.c_str() + open, "(%d,%d", &first, &second);
      type.resize(open);
    }
    while (!type.empty() && type.back() == ' ') type.pop_back();
    if (type == "NUMBER" || type == "INTEGER" || type == "INT" || type == "FLOAT" ||
        type == "REAL") {
      p->dataType = 2;
      p->dataSize = 22;
      if (type == "NUMBER" && open != std::string::npos) {
        p->precision = static_cast<sb2>(first);
        p->scale = static_cast<sb1>(second < 0 ? 0 : second);
      } else if (type == "INTEGER" || type == "INT") {
        p->precision = 38;
      } else {
        p->scale = -127;
      }
    } else if (type == "DATE") {
      p->dataType = 12;
      p->dataSize = 7;
    } else if (type.rfind("TIMESTAMP", 0) == 0) {
      p->dataType = 187;
      p->dataSize = 11;
    } else if (type == "CLOB") {
      p->dataType = 112;
      p->dataSize = 4000;
    } else if (type == "BLOB") {
      p->dataType = 113;
      p->dataSize = 4000;
    } else if (type == "LONG") {
      p->dataType = 8;
    } else if (type == "RAW") {
      p->dataType = 23;
      p->dataSize = static_cast<ub2>(first);
    } else if (type == "CHAR") {
      p->dataType = 96;
      p->dataSize = static_cast<ub2>(first ? first : 1);
    } else {
      p->dataType = 1;
      p->dataSize = static_cast<ub2>(first ? first : 4000);
    }
    s->params.push_back(std::move(p));
  }
}

}  // namespace

// ---- The entry points --------------------------------------------------

STANDIN_API sword OCIInitialize(ub4 mode, void*, void*, void*, void*) {
  ++S().initializeCalls;
  Note("OCIInitialize " + std::to_string(mode));
  return kSuccess;
}

// Makes the environment that OCIHandleAlloc and OCIDescriptorAlloc demand as parent. It keeps no
// list of its children, so freeing it does not free them.
STANDIN_API sword OCIEnvInit(void** envp, ub4, size_t, void**) {
  *envp = Make<Env>();
  Note("OCIEnvInit");
  return kSuccess;
}

STANDIN_API sword OCIHandleAlloc(const void* parent, void** handle, ub4 type, size_t, void**) {
  if (!As<Env>(parent, kEnv)) return kInvalidHandle;
  Note("OCIHandleAlloc " + std::to_string(type));
  switch (type) {
    case kErr:
      *handle = Make<Err>();
      break;
    case kSvc:
      *handle = Make<Svc>();
      break;
    case kStmt:
      *handle = Make<Stmt>();
      break;
    case kServer:
      *handle = Make<Server>();
      break;
    case kSession:
      *handle = Make<Session>();
      break;
    case kTrans:
      *handle = Make<Trans>();
      break;
    default:
      return kInvalidHandle;
  }
  return kSuccess;
}

STANDIN_API sword OCIHandleFree(void* handle, ub4 type) {
  Note("OCIHandleFree " + std::to_string(type));
  // Freeing twice, or with the wrong type code, is a fault and gives kInvalidHandle; nothing is
  // deleted then.
  Handle* h = As<Handle>(handle, type);
  if (!h) return kInvalidHandle;
  Drop(h);
  return kSuccess;
}

STANDIN_API sword OCIDescriptorAlloc(const void* parent, void** descriptor, ub4 type, size_t,
                                     void**) {
  if (!As<Env>(parent, kEnv)) return kInvalidHandle;
  if (type == kLob)
    *descriptor = Make<Lob>();
  else if (type == kTimestamp)
    *descriptor = Make<DateTime>();
  else
    return kInvalidHandle;
  return kSuccess;
}

STANDIN_API sword OCIDescriptorFree(void* descriptor, ub4 type) {
  Handle* h = As<Handle>(descriptor, type);
  if (!h) return kInvalidHandle;
  Drop(h);
  return kSuccess;
}

STANDIN_API sword OCIErrorGet(void* handle, ub4 record, char*, sb4* code, char* buffer, ub4 size,
                              ub4 type) {
  Err* err = As<Err>(handle, type);
  if (!err) return kInvalidHandle;
  // An Err holds one record, so asking for record 2 ends a caller's loop with kNoData, as does a
  // handle that has no failure stored.
  if (record != 1 || err->code == 0) return kNoData;
  *code = err->code;
  std::snprintf(buffer, size, "%s", err->message.c_str());
  return kSuccess;
}

STANDIN_API sword OCIServerAttach(void* server, void* error, const char* link, sb4 length,
                                  ub4 mode) {
  Server* srv = As<Server>(server, kServer);
  Err* err = As<Err>(error, kErr);
  if (!srv || !err) return kInvalidHandle;
  // The link is taken by its length and need not end in a zero byte. A null link gives an empty
  // name, which is refused below because SQLite would open a private temporary database for it.
  const std::string name(link ? link : "", link ? static_cast<size_t>(length) : 0);
  Note("OCIServerAttach " + name + " " + std::to_string(mode));
  STANDIN_SCRIPT("OCIServerAttach", err);
  sqlite3* db = nullptr;
  if (name.empty() || sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                      nullptr) != SQLITE_OK) {
    // SQLite usually returns a connection even when opening fails, and it has to be closed as
    // well.
    if (db) sqlite3_close_v2(db);
    return Fail(err, 20005, "cannot open the connect string as a database file");
  }
  sqlite3_busy_timeout(db, 2000);
  // Registered for this connection before a session begins, because the ALL_TAB_COLUMNS view calls
  // the function by name.
  sqlite3_create_function(db, "standin_type_part", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          TypePart, nullptr, nullptr);
  srv->db = db;
  srv->name = name;
  return Done(scripted_);
}

STANDIN_API sword OCIServerDetach(void* server, void* error, ub4) {
  Server* srv = As<Server>(server, kServer);
  Err* err = As<Err>(error, kErr);
  if (!srv || !err) return kInvalidHandle;
  Note("OCIServerDetach");
  STANDIN_SCRIPT("OCIServerDetach", err);
  if (srv->db) sqlite3_close_v2(srv->db);
  // Cleared so that the destructor does not close the connection again and later calls report the
  // context as not attached.
  srv->db = nullptr;
  return Done(scripted_);
}

STANDIN_API sword OCIAttrSet(void* target, ub4 targetType, void* value, ub4 size, ub4 attribute,
                             void* error) {
  if (error && !As<Err>(error, kErr)) return kInvalidHandle;
  Note("OCIAttrSet " + std::to_string(targetType) + "/" + std::to_string(attribute));
  if (targetType == kSvc) {
    Svc* svc = As<Svc>(target, kSvc);
    if (!svc) return kInvalidHandle;
    // Attributes 6, 7 and 8 set the server, the session and the transaction of the context;
    // OCIStmtExecute needs the first two. Other attributes of a context change nothing.
    if (attribute == 6)
      svc->server = As<Server>(value, kServer);
    else if (attribute == 7)
      svc->session = As<Session>(value, kSession);
    else if (attribute == 8)
      svc->trans = As<Trans>(value, kTrans);
    return kSuccess;
  }
  if (targetType == kSession) {
    Session* session = As<Session>(target, kSession);
    if (!session) return kInvalidHandle;
    const std::string text(static_cast<const char*>(value), size);
    if (attribute == 22)
      session->user = text;
    else if (attribute == 23)
      session->password = text;
    return kSuccess;
  }
  return kSuccess;
}

STANDIN_API sword OCIAttrGet(const void* target, ub4 targetType, void* value, ub4* size,
                             ub4 attribute, void* error) {
  if (error && !As<Err>(error, kErr)) return kInvalidHandle;
  if (targetType == kStmt) {
    Stmt* s = As<Stmt>(target, kStmt);
    if (!s) return kInvalidHandle;
    // The widths differ and must match the caller's variable: the row count and the column count
    // are written as ub4, the statement kind as ub2.
    if (attribute == 9)
      *static_cast<ub4*>(value) = s->rows;
    else if (attribute == 24)
      *static_cast<ub2*>(value) = s->kind;
    else if (attribute == 18)
      *static_cast<ub4*>(value) = static_cast<ub4>(s->params.size());
    return kSuccess;
  }
  if (targetType == kParam) {
    // Cast without As, since column descriptors are owned by their statement and do not enter the
    // live set.
    const Param* p = static_cast<const Param*>(target);
    switch (attribute) {
      case 1:
        *static_cast<ub2*>(value) = p->dataSize;
        break;
      case 2:
        *static_cast<ub2*>(value) = p->dataType;
        break;
      // Hands out the descriptor's own text, which stays valid until the statement is described or
      // prepared again or freed.
      case 4:
        *static_cast<const char**>(value) = p->name.c_str();
        if (size) *size = static_cast<ub4>(p->name.size());
        break;
      case 5:
        *static_cast<sb2*>(value) = p->precision;
        break;
      case 6:
        *static_cast<sb1*>(value) = p->scale;
        break;
      default:
        break;
    }
    return kSuccess;
  }
  return kSuccess;
}

STANDIN_API sword OCISessionBegin(void* service, void* error, void* session, ub4 credentials,
                                  ub4 mode) {
  Svc* svc = As<Svc>(service, kSvc);
  Err* err = As<Err>(error, kErr);
  Session* user = As<Session>(session, kSession);
  if (!svc || !err || !user) return kInvalidHandle;
  Note("OCISessionBegin " + std::to_string(credentials) + " " + std::to_string(mode));
  STANDIN_SCRIPT("OCISessionBegin", err);
  // The server must have been set on the context and attached first, because the views are created
  // on its connection.
  if (!svc->server || !svc->server->db) return Fail(err, 20006, "service context not attached");
  // The user name becomes the owner in the dictionary views, in upper case; the password is not
  // compared with anything.
  if (user->user.empty()) return Fail(err, 20007, "no user name given");
  char* message = nullptr;
  if (sqlite3_exec(svc->server->db, DictionarySql(Upper(user->user)).c_str(), nullptr, nullptr,
                   &message) != SQLITE_OK) {
    const std::string text = message ? message : "dictionary";
    sqlite3_free(message);
    return Fail(err, 20008, text);
  }
  return Done(scripted_);
}

STANDIN_API sword OCISessionEnd(void* service, void* error, void* session, ub4) {
  Svc* svc = As<Svc>(service, kSvc);
  Err* err = As<Err>(error, kErr);
  if (!svc || !err || (session && !As<Session>(session, kSession))) return kInvalidHandle;
  Note("OCISessionEnd");
  STANDIN_SCRIPT("OCISessionEnd", err);
  return Done(scripted_);
}

STANDIN_API sword OCITransStart(void* service, void* error, unsigned timeout, ub4 flags) {
  Svc* svc = As<Svc>(service, kSvc);
  Err* err = As<Err>(error, kErr);
  if (!svc || !err) return kInvalidHandle;
  Note("OCITransStart " + std::to_string(timeout) + " " + std::to_string(flags));
  STANDIN_SCRIPT("OCITransStart", err);
  // Checked again, as the transaction handle may have been freed since it was set on the context.
  if (!svc->trans || !As<Trans>(svc->trans, kTrans))
    return Fail(err, 20009, "no transaction handle on the service context");
  // Only the flags are kept. The database transaction starts with the first statement executed,
  // through Begin.
  svc->trans->flags = flags;
  return Done(scripted_);
}

namespace {
sword EndTransaction(void* service, void* error, const char* call, const char* sql) {
  Svc* svc = As<Svc>(service, kSvc);
  Err* err = As<Err>(error, kErr);
  if (!svc || !err) return kInvalidHandle;
  Note(call);
  STANDIN_SCRIPT(call, err);
  if (!svc->server || !svc->server->db) return Fail(err, 20006, "service context not attached");
  // With no transaction running SQLite would reject COMMIT and ROLLBACK, so that case counts as
  // success without sending them.
  if (!sqlite3_get_autocommit(svc->server->db) &&
      sqlite3_exec(svc->server->db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    return SqliteFail(err, svc->server->db);
  return Done(scripted_);
}
}  // namespace

STANDIN_API sword OCITransCommit(void* service, void* error, ub4) {
  return EndTransaction(service, error, "OCITransCommit", "COMMIT");
}

STANDIN_API sword OCITransRollback(void* service, void* error, ub4) {
  return EndTransaction(service, error, "OCITransRollback", "ROLLBACK");
}

STANDIN_API sword OCIStmtPrepare(void* statement, void* error, const char* text, ub4 length,
                                 ub4 language, ub4 mode) {
  Stmt* s = As<Stmt>(statement, kStmt);
  Err* err = As<Err>(error, kErr);
  if (!s || !err) return kInvalidHandle;
  std::string sql(text, length);
  // Journals the text as the driver gave it, before the SYS. prefix is removed.
  Note("OCIStmtPrepare " + sql + " " + std::to_string(language) + " " + std::to_string(mode));
  STANDIN_SCRIPT("OCIStmtPrepare", err);
  // The dictionary views live in the session's own schema.
  for (size_t at = 0; (at = Upper(sql).find("SYS.ALL_", at)) != std::string::npos;)
    sql.erase(at, 4);
  // A handle may be prepared again: the old compiled statement, descriptors, defines and binds all
  // go, so binding and defining must follow this call. The new text is not checked until it is
  // executed.
  if (s->st) sqlite3_finalize(s->st);
  s->st = nullptr;
  s->db = nullptr;
  s->text = sql;
  s->kind = KindOf(sql);
  s->params.clear();
  s->defines.clear();
  s->binds.clear();
  s->rows = 0;
  s->active = false;
  return Done(scripted_);
}

STANDIN_API sword OCIStmtExecute(void* service, void* statement, void* error, ub4 iterations,
                                 ub4 offset, const void*, void*, ub4 mode) {
  Svc* svc = As<Svc>(service, kSvc);
  Stmt* s = As<Stmt>(statement, kStmt);
  Err* err = As<Err>(error, kErr);
  if (!svc || !s || !err) return kInvalidHandle;
  Note("OCIStmtExecute " + std::to_string(iterations) + " " + std::to_string(offset) + " " +
       std::to_string(mode));
  STANDIN_SCRIPT("OCIStmtExecute", err);
  if (!svc->server || !svc->server->db || !svc->session)
    return Fail(err, 20006, "service context not attached");
  sqlite3* db = svc->server->db;
  // Compiled once and reused for later executions. Another connection forces a new compilation, as
  // a SQLite statement belongs to one connection.
  if (!s->st || s->db != db) {
    if (s->st) sqlite3_finalize(s->st);
    s->st = nullptr;
    if (s->text.empty()) return Fail(err, 20010, "no statement text prepared");
    if (sqlite3_prepare_v2(db, s->text.c_str(), -1, &s->st, nullptr) != SQLITE_OK)
      return SqliteFail(err, db);
    if (!s->st) return Fail(err, 20011, "empty statement");
    s->db = db;
  }
  // Mode 16 describes the columns without running anything, so the caller can size its buffers and
  // define them before the real execution.
  if (mode == 16) {
    Describe(s);
    return Done(scripted_);
  }
  // SQLite refuses new bindings on a statement still in the middle of its rows, so the reset must
  // come before BindAll.
  sqlite3_reset(s->st);
  s->active = false;
  s->rows = 0;
  // A change is a statement that returns no columns and writes the database. Queries pass even
  // with the read-only bit 256 set.
  if (sqlite3_column_count(s->st) == 0 && !sqlite3_stmt_readonly(s->st) && svc->trans &&
      (svc->trans->flags & 256))
    return Fail(err, 20012, "changes refused in a read-only transaction");
  if (!Begin(db)) return SqliteFail(err, db);
  if (const sword bound = BindAll(s, err); bound != kSuccess) return bound;
  // A describe made earlier is kept, so descriptors the caller already holds stay valid.
  if (s->params.empty() && sqlite3_column_count(s->st) > 0) Describe(s);
  // The first row is fetched here, so defines must be in place before the call; OCIStmtFetch then
  // continues with the second row.
  const int code = sqlite3_step(s->st);
  if (code == SQLITE_ROW) {
    s->active = true;
    s->rows = 1;
    const sword filled = FillDefines(s, err);
    return filled == kSuccess ? Done(scripted_) : filled;
  }
  if (code != SQLITE_DONE) {
    // The message is taken before sqlite3_reset, which leaves the statement ready for another
    // execution.
    const sword failed = SqliteFail(err, db);
    sqlite3_reset(s->st);
    return failed;
  }
  // A query without rows. The active mark stays false, so a following fetch fails with 20013
  // instead of giving kNoData.
  if (sqlite3_column_count(s->st) > 0) return kNoData;
  s->rows = static_cast<ub4>(sqlite3_changes(db));
  // Kinds 5 to 7 are CREATE, DROP and ALTER. The commit also makes permanent the changes made
  // earlier in the same transaction.
  if (s->kind >= 5 && s->kind <= 7)
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);  // definitions commit
  return Done(scripted_);
}

// Moves one row on, whatever row count, orientation or mode is asked for; those are only noted.
STANDIN_API sword OCIStmtFetch(void* statement, void* error, ub4 rows, ub2 orientation, ub4 mode) {
  Stmt* s = As<Stmt>(statement, kStmt);
  Err* err = As<Err>(error, kErr);
  if (!s || !err) return kInvalidHandle;
  Note("OCIStmtFetch " + std::to_string(rows) + " " + std::to_string(orientation) + " " +
       std::to_string(mode));
  STANDIN_SCRIPT("OCIStmtFetch", err);
  if (!s->st || !s->active) return Fail(err, 20013, "fetch without a running query");
  const int code = sqlite3_step(s->st);
  if (code == SQLITE_DONE) {
    // Needed because sqlite3_step would start the query over after its end; with the mark cleared,
    // the next fetch is refused.
    s->active = false;
    return kNoData;
  }
  if (code != SQLITE_ROW) return SqliteFail(err, s->db);
  ++s->rows;
  const sword filled = FillDefines(s, err);
  return filled == kSuccess ? Done(scripted_) : filled;
}

STANDIN_API sword OCIParamGet(const void* handle, ub4 type, void* error, void** parameter,
                              ub4 position) {
  Stmt* s = As<Stmt>(handle, kStmt);
  Err* err = As<Err>(error, kErr);
  if (!s || !err || type != kStmt) return kInvalidHandle;
  // Positions count from 1 up to the number of described columns, so a describe or an execution
  // must come first.
  if (position < 1 || position > s->params.size())
    return Fail(err, 20014, "no column at this position");
  *parameter = s->params[position - 1].get();
  return kSuccess;
}

namespace {
// Reusing the slot of a position keeps the pointer handed out for it valid when the caller defines
// or binds it again with other buffers.
Slot* Keep(std::map<ub4, std::unique_ptr<Slot>>& slots, ub4 position, void* value, sb4 size,
           ub2 dty, void* indicator) {
  auto& slot = slots[position];
  if (!slot) slot = std::make_unique<Slot>();
  slot->position = position;
  slot->value = value;
  slot->size = size;
  slot->dty = dty;
  slot->indicator = static_cast<sb2*>(indicator);
  return slot.get();
}
}  // namespace

STANDIN_API sword OCIDefineByPos(void* statement, void** define, void* error, ub4 position,
                                 void* value, sb4 size, ub2 dty, void* indicator, ub2*, ub2*, ub4) {
  Stmt* s = As<Stmt>(statement, kStmt);
  Err* err = As<Err>(error, kErr);
  if (!s || !err) return kInvalidHandle;
  if (position < 1 || position > s->params.size())
    return Fail(err, 20015, "define beyond the column count");
  if (size <= 0 && dty != 0) return Fail(err, 20016, "define buffer without length");
  *define = Keep(s->defines, position, value, size, dty, indicator);
  return kSuccess;
}

STANDIN_API sword OCIBindByPos(void* statement, void** bind, void* error, ub4 position, void* value,
                               sb4 size, ub2 dty, void* indicator, ub2*, ub2*, ub4, ub4*, ub4) {
  Stmt* s = As<Stmt>(statement, kStmt);
  Err* err = As<Err>(error, kErr);
  if (!s || !err) return kInvalidHandle;
  // The value is read at each execution and not here, so the caller can put a new one into the
  // buffer and execute again without binding.
  Note("OCIBindByPos " + std::to_string(position) + " " + std::to_string(dty) + " " +
       std::to_string(size));
  *bind = Keep(s->binds, position, value, size, dty, indicator);
  return kSuccess;
}

STANDIN_API sword OCIDateTimeConstruct(void* env, void* error, void* datetime, sb2 year, ub1 month,
                                       ub1 day, ub1 hour, ub1 minute, ub1 second, ub4 fraction,
                                       const char*, size_t) {
  DateTime* d = As<DateTime>(datetime, kTimestamp);
  if (!As<Env>(env, kEnv) || !As<Err>(error, kErr) || !d) return kInvalidHandle;
  d->year = year;
  d->month = month;
  d->day = day;
  d->hour = hour;
  d->minute = minute;
  d->second = second;
  d->fraction = fraction;
  return kSuccess;
}

STANDIN_API sword OCIDateTimeGetDate(void* env, void* error, const void* datetime, sb2* year,
                                     ub1* month, ub1* day) {
  const DateTime* d = As<DateTime>(datetime, kTimestamp);
  if (!As<Env>(env, kEnv) || !As<Err>(error, kErr) || !d) return kInvalidHandle;
  *year = d->year;
  *month = d->month;
  *day = d->day;
  return kSuccess;
}

STANDIN_API sword OCIDateTimeGetTime(void* env, void* error, void* datetime, ub1* hour, ub1* minute,
                                     ub1* second, ub4* fraction) {
  const DateTime* d = As<DateTime>(datetime, kTimestamp);
  if (!As<Env>(env, kEnv) || !As<Err>(error, kErr) || !d) return kInvalidHandle;
  *hour = d->hour;
  *minute = d->minute;
  *second = d->second;
  *fraction = d->fraction;
  return kSuccess;
}

namespace {
// Checks the arguments the large-object calls share. On null the caller returns kInvalidHandle;
// err is set before that, so it is usable whenever the result is not null.
Lob* LobCall(void* service, void* error, void* locator, Err*& err) {
  err = As<Err>(error, kErr);
  if (!As<Svc>(service, kSvc) || !err) return nullptr;
  return As<Lob>(locator, kLob);
}
}  // namespace

STANDIN_API sword OCILobOpen(void* service, void* error, void* locator, ub1 mode) {
  Err* err;
  Lob* lob = LobCall(service, error, locator, err);
  if (!lob) return kInvalidHandle;
  Note("OCILobOpen " + std::to_string(mode));
  if (lob->open) return Fail(err, 20017, "large object already open");
  lob->open = true;
  return kSuccess;
}

STANDIN_API sword OCILobClose(void* service, void* error, void* locator) {
  Err* err;
  Lob* lob = LobCall(service, error, locator, err);
  if (!lob) return kInvalidHandle;
  Note("OCILobClose");
  if (!lob->open) return Fail(err, 20018, "large object not open");
  lob->open = false;
  return kSuccess;
}

STANDIN_API sword OCILobRead(void* service, void* error, void* locator, ub4* amount, ub4 offset,
                             void* buffer, ub4 length, void*, void*, ub2, ub1) {
  Err* err;
  Lob* lob = LobCall(service, error, locator, err);
  if (!lob) return kInvalidHandle;
  STANDIN_SCRIPT("OCILobRead", err);
  if (offset < 1) return Fail(err, 20019, "offset below 1");
  // Offsets count from 1. With 10 bytes stored, offset 9 and both amount and length 4, from is 8,
  // 2 bytes are available and 2 are copied.
  const size_t from = offset - 1;
  const size_t available = from < lob->data.size() ? lob->data.size() - from : 0;
  const size_t count = std::min<size_t>(available, std::min<size_t>(*amount, length));
  if (count) std::memcpy(buffer, lob->data.data() + from, count);
  *amount = static_cast<ub4>(count);
  Note("OCILobRead " + std::to_string(offset) + " " + std::to_string(count));
  // kNoData is kept for reading beyond the last byte; asking for zero bytes while some are left is
  // still a success.
  return count || available ? Done(scripted_) : kNoData;
}

STANDIN_API sword OCILobWrite(void* service, void* error, void* locator, ub4* amount, ub4 offset,
                              void* buffer, ub4 length, ub1 piece, void*, void*, ub2, ub1) {
  Err* err;
  Lob* lob = LobCall(service, error, locator, err);
  if (!lob) return kInvalidHandle;
  Note("OCILobWrite " + std::to_string(*amount) + " " + std::to_string(piece));
  if (!lob->open) return Fail(err, 20018, "large object not open");
  if (offset < 1) return Fail(err, 20019, "offset below 1");
  const size_t count = std::min(*amount, length);
  // Writing past the end fills the gap with zero bytes: 3 bytes stored, offset 6 and 2 bytes
  // written give a size of 7. Writing inside the data does not shorten it.
  if (lob->data.size() < offset - 1 + count) lob->data.resize(offset - 1 + count);
  std::memcpy(lob->data.data() + offset - 1, buffer, count);
  return kSuccess;
}

STANDIN_API sword OCILobTrim(void* service, void* error, void* locator, ub4 length) {
  Err* err;
  Lob* lob = LobCall(service, error, locator, err);
  if (!lob) return kInvalidHandle;
  if (!lob->open) return Fail(err, 20018, "large object not open");
  // Only shortens; a length beyond the current size changes nothing and still succeeds.
  if (length < lob->data.size()) lob->data.resize(length);
  return kSuccess;
}

STANDIN_API sword OCILobCreateTemporary(void* service, void* error, void* locator, ub2, ub1,
                                        ub1 type, int, ub2) {
  Err* err;
  Lob* lob = LobCall(service, error, locator, err);
  if (!lob) return kInvalidHandle;
  Note("OCILobCreateTemporary " + std::to_string(type));
  lob->temporary = true;
  // A locator used before starts empty again; it must still be opened before writing.
  lob->data.clear();
  return kSuccess;
}

STANDIN_API sword OCILobFreeTemporary(void* service, void* error, void* locator) {
  Err* err;
  Lob* lob = LobCall(service, error, locator, err);
  if (!lob) return kInvalidHandle;
  Note("OCILobFreeTemporary");
  if (!lob->temporary) return Fail(err, 20020, "locator is not a temporary object");
  // Only the mark is cleared; the descriptor stays allocated until OCIDescriptorFree.
  lob->temporary = false;
  return kSuccess;
}

// A few of the entry points the driver binds but does not call, so that
// the tests can see the plain driver forward them.

STANDIN_API sword OCIEnvCreate(void** envp, ub4 mode, void*, void*, void*, void*, size_t,
                               void**) {
  *envp = Make<Env>();
  Note("OCIEnvCreate " + std::to_string(mode));
  return kSuccess;
}

// The version text of a service context or a server attachment.
STANDIN_API sword OCIServerVersion(void* handle, void* error, char* buffer, ub4 size,
                                   ub1 handleType) {
  Err* err = As<Err>(error, kErr);
  if (!err || !As<Handle>(handle, handleType) || (handleType != kSvc && handleType != kServer))
    return kInvalidHandle;
  Note("OCIServerVersion " + std::to_string(handleType));
  if (size == 0) return Fail(err, 20021, "no room for the version");
  std::snprintf(buffer, size, "Stand-in client over SQLite %s", sqlite3_libversion());
  return kSuccess;
}

// Nothing runs asynchronously here: a break and a reset only check their
// handles.
STANDIN_API sword OCIBreak(void* handle, void* error) {
  if (!As<Err>(error, kErr) || !As<Svc>(handle, kSvc)) return kInvalidHandle;
  Note("OCIBreak");
  return kSuccess;
}

STANDIN_API sword OCIReset(void* handle, void* error) {
  if (!As<Err>(error, kErr) || !As<Svc>(handle, kSvc)) return kInvalidHandle;
  Note("OCIReset");
  return kSuccess;
}

STANDIN_API sword OCIDateTimeAssign(void* env, void* error, const void* from, void* to) {
  const DateTime* source = As<DateTime>(from, kTimestamp);
  DateTime* target = As<DateTime>(to, kTimestamp);
  if (!As<Env>(env, kEnv) || !As<Err>(error, kErr) || !source || !target) return kInvalidHandle;
  target->year = source->year;
  target->month = source->month;
  target->day = source->day;
  target->hour = source->hour;
  target->minute = source->minute;
  target->second = source->second;
  target->fraction = source->fraction;
  return kSuccess;
}

STANDIN_API sword OCIDateTimeCompare(void* env, void* error, const void* first,
                                     const void* second, sword* result) {
  const DateTime* a = As<DateTime>(first, kTimestamp);
  const DateTime* b = As<DateTime>(second, kTimestamp);
  if (!As<Env>(env, kEnv) || !As<Err>(error, kErr) || !a || !b) return kInvalidHandle;
  // Tuples compare from left to right, so the year decides first and the nanoseconds last.
  auto key = [](const DateTime* d) {
    return std::make_tuple(d->year, d->month, d->day, d->hour, d->minute, d->second, d->fraction);
  };
  *result = key(a) < key(b) ? -1 : key(b) < key(a) ? 1 : 0;
  return kSuccess;
}

STANDIN_API sword OCILobGetLength(void* service, void* error, void* locator, ub4* length) {
  Err* err;
  Lob* lob = LobCall(service, error, locator, err);
  if (!lob) return kInvalidHandle;
  *length = static_cast<ub4>(lob->data.size());
  return kSuccess;
}

STANDIN_API sword OCILobIsOpen(void* service, void* error, void* locator, int* isOpen) {
  Err* err;
  Lob* lob = LobCall(service, error, locator, err);
  if (!lob) return kInvalidHandle;
  *isOpen = lob->open ? 1 : 0;
  return kSuccess;
}

STANDIN_API sword OCILobIsTemporary(void* env, void* error, void* locator, int* isTemporary) {
  const Lob* lob = As<Lob>(locator, kLob);
  if (!As<Env>(env, kEnv) || !As<Err>(error, kErr) || !lob) return kInvalidHandle;
  *isTemporary = lob->temporary ? 1 : 0;
  return kSuccess;
}

STANDIN_API sword OCILobAppend(void* service, void* error, void* destination, void* source) {
  Err* err;
  Lob* target = LobCall(service, error, destination, err);
  const Lob* from = As<Lob>(source, kLob);
  if (!target || !from) return kInvalidHandle;
  Note("OCILobAppend");
  // Only the destination has to be open; the source is just read.
  if (!target->open) return Fail(err, 20018, "large object not open");
  target->data += from->data;
  return kSuccess;
}

// ---- What the tests ask ------------------------------------------------

// Handles and descriptors allocated and not freed.
STANDIN_API int standin_live_handles() { return static_cast<int>(S().live.size()); }

// Temporary large objects not freed.
STANDIN_API int standin_live_temporary_lobs() {
  int count = 0;
  // Walks the live set, so a test has to ask before the descriptors are freed.
  for (Handle* h : S().live)
    if (h->type == kLob && static_cast<Lob*>(h)->temporary) ++count;
  return count;
}

// Calls with a handle not live or of another type (double frees among them).
STANDIN_API int standin_faults() { return S().faults; }

STANDIN_API int standin_initialize_calls() { return S().initializeCalls; }

// The calls made since the last clearing, one a line.
STANDIN_API const char* standin_journal() {
  std::string& text = S().journalText;
  // Rebuilt on each call, so the returned pointer is good only until the next one.
  text.clear();
  for (const std::string& line : S().journal) text += line + "\n";
  return text.c_str();
}

STANDIN_API void standin_clear_journal() { S().journal.clear(); }

// The next call of `call` returns `status`; an error handle it gets
// reports `code` and `message`. Status 1 lets the call do its work first.
STANDIN_API void standin_script(const char* call, int status, int code, const char* message) {
  // Entries are queued: two for the same call serve its next two calls. A null message is stored
  // as empty text.
  S().scripts.push_back({call, status, code, message ? message : ""});
}

STANDIN_API void standin_clear_scripts() { S().scripts.clear(); }

// Runs when the library is unloaded or the process ends, and stays silent if no handle is live and
// no fault was counted. It can still read the State because S() does not delete it.
__attribute__((destructor)) static void ReportAtUnload() {
  State& s = S();
  if (s.live.empty() && s.faults == 0) return;
  std::fprintf(stderr, "oracle stand-in: %zu handle(s) left unfreed", s.live.size());
  for (const auto& [type, count] : s.liveByType)
    if (count) std::fprintf(stderr, ", %d of type %u", count, type);
  std::fprintf(stderr, "; %d fault(s)\n", s.faults);
}
