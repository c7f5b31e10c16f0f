// The skinned multiple-document parent form with skinned children on a
// desktop with a window manager (MX_TEST_WM_DISPLAY, twm), driven by
// xdotool: a press activates a child, a child's maximise button fills the
// parent with it and puts its buttons in the parent's bar, the bar's
// restore button brings it back, a child moves by its caption inside the
// parent, and the children tile and cascade. Pictures go to artifacts/.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/label.h"
#include "platform/gui/mdi.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_system.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/support/x11_test_support.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_mdi.h"
#include "ui/skin/title_bar.h"

namespace {

class SkinMDIOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WmTestDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "no xdotool";
    display_ = WmTestDisplay();
    SetScreenBackend(std::make_unique<TX11Backend>(display_));
    x11_ = &dynamic_cast<TX11Backend&>(GetScreenBackend());
    other_ = std::make_unique<TOtherClient>(display_);
    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(form_);
    form_->SetCaption("Směsi");
    form_->SetFormStyle(fsMDIForm);
    form_->SetBounds(150, 80, 720, 520);
    auto* menu = new TMainMenu(form_);
    for (const char* caption : {"&Soubor", "&Okno"}) {
      auto* item = new TMenuItem(menu);
      item->SetCaption(caption);
      menu->Items()->Add(item);
    }
    form_->SetWindowMenu(menu->Items()->Items(1));
    skin_ = new TscMDIForm(form_);
    skin_->SetMenu(menu);
  }
  void TearDown() override {
    if (!app_) return;
    delete app_;
    other_.reset();
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) DispatchMessage(msg);
    SetScreenBackend(std::make_unique<THeadlessBackend>());
  }

  void Pump() { PumpDisplay(*app_); }
  template <class P>
  bool PumpUntil(P done, int ms = 3000) {
    return PumpDisplayUntil(*app_, done, ms);
  }
  // Runs xdotool while the program's loop serves the display.
  void Xdotool(const std::string& args) {
    RunOnDisplay(*app_, display_, "xdotool " + args + " >/dev/null 2>&1");
  }
  static std::string At(TPoint p) { return std::to_string(p.X) + " " + std::to_string(p.Y); }
  void Click(TPoint p) { Xdotool("mousemove " + At(p) + " sleep 0.05 click 1"); }
  void Picture(const std::string& name) {
    PumpUntil([] { return false; }, 200);
    std::filesystem::create_directories("artifacts");
    x11_->CaptureScreen(GetWindowRect(form_->Handle())).SaveToFile("artifacts/" + name + ".png");
  }

  TForm* NewChild(const std::string& Caption, TRect Bounds) {
    auto* child = new TForm(app_);
    child->SetFormStyle(fsMDIChild);
    child->SetCaption(Caption);
    child->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    auto* skin = new TscForm(child);
    auto* label = new TLabel(child);
    label->SetParent(skin);
    label->SetBounds(20, 50, 200, 20);
    label->SetCaption("Okno " + Caption);
    child->Show();
    return child;
  }
  static TscForm* SkinOf(TForm* Child) {
    for (int i = 0; i < Child->ControlCount(); ++i)
      if (auto* s = dynamic_cast<TscForm*>(Child->Controls(i))) return s;
    return nullptr;
  }
  // The screen point of a child's title-bar button.
  static TPoint TitleButton(TForm* Child, TscTitleBarBtnType Type) {
    TscTitleBar* bar = SkinOf(Child)->TitleBar();
    bar->PaintNow();
    for (int i = 0; i < bar->ButtonCount(); ++i)
      if (bar->Buttons(i)->ButtonType() == Type) {
        const TRect r = bar->ButtonRects()[i];
        return bar->ClientToScreen({r.Left + r.Width() / 2, r.Top + r.Height() / 2});
      }
    return {};
  }

  std::string display_;
  TX11Backend* x11_ = nullptr;
  std::unique_ptr<TOtherClient> other_;
  TApplication* app_ = nullptr;
  TForm* form_ = nullptr;
  TscMDIForm* skin_ = nullptr;
};

TEST_F(SkinMDIOnDesktop, ChildrenActivateMaximiseMoveTileAndCascade) {
  form_->Show();
  const unsigned long xwin = x11_->NativeWindow(form_->Handle());
  ASSERT_TRUE(PumpUntil([&] { return other_->Viewable(xwin); }));
  TForm* a = NewChild("A", Bounds(10, 10, 300, 200));
  TForm* b = NewChild("B", Bounds(200, 120, 300, 200));
  TForm* c = NewChild("C", Bounds(380, 20, 280, 180));
  PumpUntil([] { return false; }, 300);
  ASSERT_EQ(form_->ActiveMDIChild(), c);

  // A press on the part of A no other child covers activates it.
  Click(a->ClientToScreen({30, 60}));
  EXPECT_TRUE(PumpUntil([&] { return form_->ActiveMDIChild() == a; }));
  EXPECT_TRUE(SkinOf(a)->TitleBar()->FormActive());
  EXPECT_FALSE(SkinOf(c)->TitleBar()->FormActive());
  Picture("skin_mdi_children");

  // Dragged by its caption, A moves inside the parent; the parent stays.
  const TRect parent = GetWindowRect(form_->Handle());
  const TPoint grip = SkinOf(a)->TitleBar()->ClientToScreen({60, 10});
  Xdotool("mousemove " + At(grip) + " mousedown 1 sleep 0.1 mousemove " +
          At({grip.X + 20, grip.Y + 10}) + " sleep 0.1 mousemove " + At({grip.X + 40, grip.Y + 30}) +
          " sleep 0.1 mouseup 1");
  EXPECT_TRUE(PumpUntil([&] { return a->BoundsRect() == Bounds(50, 40, 300, 200); }))
      << a->Left() << "," << a->Top();
  EXPECT_EQ(GetWindowRect(form_->Handle()), parent);

  // Its maximise button fills the client window with it; its buttons come
  // into the parent's bar and the parent's caption names it.
  Click(TitleButton(a, scMax));
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(a->Handle()); }));
  auto* restore = skin_->ChildButton(kMDIChildRestore);
  EXPECT_TRUE(PumpUntil([&] { return restore->Visible(); }));
  EXPECT_TRUE(skin_->ChildButton(kMDIChildClose)->Visible());
  EXPECT_TRUE(skin_->ChildButton(kMDIChildMinimize)->Visible());
  EXPECT_EQ(skin_->TitleBar()->Caption(), "Směsi - [A]");
  EXPECT_EQ(GetWindowRect(a->Handle()), GetWindowRect(form_->ClientHandle()));
  Picture("skin_mdi_maximised");
  // The bar's restore button.
  Click(restore->ClientToScreen({restore->Width() / 2, restore->Height() / 2}));
  EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(a->Handle()); }));
  EXPECT_TRUE(PumpUntil([&] { return !restore->Visible(); }));
  EXPECT_EQ(a->BoundsRect(), Bounds(50, 40, 300, 200));
  EXPECT_EQ(skin_->TitleBar()->Caption(), "Směsi");

  // Tiled from the top down and cascaded from the corner.
  form_->SetTileMode(tbHorizontal);
  form_->Tile();
  PumpUntil([] { return false; }, 200);
  const int free = form_->ClientHeight() - skin_->TitleBar()->Height() - skin_->MenuPanel()->Height();
  for (TForm* f : {a, b, c}) {
    EXPECT_EQ(f->Width(), form_->ClientWidth() - 4);
    EXPECT_EQ(f->Height(), free / 3 - 2);
  }
  Picture("skin_mdi_tiled");
  form_->Cascade();
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(form_->MDIChildren(0)->Left(), 44);
  EXPECT_EQ(form_->MDIChildren(2)->Left(), 0);
  Picture("skin_mdi_cascaded");
  EXPECT_EQ(x11_->ErrorCount(), 0);
}

}  // namespace
