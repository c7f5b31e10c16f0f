// Paging through 50,000 rows of a MariaDB table in the skinned grid with
// its skinned vertical bar, against the plain grid in the same run, on the
// headless screen (the test server named by MX_TEST_DB_*; skipped without).
//   BM_PlainGridPageDownMariaDB  a page down and a repaint of the plain grid
//   BM_SkinGridPageDownMariaDB   the same with the skinned bar following
// At the last row the grid goes back to the first.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "db/components/query.h"
#include "platform/data/data_source.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/form.h"
#include "tests/db/components/server_support.h"
#include "ui/skin/skin_db_grid.h"
#include "ui/skin/skin_scroll_bar.h"

namespace {

constexpr int kRows = 50000;

void Drain() {
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessage(msg, PM_REMOVE); ++i) DispatchMessage(msg);
}

bool Prepare(TDbConnection& connection) {
  if (!TestServer::Get().Available()) return false;
  RegisterTestDrivers();
  CreateComponentsDatabase();
  SetUpForTestServer(connection);
  connection.Connect();
  static bool filled = false;
  if (!filled) {
    Execute(connection, "DROP TABLE IF EXISTS g_bench");
    Execute(connection,
            "CREATE TABLE g_bench (id INT PRIMARY KEY, name VARCHAR(20), price DOUBLE)");
    Execute(connection, "SET SESSION max_recursive_iterations = 1000000");
    Execute(connection,
            "INSERT INTO g_bench WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < 50000) SELECT i, CONCAT('seed ', i), i / 4 FROM n");
    filled = true;
  }
  return true;
}

void PageDown(benchmark::State& state, bool skinned) {
  TDbConnection connection(nullptr);
  if (!Prepare(connection)) {
    state.SkipWithError("no test server (MX_TEST_DB_HOST/USER not set)");
    return;
  }
  TDbQuery query(nullptr);
  query.SetConnection(&connection);
  query.SQL()->SetText("select * from g_bench order by id");
  query.Open();
  std::unique_ptr<TForm> form(CreateForm<TForm>(nullptr));
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 520, 700);
  TDataSource source(nullptr);
  source.SetDataSet(&query);
  TDBGrid* grid = skinned ? new TscDBGrid(form.get()) : new TDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 500, 680);
  grid->SetDataSource(&source);
  TscScrollBar* bar = nullptr;
  if (skinned) {
    bar = new TscScrollBar(form.get());
    bar->SetParent(form.get());
    static_cast<TscDBGrid*>(grid)->SetVScrollBar(bar);
  }
  form->Show();
  Drain();
  HWND h = grid->Handle();
  for (auto _ : state) {
    if (query.Eof()) query.First();
    SendMessage(h, WM_VSCROLL, SB_PAGEDOWN, 0);
    Drain();
    UpdateWindow(h);
    if (bar) UpdateWindow(bar->Handle());
  }
  if (query.RecordCount() != kRows) state.SkipWithError("not 50,000 rows");
  if (bar && (bar->Position() != query.RecNo() || bar->Max() != kRows))
    state.SkipWithError("the skinned bar lost the grid's row");
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainGridPageDownMariaDB(benchmark::State& state) { PageDown(state, false); }
void BM_SkinGridPageDownMariaDB(benchmark::State& state) { PageDown(state, true); }

BENCHMARK(BM_PlainGridPageDownMariaDB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinGridPageDownMariaDB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
