#pragma once
// A data grid on the shown form of the control tests, over an in-memory
// price list, with the grid's cells as places to click.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/grid_classes.h"
#include "tests/platform/data/memory_data_set.h"
#include "tests/platform/gui/control_fixture.h"

// Rows of a price list: id (integer), name (string 20), price (float), note
// (string 30). Row i has id i, name "seed i", price i / 4 and note "n i".
inline std::unique_ptr<TMemoryDataSet> MakePriceRows(int count) {
  auto ds = std::make_unique<TMemoryDataSet>();
  ds->SetName("Prices");
  ds->SetColumns(
      {{"id", ftInteger}, {"name", ftString, 20}, {"price", ftFloat}, {"note", ftString, 30}});
  for (int i = 1; i <= count; ++i)
    ds->AddRow({Variant(i), Variant("seed " + std::to_string(i)), Variant(i / 4.0),
                Variant("n " + std::to_string(i))});
  return ds;
}

class GridFixture : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    form_->SetBounds(20, 20, 440, 320);
    RegisterGridClasses();
    SetShowErrorProc(
        [this](const std::string&, const std::string& message) { errors.push_back(message); });
    Build(200);
  }
  void TearDown() override {
    SetShowErrorProc(nullptr);
    ControlTest::TearDown();
  }

  // A new 420 x 300 grid with the focus, over `rows` open rows.
  void Build(int rows) {
    delete grid;
    delete source;
    dataSet = MakePriceRows(rows);
    source = new TDataSource(form_);
    grid = new TDBGrid(form_);
    grid->SetParent(form_);
    grid->SetBounds(10, 10, 420, 300);
    grid->SetDataSource(source);
    source->SetDataSet(dataSet.get());
    dataSet->Open();
    grid->SetFocus();
    Pump();
  }

  // The middle of a cell, in the grid's client coordinates.
  TPoint CellCentre(int col, int row) const {
    TRect r = grid->CellRect(col, row);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  void ClickCell(int col, int row) { Click(grid, CellCentre(col, row)); }
  void Wheel(int delta) {
    InputWheel(ScreenOf(grid, CellCentre(2, 2)), delta);
    Pump();
  }

  int Id() { return dataSet->FieldByName("id")->AsInteger(); }

  std::unique_ptr<TMemoryDataSet> dataSet;
  TDataSource* source = nullptr;
  TDBGrid* grid = nullptr;
  std::vector<std::string> errors;
};
