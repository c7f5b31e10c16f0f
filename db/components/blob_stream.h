#pragma once
// TDbBlobStream: the stream through which a dataset's blob or memo field is
// read and written. In the read modes it starts with the blob's content; in
// the write modes it hands its content back to the blob when it is freed and
// tells the dataset that the field changed. The dataset gives it a private
// copy of the record's blob, so the record sees the new content once the
// stream is freed.

#include "db/dbc/dbc_interfaces.h"
#include "platform/data/db_types.h"
#include "platform/rtl/streams.h"

class TField;

class TDbBlobStream : public TMemoryStream {
 public:
  TDbBlobStream(TField* Field, const Ref<IDbBlob>& Blob, TBlobStreamMode Mode);
  // Write modes: stores the content into the blob (none when the stream
  // holds no memory block) and notifies the field change; an error of the
  // notification is reported on standard error, as a destructor cannot
  // raise it.
  ~TDbBlobStream() override;

 private:
  TField* field_;
  Ref<IDbBlob> blob_;
  TBlobStreamMode mode_;
};
