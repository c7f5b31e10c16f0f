// Speed of the data grid on the headless screen: a grid showing 40 records
// of 10 columns out of a dataset of 10,000.
//   BM_GridPaint          one full repaint of the grid (a frame)
//   BM_GridPageDown       moving down a page through the scroll bar and
//                         repainting (wrapping to the top at the end)
//   BM_CanvasCells        the same 440 cells drawn straight on the canvas:
//                         a fill and a text of each cell, the text already
//                         formatted; the grid's cost over it is what the
//                         dataset, the fields and the layout add
// A 60 Hz frame is 16.7 ms; each iteration is one frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/form.h"
#include "tests/platform/data/memory_data_set.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kColumns = 10;
constexpr int kVisible = 40;

// Ten columns: a number, a name and eight prices.
std::unique_ptr<TMemoryDataSet> MakeRecords() {
  auto ds = std::make_unique<TMemoryDataSet>();
  std::vector<TestColumn> columns = {{"id", ftInteger}, {"name", ftString, 12}};
  for (int c = 2; c < kColumns; ++c) columns.push_back({"p" + std::to_string(c), ftFloat});
  ds->SetColumns(columns);
  for (int i = 1; i <= kRecords; ++i) {
    std::vector<Variant> row = {Variant(i), Variant("seed " + std::to_string(i))};
    for (int c = 2; c < kColumns; ++c) row.push_back(Variant(i * 0.25 + c));
    ds->AddRow(row);
  }
  ds->Open();
  return ds;
}

void Drain() {
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessage(msg, PM_REMOVE); ++i) DispatchMessage(msg);
}

struct GridScene {
  std::unique_ptr<TMemoryDataSet> data = MakeRecords();
  std::unique_ptr<TForm> form{CreateForm<TForm>(nullptr)};
  TDataSource* source = new TDataSource(form.get());
  TDBGrid* grid = new TDBGrid(form.get());

  GridScene() {
    form->SetBorderStyle(bsNone);
    form->Font()->SetName("Tahoma");
    form->FontChanged();
    grid->SetParent(form.get());
    for (int c = 0; c < kColumns; ++c) {
      TColumn* column = grid->Columns()->Add();
      column->SetFieldName(data->Fields()->Fields(c)->FieldName());
      column->SetWidth(60);
    }
    source->SetDataSet(data.get());
    grid->SetDataSource(source);
    // Tall enough for 40 whole records, wide enough for every column.
    form->SetBounds(0, 0, 720, 900);
    grid->SetBounds(0, 0, 700, 880);
    form->Show();
    Drain();
    int title = grid->CellRect(1, 1).Top;
    int row = grid->CellRect(1, 2).Top - title;
    int extra = grid->ClientHeight() - title - kVisible * row;
    grid->SetHeight(grid->Height() - extra);
    Drain();
  }
  bool Ready() const { return grid->VisibleDataRowCount() == kVisible && grid->ColCount() == 11; }
};

void BM_GridPaint(benchmark::State& state) {
  GridScene scene;
  if (!scene.Ready()) state.SkipWithError("not 40 rows of 10 columns");
  HWND h = scene.grid->Handle();
  for (auto _ : state) {
    InvalidateRect(h, nullptr, false);
    UpdateWindow(h);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GridPageDown(benchmark::State& state) {
  GridScene scene;
  if (!scene.Ready()) state.SkipWithError("not 40 rows of 10 columns");
  HWND h = scene.grid->Handle();
  for (auto _ : state) {
    if (scene.data->Eof()) scene.data->First();
    SendMessage(h, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(h);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CanvasCells(benchmark::State& state) {
  // The texts as the grid shows them, formatted once beforehand.
  auto data = MakeRecords();
  std::vector<std::string> texts;
  for (int r = 0; r < kVisible; ++r, data->Next())
    for (int c = 0; c < kColumns; ++c) texts.push_back(data->Fields()->Fields(c)->DisplayText());
  TBitmap bitmap(700, 880, pf32bit);
  TCanvas& canvas = bitmap.GetCanvas();
  canvas.GetFont().SetName("Tahoma");
  for (auto _ : state) {
    canvas.GetBrush().SetColor(clWhite);
    for (int r = 0; r <= kVisible; ++r)
      for (int c = 0; c <= kColumns; ++c) {
        TRect cell = Bounds(c * 61, r * 18, 60, 17);
        canvas.FillRect(cell);
        if (r > 0 && c > 0)
          canvas.TextRect(cell, cell.Left + 2, cell.Top + 2,
                          texts[static_cast<std::size_t>((r - 1) * kColumns + c - 1)]);
      }
    benchmark::DoNotOptimize(bitmap.Pixels32());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_GridPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPageDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasCells)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
