// The track bars, scroll bars, data navigator and tool bar drawn by each
// look into a contact sheet kept in the test artifacts
// (artifacts/skin_bars_<look>.png) for people to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "tests/platform/data/test_support.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/skin_db_navigator.h"
#include "ui/skin/skin_scroll_bar.h"
#include "ui/skin/skin_tool_bar.h"
#include "ui/skin/skin_track_bar.h"

namespace {

using SkinBarSheets = SkinControlTest;

TEST_F(SkinBarSheets, EveryBarInEachLook) {
  std::filesystem::create_directories("artifacts");
  auto ds = MakeDataSet(5);
  TDataSource source(nullptr);
  source.SetDataSet(ds.get());
  ds->Open();
  ds->Next();
  form_->SetBounds(20, 20, 420, 280);
  std::vector<TBitmap> scrolls;
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    auto* host = new TPanel(form_);
    host->SetParent(form_);
    host->SetBevelOuter(bvNone);
    host->SetAlign(alClient);
    host->SetColor(0xF0F0F0);

    auto* tool = new TscToolBar(form_);
    tool->SetParent(host);
    tool->SetUIStyle(look);
    tool->SetShowCaptions(true);
    tool->SetBounds(0, 0, 400, 26);
    for (const char* caption : {"Nový", "Uložit", "Tisk"}) {
      auto* b = new TToolButton(form_);
      b->SetCaption(caption);
      b->SetStyle(tbsCheck);
      b->SetParent(tool);
      if (std::string(caption) == "Uložit") b->SetDown(true);
    }
    auto* h = new TscTrackBar(form_);
    h->SetParent(host);
    h->SetUIStyle(look);
    h->SetBounds(10, 40, 200, 30);
    h->SetMax(300);
    h->SetMin(30);
    h->SetFrequency(30);
    h->SetPosition(120);
    auto* v = new TscTrackBar(form_);
    v->SetParent(host);
    v->SetUIStyle(look);
    v->SetOrientation(scVertical);
    v->SetBounds(300, 40, 30, 150);
    v->SetPosition(7);
    auto* sh = new TscScrollBar(form_);
    sh->SetParent(host);
    sh->SetUIStyle(look);
    sh->SetBounds(10, 90, 200, 20);
    sh->SetPageSize(30);
    sh->SetPosition(40);
    auto* sv = new TscScrollBar(form_);
    sv->SetParent(host);
    sv->SetUIStyle(look);
    sv->SetOrientation(scVertical);
    sv->SetBounds(360, 40, 20, 200);
    sv->SetPageSize(20);
    sv->SetPosition(70);
    auto* nav = new TscDBNavigator(form_);
    nav->SetParent(host);
    nav->SetUIStyle(look);
    nav->SetBounds(10, 130, 250, 25);
    nav->SetDataSource(&source);
    Pump();
    const TBitmap sheet = Shot(host);
    sheet.SaveToFile("artifacts/skin_bars_" + UIStyleNames()[look] + ".png");
    // Each look draws its own scroll bar.
    const TBitmap scroll = Shot(sv);
    for (const TBitmap& earlier : scrolls) EXPECT_GT(DifferentPixels(scroll, earlier), 0);
    scrolls.push_back(scroll);
    delete host;
    Pump();
  }
}

}  // namespace
