// Large objects read on demand and written in chunks.

#include "db/drivers/postgresql/postgresql_blob.h"

#include <algorithm>

#include "db/dbc/driver_manager.h"
#include "db/drivers/postgresql/postgresql_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/streams.h"

namespace {

// The client's open modes.
constexpr int kReadMode = 0x40000;
// The two modes are separate bits: WriteBlob joins them with | when it creates an object, while
// each lo_open asks for just one.
constexpr int kWriteMode = 0x20000;
// Each read and write is a round trip to the server: large chunks.
constexpr size_t kChunkSize = 256 * 1024;

// Runs the work on large objects in a transaction: the connection's running
// one, else one of its own that Finish commits and the destructor (after a
// failure) rolls back.
class TransactionScope {
 public:
  // Ownership is settled once, here. If the caller already has a transaction running, this scope
  // sends neither BEGIN nor COMMIT, so the caller's earlier work is not committed early.
  explicit TransactionScope(TDbPostgreSQLSession& session)
      : session_(session), own_(!session.InTransaction()) {
    if (own_) session_.Run("BEGIN");
  }
  // own_ is still set here when Finish was not called. The destructor can run while an exception
  // unwinds the stack, and a second exception leaving it would end the program, so a failing
  // ROLLBACK is swallowed.
  ~TransactionScope() {
    if (!own_) return;
    try {
      session_.Run("ROLLBACK");
    } catch (...) {
      // The failure that brought us here is the one to report.
    }
  }
  void Finish() {
    if (!own_) return;
    // Cleared before COMMIT is sent, so that a COMMIT that raises is not followed by a ROLLBACK
    // from the destructor.
    own_ = false;
    session_.Run("COMMIT");
  }

 private:
  TDbPostgreSQLSession& session_;
  bool own_;
};

}  // namespace

TDbPostgreSQLBlob::TDbPostgreSQLBlob(const Ref<TDbPostgreSQLSession>& session, Oid object)
    : Session(session), BlobOid(object) {
  blobSize_ = 0;
}

// Without the read, an object not fetched yet would look empty, and WriteBlob, which asks this
// first, would drop its identifier.
bool TDbPostgreSQLBlob::IsEmpty() {
  ReadBlob();
  return TDbAbstractBlob::IsEmpty();
}

int32_t TDbPostgreSQLBlob::Length() {
  ReadBlob();
  return TDbAbstractBlob::Length();
}

std::string TDbPostgreSQLBlob::GetString() {
  ReadBlob();
  return TDbAbstractBlob::GetString();
}

std::u16string TDbPostgreSQLBlob::GetUnicodeString() {
  ReadBlob();
  return TDbAbstractBlob::GetUnicodeString();
}

TByteDynArray TDbPostgreSQLBlob::GetBytes() {
  ReadBlob();
  return TDbAbstractBlob::GetBytes();
}

std::unique_ptr<TStream> TDbPostgreSQLBlob::GetStream() {
  ReadBlob();
  return TDbAbstractBlob::GetStream();
}

// Copies the fields directly instead of going through the getters, so cloning an unread blob
// causes no round trip: updated_ is copied as false and the clone reads for itself later.
Ref<IDbBlob> TDbPostgreSQLBlob::Clone() {
  Ref<TDbPostgreSQLBlob> copy(new TDbPostgreSQLBlob(Session, BlobOid));
  copy->blobData_ = blobData_;
  copy->blobSize_ = blobSize_;
  copy->updated_ = updated_;
  return Ref<IDbBlob>(copy);
}

Oid TDbPostgreSQLBlob::GetBlobOid() { return BlobOid; }

void TDbPostgreSQLBlob::ReadBlob() {
  // updated_ marks content that already counts, read or changed; reading again would overwrite a
  // change not written yet.
  if (updated_ || BlobOid == 0) return;
  TDbPostgreSQLSession& session = *Session;
  IDbPostgreSQLPlainDriver* plain = session.PlainDriver();
  TransactionScope transaction(session);
  PGconn* handle = session.Handle();
  // The descriptor is valid only within the transaction, so open, read and close all happen before
  // Finish.
  const int descriptor = plain->lo_open(handle, BlobOid, kReadMode);
  if (descriptor < 0) session.RaiseLastError("Read Large Object", lgOther);
  std::string content;
  std::string chunk(kChunkSize, '\0');
  for (;;) {
    const int count = plain->lo_read(handle, descriptor, chunk.data(), chunk.size());
    if (count < 0) session.RaiseLastError("Read Large Object", lgOther);
    content.append(chunk.data(), static_cast<size_t>(count));
    // A short chunk marks the end. 614400 bytes arrive as 262144, 262144 and 90112; exactly 524288
    // bytes take two full chunks and a third read that returns 0.
    if (static_cast<size_t>(count) < chunk.size()) break;
  }
  if (plain->lo_close(handle, descriptor) < 0)
    session.RaiseLastError("Close Large Object", lgOther);
  transaction.Finish();
  // The fields change only after the commit, so a failed read leaves the blob unread and the next
  // look tries again. The size is taken before the move empties content.
  blobSize_ = RangeChecked<int32_t>(content.size());
  blobData_ = std::move(content);
  updated_ = true;
}

void TDbPostgreSQLBlob::WriteBlob() {
  if (IsEmpty()) {
    BlobOid = 0;
    return;
  }
  TDbPostgreSQLSession& session = *Session;
  IDbPostgreSQLPlainDriver* plain = session.PlainDriver();
  TransactionScope transaction(session);
  PGconn* handle = session.Handle();
  // Without a way to shorten an object, a rewrite goes into a new one.
  if (BlobOid != 0 && !plain->HasEntry(TDbPostgreSQLEntry::lo_truncate)) BlobOid = 0;
  // The identifier stays in a local until the commit: a new object that is rolled back must not be
  // left in BlobOid.
  Oid object = BlobOid;
  if (object == 0) {
    object = plain->lo_creat(handle, kReadMode | kWriteMode);
    if (object == 0) session.RaiseLastError("Create Large Object", lgOther);
  }
  const int descriptor = plain->lo_open(handle, object, kWriteMode);
  if (descriptor < 0) session.RaiseLastError("Open Large Object", lgOther);
  const std::string& content = blobData_;
  for (size_t offset = 0; offset < content.size(); offset += kChunkSize) {
    const size_t size = std::min(kChunkSize, content.size() - offset);
    // A count smaller than the chunk is treated as a failure too, not just a negative one.
    if (plain->lo_write(handle, descriptor, content.data() + offset, size) !=
        static_cast<int>(size))
      session.RaiseLastError("Write Large Object", lgOther);
  }
  // BlobOid still holds the old identifier here, so nonzero means a rewrite. Writing 40 bytes over
  // an object of 100 would otherwise leave the last 60 old bytes in place; a newly created object
  // has no such tail.
  if (BlobOid != 0 && plain->lo_truncate(handle, descriptor, content.size()) < 0)
    session.RaiseLastError("Truncate Large Object", lgOther);
  if (plain->lo_close(handle, descriptor) < 0)
    session.RaiseLastError("Close Large Object", lgOther);
  transaction.Finish();
  BlobOid = object;
}
