/*
 * Computes and paints a control's border in one of four modes: custom lines, a standard style, a
 * system edge or the window's own border. The setters here store a value and call NotifyChange,
 * which refreshes the cached extents before passing the change on. PaintBevel draws from the
 * outside inwards and returns the rectangle left for the content, using the cached extent to
 * decide whether there is anything to paint.
 */
#include "ui/visual/vc_bevel.h"

#include "platform/gui/canvas.h"
#include "platform/gui/draw_edge.h"

// Keeps the shadow style on both lines or on neither, which lets the other methods test
// styleOuter_ alone. Setting one line to bvShadow sets the other too; changing one away from it
// sets the other to bvNone.
void TVcBevel::SetStyle(TVcBevelStyle& field, TVcBevelStyle& other, TVcBevelStyle value) {
  if (field == value) return;
  if (field == bvShadow) other = bvNone;
  if (value == bvShadow) other = bvShadow;
  field = value;
  NotifyChange();
}

void TVcBevel::SetStandardStyle(TVcBorderStyle v) {
  if (v == standardStyle_) return;
  standardStyle_ = v;
  // The other modes use this style neither for extents nor for painting, so the value is kept
  // without a notice.
  if (mode_ == bmStandard) NotifyChange();
}

void TVcBevel::SetColorByIndex(int index, TColor value) {
  // Guards the three-element array: 0 colours the border bands, 1 the light lines and 2 the
  // shadow.
  if (index >= 0 && index <= 2) {
    if (colors_[index] == value) return;
    colors_[index] = value;
  }
  NotifyChange();
}

void TVcBevel::NotifyChange() {
  // Must come first, so that whoever is told of the change reads the new extents.
  ComputeExtents();
  TVcObject::NotifyChange();
}

void TVcBevel::ComputeExtents() {
  int e = 0;
  const bool shadow = mode_ == bmCustom && styleOuter_ == bvShadow;
  switch (mode_) {
    case bmCustom:
      if (shadow) {
        // The shadow lies right and below only, so the two extents differ. With WidthInner 1,
        // WidthOuter 3 and an inner border of 2, left and top take 3 and right and bottom take 6.
        e = widthInner_ + borderInnerWidth_;
      } else {
        e = borderWidth_ + borderInnerWidth_;
        if (styleOuter_ != bvNone || styleInner_ != bvNone) {
          for (auto [style, width] : {std::pair{styleOuter_, widthOuter_}, std::pair{styleInner_, widthInner_}}) {
            if (style != bvNone) e += width;
            // Frame styles take one pixel more than their width. A border of 1, no inner border, a
            // plain outer line of 1 and a frame inner line of 1 give 1 + 1 + 2 = 4.
            if (style == bvFrameLowered || style == bvFrameRaised) e += 1;
          }
        }
      }
      break;
    case bmStandard: e = ::BorderWidth(standardStyle_) + borderInnerWidth_; break;
    // One side with an edge is enough to count 2 pixels for all sides.
    case bmEdge: e = (borderSides_ ? 2 : 0) + borderInnerWidth_; break;
    case bmWindows: e = WindowsBorderSupported ? 0 : borderInnerWidth_ + 2; break;
  }
  extentLeftTop_ = e;
  extentRightBottom_ = shadow ? widthInner_ + widthOuter_ + borderInnerWidth_ : e;
}

std::string TVcBevel::DescribeSettings() const {
  // Indexed by mode_, so the order must follow the mode enumeration.
  static const char* const names[] = {"Custom style", "Standard style", "Edged style", "Windows style"};
  return std::string("{") + names[mode_] + "}";
}

void TVcBevel::Band(TCanvas& canvas, TRect& r, int n, bool transparent) const {
  if (transparent) {
    // Draws nothing but shrinks r by the same n pixels as the loop below, so the content area does
    // not depend on transparency.
    r = InflateRect(r, -n, -n);
    return;
  }
  TBrush saved = canvas.GetBrush();
  canvas.GetBrush().SetColor(colors_[0]);
  for (int i = 0; i < n; ++i) {
    canvas.FrameRect(r);
    r = InflateRect(r, -1, -1);
  }
  canvas.SetBrush(saved);
}

TRect TVcBevel::PaintBevel(TCanvas& canvas, const TRect& rect, bool transparent) const {
  // Relies on ComputeExtents having run since the last change of a setting.
  if (extentLeftTop_ == 0) return rect;
  TRect r = rect;
  if (mode_ == bmCustom && styleOuter_ == bvShadow) {
    // The shadow falls WidthOuter pixels to the right and bottom of a frame
    // of WidthInner pixels in the light colour; the corners it leaves take
    // the border colour.
    const int wo = widthOuter_, wi = widthInner_;
    // For a 100 x 50 rectangle at the origin with WidthOuter 3 and WidthInner 1, the face is (0,
    // 0, 97, 47), the shadow strips start 3 pixels down and 3 pixels in, and r becomes (1, 1, 96,
    // 46).
    TRect face{r.Left, r.Top, r.Right - wo, r.Bottom - wo};
    TBrush saved = canvas.GetBrush();
    canvas.GetBrush().SetStyle(bsSolid);
    if (!transparent) {
      canvas.GetBrush().SetColor(colors_[0]);
      canvas.FillRect(TRect{face.Right, r.Top, r.Right, r.Top + wo});
      canvas.FillRect(TRect{r.Left, face.Bottom, r.Left + wo, r.Bottom});
    }
    canvas.GetBrush().SetColor(colors_[2]);
    canvas.FillRect(TRect{face.Right, r.Top + wo, r.Right, r.Bottom});
    canvas.FillRect(TRect{r.Left + wo, face.Bottom, r.Right, r.Bottom});
    canvas.GetBrush().SetColor(colors_[1]);
    for (int i = 0; i < wi; ++i) canvas.FrameRect(InflateRect(face, -i, -i));
    canvas.SetBrush(saved);
    r = InflateRect(face, -wi, -wi);
  } else if (mode_ == bmCustom) {
    DrawBevel(canvas, r, styleOuter_, widthOuter_, colors_[2], colors_[1]);
    Band(canvas, r, borderWidth_, transparent);
    DrawBevel(canvas, r, styleInner_, widthInner_, colors_[2], colors_[1]);
  } else if (mode_ == bmStandard) {
    DrawBorder(canvas, r, standardStyle_, 0);
  } else if (mode_ == bmEdge) {
    if (borderSides_) {
      // The order must match the values of edgeStyle_, which index this table directly.
      static const unsigned edges[] = {BDR_RAISEDINNER, BDR_RAISEDOUTER, BDR_SUNKENINNER, BDR_SUNKENOUTER,
                                       EDGE_BUMP,       EDGE_ETCHED,     EDGE_RAISED,     EDGE_SUNKEN};
      unsigned sides = 0;
      if (borderSides_ & fsBottom) sides |= BF_BOTTOM;
      if (borderSides_ & fsTop) sides |= BF_TOP;
      if (borderSides_ & fsRight) sides |= BF_RIGHT;
      if (borderSides_ & fsLeft) sides |= BF_LEFT;
      // DrawEdge works on a copy, so r keeps the full rectangle for the inner area and the strips.
      TRect whole = r;
      DrawEdge(canvas, whole, edges[edgeStyle_], sides);
      TRect inner{r.Left + ((sides & BF_LEFT) ? 2 : 0), r.Top + ((sides & BF_TOP) ? 2 : 0),
                  r.Right - ((sides & BF_RIGHT) ? 2 : 0), r.Bottom - ((sides & BF_BOTTOM) ? 2 : 0)};
      if (!transparent) {
        // The sides without an edge get a 2-pixel strip of the brush.
        if (!(sides & BF_LEFT)) canvas.FillRect(TRect{r.Left, r.Top, r.Left + 2, r.Bottom});
        if (!(sides & BF_TOP)) canvas.FillRect(TRect{r.Left, r.Top, r.Right, r.Top + 2});
        if (!(sides & BF_RIGHT)) canvas.FillRect(TRect{r.Right - 2, r.Top, r.Right, r.Bottom});
        if (!(sides & BF_BOTTOM)) canvas.FillRect(TRect{r.Left, r.Bottom - 2, r.Right, r.Bottom});
      }
      r = inner;
    }
  } else if (!WindowsBorderSupported) {
    DrawBorder(canvas, r, lsLoweredExt, 0);
  }
  // Common to all modes: the inner border lies inside whatever was drawn above.
  Band(canvas, r, borderInnerWidth_, transparent);
  return r;
}

bool TVcBevel::CopyFrom(TPersistent* Source) {
  auto* s = dynamic_cast<TVcBevel*>(Source);
  if (!s) return TVcObject::CopyFrom(Source);
  // Fields are written directly, so no notice goes out for each one and SetStyle's coupling is not
  // applied between two half-copied styles. The extents are not copied, as ComputeExtents derives
  // them from these fields.
  styleInner_ = s->styleInner_;
  styleOuter_ = s->styleOuter_;
  widthInner_ = s->widthInner_;
  widthOuter_ = s->widthOuter_;
  borderWidth_ = s->borderWidth_;
  borderInnerWidth_ = s->borderInnerWidth_;
  borderSides_ = s->borderSides_;
  edgeStyle_ = s->edgeStyle_;
  mode_ = s->mode_;
  standardStyle_ = s->standardStyle_;
  for (int i = 0; i < 3; ++i) colors_[i] = s->colors_[i];
  WindowsBorderSupported = s->WindowsBorderSupported;
  return true;
}
