#pragma once
// Shared set-up of the dataset tests: a dataset of `count` rows with the
// columns id (integer, required), name (string of 10) and price (float);
// row i (1-based) has id i, name "row i" and price i * 1.5.

#include <memory>
#include <string>

#include "memory_data_set.h"
#include "platform/data/data_link.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"

inline std::unique_ptr<TMemoryDataSet> MakeDataSet(int count, const std::string& name = "Items") {
  auto ds = std::make_unique<TMemoryDataSet>();
  ds->SetName(name);
  ds->SetColumns({{"id", ftInteger, 0, true}, {"name", ftString, 10}, {"price", ftFloat}});
  for (int i = 1; i <= count; ++i)
    ds->AddRow({Variant(i), Variant("row " + std::to_string(i)), Variant(i * 1.5)});
  return ds;
}

// A data link that writes down what it is told, one line per notification.
class RecordingLink : public TDataLink {
 public:
  std::vector<std::string> Events;

 protected:
  void ActiveChanged() override { Events.push_back(Active() ? "active" : "inactive"); }
  void EditingChanged() override { Events.push_back(Editing() ? "editing" : "not editing"); }
  void DataSetChanged() override { Events.push_back("dataset"); }
  void DataSetScrolled(int Distance) override {
    Events.push_back("scrolled " + std::to_string(Distance));
  }
  void RecordChanged(TField* Field) override {
    Events.push_back(Field ? "field " + Field->FieldName() : "record");
  }
};
