/*
 * Keeps a position within a range and paints it as a filled part of the control. The setters
 * maintain min_ <= position_ <= max_ and request a repaint; Paint turns the position into a length
 * in pixels, and DrawBar, which a subclass may override, fills it.
 */
#include "platform/gui/progress_bar.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/custom_panel.h"

TProgressBar::TProgressBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csOpaque});
  SetBounds(Left(), Top(), 150, 16);
}

void TProgressBar::SetMin(int Value) {
  min_ = Value;
  // The other limit gives way, so the clamp in SetPosition gets an ordered range: from 0 to 100,
  // SetMin(150) moves both the maximum and the position to 150.
  if (max_ < min_) max_ = min_;
  SetPosition(position_);
  Invalidate();
}

void TProgressBar::SetMax(int Value) {
  max_ = Value;
  if (min_ > max_) min_ = max_;
  SetPosition(position_);
  Invalidate();
}

void TProgressBar::SetPosition(int Value) {
  Value = std::clamp(Value, min_, max_);
  // An unchanged position costs no repaint.
  if (Value == position_) return;
  position_ = Value;
  Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
  orientation_ = Value;
  Invalidate();
}

void TProgressBar::SetSmooth(bool Value) {
  smooth_ = Value;
  Invalidate();
}

void TProgressBar::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
  c.GetBrush().SetColor(Color());
  c.GetBrush().SetStyle(bsSolid);
  c.FillRect(r);
  r = InflateRect(r, -1, -1);
  int length = orientation_ == pbHorizontal ? r.Width() : r.Height();
  int range = max_ - min_;
  // Multiplied in 64 bits, since a length of 300 times a position of 10,000,000 exceeds an int. A
  // length of 144 at 25 in 0 to 100 gives 36; an empty range gives 0 and avoids dividing by zero.
  int filled =
      range > 0 ? static_cast<int>(static_cast<long long>(length) * (position_ - min_) / range) : 0;
  DrawBar(c, r, filled);
}

// Horizontal bars grow from the left, vertical ones from the bottom.
void TProgressBar::DrawBar(TCanvas& Canvas, TRect Inside, int Filled) {
  Canvas.GetBrush().SetColor(clHighlight);
  const bool across = orientation_ == pbHorizontal;
  if (smooth_) {
    TRect bar = across ? Rect(Inside.Left, Inside.Top, Inside.Left + Filled, Inside.Bottom)
                       : Rect(Inside.Left, Inside.Bottom - Filled, Inside.Right, Inside.Bottom);
    Canvas.FillRect(bar);
    return;
  }
  // Blocks two thirds of the bar's thickness long, two pixels apart; a
  // block is shown once the filled part reaches into it.
  int thickness = across ? Inside.Height() : Inside.Width();
  // A thickness of 12 gives blocks of 8 starting 10 apart, so a filled length of 36 shows blocks
  // at 0, 10, 20 and 30.
  int block = std::max(2, thickness * 2 / 3);
  for (int at = 0; at < Filled; at += block + 2) {
    // The last block is cut off at the end of the bar.
    int len = std::min(block, (across ? Inside.Width() : Inside.Height()) - at);
    if (len <= 0) break;
    TRect b = across
                  ? Rect(Inside.Left + at, Inside.Top, Inside.Left + at + len, Inside.Bottom)
                  : Rect(Inside.Left, Inside.Bottom - at - len, Inside.Right, Inside.Bottom - at);
    Canvas.FillRect(b);
  }
}
