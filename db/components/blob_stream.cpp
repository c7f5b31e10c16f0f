#include "db/components/blob_stream.h"

#include <cstdio>
#include <memory>

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"

TDbBlobStream::TDbBlobStream(TField* Field, const Ref<IDbBlob>& Blob, TBlobStreamMode Mode)
    : field_(Field), blob_(Blob), mode_(Mode) {
  if (Mode == bmWrite || !blob_ || blob_->IsEmpty()) return;
  std::unique_ptr<TStream> content = blob_->GetStream();
  if (content) LoadFromStream(content.get());
  SetPosition(0);
}

TDbBlobStream::~TDbBlobStream() {
  if (mode_ == bmRead) return;
  try {
    // What was written is the value, also when it is nothing (empty, not
    // null: a null is the field's Clear).
    if (blob_) blob_->SetStream(this);
    if (field_ && field_->DataSet())
      field_->DataSet()->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field_));
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", Cp1250ToUtf8(e.Message()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
}
