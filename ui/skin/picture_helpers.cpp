/*
 * Cuts, recolours, tiles, turns and stretches bitmaps for controls that can have any size. The
 * nine-piece and three-piece routines compute source and destination rectangles and hand them to
 * two shared helpers, one for unscaled pieces and one for stretched ones. Masked stretching goes
 * through a temporary bitmap, because the scaling and the leaving out of the key colour are two
 * separate steps.
 */
#include "ui/skin/picture_helpers.h"

#include <algorithm>
#include <cstdint>

#include "platform/gui/bitmap.h"

namespace {

// The part of `r` inside the bitmap.
TRect InsideBitmap(const TBitmap& b, const TRect& r) {
  // Needed for very small pictures, where the nine-piece formulas reach past the edge: at a height
  // of 2 the right edge asks for rows 1..3 and gets 1..2.
  return IntersectRect(r, {0, 0, b.GetWidth(), b.GetHeight()});
}

// Copies `source` of the bitmap unscaled to (x, y), leaving out `key` when
// `masked`.
void DrawPiece(TCanvas& canvas, const TBitmap& bitmap, const TRect& source, int x, int y,
               bool masked, TColor key) {
  if (source.IsEmpty()) return;
  if (masked)
    canvas.DrawTransparent(x, y, bitmap, source, key);
  else
    canvas.CopyBitmapRect(Bounds(x, y, source.Width(), source.Height()), bitmap, source, cmSrcCopy);
}

// Stretches `source` of the bitmap into a bitmap of the destination's size,
// then draws that leaving out `key`.
void DrawStretchedPiece(TCanvas& canvas, const TBitmap& bitmap, const TRect& source,
                        const TRect& dest, TColor key) {
  if (source.IsEmpty() || dest.IsEmpty()) return;
  // The key is compared after the stretch, so a key pixel is left out only if scaling kept its
  // exact colour.
  TBitmap piece(dest.Width(), dest.Height(), pf24bit);
  piece.GetCanvas().CopyBitmapRect({0, 0, dest.Width(), dest.Height()}, bitmap, source, cmSrcCopy);
  canvas.DrawTransparent(dest.Left, dest.Top, piece, {0, 0, dest.Width(), dest.Height()}, key);
}

}  // namespace

void GetSubBitmap(const TBitmap* Source, TBitmap* Target, int Count, int Index) {
  if (!Target) return;
  if (!Source || Source->Empty() || Count < 1 || Index < 1 || Index > Count) {
    Target->SetSize(0, 0);
    return;
  }
  const int w = Source->GetWidth() / Count, h = Source->GetHeight();
  // With a width of 100 and 3 pieces, w is 33 and the pieces start at 0, 33 and 67; column 66
  // belongs to none of them.
  const int left = Index == Count ? Source->GetWidth() - w : w * (Index - 1);
  // The piece is cut into its own bitmap before Target changes, so Source and Target may be the
  // same object.
  TBitmap piece(w, h, pf24bit);
  piece.GetCanvas().CopyBitmapRect({0, 0, w, h}, *Source, {left, 0, left + w, h}, cmSrcCopy);
  Target->SetPixelFormat(pf24bit);
  Target->Assign(piece);
}

void StretchDrawBitmap(const TBitmap& Bitmap, TCanvas& Canvas, const TRect& Rect) {
  Canvas.SetStretchBltMode(HALFTONE);
  Canvas.CopyBitmapRect(Rect, Bitmap, {0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()}, cmSrcCopy);
}

void ReplaceBitmapColor(TBitmap& Bitmap, TColor OldColor, TColor NewColor) {
  Bitmap.SetPixelFormat(pf24bit);
  // ColorToRGB resolves system colours to plain values first. The comparison below ignores the top
  // byte of a pixel, while a replaced pixel gets 0xFF there.
  const std::uint32_t from = static_cast<std::uint32_t>(ColorToRGB(OldColor));
  const std::uint32_t to = static_cast<std::uint32_t>(ColorToRGB(NewColor)) | 0xFF000000u;
  std::uint32_t* p = Bitmap.Pixels32();
  const std::size_t n = static_cast<std::size_t>(Bitmap.GetWidth()) * Bitmap.GetHeight();
  for (std::size_t i = 0; i < n; ++i)
    if ((p[i] & 0xFFFFFF) == from) p[i] = to;
}

void TilePicture(TCanvas& Canvas, const TGraphic* Picture, const TRect& Rect) {
  // Also protects the loops below, which would never end with a step of 0.
  if (!Picture || Picture->Empty()) return;
  const int w = Picture->GetWidth(), h = Picture->GetHeight();
  // Only the size of Rect counts, not its position. A picture 10 wide over a width of 25 is drawn
  // at columns 0, 10, 20 and 30, as the limit is 35.
  for (int y = 0; y < h + Rect.Height(); y += h)
    for (int x = 0; x < w + Rect.Width(); x += w) Canvas.Draw(x, y, *Picture);
}

namespace {

// Turns the bitmap by a quarter; `map` gives the new place of (x, y).
template <class Map>
void Turn(TBitmap& bitmap, Map map) {
  // Width and height swap, so `map` must return places inside an h by w bitmap. The pixels go to a
  // second bitmap because turning in place would overwrite ones not yet read.
  const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
  TBitmap turned(h, w, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TPoint to = map(x, y, w, h);
      turned.SetPixel(to.X, to.Y, bitmap.GetPixel(x, y));
    }
  // The turned picture keeps how it is drawn transparently.
  const bool transparent = bitmap.GetTransparent();
  const TTransparentMode mode = bitmap.GetTransparentMode();
  // The three transparency settings are read before Assign replaces the bitmap's content; the key
  // colour is put back only if it was a fixed one.
  const TColor key = bitmap.GetTransparentColor();
  bitmap.Assign(turned);
  bitmap.SetTransparent(transparent);
  if (mode == tmFixed) bitmap.SetTransparentColor(key);
}

}  // namespace

void RotateBitmapLeft(TBitmap& Bitmap) {
  // In a picture 3 wide and 2 high, the top left pixel (0, 0) goes to (0, 2), the bottom left of
  // the turned one.
  Turn(Bitmap, [](int x, int y, int w, int) { return TPoint{y, w - 1 - x}; });
}

void RotateBitmapRight(TBitmap& Bitmap) {
  // In the same 3 by 2 picture, (0, 0) goes to (1, 0), the top right.
  Turn(Bitmap, [](int x, int y, int, int h) { return TPoint{h - 1 - y, x}; });
}

void DrawNineSliceBitmap(const TBitmap& Bitmap, TCanvas& Canvas, const TRect& Rect,
                         bool Transparent) {
  const int W = Bitmap.GetWidth(), H = Bitmap.GetHeight();
  const int DW = Rect.Width(), DH = Rect.Height();
  if (W <= 0 || H <= 0 || DW <= 0 || DH <= 0) return;
  const int hw = W / 2, hh = H / 2;
  const int ox = Rect.Left, oy = Rect.Top;

  // The corners: the part of the source quarter that fits the destination
  // quarter, taken from the quarter's outer corner.
  const int lw = std::max(0, std::min(hw, DW / 2));
  // The right and bottom corners are one pixel smaller than the left and top ones. A 21 x 21
  // picture over 100 x 30 gives lw 10, rw 9, th 10 and bh 9. The outer max keeps a rectangle one
  // pixel wide from giving a negative size.
  const int rw = std::max(0, std::min(hw - 1, DW / 2 - 1));
  const int th = std::max(0, std::min(hh, DH / 2));
  const int bh = std::max(0, std::min(hh - 1, DH / 2 - 1));
  const TRect TL{0, 0, lw, th};
  const TRect BL{0, DH - bh, lw, DH};
  const TRect TR{DW - rw, 0, DW, th};
  const TRect BR{DW - rw, DH - bh, DW, DH};

  auto corner = [&](const TRect& source, const TRect& dest) {
    if (dest.IsEmpty()) return;
    DrawPiece(Canvas, Bitmap, InsideBitmap(Bitmap, source), ox + dest.Left, oy + dest.Top,
              Transparent, kMaskColor);
  };
  auto stretched = [&](TRect source, const TRect& dest) {
    if (dest.IsEmpty()) return;
    // The destination rectangles are relative to Rect; its origin is added only here and in
    // `corner`.
    DrawStretchedPiece(Canvas, Bitmap, InsideBitmap(Bitmap, source), OffsetRect(dest, ox, oy),
                       kMaskColor);
  };

  corner({0, 0, lw, th}, TL);
  corner({0, H - bh, lw, H}, BL);
  {
    const TRect dest{0, TL.Bottom, TL.Right, BL.Top};
    // In the 21 x 21 example this stretches the single row 10 of the picture over rows 10..20 of
    // the rectangle.
    stretched({0, hh, std::min(hw, dest.Width()), H - hh}, dest);
  }
  corner({W - rw, 0, W, th}, TR);
  corner({W - rw, H - bh, W, H}, BR);
  {
    const TRect dest{TR.Left, TR.Bottom, TR.Right, BR.Top};
    stretched({W - std::min(hw - 1, dest.Width()), H - hh, W, hh + 2}, dest);
  }
  {
    const TRect dest{TL.Right, 0, TR.Left, TL.Bottom};
    stretched({hw, 0, W - hw + 1, std::min(hh, dest.Height())}, dest);
  }
  // The centre stops one row above the bottom corners, here at row 20, because the bottom edge
  // drawn next starts on that row.
  stretched({hw, hh, W - hw + 1, H - hh}, {TL.Right, TL.Bottom, TR.Left, BR.Top - 1});
  {
    // Starts one column inside the left corner and one row above it, so it has to come after both:
    // in the example it covers columns 9..90 and rows 20..29.
    const TRect dest{TL.Right - 1, BL.Top - 1, BR.Left, BR.Bottom};
    stretched({hw, H - std::min(hh, dest.Height()), W - hw + 1, H}, dest);
  }
}

namespace {

// Draws a three-part picture (left cap, middle, right cap; the right cap
// taken from the right edge, as GetSubBitmap cuts) over `rect`: the caps
// unscaled, masked with `key` when `masked`, and the middle stretched
// between them. `drawMiddle` draws the middle piece (source rectangle)
// onto its destination.
template <class DrawMiddle>
void DrawThreeParts(const TBitmap& bitmap, TCanvas& canvas, const TRect& rect, bool masked,
                    TColor key, DrawMiddle drawMiddle) {
  const int w = bitmap.GetWidth() / 3, h = bitmap.GetHeight();
  if (w <= 0 || h <= 0) return;
  // Too narrow for even one cap. Between one and two caps wide, both are drawn and the right one
  // covers part of the left: with w 10 and a width of 15 they share 5 columns.
  if (rect.Width() < w) {
    if (rect.Width() > 0)
      DrawPiece(canvas, bitmap, {0, 0, rect.Width(), h}, rect.Left, rect.Top, masked, key);
    return;
  }
  DrawPiece(canvas, bitmap, {0, 0, w, h}, rect.Left, rect.Top, masked, key);
  DrawPiece(canvas, bitmap, {bitmap.GetWidth() - w, 0, bitmap.GetWidth(), h}, rect.Right - w,
            rect.Top, masked, key);
  // The height is the picture's own, so Rect's height has no effect. A picture 31 wide has w 10:
  // the middle is columns 10..19, the right cap 21..30.
  const TRect middle{rect.Left + w, rect.Top, rect.Right - w, rect.Top + h};
  if (!middle.IsEmpty()) drawMiddle(TRect{w, 0, 2 * w, h}, middle);
}

}  // namespace

void DrawThreePartBitmap(const TBitmap& Bitmap, TCanvas& Canvas, const TRect& Rect,
                         TColor MaskColor, bool Masked) {
  const TColor key = ColorToRGB(MaskColor);
  DrawThreeParts(Bitmap, Canvas, Rect, Masked, key, [&](const TRect& source, const TRect& dest) {
    // Without a mask the piece can be stretched straight onto the canvas, with no temporary
    // bitmap.
    if (Masked)
      DrawStretchedPiece(Canvas, Bitmap, source, dest, key);
    else
      Canvas.CopyBitmapRect(dest, Bitmap, source, cmSrcCopy);
  });
}

void DrawThreePartBar(const TBitmap& Bitmap, TCanvas& Canvas, const TRect& Rect, bool TopRow,
                      TColor FillColor, bool CornerMask) {
  // The key is taken from the picture itself, so its corner pixel must have the colour that is to
  // be left out.
  const TColor key =
      CornerMask ? Bitmap.GetPixel(0, TopRow ? 0 : Bitmap.GetHeight() - 1) : kMaskColor;
  DrawThreeParts(Bitmap, Canvas, Rect, true, key, [&](const TRect& source, const TRect& dest) {
    // The middle is laid, masked, over the fill colour first; that is
    // stretched.
    TBitmap filled(source.Width(), source.Height(), pf24bit);
    TCanvas& fc = filled.GetCanvas();
    fc.GetBrush().SetColor(FillColor);
    fc.FillRect({0, 0, source.Width(), source.Height()});
    fc.DrawTransparent(0, 0, Bitmap, source, key);
    // The key pixels of the middle have already become FillColor, so this copy needs no mask. The
    // caps are masked straight onto the canvas and show what lies behind them.
    Canvas.CopyBitmapRect(dest, filled, {0, 0, source.Width(), source.Height()}, cmSrcCopy);
  });
}
