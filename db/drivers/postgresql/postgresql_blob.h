#pragma once
// TDbPostgreSQLBlob: a blob that stands for a server large object. Its
// content is read from the server on the first look at it (and only then),
// and written back by WriteBlob, which creates the object when the blob has
// none yet. Rewriting an existing object leaves exactly the new content (a
// shorter content does not keep the old bytes behind it).
//
// Large objects live in transactions: where the connection has no
// transaction running, reading and writing run in one of their own, which
// is committed when the work succeeded and rolled back when it failed.
//
// The blob belongs to the server session it was made on; once that session
// has ended, reading or writing raises "Connection is not opened yet".

#include <libpq-fe.h>

#include "db/dbc/abstract_blob.h"
#include "db/drivers/postgresql/postgresql_session.h"

class IDbPostgreSQLBlob : public virtual IDbBlob {
 public:
  MX_INTERFACE_ID("{BDFB6B80-477D-4CB1-9508-9541FEA6CD72}")

  // The large object's identifier (0: none yet).
  virtual Oid GetBlobOid() = 0;
  // Reads the object into the blob when it was neither read nor changed
  // before.
  virtual void ReadBlob() = 0;
  // Writes the blob into its object (a new one when it has none); an empty
  // blob gets no object (identifier 0) and writes nothing.
  virtual void WriteBlob() = 0;
};
MX_REGISTER_INTERFACE(IDbPostgreSQLBlob);

class TDbPostgreSQLBlob : public TDbAbstractBlob, public virtual IDbPostgreSQLBlob {
 public:
  // The object `object` (0: none yet) of the session, not read yet (an
  // empty content of length 0 until it is).
  TDbPostgreSQLBlob(const Ref<TDbPostgreSQLSession>& session, Oid object);

  // Every look at the content reads the object first.
  bool IsEmpty() override;
  int32_t Length() override;
  std::string GetString() override;
  std::u16string GetUnicodeString() override;
  TByteDynArray GetBytes() override;
  std::unique_ptr<TStream> GetStream() override;
  // The same object with a copy of the content.
  Ref<IDbBlob> Clone() override;

  Oid GetBlobOid() override;
  void ReadBlob() override;
  void WriteBlob() override;

 private:
  Ref<TDbPostgreSQLSession> Session;
  Oid BlobOid;
};
