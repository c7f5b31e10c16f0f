/*
 * Paints a panel as nested frames around a flat background and keeps its aligned children clear of
 * them. Paint shrinks one rectangle through the outer bevel, the border and the inner bevel, while
 * AdjustClientRect subtracts the same widths for child layout, so the two have to change together.
 * Setters that alter those widths go through BordersChanged, which realigns the children as well
 * as repainting.
 */
#include "platform/gui/custom_panel.h"

#include "platform/gui/canvas.h"

void Frame3D(TCanvas& Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  TPen saved = Canvas.GetPen();
  Canvas.GetPen().SetWidth(1);
  // The loop ends early once the rectangle is used up, so a large Width draws no reversed lines.
  for (int i = 0; i < Width && !Rect.IsEmpty(); ++i) {
    int l = Rect.Left, t = Rect.Top, r = Rect.Right - 1, b = Rect.Bottom - 1;
    Canvas.GetPen().SetColor(TopColor);
    Canvas.MoveTo(l, b);
    Canvas.LineTo(l, t);
    Canvas.LineTo(r, t);
    Canvas.GetPen().SetColor(BottomColor);
    Canvas.LineTo(r, b);
    // LineTo leaves out its end pixel, so the bottom line runs to l - 1 to cover the corner at l.
    Canvas.LineTo(l - 1, b);
    Rect = InflateRect(Rect, -1, -1);
  }
  Canvas.SetPen(saved);
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csOpaque, csDoubleClicks, csReplicatable});
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  bevelInner_ = Value;
  BordersChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  bevelOuter_ = Value;
  BordersChanged();
}

void TCustomPanel::SetBevelWidth(int Value) {
  bevelWidth_ = Value < 1 ? 1 : Value;
  BordersChanged();
}

void TCustomPanel::SetBorderWidth(int Value) {
  borderWidth_ = Value < 0 ? 0 : Value;
  BordersChanged();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  Invalidate();
}

void TCustomPanel::BordersChanged() {
  Realign();
  Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) const {
  // With a border of 3, a bevel width of 2 and both bevels shown, the inset is 3 + 2 + 2 = 7 on
  // each side.
  int inset = borderWidth_;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  Rect = InflateRect(Rect, -inset, -inset);
}

void TCustomPanel::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    if (cut == bvSpace) top = bottom = Color();
    Frame3D(c, r, top, bottom, bevelWidth_);
  };
  bevel(bevelOuter_);
  // Drawn in the panel's own colour, the border serves to shrink r before the inner bevel.
  Frame3D(c, r, Color(), Color(), borderWidth_);
  bevel(bevelInner_);
  c.GetBrush().SetColor(Color());
  c.FillRect(r);
  std::string caption = Caption();
  if (!caption.empty()) {
    c.GetBrush().SetStyle(bsClear);
    c.SetFont(GetFont());
    unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    flags |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
    c.DrawText(caption, r, flags);
  }
}
