#pragma once
// The MySQL client-library binding: one plain driver per client generation
// (3.20, 3.23, 4.0, 4.1), all behind IDbMySQLPlainDriver, so the MySQL
// connection, statements, result sets and metadata are written once.
//
// Handles are the client's own (connection, result, row, field, row offset,
// lengths of a row) and pass through unchanged; texts are zero-terminated
// 8-bit strings. Client failures are not turned into exceptions here: the
// callers read GetLastErrorCode and GetLastError. Values that do not fit the
// operation's result raise ERangeError; calling an entry point that the
// loaded library lacks raises Exception.
//
// The structures are read through the client's calls and the field
// description declared by its header, whatever the generation: their
// layouts differ between client libraries.

#include <mysql.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "db/core/abstract_object.h"
#include "db/dbc/plain_driver.h"
#include "db/drivers/mysql/mysql_library_loader.h"

// The client's two calls a reader of rows makes on every row, as plain
// functions: a result reading many rows calls them directly.
struct TDbMySQLRowCalls {
  MYSQL_ROW (*FetchRow)(MYSQL_RES* result) = nullptr;
  unsigned long* (*FetchLengths)(MYSQL_RES* result) = nullptr;
};

class IDbMySQLPlainDriver : public virtual IDbPlainDriver {
 public:
  MX_INTERFACE_ID("{D1CB3F6C-72A1-4125-873F-791202ACC5F0}")

  virtual void Debug(const char* debug) = 0;
  virtual int DumpDebugInfo(MYSQL* handle) = 0;
  virtual std::string GetLastError(MYSQL* handle) = 0;
  virtual int32_t GetLastErrorCode(MYSQL* handle) = 0;
  // The SQL state of the last error ("23000"); empty where the client has
  // no such call (before 4.1) or no state.
  virtual std::string GetLastSqlState(MYSQL* handle) = 0;
  // handle := a new connection handle allocated by the client.
  virtual void Init(MYSQL*& handle) = 0;
  // handle := none; the handle was released by Close.
  virtual void Despose(MYSQL*& handle) = 0;
  virtual MYSQL* Connect(MYSQL* handle, const char* host, const char* user,
                         const char* password) = 0;
  virtual MYSQL* RealConnect(MYSQL* handle, const char* host, const char* user,
                             const char* password, const char* database, unsigned int port,
                             const char* unixSocket, unsigned long clientFlag) = 0;
  virtual void Close(MYSQL* handle) = 0;
  virtual int ExecQuery(MYSQL* handle, const char* query) = 0;
  virtual int ExecRealQuery(MYSQL* handle, const char* query, int length) = 0;
  virtual int SelectDatabase(MYSQL* handle, const char* database) = 0;
  virtual int CreateDatabase(MYSQL* handle, const char* database) = 0;
  virtual int DropDatabase(MYSQL* handle, const char* database) = 0;
  virtual int Shutdown(MYSQL* handle) = 0;
  virtual int Refresh(MYSQL* handle, unsigned int options) = 0;
  virtual int Kill(MYSQL* handle, unsigned long pid) = 0;
  virtual int Ping(MYSQL* handle) = 0;
  virtual const char* GetStatInfo(MYSQL* handle) = 0;
  virtual int SetOptions(MYSQL* handle, mysql_option option, const void* arg) = 0;
  virtual unsigned long EscapeString(char* to, const char* from, unsigned long length) = 0;
  // The escaping of the connection: its character set and its session's
  // quoting rule (a session without backslash escapes doubles quotes). A
  // client generation without it escapes as EscapeString.
  virtual unsigned long RealEscapeString(MYSQL* handle, char* to, const char* from,
                                         unsigned long length) = 0;
  virtual const char* GetServerInfo(MYSQL* handle) = 0;
  virtual const char* GetClientInfo() = 0;
  // The character set the client handle connected with.
  virtual const char* GetCharacterSetName(MYSQL* handle) = 0;
  virtual const char* GetHostInfo(MYSQL* handle) = 0;
  virtual unsigned int GetProtoInfo(MYSQL* handle) = 0;
  virtual unsigned long GetThreadId(MYSQL* handle) = 0;
  virtual MYSQL_RES* GetListDatabases(MYSQL* handle, const char* wild) = 0;
  virtual MYSQL_RES* GetListTables(MYSQL* handle, const char* wild) = 0;
  virtual MYSQL_RES* GetListFields(MYSQL* handle, const char* table, const char* wild) = 0;
  virtual MYSQL_RES* GetListProcesses(MYSQL* handle) = 0;
  virtual MYSQL_RES* StoreResult(MYSQL* handle) = 0;
  virtual MYSQL_RES* UseResult(MYSQL* handle) = 0;
  virtual void FreeResult(MYSQL_RES* result) = 0;
  // -1 after a failed statement.
  virtual int64_t GetAffectedRows(MYSQL* handle) = 0;
  virtual MYSQL_ROW FetchRow(MYSQL_RES* result) = 0;
  // The byte lengths of the current row's values (a value may hold zero
  // bytes, so its length is not that of the zero-terminated text).
  virtual unsigned long* FetchLengths(MYSQL_RES* result) = 0;
  // FetchRow and FetchLengths as the client's own functions (raises when
  // the loaded library lacks them).
  virtual TDbMySQLRowCalls RowCalls() = 0;
  virtual MYSQL_FIELD* FetchField(MYSQL_RES* result) = 0;
  // Positions a stored result at the row (0-based).
  virtual void SeekData(MYSQL_RES* result, uint32_t rowNumber) = 0;
  virtual MYSQL_ROW_OFFSET SeekRow(MYSQL_RES* result, MYSQL_ROW_OFFSET offset) = 0;
  virtual MYSQL_FIELD_OFFSET SeekField(MYSQL_RES* result, MYSQL_FIELD_OFFSET fieldNumber) = 0;
  virtual uint8_t GetFieldType(MYSQL_FIELD* field) = 0;
  virtual int32_t GetFieldFlags(MYSQL_FIELD* field) = 0;
  // The number of columns of the last statement on the connection (0 when
  // it returned no result).
  virtual uint32_t GetFieldCount(MYSQL* handle) = 0;
  virtual uint64_t GetRowCount(MYSQL_RES* result) = 0;
  virtual uint32_t GetResultFieldCount(MYSQL_RES* result) = 0;
  virtual const char* GetFieldName(MYSQL_FIELD* field) = 0;
  virtual const char* GetFieldTable(MYSQL_FIELD* field) = 0;
  virtual unsigned long GetFieldLength(MYSQL_FIELD* field) = 0;
  virtual unsigned long GetFieldMaxLength(MYSQL_FIELD* field) = 0;
  virtual int32_t GetFieldDecimals(MYSQL_FIELD* field) = 0;
  // The text of column `index` (0-based) of the row fetched from `result`;
  // an index beyond the result's columns raises ERangeError.
  virtual const char* GetFieldData(MYSQL_RES* result, MYSQL_ROW row, uint32_t index) = 0;
};
MX_REGISTER_INTERFACE(IDbMySQLPlainDriver);

// The binding shared by the four generations. They differ in protocol,
// description and the loader they initialize.
class TDbMySQLBasePlainDriver : public TDbAbstractObject, public IDbMySQLPlainDriver {
 public:
  void Initialize() override;

  void Debug(const char* debug) override;
  int DumpDebugInfo(MYSQL* handle) override;
  std::string GetLastError(MYSQL* handle) override;
  int32_t GetLastErrorCode(MYSQL* handle) override;
  std::string GetLastSqlState(MYSQL* handle) override;
  void Init(MYSQL*& handle) override;
  void Despose(MYSQL*& handle) override;
  MYSQL* Connect(MYSQL* handle, const char* host, const char* user, const char* password) override;
  MYSQL* RealConnect(MYSQL* handle, const char* host, const char* user, const char* password,
                     const char* database, unsigned int port, const char* unixSocket,
                     unsigned long clientFlag) override;
  void Close(MYSQL* handle) override;
  int ExecQuery(MYSQL* handle, const char* query) override;
  int ExecRealQuery(MYSQL* handle, const char* query, int length) override;
  int SelectDatabase(MYSQL* handle, const char* database) override;
  int CreateDatabase(MYSQL* handle, const char* database) override;
  int DropDatabase(MYSQL* handle, const char* database) override;
  int Shutdown(MYSQL* handle) override;
  int Refresh(MYSQL* handle, unsigned int options) override;
  int Kill(MYSQL* handle, unsigned long pid) override;
  int Ping(MYSQL* handle) override;
  const char* GetStatInfo(MYSQL* handle) override;
  int SetOptions(MYSQL* handle, mysql_option option, const void* arg) override;
  unsigned long EscapeString(char* to, const char* from, unsigned long length) override;
  unsigned long RealEscapeString(MYSQL* handle, char* to, const char* from,
                                 unsigned long length) override;
  const char* GetServerInfo(MYSQL* handle) override;
  const char* GetClientInfo() override;
  const char* GetCharacterSetName(MYSQL* handle) override;
  const char* GetHostInfo(MYSQL* handle) override;
  unsigned int GetProtoInfo(MYSQL* handle) override;
  unsigned long GetThreadId(MYSQL* handle) override;
  MYSQL_RES* GetListDatabases(MYSQL* handle, const char* wild) override;
  MYSQL_RES* GetListTables(MYSQL* handle, const char* wild) override;
  MYSQL_RES* GetListFields(MYSQL* handle, const char* table, const char* wild) override;
  MYSQL_RES* GetListProcesses(MYSQL* handle) override;
  MYSQL_RES* StoreResult(MYSQL* handle) override;
  MYSQL_RES* UseResult(MYSQL* handle) override;
  void FreeResult(MYSQL_RES* result) override;
  int64_t GetAffectedRows(MYSQL* handle) override;
  MYSQL_ROW FetchRow(MYSQL_RES* result) override;
  unsigned long* FetchLengths(MYSQL_RES* result) override;
  TDbMySQLRowCalls RowCalls() override;
  MYSQL_FIELD* FetchField(MYSQL_RES* result) override;
  void SeekData(MYSQL_RES* result, uint32_t rowNumber) override;
  MYSQL_ROW_OFFSET SeekRow(MYSQL_RES* result, MYSQL_ROW_OFFSET offset) override;
  MYSQL_FIELD_OFFSET SeekField(MYSQL_RES* result, MYSQL_FIELD_OFFSET fieldNumber) override;
  uint8_t GetFieldType(MYSQL_FIELD* field) override;
  int32_t GetFieldFlags(MYSQL_FIELD* field) override;
  uint32_t GetFieldCount(MYSQL* handle) override;
  uint64_t GetRowCount(MYSQL_RES* result) override;
  uint32_t GetResultFieldCount(MYSQL_RES* result) override;
  const char* GetFieldName(MYSQL_FIELD* field) override;
  const char* GetFieldTable(MYSQL_FIELD* field) override;
  unsigned long GetFieldLength(MYSQL_FIELD* field) override;
  unsigned long GetFieldMaxLength(MYSQL_FIELD* field) override;
  int32_t GetFieldDecimals(MYSQL_FIELD* field) override;
  const char* GetFieldData(MYSQL_RES* result, MYSQL_ROW row, uint32_t index) override;

 protected:
  // The loader of this driver's client generation.
  virtual TDbMySQLNativeLibraryLoader& Loader() = 0;

 private:
  // The non-blocking calls when this thread's statements wait through the
  // wait service (database_wait.h), else nullptr: connecting, running a
  // statement and reading its stored result then wait in a loop that runs
  // the service's pump, and block inside the client otherwise.
  const TDbMySQLWaitCalls* WaitingCalls();
  // The address of the entry point as a function of type F; raises when the
  // loaded library lacks it.
  template <typename F>
  F Entry(TDbMySQLEntry entry) {
    return reinterpret_cast<F>(CachedLoader().Require(entry));
  }
  // Loader(), asked once per driver (the loader lives until the process
  // ends): every row fetch calls through it.
  TDbMySQLNativeLibraryLoader& CachedLoader() {
    TDbMySQLNativeLibraryLoader* loader = loader_.load(std::memory_order_acquire);
    if (!loader) {
      loader = &Loader();
      loader_.store(loader, std::memory_order_release);
    }
    return *loader;
  }

  std::atomic<TDbMySQLNativeLibraryLoader*> loader_{nullptr};
};

class TDbMySQL320PlainDriver : public TDbMySQLBasePlainDriver {
 public:
  std::string GetProtocol() override { return "mysql-3.20"; }
  std::string GetDescription() override { return "Native Plain Driver for MySQL 3.20+"; }

 protected:
  TDbMySQLNativeLibraryLoader& Loader() override { return MySQLLibraryLoader(mcv320); }
};

class TDbMySQL323PlainDriver : public TDbMySQLBasePlainDriver {
 public:
  std::string GetProtocol() override { return "mysql-3.23"; }
  std::string GetDescription() override { return "Native Plain Driver for MySQL 3.23+"; }

 protected:
  TDbMySQLNativeLibraryLoader& Loader() override { return MySQLLibraryLoader(mcv323); }
};

class TDbMySQL40PlainDriver : public TDbMySQLBasePlainDriver {
 public:
  std::string GetProtocol() override { return "mysql-4.0"; }
  std::string GetDescription() override { return "Native Plain Driver for MySQL 4.0+"; }

 protected:
  TDbMySQLNativeLibraryLoader& Loader() override { return MySQLLibraryLoader(mcv40); }
};

class TDbMySQL41PlainDriver : public TDbMySQLBasePlainDriver {
 public:
  std::string GetProtocol() override { return "mysql-4.1"; }
  std::string GetDescription() override { return "Native Plain Driver for MySQL 4.1+"; }

 protected:
  TDbMySQLNativeLibraryLoader& Loader() override { return MySQLLibraryLoader(mcv41); }
};
