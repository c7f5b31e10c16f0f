// Three-dimensional caption text.
#include <algorithm>

#include "platform/gui/canvas.h"
#include "ui/visual/vc_gradient.h"

namespace {

// The pixels the 3D style adds to the right and bottom.
int StyleDepth(const TVc3DCaption& c) {
  switch (c.Style) {
    case tdSunken:
    case tdRaised: return c.LightDepth;
    case tdSunkenShadow:
    case tdRaisedShadow:
    case tdPColorSunken:
    case tdPColorRaised: return c.LightDepth + c.ShadowDepth;
    case tdShadow:
    case tdOutline:
    case tdExtrude:
    case tdExtrudeEnh: return c.ShadowDepth;
    default: return 0;
  }
}

}  // namespace

void MeasureCaption(TCanvas& canvas, const std::string& text, const TVc3DCaption* caption, TRect& rect,
                    int margin, bool wordWrap, bool prefix) {
  std::string measured = text.empty() || (prefix && text == "&") ? std::string(" ") : text;
  unsigned format = DT_CALCRECT | DT_EXPANDTABS | (wordWrap ? DT_WORDBREAK : 0) | (prefix ? 0 : DT_NOPREFIX);
  canvas.DrawText(measured, rect, format);
  if (caption) {
    const int d = StyleDepth(*caption);
    rect.Right += d;
    rect.Bottom += d;
  }
  rect.Right += (margin + 1) * 2;
  rect.Bottom += (margin + 1) * 2;
}

void DrawCaptionText(TCanvas& canvas, const std::string& text, const TVc3DCaption* caption,
                     unsigned flags, unsigned format, const TRect& rect) {
  const int saved = canvas.SaveDC();
  if (flags & dcClip) canvas.IntersectClipRect(rect);
  canvas.GetBrush().SetStyle(bsClear);
  TRect r = rect;
  auto pass = [&](TColor color) {
    canvas.GetFont().SetColor(color);
    TRect at = r;
    canvas.DrawText(text, at, format);
  };
  if (!caption) {
    pass(canvas.GetFont().GetColor());
    canvas.RestoreDC(saved);
    return;
  }
  TVcThreeDStyle style = caption->Style;
  TColor color = canvas.GetFont().GetColor();
  const bool enabled = (flags & dcEnabled) != 0;
  if (style == tdPColorSunken || style == tdPColorRaised) color = canvas.GetBrush().GetColor();
  if (!enabled && caption->DisabledStyle != dsNone) {
    color = clGrayText;
    if (caption->DisabledStyle == ds3d || (caption->DisabledStyle == dsAuto && (flags & dcSunkenDisabled)))
      style = tdSunken;
  }
  canvas.SetTextCharacterExtra(caption->Tracing);
  const int L = caption->LightDepth, S = caption->ShadowDepth;
  const TColor light = caption->LightColor, shadow = caption->ShadowColor;
  TVc3DCaption depth;
  depth.Style = style;
  depth.LightDepth = L;
  depth.ShadowDepth = S;
  r.Right -= StyleDepth(depth);
  auto move = [&](int dx, int dy) { r = OffsetRect(r, dx, dy); };
  switch (style) {
    case tdSunken: move(L, L); pass(light); move(-L, -L); pass(color); break;
    case tdRaised: pass(light); move(L, L); pass(color); break;
    case tdSunkenShadow:
    case tdPColorSunken: pass(shadow); move(L + S, L + S); pass(light); move(-L, -L); pass(color); break;
    case tdRaisedShadow:
    case tdPColorRaised:
      move(L + S, L + S); pass(shadow); move(-(L + S), -(L + S)); pass(light); move(L, L); pass(color);
      break;
    case tdShadow: move(S, S); pass(shadow); move(-S, -S); pass(color); break;
    case tdExtrude:
    case tdExtrudeEnh: {
      static const int start[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
      static const int step[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
      const int o = caption->Orientation;
      move(start[o][0] * (S + 1), start[o][1] * (S + 1));
      for (int i = 0; i < S; ++i) {
        move(step[o][0], step[o][1]);
        pass(style == tdExtrude ? shadow : InterpolateColor(shadow, light, S - i - 1, S));
      }
      pass(color);
      break;
    }
    default: pass(color); break;
  }
  canvas.SetTextCharacterExtra(0);
  canvas.RestoreDC(saved);
}
