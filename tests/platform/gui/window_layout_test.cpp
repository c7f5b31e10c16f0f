/*
 * Builds the form of MakeLayoutForm and checks where its panels land, what they paint and what
 * survives when their windows are made again. The tests run against the headless screen: a change
 * is followed by Drain, which handles the queued messages, and by FlushWindows before the screen
 * is captured. Control bounds are relative to the parent, while screen probes add the form's
 * origin of 40, 30.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_control.h"
#include "platform/gui/headless_backend.h"
#include "platform/rtl/paths.h"
#include "tests/platform/gui/layout_form.h"
#include "tests/platform/gui/pixels.h"

namespace {

// Handles what is queued without waiting. The limit ends the loop even if handling messages keeps
// producing new ones.
void Drain() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

// Gives null for a name the form does not have or a component that is no control. Callers use the
// result unchecked, so names must match the form.
TControl* Child(TComponent* form, const char* name) {
  return dynamic_cast<TControl*>(form->FindComponent(name));
}

TEST(WindowLayout, PanelsAreLaidOutAndPaintedOnTheScreen) {
  std::unique_ptr<TForm> form(MakeLayoutForm());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Child(form.get(), "TopPanel")->BoundsRect(), Bounds(0, 0, 240, 70));
  EXPECT_EQ(Child(form.get(), "Header")->BoundsRect(), Bounds(3, 3, 234, 24))
      << "inside bevel and border";
  // The header ends at 3 + 24 = 27, and the body fills what is left above the inset of 3: 70 - 3 -
  // 27 = 40.
  EXPECT_EQ(Child(form.get(), "Body")->BoundsRect(), Bounds(3, 27, 234, 40));
  EXPECT_EQ(Child(form.get(), "Rest")->BoundsRect(), Bounds(0, 70, 240, 90));

  form->Show();
  Drain();
  FlushWindows();
  auto& screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend());
  TBitmap shot = screen.Capture();
  struct Probe {
    int x, y;
    TColor color;
    const char* what;
  };
  // Screen coordinates: 279, 99 is point 239, 69 of the form, the last pixel of the top panel, and
  // 39, 29 lies just outside the form's corner.
  const Probe probes[] = {
      {40, 30, ColorToRGB(clBtnHighlight), "raised bevel of the top panel"},
      {41, 31, clNavy, "border of the top panel"},
      {43, 33, ColorToRGB(clBtnHighlight), "bevel of the header"},
      {45, 35, clRed, "header"},
      {43, 57, ColorToRGB(clBtnShadow), "lowered bevel of the body"},
      {100, 80, clLime, "body"},
      {279, 99, ColorToRGB(clBtnShadow), "bottom right of the top panel"},
      {100, 150, clYellow, "the rest"},
      {39, 29, clBlack, "outside the form"},
  };
  for (const Probe& p : probes) EXPECT_EQ(shot.GetPixel(p.x, p.y), p.color) << p.what;
  // The caption is drawn: pixels other than the header's colour inside it.
  int ink = 0;
  // The header covers columns 43 to 276 and rows 33 to 56 of the screen; the scan stays 2 pixels
  // inside, so that its bevel does not count as text.
  for (int y = 35; y < 55; ++y)
    for (int x = 45; x < 275; ++x) ink += shot.GetPixel(x, y) != clRed;
  EXPECT_GT(ink, 10);

  // Resizing the form lays the panels out again.
  form->SetBounds(40, 30, 300, 200);
  Drain();
  // Only the width follows the form here, 300 - 6 = 294; the added height goes to the panel below,
  // 200 - 70 = 130.
  EXPECT_EQ(Child(form.get(), "Body")->BoundsRect(), Bounds(3, 27, 294, 40));
  EXPECT_EQ(Child(form.get(), "Rest")->BoundsRect(), Bounds(0, 70, 300, 130));

  // The screen saved as PNG reads back the same.
  form->SetBounds(40, 30, 240, 160);
  Drain();
  FlushWindows();
  shot = screen.Capture();
  std::string file = GetTempDir() + "wm_layout_test.png";
  shot.SaveToFile(file);
  TBitmap back;
  back.LoadFromFile(file);
  EXPECT_TRUE(SamePixels(back, shot));
  // The C library knows nothing of the path mapping, so the name has to be mapped before the file
  // is removed.
  std::remove(MapFilePath(file).c_str());
}

TEST(WindowLayout, ControlCanvasOutsidePaintReachesTheScreenWhereTheControlIsNow) {
  std::unique_ptr<TForm> form(MakeLayoutForm());
  form->Show();
  Drain();
  auto* rest = dynamic_cast<TCustomControl*>(form->FindComponent("Rest"));
  ASSERT_NE(rest, nullptr);
  auto& screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend());
  // Draws a mark in the control's corner outside any paint message and returns the screen. The
  // canvas is asked for on each call, after whatever move came before.
  auto mark = [&] {
    TCanvas& c = *rest->Canvas();
    c.GetBrush().SetColor(clFuchsia);
    c.FillRect(Bounds(0, 0, 10, 10));
    Drain();  // the loop goes on: what was drawn is shown
    FlushWindows();
    return screen.Capture();
  };
  TBitmap shot = mark();
  // Form origin, plus the control's top of 70, plus 5 to land inside the mark of 10 by 10.
  EXPECT_EQ(shot.GetPixel(40 + 5, 30 + 70 + 5), clFuchsia);

  // Alignment goes first; an aligned control would have its bounds set by the layout again.
  rest->SetAlign(alNone);
  rest->SetBounds(60, 80, 100, 50);
  Drain();
  shot = mark();
  EXPECT_EQ(shot.GetPixel(40 + 60 + 5, 30 + 80 + 5), clFuchsia) << "drawn at the new place";
  EXPECT_NE(shot.GetPixel(40 + 5, 30 + 70 + 5), clFuchsia) << "the old place was repainted";
}

TEST(WindowLayout, RecreatedFormWindowKeepsItsControlsAndPixels) {
  std::unique_ptr<TForm> form(MakeLayoutForm());
  form->Show();
  Drain();
  auto* body = dynamic_cast<TWinControl*>(form->FindComponent("Body"));
  ASSERT_NE(body, nullptr);
  HWND oldForm = form->Handle(), oldBody = body->Handle();
  int recreations = 0;
  // The wrapper counts recreations and passes each message on. It refers to locals that die before
  // the form does, so the saved procedure is put back below.
  TWndMethod inherited = form->WindowProc;
  form->WindowProc = [&](TMessage& m) {
    if (m.Msg == CM_RECREATEWND) ++recreations;
    inherited(m);
  };
  form->RecreateWnd();
  form->WindowProc = inherited;
  Drain();
  EXPECT_EQ(recreations, 1);
  // Recreating the form replaces the windows inside it too, so both old handles are dead while the
  // control objects live on with new ones.
  EXPECT_FALSE(IsWindow(oldForm));
  EXPECT_FALSE(IsWindow(oldBody));
  EXPECT_TRUE(IsWindowVisible(body->Handle()));
  EXPECT_EQ(GetParent(body->Handle()),
            dynamic_cast<TWinControl*>(form->FindComponent("TopPanel"))->Handle());
  EXPECT_EQ(FindControl(body->Handle()), body);
  EXPECT_EQ(FindControl(oldBody), nullptr);
  // Point 100, 50 lies in the body, so the new surface has been painted again.
  EXPECT_EQ(GetWindowSurface(form->Handle())->GetPixel(100, 50), clLime);
}

TEST(WindowLayout, RecreatedWindowsKeepTheFocusOfTheirControl) {
  std::unique_ptr<TForm> form(MakeLayoutForm());
  form->Show();
  Drain();
  auto* body = dynamic_cast<TWinControl*>(form->FindComponent("Body"));
  ASSERT_NE(body, nullptr);
  SetFocus(body->Handle());
  ASSERT_EQ(GetFocus(), body->Handle());
  // The focus is checked straight after this call, without handling messages in between.
  body->RecreateWnd();  // the focused window itself
  EXPECT_EQ(GetFocus(), body->Handle());
  form->RecreateWnd();  // a window around it
  Drain();
  EXPECT_EQ(GetFocus(), body->Handle());
  SetFocus(form->Handle());
  body->RecreateWnd();  // a window without the focus does not take it
  EXPECT_EQ(GetFocus(), form->Handle());
}

}  // namespace
