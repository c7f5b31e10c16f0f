#pragma once
// A form with a data grid over an in-memory dataset, shown on the headless
// screen, and the input helpers the grid tests drive it with.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/application.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/form.h"
#include "platform/gui/grid_classes.h"
#include "platform/gui/headless_backend.h"
#include "tests/platform/data/memory_data_set.h"

// Handles what is queued now (paint included).
inline void DrainMessages() {
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessage(msg, PM_REMOVE); ++i) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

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

class GridFixture : public ::testing::Test {
 protected:
  // The form is at (FormLeft, FormTop) of the screen, unframed.
  static constexpr int FormLeft = 20;
  static constexpr int FormTop = 20;

  void SetUp() override { Build(200); }
  void TearDown() override {
    form.reset();
    dataSet.reset();
    DrainMessages();
    SetShowErrorProc(nullptr);
  }

  // A 420 x 300 grid on a form, over `rows` rows, shown.
  void Build(int rows) {
    RegisterGridClasses();
    form.reset();
    dataSet = MakePriceRows(rows);
    form.reset(CreateForm<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(FormLeft, FormTop, 440, 320);
    form->Font()->SetName("Tahoma");
    form->FontChanged();
    source = new TDataSource(form.get());
    grid = new TDBGrid(form.get());
    grid->SetName("Grid");
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 420, 300);
    grid->SetDataSource(source);
    source->SetDataSet(dataSet.get());
    dataSet->Open();
    form->Show();
    grid->SetFocus();
    DrainMessages();
    SetShowErrorProc(
        [this](const std::string&, const std::string& message) { errors.push_back(message); });
  }

  TBitmap Screen() {
    DrainMessages();
    FlushWindows();
    return dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture();
  }

  // A screen point of a grid client point.
  TPoint At(int x, int y) const { return grid->ClientToScreen({x, y}); }
  // The middle of a cell.
  TPoint CellCentre(int col, int row) const {
    TRect r = grid->CellRect(col, row);
    return At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  void Click(TPoint screen) {
    InputMouse(screen, WM_LBUTTONDOWN);
    InputMouse(screen, WM_LBUTTONUP);
    DrainMessages();
  }
  void Key(int vk, char ch = 0) {
    InputKey(vk, true, ch);
    InputKey(vk, false);
    DrainMessages();
  }
  // A key with Ctrl or Shift held.
  void KeyWith(int modifier, int vk) {
    InputKey(modifier, true);
    Key(vk);
    InputKey(modifier, false);
    DrainMessages();
  }
  void Type(const std::string& text) {
    for (char c : text) {
      int vk = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c);
      if (c == '.') vk = VK_OEM_PERIOD;
      Key(vk, c);
    }
  }

  int Id() { return dataSet->FieldByName("id")->AsInteger(); }

  std::unique_ptr<TMemoryDataSet> dataSet;
  std::unique_ptr<TForm> form;
  TDataSource* source = nullptr;
  TDBGrid* grid = nullptr;
  std::vector<std::string> errors;
};
