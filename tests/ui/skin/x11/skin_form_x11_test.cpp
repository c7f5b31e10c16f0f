// The skinned form on a desktop with a window manager (the test X server
// with twm, MX_TEST_WM_DISPLAY), driven by xdotool as a user would: moved
// by its title bar, sized by its frame, minimised and restored, maximised
// and restored, its system menu on Alt+Space, its menu bar from the
// keyboard; its shape as another program reads it; a picture per look.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_system.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/support/x11_test_support.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_menu.h"
#include "ui/skin/skin_menu_bar.h"

namespace {

class SkinFormOnDesktop : public ::testing::Test {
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
    form_->SetBounds(200, 150, 420, 300);
    skin_ = new TscForm(form_);
    skin_->SetSkinCaption("Ceny a směsi");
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
  void Xdotool(const std::string& args) { Shell("xdotool " + args + " >/dev/null 2>&1"); }
  // Runs a shell command on the display while the program's loop serves it.
  void Shell(const std::string& script) { RunOnDisplay(*app_, display_, script); }
  std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[512];
      std::size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }
  unsigned long XWin() { return x11_->NativeWindow(form_->Handle()); }
  void ShowAndSettle() {
    form_->Show();
    ASSERT_TRUE(WaitForWindow(*app_, *other_, form_->Handle()));
    SettleDisplay(*app_, 300);
  }
  // A point of the title bar on the screen (bar coordinates).
  TPoint OnTitle(int x, int y) { return skin_->TitleBar()->ClientToScreen({x, y}); }
  std::string At(TPoint p) { return std::to_string(p.X) + " " + std::to_string(p.Y); }

  std::string display_;
  TX11Backend* x11_ = nullptr;
  std::unique_ptr<TOtherClient> other_;
  TApplication* app_ = nullptr;
  TForm* form_ = nullptr;
  TscForm* skin_ = nullptr;
};

TEST_F(SkinFormOnDesktop, EveryLookIsUndecoratedShapedAndPainted) {
  std::filesystem::create_directories("artifacts");
  ShowAndSettle();
  // The window manager draws no frame: the form draws its own.
  EXPECT_EQ(other_->MotifDecorations(XWin()), std::optional<unsigned long>(0));
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    skin_->SetUIStyle(look);
    PumpUntil([] { return false; }, 200);
    const std::string info =
        Output("DISPLAY=" + display_ + " xwininfo -shape -id " + std::to_string(XWin()));
    // Rounded looks cut their top corners: the window is shaped by more
    // than one rectangle; square looks by one covering the window.
    auto shape = GetWindowRgn(form_->Handle());
    ASSERT_TRUE(shape.has_value());
    const bool round = skin_->RoundCorner() > 0;
    EXPECT_EQ(shape->GetRects().size() > 1, round);
    // Another program reads the shape back: its extents are the window's.
    EXPECT_NE(info.find("Window shape extents:  420x300+0+0"), std::string::npos) << info;
    const TRect r = GetWindowRect(form_->Handle());
    TBitmap shown = x11_->CaptureScreen(r);
    shown.SaveToFile("artifacts/skin_form_" + UIStyleNames()[look] + ".png");
    // The bottom corners are square in every look: the border's colour.
    const TColor corner = shown.GetPixel(0, r.Height() - 1);
    EXPECT_EQ(corner, skin_->BorderColor());
    // A rounded top corner lets the desktop through.
    if (round) {
      EXPECT_NE(shown.GetPixel(0, 0), shown.GetPixel(3, 12));
    }
    EXPECT_EQ(x11_->ErrorCount(), 0);
  }
}

TEST_F(SkinFormOnDesktop, MovesSizesMinimisesAndMaximisesWithoutCreeping) {
  skin_->SetUIStyle(WinXP);
  ShowAndSettle();
  const TRect start = form_->BoundsRect();
  // Dragged by the caption: exactly as far as the pointer went.
  const TPoint grip = OnTitle(120, 10);
  Xdotool("mousemove " + At(grip) + " mousedown 1 sleep 0.1 mousemove " +
          At({grip.X + 40, grip.Y + 20}) + " sleep 0.1 mousemove " +
          At({grip.X + 100, grip.Y + 50}) + " sleep 0.1 mouseup 1");
  EXPECT_TRUE(PumpUntil([&] { return form_->Left() == start.Left + 100; }));
  EXPECT_EQ(form_->BoundsRect(), Bounds(start.Left + 100, start.Top + 50, 420, 300));
  EXPECT_EQ(other_->Position(XWin()), TPoint(start.Left + 100, start.Top + 50));
  // Moved back and forth: the window does not creep.
  const TPoint grip2 = OnTitle(120, 10);
  Xdotool("mousemove " + At(grip2) + " mousedown 1 sleep 0.1 mousemove " +
          At({grip2.X - 100, grip2.Y - 50}) + " sleep 0.1 mouseup 1");
  EXPECT_TRUE(PumpUntil([&] { return form_->BoundsRect() == start; }));
  EXPECT_EQ(other_->Position(XWin()), TPoint(start.Left, start.Top));

  // Sized by the right frame edge and by the bottom-right corner.
  const TPoint edge{start.Right - 1, start.Top + 150};
  Xdotool("mousemove " + At(edge) + " mousedown 1 sleep 0.1 mousemove " +
          At({edge.X + 30, edge.Y}) + " sleep 0.1 mousemove " + At({edge.X + 60, edge.Y}) +
          " sleep 0.1 mouseup 1");
  EXPECT_TRUE(PumpUntil([&] { return form_->Width() == 480; }));
  EXPECT_EQ(form_->Left(), start.Left);
  // The corner is taken where the X server has the window: on a loaded
  // machine the new width reaches the server after the form holds it, and
  // a press at the form's corner before then falls outside the window.
  EXPECT_TRUE(PumpUntil([&] { return other_->Size(XWin()).first == 480; }));
  const TPoint corner{form_->BoundsRect().Right - 1, form_->BoundsRect().Bottom - 1};
  Xdotool("mousemove " + At(corner) + " mousedown 1 sleep 0.1 mousemove " +
          At({corner.X - 20, corner.Y + 40}) + " sleep 0.1 mouseup 1");
  EXPECT_TRUE(PumpUntil([&] { return form_->Height() == 340; }));
  EXPECT_EQ(form_->BoundsRect(), Bounds(start.Left, start.Top, 460, 340));
  const TRect sized = form_->BoundsRect();

  // The maximise button: the work area (widened), then back.
  skin_->TitleBar()->PaintNow();
  TRect maxButton = skin_->TitleBar()->ButtonRects()[2];
  Xdotool("mousemove " + At(OnTitle(maxButton.Left + 5, maxButton.Top + 5)) + " click 1");
  EXPECT_TRUE(PumpUntil([&] { return form_->WindowState() == wsMaximized; }));
  EXPECT_TRUE(PumpUntil([&] { return form_->BoundsRect() == SkinMaximizedBounds(GetWorkArea()); }));
  PumpUntil([] { return false; }, 200);
  skin_->TitleBar()->PaintNow();
  maxButton = skin_->TitleBar()->ButtonRects()[2];
  Xdotool("mousemove " + At(OnTitle(maxButton.Left + 5, maxButton.Top + 5)) + " click 1");
  EXPECT_TRUE(PumpUntil([&] { return form_->WindowState() == wsNormal; }));
  EXPECT_TRUE(PumpUntil([&] { return form_->BoundsRect() == sized; }));
  EXPECT_TRUE(PumpUntil([&] { return other_->Position(XWin()) == TPoint(sized.Left, sized.Top); }));

  // A double click on the caption maximises; another restores.
  Xdotool("mousemove " + At(OnTitle(150, 10)) + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(PumpUntil([&] { return form_->WindowState() == wsMaximized; }));
  Xdotool("mousemove " + At(OnTitle(150, 10)) + " click --repeat 2 --delay 80 1");
  EXPECT_TRUE(PumpUntil([&] { return form_->WindowState() == wsNormal; }));
  EXPECT_TRUE(PumpUntil([&] { return form_->BoundsRect() == sized; }));

  // The minimise button iconifies through the window manager; mapping the
  // window again (as a task bar would) restores it where it was.
  skin_->TitleBar()->PaintNow();
  const TRect minButton = skin_->TitleBar()->ButtonRects()[3];
  Xdotool("mousemove " + At(OnTitle(minButton.Left + 5, minButton.Top + 5)) + " click 1");
  EXPECT_TRUE(PumpUntil([&] { return other_->WmState(XWin()) == std::optional<long>(3); }));
  EXPECT_TRUE(IsIconic(form_->Handle()));
  Xdotool("windowmap " + std::to_string(XWin()));
  EXPECT_TRUE(PumpUntil([&] { return !IsIconic(form_->Handle()) && other_->Viewable(XWin()); }));
  EXPECT_EQ(form_->BoundsRect(), sized);
  EXPECT_EQ(other_->Position(XWin()), TPoint(sized.Left, sized.Top));
  EXPECT_EQ(x11_->ErrorCount(), 0);
}

TEST_F(SkinFormOnDesktop, AltSpaceOpensTheSystemMenuAndTheMenuBarWorksFromTheKeyboard) {
  skin_->SetUIStyle(MacOS);
  auto* menu = new TscMainMenu(form_);
  int opened = 0, saved = 0;
  auto* file = new TMenuItem(menu);
  file->SetCaption("&Soubor");
  auto* open = new TMenuItem(menu);
  open->SetCaption("&Otevřít");
  open->OnClick = [&](TObject*) { ++opened; };
  auto* save = new TMenuItem(menu);
  save->SetCaption("&Uložit");
  save->OnClick = [&](TObject*) { ++saved; };
  file->Add(open);
  file->Add(save);
  menu->Items()->Add(file);
  skin_->SetSkinMenu(menu);
  ShowAndSettle();
  const TPoint inside = form_->ClientToScreen({200, 150});
  Xdotool("mousemove " + At(inside) + " click 1");
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == form_->Handle(); }));

  // Alt+S opens the bar's first menu with nothing highlighted; Down twice
  // and Enter take its second item.
  Xdotool("key alt+s sleep 0.4 key Down sleep 0.1 key Down sleep 0.1 key Return");
  EXPECT_TRUE(PumpUntil([&] { return saved == 1; }));
  EXPECT_EQ(opened, 0);
  // The open menus as the user sees them (drawn in the look's colours).
  std::filesystem::create_directories("artifacts");
  const TRect area = InflateRect(form_->BoundsRect(), 0, 0);
  const std::string crop = std::to_string(area.Width() + 80) + "x" +
                           std::to_string(area.Height()) + "+" + std::to_string(area.Left) + "+" +
                           std::to_string(area.Top);
  Shell("xdotool key alt+s sleep 0.3 key Down sleep 0.3; import -window root -crop " + crop +
        " +repage artifacts/skin_form_menu_bar_MacOS.png; xdotool key Escape");
  Shell("xdotool key alt+space sleep 0.4; import -window root -crop " + crop +
        " +repage artifacts/skin_form_system_menu_MacOS.png; xdotool key Escape");
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(opened, 0);

  // Alt+Space: the title bar's system menu; "x" maximises, again restores.
  const TRect before = form_->BoundsRect();
  Xdotool("key alt+space sleep 0.4 key x");
  EXPECT_TRUE(PumpUntil([&] { return form_->WindowState() == wsMaximized; }));
  Xdotool("key alt+space sleep 0.4 key x");
  EXPECT_TRUE(PumpUntil([&] { return form_->WindowState() == wsNormal; }));
  EXPECT_TRUE(PumpUntil([&] { return form_->BoundsRect() == before; }));
  // "n" minimises.
  Xdotool("key alt+space sleep 0.4 key n");
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(form_->Handle()); }));
  EXPECT_EQ(x11_->ErrorCount(), 0);
}

}  // namespace
