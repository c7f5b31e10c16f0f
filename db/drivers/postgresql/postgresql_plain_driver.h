#pragma once
// The PostgreSQL client-library binding: one plain driver per client
// generation (7.3, 7.4, 8.x), all behind IDbPostgreSQLPlainDriver, so the
// connection, statements, result sets, large objects and catalog are
// written once.
//
// Each operation calls the client entry point of the same name with the
// same arguments and returns its result unchanged: no check, no conversion,
// no error handling (callers read PQerrorMessage and the result status).
// Handles are the client's own. Calling an entry point that the loaded
// library lacks raises Exception "Entry point %s not found in %s" instead of
// jumping through an empty address.

#include <libpq-fe.h>

#include <cstdio>
#include <string>

#include "db/core/abstract_object.h"
#include "db/dbc/plain_driver.h"
#include "db/drivers/postgresql/postgresql_library_loader.h"

// The client header declares freeing a notification as a macro for another
// call; the binding has an operation of that name of its own.
#ifdef PQfreeNotify
#undef PQfreeNotify
#endif

// The client's calls a reader of rows makes on every row and value, as
// plain functions: a result reading many rows calls them directly.
struct TDbPostgreSQLRowCalls {
  char* (*GetValue)(const PGresult* res, int row, int field) = nullptr;
  int (*GetLength)(const PGresult* res, int row, int field) = nullptr;
  int (*GetIsNull)(const PGresult* res, int row, int field) = nullptr;
  // A streamed row's: the next result, its status, and freeing it.
  PGresult* (*GetResult)(PGconn* conn) = nullptr;
  ExecStatusType (*ResultStatus)(const PGresult* res) = nullptr;
  void (*Clear)(PGresult* res) = nullptr;
};

class IDbPostgreSQLPlainDriver : public virtual IDbPlainDriver {
 public:
  MX_INTERFACE_ID("{03CD6345-2D7A-4FE2-B03D-3C5656789FEB}")

  virtual PGconn* PQconnectdb(const char* conninfo) = 0;
  virtual PGconn* PQsetdbLogin(const char* host, const char* port, const char* options,
                               const char* tty, const char* database, const char* login,
                               const char* password) = 0;
  virtual PQconninfoOption* PQconndefaults() = 0;
  virtual void PQfinish(PGconn* conn) = 0;
  virtual void PQreset(PGconn* conn) = 0;
  virtual int PQrequestCancel(PGconn* conn) = 0;
  virtual char* PQdb(const PGconn* conn) = 0;
  virtual char* PQuser(const PGconn* conn) = 0;
  virtual char* PQpass(const PGconn* conn) = 0;
  virtual char* PQhost(const PGconn* conn) = 0;
  virtual char* PQport(const PGconn* conn) = 0;
  virtual char* PQtty(const PGconn* conn) = 0;
  virtual char* PQoptions(const PGconn* conn) = 0;
  virtual ConnStatusType PQstatus(const PGconn* conn) = 0;
  virtual char* PQerrorMessage(const PGconn* conn) = 0;
  virtual int PQsocket(const PGconn* conn) = 0;
  virtual int PQbackendPID(const PGconn* conn) = 0;
  virtual void PQtrace(PGconn* conn, FILE* debugPort) = 0;
  virtual void PQuntrace(PGconn* conn) = 0;
  virtual PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc,
                                                 void* arg) = 0;
  virtual PGresult* PQexec(PGconn* conn, const char* query) = 0;
  virtual PGnotify* PQnotifies(PGconn* conn) = 0;
  virtual void PQfreeNotify(PGnotify* notify) = 0;
  virtual int PQsendQuery(PGconn* conn, const char* query) = 0;
  virtual PGresult* PQgetResult(PGconn* conn) = 0;
  virtual int PQisBusy(PGconn* conn) = 0;
  virtual int PQconsumeInput(PGconn* conn) = 0;
  virtual int PQgetline(PGconn* conn, char* buffer, int length) = 0;
  virtual int PQputline(PGconn* conn, const char* text) = 0;
  virtual int PQgetlineAsync(PGconn* conn, char* buffer, int length) = 0;
  virtual int PQputnbytes(PGconn* conn, const char* buffer, int count) = 0;
  virtual int PQendcopy(PGconn* conn) = 0;
  virtual PGresult* PQfn(PGconn* conn, int functionId, int* resultBuffer, int* resultLength,
                         int resultIsInt, const PQArgBlock* args, int argCount) = 0;
  virtual ExecStatusType PQresultStatus(const PGresult* res) = 0;
  virtual char* PQresultErrorMessage(const PGresult* res) = 0;
  virtual int PQntuples(const PGresult* res) = 0;
  virtual int PQnfields(const PGresult* res) = 0;
  virtual int PQbinaryTuples(const PGresult* res) = 0;
  virtual char* PQfname(const PGresult* res, int field) = 0;
  virtual int PQfnumber(const PGresult* res, const char* name) = 0;
  virtual Oid PQftype(const PGresult* res, int field) = 0;
  virtual int PQfsize(const PGresult* res, int field) = 0;
  virtual int PQfmod(const PGresult* res, int field) = 0;
  virtual char* PQcmdStatus(PGresult* res) = 0;
  virtual Oid PQoidValue(const PGresult* res) = 0;
  virtual char* PQoidStatus(const PGresult* res) = 0;
  virtual char* PQcmdTuples(PGresult* res) = 0;
  virtual char* PQgetvalue(const PGresult* res, int row, int field) = 0;
  virtual int PQgetlength(const PGresult* res, int row, int field) = 0;
  virtual int PQgetisnull(const PGresult* res, int row, int field) = 0;
  // PQgetvalue, PQgetlength, PQgetisnull, PQgetResult, PQresultStatus and
  // PQclear as the client's own functions (raises when the loaded library
  // lacks them).
  virtual TDbPostgreSQLRowCalls RowCalls() = 0;
  virtual void PQclear(PGresult* res) = 0;
  virtual PGresult* PQmakeEmptyPGresult(PGconn* conn, ExecStatusType status) = 0;
  virtual int lo_open(PGconn* conn, Oid object, int mode) = 0;
  virtual int lo_close(PGconn* conn, int descriptor) = 0;
  virtual int lo_read(PGconn* conn, int descriptor, char* buffer, size_t length) = 0;
  virtual int lo_write(PGconn* conn, int descriptor, const char* buffer, size_t length) = 0;
  virtual int lo_lseek(PGconn* conn, int descriptor, int offset, int whence) = 0;
  virtual Oid lo_creat(PGconn* conn, int mode) = 0;
  virtual int lo_tell(PGconn* conn, int descriptor) = 0;
  virtual int lo_unlink(PGconn* conn, Oid object) = 0;
  virtual Oid lo_import(PGconn* conn, const char* fileName) = 0;
  virtual int lo_export(PGconn* conn, Oid object, const char* fileName) = 0;

  // Beyond the generation's table (see the loader).
  virtual int lo_truncate(PGconn* conn, int descriptor, size_t length) = 0;
  virtual PGTransactionStatusType PQtransactionStatus(const PGconn* conn) = 0;
  virtual const char* PQparameterStatus(const PGconn* conn, const char* name) = 0;
  virtual int PQsetSingleRowMode(PGconn* conn) = 0;
  virtual PGresult* PQcopyResult(const PGresult* src, int flags) = 0;
  virtual int PQsetvalue(PGresult* res, int row, int field, char* value, int length) = 0;
  virtual char* PQresultErrorField(const PGresult* res, int fieldCode) = 0;
  // Whether the loaded library has the entry point.
  virtual bool HasEntry(TDbPostgreSQLEntry entry) = 0;
};
MX_REGISTER_INTERFACE(IDbPostgreSQLPlainDriver);

// The binding shared by the three generations. They differ in protocol,
// description and the loader they initialize.
class TDbPostgreSQLBasePlainDriver : public TDbAbstractObject, public IDbPostgreSQLPlainDriver {
 public:
  // Maps the generation's library on the first call.
  void Initialize() override;

  PGconn* PQconnectdb(const char* conninfo) override;
  PGconn* PQsetdbLogin(const char* host, const char* port, const char* options, const char* tty,
                       const char* database, const char* login, const char* password) override;
  PQconninfoOption* PQconndefaults() override;
  void PQfinish(PGconn* conn) override;
  void PQreset(PGconn* conn) override;
  int PQrequestCancel(PGconn* conn) override;
  char* PQdb(const PGconn* conn) override;
  char* PQuser(const PGconn* conn) override;
  char* PQpass(const PGconn* conn) override;
  char* PQhost(const PGconn* conn) override;
  char* PQport(const PGconn* conn) override;
  char* PQtty(const PGconn* conn) override;
  char* PQoptions(const PGconn* conn) override;
  ConnStatusType PQstatus(const PGconn* conn) override;
  char* PQerrorMessage(const PGconn* conn) override;
  int PQsocket(const PGconn* conn) override;
  int PQbackendPID(const PGconn* conn) override;
  void PQtrace(PGconn* conn, FILE* debugPort) override;
  void PQuntrace(PGconn* conn) override;
  PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg) override;
  PGresult* PQexec(PGconn* conn, const char* query) override;
  PGnotify* PQnotifies(PGconn* conn) override;
  void PQfreeNotify(PGnotify* notify) override;
  int PQsendQuery(PGconn* conn, const char* query) override;
  PGresult* PQgetResult(PGconn* conn) override;
  int PQisBusy(PGconn* conn) override;
  int PQconsumeInput(PGconn* conn) override;
  int PQgetline(PGconn* conn, char* buffer, int length) override;
  int PQputline(PGconn* conn, const char* text) override;
  int PQgetlineAsync(PGconn* conn, char* buffer, int length) override;
  int PQputnbytes(PGconn* conn, const char* buffer, int count) override;
  int PQendcopy(PGconn* conn) override;
  PGresult* PQfn(PGconn* conn, int functionId, int* resultBuffer, int* resultLength,
                 int resultIsInt, const PQArgBlock* args, int argCount) override;
  ExecStatusType PQresultStatus(const PGresult* res) override;
  char* PQresultErrorMessage(const PGresult* res) override;
  int PQntuples(const PGresult* res) override;
  int PQnfields(const PGresult* res) override;
  int PQbinaryTuples(const PGresult* res) override;
  char* PQfname(const PGresult* res, int field) override;
  int PQfnumber(const PGresult* res, const char* name) override;
  Oid PQftype(const PGresult* res, int field) override;
  int PQfsize(const PGresult* res, int field) override;
  int PQfmod(const PGresult* res, int field) override;
  char* PQcmdStatus(PGresult* res) override;
  Oid PQoidValue(const PGresult* res) override;
  char* PQoidStatus(const PGresult* res) override;
  char* PQcmdTuples(PGresult* res) override;
  char* PQgetvalue(const PGresult* res, int row, int field) override;
  int PQgetlength(const PGresult* res, int row, int field) override;
  int PQgetisnull(const PGresult* res, int row, int field) override;
  TDbPostgreSQLRowCalls RowCalls() override;
  void PQclear(PGresult* res) override;
  PGresult* PQmakeEmptyPGresult(PGconn* conn, ExecStatusType status) override;
  int lo_open(PGconn* conn, Oid object, int mode) override;
  int lo_close(PGconn* conn, int descriptor) override;
  int lo_read(PGconn* conn, int descriptor, char* buffer, size_t length) override;
  int lo_write(PGconn* conn, int descriptor, const char* buffer, size_t length) override;
  int lo_lseek(PGconn* conn, int descriptor, int offset, int whence) override;
  Oid lo_creat(PGconn* conn, int mode) override;
  int lo_tell(PGconn* conn, int descriptor) override;
  int lo_unlink(PGconn* conn, Oid object) override;
  Oid lo_import(PGconn* conn, const char* fileName) override;
  int lo_export(PGconn* conn, Oid object, const char* fileName) override;
  int lo_truncate(PGconn* conn, int descriptor, size_t length) override;
  PGTransactionStatusType PQtransactionStatus(const PGconn* conn) override;
  const char* PQparameterStatus(const PGconn* conn, const char* name) override;
  int PQsetSingleRowMode(PGconn* conn) override;
  PGresult* PQcopyResult(const PGresult* src, int flags) override;
  int PQsetvalue(PGresult* res, int row, int field, char* value, int length) override;
  char* PQresultErrorField(const PGresult* res, int fieldCode) override;
  bool HasEntry(TDbPostgreSQLEntry entry) override;

 protected:
  // The loader of this driver's client generation.
  virtual TDbPostgreSQLNativeLibraryLoader& Loader() = 0;

 private:
  // The address of the entry point as a function of type F; raises when the
  // loaded library lacks it.
  template <typename F>
  F Entry(TDbPostgreSQLEntry entry) {
    if (!loader_) loader_ = &Loader();
    return reinterpret_cast<F>(loader_->Require(entry));
  }

  // The generation's loader, once asked for.
  TDbPostgreSQLNativeLibraryLoader* loader_ = nullptr;
};

class TDbPostgreSQL73PlainDriver : public TDbPostgreSQLBasePlainDriver {
 public:
  std::string GetProtocol() override { return "postgresql-7.3"; }
  std::string GetDescription() override { return "Native Plain Driver for PostgreSQL 7.3"; }

 protected:
  TDbPostgreSQLNativeLibraryLoader& Loader() override { return PostgreSQLLibraryLoader(pcv73); }
};

class TDbPostgreSQL74PlainDriver : public TDbPostgreSQLBasePlainDriver {
 public:
  std::string GetProtocol() override { return "postgresql-7.4"; }
  std::string GetDescription() override { return "Native Plain Driver for PostgreSQL 7.4"; }

 protected:
  TDbPostgreSQLNativeLibraryLoader& Loader() override { return PostgreSQLLibraryLoader(pcv74); }
};

class TDbPostgreSQL8xPlainDriver : public TDbPostgreSQLBasePlainDriver {
 public:
  std::string GetProtocol() override { return "postgresql-8.x"; }
  std::string GetDescription() override { return "Native Plain Driver for PostgreSQL 8.x"; }

 protected:
  TDbPostgreSQLNativeLibraryLoader& Loader() override { return PostgreSQLLibraryLoader(pcv8x); }
};
