/*
 * Draws a rectangle's edge as filled strips one pixel thick. DrawEdge picks two colours for the
 * outer ring, has Ring paint them, and uses Shrink to step inwards before it does the same for the
 * inner ring. What is left can then be filled as the middle. The canvas gets its brush back at the
 * end.
 */
#include "platform/gui/draw_edge.h"

#include "platform/gui/canvas.h"
#include "platform/gui/colors.h"

namespace {

// One ring: top and left in `light`, then right and bottom in `dark`
// (covering the top-right and bottom-left corners).
void Ring(TCanvas& canvas, const TRect& r, unsigned flags, TColor light, TColor dark) {
  TBrush& brush = canvas.GetBrush();
  brush.SetStyle(bsSolid);
  brush.SetColor(light);
  if (flags & BF_TOP) canvas.FillRect(TRect{r.Left, r.Top, r.Right - 1, r.Top + 1});
  if (flags & BF_LEFT) canvas.FillRect(TRect{r.Left, r.Top, r.Left + 1, r.Bottom - 1});
  brush.SetColor(dark);
  if (flags & BF_RIGHT) canvas.FillRect(TRect{r.Right - 1, r.Top, r.Right, r.Bottom});
  if (flags & BF_BOTTOM) canvas.FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
}

// Moves just the sides that were drawn, so the next ring or the middle reaches right up to an
// undrawn side.
TRect Shrink(const TRect& r, unsigned flags) {
  TRect s = r;
  if (flags & BF_LEFT) ++s.Left;
  if (flags & BF_TOP) ++s.Top;
  if (flags & BF_RIGHT) --s.Right;
  if (flags & BF_BOTTOM) --s.Bottom;
  return s;
}

}  // namespace

bool DrawEdge(TCanvas& canvas, TRect& rect, unsigned edge, unsigned flags) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return false;
  // A copy, because Ring and the middle fill change the style and colour of the canvas's own
  // brush.
  TBrush saved = canvas.GetBrush();
  TRect r = rect;
  const bool mono = (flags & BF_MONO) != 0;
  const bool flat = (flags & BF_FLAT) != 0;
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    TColor light, dark;
    // Mono is tested before flat, so it wins when both flags are given.
    if (mono) {
      light = dark = clWindowFrame;
    } else if (flat) {
      light = dark = clBtnShadow;
    } else if (edge & BDR_RAISEDOUTER) {
      light = (flags & BF_SOFT) ? clBtnHighlight : cl3DLight;
      dark = cl3DDkShadow;
    } else {
      light = (flags & BF_SOFT) ? cl3DDkShadow : clBtnShadow;
      dark = clBtnHighlight;
    }
    Ring(canvas, r, flags, light, dark);
    r = Shrink(r, flags);
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    TColor light, dark;
    if (mono || flat) {
      light = dark = mono ? clWindow : clBtnFace;
    } else if (edge & BDR_RAISEDINNER) {
      light = (flags & BF_SOFT) ? cl3DLight : clBtnHighlight;
      dark = clBtnShadow;
    } else {
      light = (flags & BF_SOFT) ? clBtnShadow : cl3DDkShadow;
      dark = cl3DLight;
    }
    Ring(canvas, r, flags, light, dark);
    r = Shrink(r, flags);
  }
  if (flags & BF_MIDDLE) {
    canvas.GetBrush().SetStyle(bsSolid);
    canvas.GetBrush().SetColor(mono ? clWindow : clBtnFace);
    canvas.FillRect(r);
  }
  canvas.SetBrush(saved);
  // The caller's rectangle changes only here: {0, 0, 10, 10} with two rings on four sides becomes
  // {2, 2, 8, 8}.
  if (flags & BF_ADJUST) rect = r;
  return true;
}
