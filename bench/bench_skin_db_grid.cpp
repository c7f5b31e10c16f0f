// Speed of the skinned data grid against the plain data grid in the same
// run, on the headless screen: each grid shows 40 records of 10 data
// columns (11 with the indicator) out of a dataset of 10,000.
//   BM_PlainGridPaint      one full repaint of the plain grid (a frame)
//   BM_SkinGridPaint       one full repaint of the skinned grid and its two
//                          skinned scroll bars (a frame)
//   BM_PlainGridPageDown   a page down through the grid's own bar, repainted
//   BM_SkinGridPageDown    the same on the skinned grid: the skinned bars
//                          follow and are repainted too
// A 60 Hz frame is 16.7 ms; each iteration is one frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/form.h"
#include "tests/platform/data/memory_data_set.h"
#include "ui/skin/skin_db_grid.h"
#include "ui/skin/skin_scroll_bar.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kColumns = 10;
constexpr int kVisible = 40;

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

// A form with one grid, plain or skinned; the skinned one has both
// skinned bars attached.
struct Scene {
  std::unique_ptr<TMemoryDataSet> data = MakeRecords();
  std::unique_ptr<TForm> form{CreateForm<TForm>(nullptr)};
  TDataSource* source = new TDataSource(form.get());
  TDBGrid* grid = nullptr;
  TscScrollBar* bars[2] = {nullptr, nullptr};

  explicit Scene(bool skinned) {
    form->SetBorderStyle(bsNone);
    form->Font()->SetName("Tahoma");
    form->FontChanged();
    if (skinned) {
      auto* g = new TscDBGrid(form.get());
      grid = g;
      g->SetParent(form.get());
      for (auto*& bar : bars) {
        bar = new TscScrollBar(form.get());
        bar->SetParent(form.get());
      }
      g->SetVScrollBar(bars[0]);
      g->SetHScrollBar(bars[1]);
    } else {
      grid = new TDBGrid(form.get());
      grid->SetParent(form.get());
    }
    for (int c = 0; c < kColumns; ++c) {
      TColumn* column = grid->Columns()->Add();
      column->SetFieldName(data->Fields()->Fields(c)->FieldName());
      column->SetWidth(60);
    }
    source->SetDataSet(data.get());
    grid->SetDataSource(source);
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
  bool Ready() const {
    if (grid->VisibleDataRowCount() != kVisible || grid->ColCount() != kColumns + 1) return false;
    return !bars[0] || (bars[0]->Visible() && bars[0]->Max() == kRecords);
  }
  // The grid and the skinned bars repainted now.
  void Frame() {
    InvalidateRect(grid->Handle(), nullptr, false);
    UpdateWindow(grid->Handle());
    for (TscScrollBar* bar : bars)
      if (bar && bar->Visible()) {
        bar->Invalidate();
        UpdateWindow(bar->Handle());
      }
  }
};

void Paint(benchmark::State& state, bool skinned) {
  Scene scene(skinned);
  if (!scene.Ready()) state.SkipWithError("not 40 rows of 10 columns with the bars");
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations());
}

void PageDown(benchmark::State& state, bool skinned) {
  Scene scene(skinned);
  if (!scene.Ready()) state.SkipWithError("not 40 rows of 10 columns with the bars");
  HWND h = scene.grid->Handle();
  for (auto _ : state) {
    if (scene.data->Eof()) scene.data->First();
    SendMessage(h, WM_VSCROLL, SB_PAGEDOWN, 0);
    Drain();
    scene.Frame();
  }
  if (scene.bars[0] && scene.bars[0]->Position() != scene.data->RecNo())
    state.SkipWithError("the skinned bar lost the grid's row");
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainGridPaint(benchmark::State& state) { Paint(state, false); }
void BM_SkinGridPaint(benchmark::State& state) { Paint(state, true); }
void BM_PlainGridPageDown(benchmark::State& state) { PageDown(state, false); }
void BM_SkinGridPageDown(benchmark::State& state) { PageDown(state, true); }

BENCHMARK(BM_PlainGridPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinGridPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGridPageDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinGridPageDown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
