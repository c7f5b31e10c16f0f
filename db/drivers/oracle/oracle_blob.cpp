/*
 * Moves a large object's content between Oracle and the memory of the blob base class through an
 * OCI locator. ReadLob fills the in-memory content from the server; for a parameter,
 * CreateTemporaryLob comes first and WriteLob then sends the bytes. A blobSize_ of -1 marks
 * content that is null or not loaded yet, and both the reading and the copying depend on it.
 * Server calls take their context and error handles from the connection the blob holds.
 */
#include "db/drivers/oracle/oracle_blob.h"

#include "db/drivers/oracle/oracle_connection.h"
#include "db/drivers/oracle/oracle_utils.h"

namespace {

constexpr ub4 kLobPiece = 1024;

IDbOracleConnection* OracleConnectionOf(const Ref<IDbConnection>& connection) {
  return dynamic_cast<IDbOracleConnection*>(connection.Get());
}

}  // namespace

// Null data gives size -1 whatever the length, which is what lets ReadLob fetch later; non-null
// data of length 0 is an empty, loaded blob.
TDbOracleBlob::TDbOracleBlob(const Ref<IDbOraclePlainDriver>& plainDriver, TDbSQLType columnType,
                             POCIHandle locator, const Ref<IDbConnection>& connection,
                             const void* data, int32_t length)
    : TDbAbstractBlob(data, data ? length : -1),
      connection_(connection),
      locator_(locator),
      plainDriver_(plainDriver),
      columnType_(columnType) {}

TDbOracleBlob::~TDbOracleBlob() {
  // Only the blob that created the temporary object frees it: a clone shares the locator, but its
  // own temporary_ stays false.
  if (!temporary_) return;
  IDbOracleConnection* connection = OracleConnectionOf(connection_);
  if (connection && connection->GetContextHandle())
    plainDriver_->OCILobFreeTemporary(connection->GetContextHandle(), connection->GetErrorHandle(),
                                      locator_);
}

Ref<IDbBlob> TDbOracleBlob::Clone() {
  return Ref<IDbBlob>(new TDbOracleBlob(plainDriver_, columnType_, locator_, connection_,
                                        blobSize_ >= 0 ? blobData_.data() : nullptr, blobSize_));
}

void TDbOracleBlob::CreateTemporaryLob() {
  IDbOracleConnection* connection = OracleConnectionOf(connection_);
  CheckOracleStatus(
      plainDriver_.Get(), connection->GetErrorHandle(),
      plainDriver_->OCILobCreateTemporary(
          connection->GetContextHandle(), connection->GetErrorHandle(), locator_, 0, 0,
          columnType_ == stBinaryStream ? OCI_TEMP_BLOB : OCI_TEMP_CLOB, 0, OCI_DURATION_DEFAULT),
      lgOther, "Create Large Object");
  // Set only after the check has passed, so a failed creation leaves the destructor nothing to
  // free.
  temporary_ = true;
}

void TDbOracleBlob::ReadLob() {
  if (updated_ || !locator_ || blobSize_ >= 0 || temporary_) return;
  IDbOracleConnection* connection = OracleConnectionOf(connection_);
  POCIHandle context = connection->GetContextHandle();
  POCIHandle error = connection->GetErrorHandle();
  CheckOracleStatus(plainDriver_.Get(), error,
                    plainDriver_->OCILobOpen(context, error, locator_, OCI_LOB_READONLY), lgOther,
                    "Open Large Object");
  std::string content;
  char buffer[kLobPiece];
  ub4 offset = 0;
  // OCI offsets start at 1. A binary object of 2500 bytes is read at 1, 1025 and 2049; the last
  // piece brings 452, less than kLobPiece, and ends the loop.
  for (;;) {
    ub4 amount = kLobPiece;
    const sword status =
        plainDriver_->OCILobRead(context, error, locator_, &amount, offset + 1, buffer, kLobPiece,
                                 nullptr, nullptr, 0, SQLCS_IMPLICIT);
    if (status == OCI_NO_DATA) break;
    if (status != OCI_SUCCESS) {
      // The status is checked before closing, because the close uses the same error handle.
      try {
        CheckOracleStatus(plainDriver_.Get(), error, status, lgOther, "Read Large Object");
      } catch (...) {
        plainDriver_->OCILobClose(context, error, locator_);
        throw;
      }
    }
    if (amount > 0) content.append(buffer, amount);
    offset += kLobPiece;
    if (amount < kLobPiece) break;
  }
  CheckOracleStatus(plainDriver_.Get(), error, plainDriver_->OCILobClose(context, error, locator_),
                    lgOther, "Close Large Object");
  // Stored only after a successful close, so a failed read leaves the size at -1 and a later call
  // starts again.
  blobData_ = std::move(content);
  blobSize_ = static_cast<int32_t>(blobData_.size());
}

void TDbOracleBlob::WriteLob() {
  IDbOracleConnection* connection = OracleConnectionOf(connection_);
  POCIHandle context = connection->GetContextHandle();
  POCIHandle error = connection->GetErrorHandle();
  CheckOracleStatus(plainDriver_.Get(), error,
                    plainDriver_->OCILobOpen(context, error, locator_, OCI_LOB_READWRITE), lgOther,
                    "Open Large Object");
  sword status;
  // Sizes 0 and -1 both take the trim branch.
  if (blobSize_ > 0) {
    ub4 amount = static_cast<ub4>(blobSize_);
    status = plainDriver_->OCILobWrite(context, error, locator_, &amount, 1, blobData_.data(),
                                       amount, 0, nullptr, nullptr, 0, SQLCS_IMPLICIT);
  } else {
    status = plainDriver_->OCILobTrim(context, error, locator_, 0);
  }
  try {
    CheckOracleStatus(plainDriver_.Get(), error, status, lgOther, "Write Large Object");
  } catch (...) {
    plainDriver_->OCILobClose(context, error, locator_);
    throw;
  }
  CheckOracleStatus(plainDriver_.Get(), error, plainDriver_->OCILobClose(context, error, locator_),
                    lgOther, "Close Large Object");
}
