// A form with a data grid, made from a form description, shows on an X
// display exactly as the headless screen draws it, and a click that the X
// server delivers moves the grid's dataset.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/data/data_source.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/canvas.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/form.h"
#include "platform/gui/form_reader.h"
#include "platform/gui/grid_classes.h"
#include "platform/gui/headless_backend.h"
#include "tests/platform/data/memory_data_set.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/platform/gui/backend/x11_pump.h"
#include "tests/platform/gui/pixels.h"

namespace {

// The position and size here are repeated as `area` in the test, and the names Source and Grid are
// looked up by FindComponent, so change them together. The columns' field names match those
// Mixture() sets up.
const char* kGridForm = R"(
Mixture : TForm {
  Left = 60
  Top = 50
  Width = 360
  Height = 200
  BorderStyle = bsNone
  Font.Name = "Tahoma"
  Font.Height = -11
  Source : TDataSource { }
  Grid : TDBGrid {
    Align = alClient
    DataSource = Source
    TitleFont.Style = [fsBold]
    Columns = (
      { FieldName = "druh" Title.Caption = "druh" Width = 90 }
      { FieldName = "odruda" Title.Caption = "odrůda" Width = 110 }
      { FieldName = "procent" Title.Caption = "proc." Title.Alignment = taRightJustify Width = 60 }
    )
  }
}
)";

std::unique_ptr<TMemoryDataSet> Mixture() {
  auto ds = std::make_unique<TMemoryDataSet>();
  ds->SetColumns({{"druh", ftString, 20}, {"odruda", ftString, 20}, {"procent", ftFloat}});
  const char* kinds[] = {"jetel luční", "vojtěška", "jílek vytrvalý", "kostřava"};
  // Kinds repeat every 4 rows and percentages every 7: i = 4 gives "jetel luční", "odrůda č. 5"
  // and 10.0.
  for (int i = 0; i < 30; ++i)
    ds->AddRow({Variant(kinds[i % 4]), Variant("odrůda č. " + std::to_string(i + 1)),
                Variant(2.5 * (i % 7))});
  ds->Open();
  return ds;
}

// The form over `data`, shown, with the second record current.
std::unique_ptr<TForm> ShowGridForm(TMemoryDataSet& data) {
  RegisterGridClasses();
  auto form = std::make_unique<TForm>(nullptr);
  ReadFormDescription(form.get(), kGridForm);
  // The description leaves Source without a dataset, so it is tied here, before the form shows.
  // The form does not own `data`; the caller keeps it alive longer than the form.
  dynamic_cast<TDataSource*>(form->FindComponent("Source"))->SetDataSet(&data);
  // Going to the first record before stepping on makes both showings start at record 2, wherever
  // the dataset stood, so the two pictures can be compared.
  data.First();
  data.Next();
  form->Show();
  return form;
}

TEST(DBGridOnX11, ShowsWhatTheHeadlessScreenDrawsAndTakesClicks) {
  const char* display = std::getenv("MX_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  const TRect area = Bounds(60, 50, 360, 200);
  auto data = Mixture();

  TBitmap expected(area.Width(), area.Height(), pf24bit);
  {
    // The inner block destroys this form before the screen backend is replaced further down.
    std::unique_ptr<TForm> form = ShowGridForm(*data);
    Drain();
    FlushWindows();
    TBitmap screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture();
    // Cuts the form's part out of the whole screen: the pixel at (60, 50) lands at (0, 0) of
    // `expected`.
    expected.GetCanvas().CopyBitmapRect(Bounds(0, 0, area.Width(), area.Height()), screen, area,
                                        cmSrcCopy);
  }
  Drain();

  SetScreenBackend(std::make_unique<TX11Backend>(display));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  {
    std::unique_ptr<TForm> form = ShowGridForm(*data);
    Settle(x11);
    TBitmap shown = x11.CaptureScreen(area);
    EXPECT_TRUE(SamePixels(shown, expected));
    // The picture is saved even when the comparison above fails, since EXPECT_TRUE lets the test
    // go on.
    std::filesystem::create_directories("artifacts");
    shown.SaveToFile("artifacts/db_grid_on_x11.png");

    // A press on the fifth record, delivered by the X server.
    auto* grid = dynamic_cast<TDBGrid*>(form->FindComponent("Grid"));
    // Grid row 5 is expected to show record 5; the dataset stands at record 2, so the press has to
    // move it.
    TRect cell = grid->CellRect(2, 5);
    TPoint client{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
    // The press goes to the form's window, so the cell's centre is converted from grid to screen
    // to form coordinates.
    TPoint inForm = ::ScreenToClient(form->Handle(), ::ClientToScreen(grid->Handle(), client));
    SendButtonPress(x11, form->Handle(), inForm, ::ClientToScreen(grid->Handle(), client));
    Settle(x11);
    EXPECT_EQ(data->RecNo(), 5);
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(x11.ErrorCount(), 0);
  }
  Drain();
  // Other tests cast the screen backend to THeadlessBackend, so it is put back; `x11` must not be
  // used from here on.
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

}  // namespace
