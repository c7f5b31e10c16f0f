/*
 * Draws a push button, a line of text and a progress bar on their own canvases. Mouse handlers and
 * setters only change fields and call Invalidate, and Paint later reads those fields. New progress
 * positions pass through SetPosition, which enforces the range.
 */
#include "platform/report/small_controls.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/custom_panel.h"

// --- TRpButton ---------------------------------------------------------------------

TRpButton::TRpButton(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TRpButton::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  c.GetBrush().SetColor(clBtnFace);
  c.FillRect(r);
  // Swapping the two edge colours makes the raised face look sunken.
  Frame3D(c, r, pressed_ ? clBtnShadow : clBtnHighlight, pressed_ ? clBtnHighlight : clBtnShadow,
          1);
  c.GetBrush().SetStyle(bsClear);
  c.GetFont().SetColor(Enabled() ? clBtnText : clGrayText);
  TRect text = ClientRect();
  // The caption moves one pixel right and down with the pressed face.
  if (pressed_) text = OffsetRect(text, 1, 1);
  c.DrawText(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TRpButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && Enabled()) {
    pressed_ = true;
    Invalidate();
  }
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TRpButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Tests pressed_ rather than Enabled(), so a button disabled while held down still comes back
  // up.
  if (Button == mbLeft && pressed_) {
    pressed_ = false;
    Invalidate();
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

// --- TRpStaticText -----------------------------------------------------------------

TRpStaticText::TRpStaticText(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetParentColor(true);
  SetBounds(0, 0, 100, 17);
}

void TRpStaticText::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  c.GetBrush().SetColor(Color());
  c.FillRect(r);
  c.GetBrush().SetStyle(bsClear);
  c.DrawText(Caption(), r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// --- TRpProgressBar ------------------------------------------------------------------

TRpProgressBar::TRpProgressBar(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 150, 16);
}

void TRpProgressBar::SetMin(int Value) {
  min_ = Value;
  // Clamps the old position again: raising min_ from 0 to 20 moves a position of 5 to 20.
  SetPosition(position_);
  // SetPosition repaints only when the position changes, but the filled share depends on the range
  // too.
  Invalidate();
}

void TRpProgressBar::SetMax(int Value) {
  max_ = Value;
  SetPosition(position_);
  Invalidate();
}

void TRpProgressBar::SetPosition(int Value) {
  // std::clamp needs ordered bounds. While min_ is above max_, as between two setter calls, the
  // position rests at min_.
  const int p = std::clamp(Value, min_, std::max(min_, max_));
  if (p == position_) return;
  position_ = p;
  Invalidate();
}

void TRpProgressBar::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
  c.GetBrush().SetColor(clWindow);
  c.FillRect(r);
  const int range = max_ - min_;
  // An empty range shows an empty bar and never reaches the division below.
  if (range <= 0) return;
  TRect done = r;
  // Multiplies in 64 bits before dividing: a width of 148 at position 25 of 0 to 100 fills 37
  // pixels.
  done.Right =
      r.Left + static_cast<int>(static_cast<long long>(r.Width()) * (position_ - min_) / range);
  c.GetBrush().SetColor(clHighlight);
  c.FillRect(done);
}
