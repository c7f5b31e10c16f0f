#pragma once
// A shown form on the headless screen (ControlTest) with helpers for the
// skinned controls' tests: pictures of a control as the screen shows it,
// the pointer moved over a control, and the loop run until something
// happens (timers fire as they do for the user).

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "tests/platform/gui/control_fixture.h"
#include "tests/platform/gui/pump.h"

class SkinControlTest : public ControlTest {
 public:
  // The control as the screen shows it now.
  TBitmap Shot(TControl* c) {
    Pump();
    const TBitmap screen = Screen();
    const TPoint at = c->ClientToScreen({0, 0});
    TBitmap out(c->Width(), c->Height(), pf24bit);
    out.GetCanvas().CopyBitmapRect(Bounds(0, 0, c->Width(), c->Height()), screen,
                                   Bounds(at.X, at.Y, c->Width(), c->Height()), cmSrcCopy);
    return out;
  }
  void MoveTo(TWinControl* c, TPoint client) {
    InputMouse(ScreenOf(c, client), WM_MOUSEMOVE);
    Pump();
  }
  void Press(TWinControl* c, TPoint client) {
    InputMouse(ScreenOf(c, client), WM_LBUTTONDOWN);
    Pump();
  }
  void Release(TWinControl* c, TPoint client) {
    InputMouse(ScreenOf(c, client), WM_LBUTTONUP);
    Pump();
  }
  // Runs the loop until `done` holds (at most `ms`); false when it did not.
  template <class P>
  bool RunUntil(P done, int ms = 5000) {
    return PumpFor(done, ms);
  }
};

// Whether every pixel of `a` equals the pixel of `b` at the same place.
inline int DifferentPixels(const TBitmap& a, const TBitmap& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y)
    for (int x = 0; x < std::min(a.GetWidth(), b.GetWidth()); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) ++n;
  return n;
}
