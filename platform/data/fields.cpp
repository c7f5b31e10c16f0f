/*
 * Keeps the fields of one dataset in order and finds them by position, name or number with linear
 * searches, the first match winning. A listed field points back to the same dataset, so adding,
 * removing, clearing and detaching change both sides together.
 */
#include "platform/data/fields.h"

#include <algorithm>

#include "platform/data/data_set.h"
#include "platform/data/db_error.h"
#include "platform/data/field.h"
#include "platform/rtl/collation.h"

TFields::~TFields() { Detach(); }

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) DatabaseError(SFieldIndexError, dataSet_);
  return list_[Index];
}

int TFields::IndexOf(const TField* Field) const {
  auto it = std::find(list_.begin(), list_.end(), Field);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

TField* TFields::FindField(const std::string& FieldName) const {
  for (TField* field : list_)
    if (SameText(field->FieldName(), FieldName)) return field;
  return nullptr;
}

TField* TFields::FieldByName(const std::string& FieldName) const {
  TField* field = FindField(FieldName);
  if (!field) DatabaseErrorFmt(SFieldNotFound, {FieldName}, dataSet_);
  return field;
}

TField* TFields::FieldByNumber(int FieldNo) const {
  for (TField* field : list_)
    if (field->FieldNo() == FieldNo) return field;
  return nullptr;
}

void TFields::CheckFieldName(const std::string& FieldName) const {
  if (FindField(FieldName)) DatabaseErrorFmt(SDuplicateFieldName, {FieldName}, dataSet_);
}

void TFields::Add(TField* Field) {
  list_.push_back(Field);
  Field->dataSet_ = dataSet_;
}

void TFields::Remove(TField* Field) {
  std::erase(list_, Field);
  Field->dataSet_ = nullptr;
}

void TFields::Clear() {
  while (!list_.empty()) {
    TField* field = list_.back();
    // The field leaves the list and loses its dataset before it is deleted, so the list holds no
    // pointer to a field under destruction.
    list_.pop_back();
    field->dataSet_ = nullptr;
    delete field;
  }
}

void TFields::Detach() {
  // The fields may outlive the dataset, so their back pointers are cleared before the list forgets
  // them.
  for (TField* field : list_) field->dataSet_ = nullptr;
  list_.clear();
}
