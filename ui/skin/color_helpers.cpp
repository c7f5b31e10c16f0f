#include "ui/skin/color_helpers.h"

#include <cmath>

TColor MakeColor(int R, int G, int B) { return RGB(R, G, B); }

void SplitColor(TColor Color, int& R, int& G, int& B) {
  const TColor c = ColorToRGB(Color);
  R = GetRValue(c);
  G = GetGValue(c);
  B = GetBValue(c);
}

namespace {

// One channel at `step` of a gradient over `span` lines; std::nearbyint
// rounds halves to even in the default rounding mode.
int Blend(int c1, int c2, int span, int step) {
  return static_cast<int>(std::nearbyint(c1 + static_cast<double>(c2 - c1) / span * step));
}

TColor BlendColor(TColor a, TColor b, int span, int step) {
  return RGB(Blend(GetRValue(a), GetRValue(b), span, step),
             Blend(GetGValue(a), GetGValue(b), span, step),
             Blend(GetBValue(a), GetBValue(b), span, step));
}

// Draws lines 0 .. count - 1 of a gradient: `line(i, colour)` fills one.
template <class Line>
void Gradient(int count, TColor first, TColor last, int offset, Line line) {
  if (count <= 0) return;
  first = ColorToRGB(first);
  last = ColorToRGB(last);
  line(0, first);
  for (int i = 1; i <= count - 2; ++i) line(i, BlendColor(first, last, count, i - offset));
  line(count - 1, last);
}

}  // namespace

void DrawVerticalGradient(TCanvas& Canvas, const TRect& Rect, TColor TopColor, TColor BottomColor) {
  const TBrush saved = Canvas.GetBrush();
  Canvas.SetBrush(TBrush());  // solid, without the pattern the canvas may hold
  Gradient(Rect.Height(), TopColor, BottomColor, 1, [&](int i, TColor c) {
    Canvas.GetBrush().SetColor(c);
    Canvas.FillRect({Rect.Left, Rect.Top + i, Rect.Right, Rect.Top + i + 1});
  });
  Canvas.SetBrush(saved);
}

void DrawHorizontalGradient(TCanvas& Canvas, const TRect& Rect, TColor LeftColor,
                            TColor RightColor) {
  const TBrush saved = Canvas.GetBrush();
  Canvas.SetBrush(TBrush());  // solid, without the pattern the canvas may hold
  Gradient(Rect.Width(), LeftColor, RightColor, 0, [&](int i, TColor c) {
    Canvas.GetBrush().SetColor(c);
    Canvas.FillRect({Rect.Left + i, Rect.Top, Rect.Left + i + 1, Rect.Bottom});
  });
  Canvas.SetBrush(saved);
}
