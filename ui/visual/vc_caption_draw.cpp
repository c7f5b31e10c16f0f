// Three-dimensional caption text.
#include <algorithm>
#include <cmath>

#include "platform/gui/canvas.h"
#include "ui/visual/vc_gradient.h"
#include "ui/visual/vc_utils.h"

namespace {

// The pixels the 3D style adds to the right and bottom.
int StyleDepth(const TVc3DCaption& c) {
  // With LightDepth 1 and ShadowDepth 2, tdRaised needs 1 pixel and tdRaisedShadow 3. Styles not
  // listed draw a single unshifted pass and need none.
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

// How far a turned caption's origin moves back for the style's passes.
int TurnedDepth(const TVc3DCaption& c) {
  // About half of the style's depth, so that the shifted passes stay centred: a depth of 6 gives
  // 2. A depth of 1 gives -1, which the final max turns into 0. tdOutline is not listed and moves
  // nothing.
  int depth = 0;
  switch (c.Style) {
    case tdSunken:
    case tdRaised: depth = c.LightDepth / 2 - 1; break;
    case tdSunkenShadow:
    case tdRaisedShadow:
    case tdPColorSunken:
    case tdPColorRaised: depth = (c.LightDepth + c.ShadowDepth) / 2 - 1; break;
    case tdShadow:
    case tdExtrude:
    case tdExtrudeEnh: depth = c.ShadowDepth / 2 - 1; break;
    default: break;
  }
  return std::max(0, depth);
}

// The text without its "&" prefixes ("&&" is one "&").
std::string WithoutPrefixes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps over the "&" and keeps whatever follows it, so "a&b" gives "ab" and "&&" gives "&". A
    // lone "&" at the end has nothing after it and is dropped.
    if (text[i] == '&' && ++i >= text.size()) break;
    out.push_back(text[i]);
  }
  return out;
}

TRect UnionRect(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

}  // namespace

// Grows `rect` from its left top corner to the size the caption needs, including style depth and
// margin. `caption` may be null. With word wrap the incoming width of `rect` is the line width.
// For a TVcFxCaption it also stores the text origin, which a turned caption is later drawn from,
// so measure before drawing.
void MeasureCaption(TCanvas& canvas, const std::string& text, TVc3DCaption* caption, TRect& rect,
                    int margin, bool wordWrap, bool prefix) {
  auto* fx = dynamic_cast<TVcFxCaption*>(caption);
  if (fx && fx->Angle() != 0) {
    // The extra character spacing widens the text, so it has to be in effect during the
    // measurement; the canvas then gets its former value back.
    const int savedExtra = canvas.GetTextCharacterExtra();
    canvas.SetTextCharacterExtra(fx->Tracing);
    const int w = canvas.TextWidth(text), h = canvas.TextHeight(text);
    canvas.SetTextCharacterExtra(savedExtra);
    TRect bounds{0, 0, w, h};
    RotatedBounds(bounds, fx->Angle());
    bounds.Right += StyleDepth(*fx);
    bounds.Bottom += StyleDepth(*fx);
    // Puts the middle of the turned text at the middle of the bounds by stepping back half the
    // width and height along the turned axes. For 90 degrees, text of 40 by 10, bounds of 10 by 40
    // and no depth, the origin is (5 - 5, 20 + 20) = (0, 40): the line starts at the bottom and
    // runs upwards.
    const double a = fx->Angle() * M_PI / 180.0;
    const double cx = bounds.Right / 2.0, cy = bounds.Bottom / 2.0;
    const int hw = w / 2, hh = h / 2, d = TurnedDepth(*fx);
    fx->SetTextOrigin(static_cast<int>(std::lround(cx - std::cos(a) * hw - std::sin(a) * hh)) - d,
                      static_cast<int>(std::lround(std::sin(a) * hw + cy - std::cos(a) * hh)) - d);
    // One pixel on each side is added even with margin 0; margin 3 adds 8 in all.
    rect.Right = rect.Left + bounds.Right + (margin + 1) * 2;
    rect.Bottom = rect.Top + bounds.Bottom + (margin + 1) * 2;
    return;
  }
  if (fx) fx->SetTextOrigin(0, 0);
  // Empty text, or a lone prefix character, is measured as a space so that the rectangle still
  // gets the height of a line.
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
  // Font, brush and clipping changes below are undone by RestoreDC, so each way out has to call
  // it.
  const int saved = canvas.SaveDC();
  if (flags & dcClip) canvas.IntersectClipRect(rect);
  canvas.GetBrush().SetStyle(bsClear);
  TRect r = rect;
  // A turned caption is drawn as one line from its origin with a turned
  // font; any other into the rectangle with the format.
  const auto* fx = dynamic_cast<const TVcFxCaption*>(caption);
  const bool turned = fx && fx->Angle() != 0;
  // Font orientation counts tenths of a degree: 45 degrees become 450.
  if (turned) canvas.GetFont().SetOrientation(fx->Angle() * 10);
  // TextOut and TextOutline would show the "&" characters, so they get the stripped line. DrawText
  // handles prefixes itself and gets the original text.
  const std::string line = (format & DT_NOPREFIX) ? text : WithoutPrefixes(text);
  auto pass = [&](TColor color) {
    canvas.GetFont().SetColor(color);
    if (turned) {
      canvas.TextOut(r.Left + fx->PosX, r.Top + fx->PosY, line);
      return;
    }
    // DrawText takes the rectangle by reference; a copy keeps `r` intact for the next pass.
    TRect at = r;
    canvas.DrawText(text, at, format);
  };
  // The outline of the letters, stroked `width` pixels wide, where the
  // format would put the line in the rectangle.
  auto outline = [&](TColor color, int width) {
    canvas.GetFont().SetColor(color);
    // Moves the stroke inwards by half its width, 1 pixel for a width of 3.
    const int inset = width / 2;
    if (turned) {
      canvas.TextOutline(r.Left + fx->PosX + inset, r.Top + fx->PosY + inset, line, width);
      return;
    }
    TRect size = r;
    // The alignment bits are removed to get the plain size of the text; the lines below then apply
    // them by hand. Centred text 40 wide in a rectangle 100 wide starts 30 pixels in.
    canvas.DrawText(text, size, (format | DT_CALCRECT) & ~(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM));
    int x = r.Left, y = r.Top;
    if (format & DT_CENTER) x += (r.Width() - size.Width()) / 2;
    else if (format & DT_RIGHT) x = r.Right - size.Width();
    // As in DrawText, the vertical alignment bits count only for a single line.
    if (format & DT_SINGLELINE) {
      if (format & DT_VCENTER) y += (r.Height() - size.Height()) / 2;
      else if (format & DT_BOTTOM) y = r.Bottom - size.Height();
    }
    canvas.TextOutline(x + inset, y + inset, line, width);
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
  // The disabled look replaces the colour chosen above and may replace the style too, so it has to
  // come after it.
  if (!enabled && caption->DisabledStyle != dsNone) {
    color = clGrayText;
    if (caption->DisabledStyle == ds3d || (caption->DisabledStyle == dsAuto && (flags & dcSunkenDisabled)))
      style = tdSunken;
  }
  canvas.SetTextCharacterExtra(caption->Tracing);
  const int L = caption->LightDepth, S = caption->ShadowDepth;
  const TColor light = caption->LightColor, shadow = caption->ShadowColor;
  // Room is taken for the style really drawn, which a disabled caption may have changed to
  // tdSunken. Narrowing on the right keeps the shifted passes of right-aligned text inside the
  // rectangle.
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
      // With L = 1 and S = 2 the shadow lands at (3, 3), the light at (0, 0) and the text at (1,
      // 1). The text colour comes last because later passes cover earlier ones.
      move(L + S, L + S); pass(shadow); move(-(L + S), -(L + S)); pass(light); move(L, L); pass(color);
      break;
    case tdShadow: move(S, S); pass(shadow); move(-S, -S); pass(color); break;
    case tdOutline: outline(color, std::max(1, S)); break;
    case tdExtrude:
    case tdExtrudeEnh: {
      // Orientation picks a row and must be 0 to 3. For row 0 and S = 3 the origin starts at (0,
      // 4) and steps through (1, 3), (2, 2) and (3, 1). The text then covers the last of these.
      static const int start[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
      static const int step[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
      const int o = caption->Orientation;
      move(start[o][0] * (S + 1), start[o][1] * (S + 1));
      for (int i = 0; i < S; ++i) {
        move(step[o][0], step[o][1]);
        // For S = 3 the blend position runs 2, 1, 0, reaching 0 on the copy nearest the text.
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

// Measures text and glyph, joins them into one block, aligns the block in `area`, draws unless
// gtMeasureOnly is set, and returns the focus rectangle. `rects` receives the final places, empty
// for a part that is absent. A null `layout` uses defaults, and only a TVcButtonLayout can bring
// an arrow.
TRect DrawGlyphAndText(TCanvas& canvas, const std::string& text, TVc3DCaption* caption,
                       TVcGlyphTextRects& rects, unsigned format, unsigned flags, int margin,
                       bool wordWrap, const TVcGlyphTextLayout* layout, TColor transparentColor,
                       const TBitmap* glyph, const TRect& glyphRect, const TBitmap* mask,
                       const TRect& area) {
  static const TVcGlyphTextLayout kDefaults;
  const TVcGlyphTextLayout& l = layout ? *layout : kDefaults;
  const auto* button = dynamic_cast<const TVcButtonLayout*>(layout);
  // The text's and the glyph's sizes.
  TRect measured{0, 0, wordWrap ? area.Width() : 0, 0};
  const bool hasText = !text.empty();
  if (hasText) MeasureCaption(canvas, text, caption, measured, margin, wordWrap, !(format & DT_NOPREFIX));
  const int tw = hasText ? measured.Width() : 0, th = hasText ? measured.Height() : 0;
  // gtGlyphRoom reserves the glyph's place without a bitmap. The size comes from `glyphRect`, the
  // part of the bitmap to show.
  const bool hasGlyph = (glyph || (flags & gtGlyphRoom)) && !glyphRect.IsEmpty();
  const int gw = hasGlyph ? glyphRect.Width() : 0, gh = hasGlyph ? glyphRect.Height() : 0;
  const int spacing = hasText && hasGlyph ? l.Spacing : 0;
  // The arrow's room beside the text or the glyph.
  const bool arrow = button && button->Arrow;
  // Size 4 and indent 2 take 2 * 4 - 1 + 2 = 9 pixels.
  const int room = arrow ? 2 * button->ArrowSize - 1 + button->ArrowIndent : 0;
  const bool byText = arrow && (button->ArrowPosition == apRightText || button->ArrowPosition == apLeftText);
  const int textW = tw + (byText ? room : 0), glyphW = gw + (arrow && !byText ? room : 0);
  // The block: text and glyph side by side or one above the other.
  int W, H;
  TPoint t, g;
  switch (l.AlignText2Glyph) {
    case taLeft:
    case taLeftTop:
      // Text of 40 by 13, a 16 by 16 glyph and spacing 4 make a block of 60 by 16, with the text
      // at (0, 1) and the glyph at (44, 0).
      W = textW + spacing + glyphW, H = std::max(th, gh);
      t = {0, (H - th) / 2};
      g = {textW + spacing, l.AlignText2Glyph == taLeftTop ? 0 : (H - gh) / 2};
      break;
    case taRight:
    case taRightTop:
      W = glyphW + spacing + textW, H = std::max(th, gh);
      g = {0, l.AlignText2Glyph == taRightTop ? 1 : (H - gh) / 2};
      t = {glyphW + spacing, (H - th) / 2};
      break;
    case taTop:
    case taTopLeft:
      W = std::max(textW, glyphW), H = th + spacing + gh;
      t = {(W - textW) / 2, 0};
      g = {l.AlignText2Glyph == taTopLeft ? 0 : (W - glyphW) / 2, th + spacing};
      break;
    default:  // taBottom, taBottomLeft
      W = std::max(textW, glyphW), H = gh + spacing + th;
      g = {l.AlignText2Glyph == taBottomLeft ? 0 : (W - glyphW) / 2, 0};
      t = {(W - textW) / 2, gh + spacing};
      break;
  }
  const TRect block = AlignRect((flags & gtTopLeft) ? agTopLeft : l.Alignment, TRect{0, 0, W, H}, area);
  TRect textRect{block.Left + t.X + 1, block.Top + t.Y + 1, 0, 0};
  if (arrow && button->ArrowPosition == apLeftText) textRect.Left += room;
  TRect glyphDest{block.Left + g.X, block.Top + g.Y, 0, 0};
  if (arrow && button->ArrowPosition == apLeftGlyph) glyphDest.Left += room;
  textRect = OffsetRect(TRect{textRect.Left, textRect.Top, textRect.Left + tw, textRect.Top + th}, l.OffsetX, l.OffsetY);
  glyphDest = OffsetRect(TRect{glyphDest.Left, glyphDest.Top, glyphDest.Left + gw, glyphDest.Top + gh}, l.OffsetX, l.OffsetY);
  // The text's format.
  unsigned textFormat = format | DT_EXPANDTABS;
  if (wordWrap) {
    textFormat |= DT_WORDBREAK;
    // Relies on Alignment counting in rows of three, left, centre, right: value 4 is in column 1
    // and centres the lines.
    const int column = static_cast<int>(l.Alignment) % 3;
    textFormat |= column == 1 ? DT_CENTER : column == 2 ? DT_RIGHT : DT_LEFT;
  }
  if (flags & gtLimitText) textRect = IntersectRect(textRect, area);
  const bool draw = !(flags & gtMeasureOnly);
  if (draw && hasText) DrawCaptionText(canvas, text, caption, flags & (dcEnabled | dcSunkenDisabled | dcClip), textFormat, textRect);
  if (draw && arrow) {
    const int size = button->ArrowSize;
    auto at = [&](int x, const TRect& beside) {
      DrawArrow(canvas, x, (beside.Top + beside.Bottom) / 2 - size / 2, (flags & dcEnabled) != 0, true,
                button->ArrowColor, size);
    };
    switch (button->ArrowPosition) {
      case apRightText: at(textRect.Right + button->ArrowIndent, textRect); break;
      case apLeftText: at(textRect.Left - room, textRect); break;
      case apRightGlyph: at(glyphDest.Right + button->ArrowIndent, glyphDest); break;
      case apLeftGlyph: at(glyphDest.Left - room, glyphDest); break;
    }
  }
  if (draw && glyph && hasGlyph)
    DrawBitmapExt(canvas, glyphDest, *glyph, mask, transparentColor, mask ? dbMasked : dbTransparentColor,
                  glyphRect);
  rects.Text = hasText ? textRect : TRect{};
  rects.Glyph = hasGlyph ? glyphDest : TRect{};
  rects.Both = hasText && hasGlyph ? UnionRect(textRect, glyphDest) : hasText ? textRect : rects.Glyph;
  // The first focus flag set wins. Without one the focus is the area less a pixel all round, and
  // measuring only adds that pixel back.
  TRect focus = InflateRect(area, -1, -1);
  if (flags & gtFocusText) focus = InflateRect(rects.Text, 1, 1);
  else if (flags & gtFocusGlyph) focus = rects.Glyph;
  else if (flags & gtFocusBoth) focus = InflateRect(rects.Both, 1, 1);
  if (flags & gtMeasureOnly) focus = InflateRect(focus, 1, 1);
  return focus;
}
