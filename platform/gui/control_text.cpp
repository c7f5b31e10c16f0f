/*
 * Draws and measures captions with TCanvas::DrawText. Disabled text looks engraved: a highlight
 * copy one pixel right and down, then a shadow copy on top.
 */
#include "platform/gui/control_text.h"

#include "platform/gui/bitmap.h"

int DrawControlText(TCanvas& Canvas, const std::string& Text, TRect& Rect, unsigned Flags,
                    bool Enabled) {
  // Measuring must write into the caller's Rect and needs no colours.
  if (Enabled || (Flags & DT_CALCRECT)) return Canvas.DrawText(Text, Rect, Flags);
  TColor ink = Canvas.GetFont().GetColor();
  TBrushStyle style = Canvas.GetBrush().GetStyle();
  // A filled background in the second pass would wipe out the first.
  Canvas.GetBrush().SetStyle(bsClear);
  TRect shifted = OffsetRect(Rect, 1, 1);
  Canvas.GetFont().SetColor(clBtnHighlight);
  Canvas.DrawText(Text, shifted, Flags);
  Canvas.GetFont().SetColor(clBtnShadow);
  int h = Canvas.DrawText(Text, Rect, Flags);
  Canvas.GetFont().SetColor(ink);
  Canvas.GetBrush().SetStyle(style);
  return h;
}

TSize MeasureControlText(const TFont& Font, const std::string& Text, unsigned Flags, int Width) {
  TBitmap scratch(1, 1);
  TCanvas& c = scratch.GetCanvas();
  c.SetFont(Font);
  TRect r = Bounds(0, 0, Width > 0 ? Width : 0x3FFFFFFF, 0);
  // Empty text is measured as a space, giving one line's height with width 0.
  c.DrawText(Text.empty() ? std::string(" ") : Text, r, Flags | DT_CALCRECT);
  return {Text.empty() ? 0 : r.Width(), r.Height()};
}
