// The skinned data grid with both skinned bars, the data navigator, the
// track bars and the tool bar on an X display: each look shows exactly what
// the headless screen draws, the grid scrolled into the middle of its rows.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/data/data_source.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/canvas.h"
#include "platform/gui/form.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/window_system.h"
#include "tests/platform/data/test_support.h"
#include "tests/platform/gui/backend/x11_pump.h"
#include "tests/platform/gui/pixels.h"
#include "ui/skin/skin_db_grid.h"
#include "ui/skin/skin_db_navigator.h"
#include "ui/skin/skin_scroll_bar.h"
#include "ui/skin/skin_tool_bar.h"
#include "ui/skin/skin_track_bar.h"

namespace {

// Builds the same form of skinned controls twice for each look, first on the headless backend and
// then on an X display, and requires the two pictures to have the same pixels. ShowBars makes both
// forms from the same fixed bounds and settings, so a difference comes from the backend or from
// the data's state. Both passes share one data set, whose current row must therefore be brought
// back between them. The backend is global: a form has to be gone and its messages drained before
// the next backend is installed.
constexpr int kLeft = 40, kTop = 40, kWidth = 560, kHeight = 330;

// A form of the bar controls in `look` over `data`, shown.
TForm* ShowBars(TscUIStyle look, TDataSource* source) {
  auto* form = CreateForm<TForm>(nullptr);
  form->SetBorderStyle(bsNone);
  form->Font()->SetName("Tahoma");
  form->FontChanged();
  form->SetColor(0xF0F0F0);
  form->SetBounds(kLeft, kTop, kWidth, kHeight);
  auto* tool = new TscToolBar(form);
  tool->SetParent(form);
  tool->SetUIStyle(look);
  tool->SetShowCaptions(true);
  tool->SetBounds(0, 0, kWidth, 26);
  for (const char* caption : {"Nový", "Uložit", "Tisk"}) {
    auto* b = new TToolButton(form);
    b->SetCaption(caption);
    b->SetStyle(tbsCheck);
    b->SetParent(tool);
    if (std::string(caption) == "Uložit") b->SetDown(true);
  }
  auto* nav = new TscDBNavigator(form);
  nav->SetParent(form);
  nav->SetUIStyle(look);
  nav->SetBounds(8, 32, 250, 25);
  nav->SetDataSource(source);
  auto* grid = new TscDBGrid(form);
  grid->SetParent(form);
  grid->SetUIStyle(look);
  grid->SetBounds(8, 64, 400, 250);
  grid->SetDataSource(source);
  for (bool vertical : {true, false}) {
    auto* bar = new TscScrollBar(form);
    bar->SetParent(form);
    bar->SetUIStyle(look);
    if (vertical)
      grid->SetVScrollBar(bar);
    else
      grid->SetHScrollBar(bar);
  }
  auto* track = new TscTrackBar(form);
  track->SetParent(form);
  track->SetUIStyle(look);
  track->SetBounds(270, 30, 200, 30);
  // The range is 30 to 300 with a tick every 30, which makes nine steps; position 120 lies three
  // steps from the start, so the thumb stands away from both ends.
  track->SetMax(300);
  track->SetMin(30);
  track->SetFrequency(30);
  track->SetPosition(120);
  auto* upright = new TscTrackBar(form);
  upright->SetParent(form);
  upright->SetUIStyle(look);
  upright->SetOrientation(scVertical);
  upright->SetBounds(420, 64, 30, 250);
  upright->SetPosition(7);
  form->Show();
  grid->SetFocus();
  return form;
}

TEST(SkinGridOnX11, EveryLookShowsWhatTheHeadlessScreenDraws) {
  const char* display = TestDisplay();
  if (!display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  const TRect area = Bounds(kLeft, kTop, kWidth, kHeight);
  std::filesystem::create_directories("artifacts");
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    // Declared outside both form scopes, so the data set and its source outlive the grids and
    // navigators attached to them.
    auto ds = MakeDataSet(300);
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    ds->Open();
    SetScreenBackend(std::make_unique<THeadlessBackend>());
    TBitmap expected(area.Width(), area.Height(), pf24bit);
    {
      std::unique_ptr<TForm> form(ShowBars(look, &source));
      // Moved only once the form is shown, so the grid has to scroll to follow the current row,
      // 150 rows on from the first.
      ds->MoveBy(150);
      for (int i = 0; i < 3; ++i) {
        Drain();
        FlushWindows();
      }
      // The capture is of the whole screen; only the form's area is copied, to origin 0,0, to line
      // up with the X capture of the same area.
      TBitmap screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture();
      expected.GetCanvas().CopyBitmapRect(Bounds(0, 0, area.Width(), area.Height()), screen, area,
                                          cmSrcCopy);
    }
    Drain();
    // Without this the second MoveBy(150) would start from the middle and end at the last row, and
    // the pictures would differ.
    ds->First();

    SetScreenBackend(std::make_unique<TX11Backend>(display));
    auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
    {
      std::unique_ptr<TForm> form(ShowBars(look, &source));
      ds->MoveBy(150);
      Settle(x11);
      TBitmap shown = x11.CaptureScreen(area);
      shown.SaveToFile("artifacts/skin_grid_on_x11_" + UIStyleNames()[look] + ".png");
      // The headless picture is written only on a mismatch, to be compared with the X one.
      if (!SamePixels(shown, expected))
        expected.SaveToFile("artifacts/skin_grid_headless_" + UIStyleNames()[look] + ".png");
      EXPECT_TRUE(SamePixels(shown, expected));
      EXPECT_EQ(x11.ErrorCount(), 0);
    }
    Drain();
  }
  // The last look leaves the X backend installed; later tests in this process get a headless one
  // again.
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

}  // namespace
