#pragma once
// TFields: the ordered field list of a dataset. The list does not own its
// fields (their owner component does), except that Clear frees them: it is
// how a dataset drops the fields it made for itself.

#include <string>
#include <vector>

#include "platform/rtl/classes.h"

class TDataSet;
class TField;

class TFields : public TObject {
 public:
  explicit TFields(TDataSet* DataSet) : dataSet_(DataSet) {}
  ~TFields() override;

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(list_.size()); }
  // The field at Index; outside the list raises "Field index out of range".
  TField* Fields(int Index) const;
  TField* operator[](int Index) const { return Fields(Index); }
  int IndexOf(const TField* Field) const;
  // By name, case-insensitive; null when absent.
  TField* FindField(const std::string& FieldName) const;
  // As FindField; an unknown name raises "Field '%s' not found" with the
  // dataset's name.
  TField* FieldByName(const std::string& FieldName) const;
  // By field number; null when absent.
  TField* FieldByNumber(int FieldNo) const;
  // Raises "Duplicate field name '%s'" when a field has that name already.
  void CheckFieldName(const std::string& FieldName) const;
  // Frees every field of the list.
  void Clear();

 private:
  friend class TField;
  friend class TDataSet;
  void Add(TField* Field);
  void Remove(TField* Field);
  // Forgets all fields without freeing them (the dataset goes away).
  void Detach();

  TDataSet* dataSet_;
  std::vector<TField*> list_;
};
