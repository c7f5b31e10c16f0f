/*
 * Paints the looks of the set's controls on a canvas (bevels, borders, arrows, glyph variants,
 * bitmaps, gradients, button faces) and computes window places and the growing frames of the
 * opening effect. Bitmap drawing runs through DrawBitmapExt, which the short wrappers at the end
 * and the off-screen path of FillGradient call. A gradient is a colour list made by BuildColorRamp
 * and painted by FillGradient. DrawButtonFace handles the two office styles and hands the others
 * to DrawClassicButtonFace. Rectangles passed by reference come back as the area left for the
 * content. The pattern bitmap and the effect delay come from VcApplication.
 */
#include "ui/visual/vc_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/draw_edge.h"
#include "platform/gui/font.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"
#include "ui/visual/vc_application.h"

namespace {

// Red sits in the low byte, then green, then blue, so 0x800000 has B = 128 and R = G = 0. System
// colours must pass through ColorToRGB before they are taken apart.
int R(TColor c) { return c & 0xFF; }
int G(TColor c) { return (c >> 8) & 0xFF; }
int B(TColor c) { return (c >> 16) & 0xFF; }
TColor RGBColor(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// Leaves the brush in the frame's colour; DrawBevel, its caller, puts the old brush back.
void Frame(TCanvas& canvas, const TRect& r, TColor color) {
  canvas.GetBrush().SetColor(color);
  canvas.FrameRect(r);
}

bool Empty(const TRect& r) { return r.Width() <= 0 || r.Height() <= 0; }

// Rectangles that do not meet give a negative width or height, which Empty reports: left to right
// 0..10 with 20..30 gives Left 20, Right 10.
TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

// Image and mask of a bitmap region: the mask white where the image has
// `color`, those image pixels black.
void SplitByColor(const TBitmap& source, const TRect& r, TColor color, TBitmap& image,
                  TBitmap& mask) {
  const TColor key = ColorToRGB(color) & 0xFFFFFF;
  const int w = std::max(0, r.Width()), h = std::max(0, r.Height());
  image.SetPixelFormat(pf24bit);
  image.SetSize(w, h);
  mask.SetPixelFormat(pf24bit);
  mask.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColor c = source.GetPixel(r.Left + x, r.Top + y);
      // The test for -1 (no pixel there) must stand apart from the masked comparison, because -1 &
      // 0xFFFFFF equals white and would match only a white key.
      bool transparent = c == -1 || (c & 0xFFFFFF) == key;
      // Black matters in the image: the mask is combined with AND and the image with OR, so white
      // in the mask and black in the image leave the destination as it was.
      image.SetPixel(x, y, transparent ? clBlack : c);
      mask.SetPixel(x, y, transparent ? clWhite : clBlack);
    }
  mask.SetPixelFormat(pf1bit);
  // Index 0 is black (opaque) and index 1 white (transparent), matching the pixels written above.
  mask.SetPalette({clBlack, clWhite});
}

}  // namespace

// colorB goes to the top and left sides and colorA to the bottom and right; the lowered styles
// swap them. When nothing is to be drawn the result is false and rect stays untouched. Otherwise
// rect becomes the inside of the bevel, and the pen and brush are restored.
bool DrawBevel(TCanvas& canvas, TRect& rect, TVcBevelStyle style, int width, TColor colorA,
               TColor colorB) {
  if (width <= 0 || style == bvNone || style == bvShadow) return false;
  if (style == bvLowered || style == bvFrameLowered) std::swap(colorA, colorB);
  if (style == bvNormal) colorA = colorB = clBlack;
  TPen savedPen = canvas.GetPen();
  TBrush savedBrush = canvas.GetBrush();
  const TRect r = rect;
  if (style == bvFrameLowered || style == bvFrameRaised) {
    // Each turn draws two frames, one held at the bottom-right corner and one at the top-left,
    // both shrinking by a pixel. They overlap with an offset, which is why the inside loses width
    // + 1 on every side: 0..20 with width 1 becomes 2..18.
    for (int i = 0; i < width; ++i) {
      Frame(canvas, TRect{r.Left + i + 1, r.Top + i + 1, r.Right, r.Bottom}, colorA);
      Frame(canvas, TRect{r.Left, r.Top, r.Right - i - 1, r.Bottom - i - 1}, colorB);
    }
    rect = TRect{r.Left + width + 1, r.Top + width + 1, r.Right - width - 1, r.Bottom - width - 1};
  } else if (width == 1) {
    canvas.GetPen().SetStyle(psSolid);
    canvas.GetPen().SetWidth(1);
    canvas.GetPen().SetColor(colorB);
    canvas.Polyline({{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right, r.Top}});
    canvas.GetPen().SetColor(colorA);
    canvas.Polyline({{r.Right - 1, r.Top + 1}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}});
    // The polyline leaves out its last point: the bottom-left corner.
    canvas.SetPixels(r.Left, r.Bottom - 1, colorA);
    rect = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  } else {
    const int w = width;
    canvas.GetPen().SetStyle(psClear);
    canvas.GetBrush().SetStyle(bsSolid);
    canvas.GetBrush().SetColor(colorA);
    // Each colour fills an L-shaped polygon of six points. The two share the slanted edges at the
    // top-right and bottom-left corners, which gives mitred joints.
    canvas.Polygon({{r.Right, r.Top},
                    {r.Right, r.Bottom},
                    {r.Left, r.Bottom},
                    {r.Left + w, r.Bottom - w},
                    {r.Right - w, r.Bottom - w},
                    {r.Right - w, r.Top + w}});
    canvas.GetBrush().SetColor(colorB);
    canvas.Polygon({{r.Left, r.Top},
                    {r.Right, r.Top},
                    {r.Right - w, r.Top + w},
                    {r.Left + w, r.Top + w},
                    {r.Left + w, r.Bottom - w},
                    {r.Left, r.Bottom}});
    rect = TRect{r.Left + w, r.Top + w, r.Right - w, r.Bottom - w};
  }
  canvas.SetPen(savedPen);
  canvas.SetBrush(savedBrush);
  return true;
}

// The widest side counts. DrawBorder moves the left and top of an lsRaisedspb border in by 1 but
// its right and bottom by 2, and the answer here is 2.
int BorderWidth(TVcBorderStyle style) {
  switch (style) {
    case lsNone: return 0;
    case lsSingle:
    case lsSingleRaised:
    case lsSingleLowered: return 1;
    default: return 2;
  }
}

// The result is true for every style, even lsNone, which leaves rect alone. `extra` is added to
// the flags of each edge.
bool DrawBorder(TCanvas& canvas, TRect& rect, TVcBorderStyle style, unsigned extra) {
  const unsigned all = BF_RECT | BF_ADJUST | extra;
  // The lambda works on rect itself, so an edge drawn with BF_ADJUST shrinks it and the next edge
  // nests inside the previous one.
  auto edge = [&](unsigned e, unsigned f) { DrawEdge(canvas, rect, e, f); };
  switch (style) {
    case lsNone: break;
    case lsSingle:
      edge(BDR_SUNKENOUTER, BF_TOPLEFT | BF_ADJUST | BF_SOFT | extra);
      edge(BDR_RAISEDOUTER, BF_BOTTOMRIGHT | extra);
      break;
    case lsLowered: edge(EDGE_SUNKEN, all | BF_SOFT); break;
    case lsRaised: edge(EDGE_RAISED, all | BF_SOFT); break;
    case lsRaisedspb:
    case lsRaisedExt:
      edge(BDR_RAISEDOUTER, all | BF_SOFT);
      edge(BDR_RAISEDINNER, BF_BOTTOMRIGHT | BF_ADJUST | extra);
      // The second edge covers two sides only, so the other two are moved by hand to leave an even
      // margin: 0..20 becomes 1..18 for lsRaisedspb and 2..18 for lsRaisedExt.
      if (style == lsRaisedExt) ++rect.Left, ++rect.Top;
      break;
    case lsLoweredspb:
    case lsLoweredExt:
      edge(BDR_SUNKENOUTER, all);
      edge(BDR_SUNKENINNER, BF_TOPLEFT | BF_ADJUST | extra);
      // The mirror case: the inner edge took the left and top, so the right and bottom move in
      // here.
      if (style == lsLoweredExt) --rect.Right, --rect.Bottom;
      break;
    case lsFrameInset: edge(EDGE_ETCHED, all); break;
    case lsFrameOffset:
      edge(BDR_RAISEDINNER, all);
      edge(BDR_SUNKENOUTER, all);
      break;
    case lsWindowBorder:
      edge(BDR_RAISEDOUTER, BF_BOTTOMRIGHT | BF_ADJUST | extra);
      ++rect.Left, ++rect.Top;
      edge(BDR_RAISEDINNER, all);
      break;
    case lsSingleRaised: edge(BDR_RAISEDINNER, all); break;
    case lsSingleLowered: edge(BDR_SUNKENOUTER, all); break;
    case lsDoubleRaised:
      edge(BDR_RAISEDINNER, all);
      edge(BDR_RAISEDINNER, all);
      break;
    case lsDoubleLowered:
      edge(BDR_SUNKENOUTER, all);
      edge(BDR_SUNKENOUTER, all);
      break;
  }
  return true;
}

int BevelExtent(bool ctl3D, int borderStyle, bool themed) {
  // Only border style 1 has an extent. A themed control counts as flat, so ctl3D with themed gives
  // 1 and ctl3D alone gives 2.
  if (borderStyle != 1) return 0;
  return (!ctl3D || themed) ? 1 : 2;
}

// Sizes outside 2 to 15 draw nothing. The size is the number of rows, and the widest row has 2 *
// size - 1 pixels.
void DrawArrow(TCanvas& canvas, int x, int y, bool enabled, bool down, TColor color, int size) {
  if (size < 2 || size > 15) return;
  TPen saved = canvas.GetPen();
  auto triangle = [&](int ox, int oy, TColor c) {
    canvas.GetPen().SetStyle(psSolid);
    canvas.GetPen().SetWidth(1);
    canvas.GetPen().SetMode(pmCopy);
    canvas.GetPen().SetColor(c);
    if (down) {
      // LineTo leaves out its end point, so for size 4 the rows are 7, 5 and 3 pixels wide. The
      // one-pixel tip is drawn after the loop.
      for (int i = 0; i < size - 1; ++i) {
        canvas.MoveTo(ox + i, oy + i);
        canvas.LineTo(ox + 2 * size - i - 1, oy + i);
      }
      canvas.MoveTo(ox + size - 1, oy + size - 1);
      canvas.LineTo(ox + size, oy + size - 1);
    } else {
      for (int i = 0; i < size; ++i) {
        canvas.MoveTo(ox + size / 2 - i, oy + i);
        canvas.LineTo(ox + size / 2 + i + 1, oy + i);
      }
    }
  };
  // A disabled arrow is drawn twice: the highlight one pixel down and right first, then the grey
  // arrow over it, so that only a light rim stays visible. The reverse order would cover the grey.
  if (!enabled) triangle(x + 1, y + 1, clHighlightText);
  triangle(x, y, enabled ? color : clGrayText);
  canvas.SetPen(saved);
}

// Only the size of rect counts, not its place, and a negative size becomes 0. The pixel format is
// left as it is, so a caller that needs a certain one sets it beforehand.
void MakeSolidBitmap(TBitmap& bitmap, const TRect& rect, TColor color) {
  bitmap.SetSize(std::max(0, rect.Width()), std::max(0, rect.Height()));
  TCanvas& c = bitmap.GetCanvas();
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(color);
  c.FillRect(TRect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
}

void MakeGrayGlyph(TBitmap& target, const TBitmap& source) {
  target.Assign(source);
  const int w = target.GetWidth(), h = target.GetHeight();
  if (w == 0 || h == 0) return;
  // The top-left pixel defines the background. Pixels of exactly that colour are neither counted
  // nor changed.
  const TColor background = target.GetPixel(0, 0);
  auto brightness = [](TColor c) { return R(c) + G(c) + B(c); };
  long long sum = 0, count = 0;
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x <= w; ++x) {
      TColor c = target.GetPixel(x, y);
      if (c == -1 || c == background) continue;
      sum += brightness(c);
      ++count;
    }
  // Brightness is the sum of the three channels, 0 to 765, and the thresholds follow the glyph's
  // own average. With an average of 400 the base is 200: above 750 becomes white, above 450
  // highlight, above 250 shadow, the rest black. Dark and light glyphs thus both keep some
  // contrast.
  const int base = count ? static_cast<int>(std::lround(static_cast<double>(sum) / count)) - 200 : -200;
  const TColor highlight = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x <= w; ++x) {
      TColor c = target.GetPixel(x, y);
      if (c == -1 || c == background) continue;
      int v = brightness(c);
      target.SetPixel(x, y, v > base + 550 ? clWhite
                            : v > base + 250 ? highlight
                            : v > base + 50  ? shadow
                                             : clBlack);
    }
}

void MakeEmbossedGlyph(TBitmap& target, const TBitmap& source, int x, int y) {
  const int w = source.GetWidth(), h = source.GetHeight();
  const TColor key = source.GetTransparentColor() & 0xFFFFFF;
  target.SetPixelFormat(pf24bit);
  // Filling with the source's transparent colour lets the result be drawn transparently with the
  // same key. The format is set before this call because MakeSolidBitmap does not choose one.
  MakeSolidBitmap(target, TRect{0, 0, w, h}, key);
  const TColor highlight = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  // The highlight copy goes down first, one pixel further right and lower, and the shadow copy
  // second, so the shadow wins where they overlap.
  for (int pass = 0; pass < 2; ++pass) {
    const int dx = pass == 0 ? x + 1 : x, dy = pass == 0 ? y + 1 : y;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if ((source.GetPixel(i, j) & 0xFFFFFF) != key)
          target.SetPixel(i + dx, j + dy, pass == 0 ? highlight : shadow);
  }
}

// The pixels are read from the canvas's own bitmap. Both outputs get the size of rect, and the
// canvas is not changed.
void MakeTransparentMask(TCanvas& canvas, const TRect& rect, TBitmap& image, TColor color,
                         TBitmap& mask) {
  SplitByColor(canvas.GetBitmap(), rect, color, image, mask);
}

// Returns the area painted, or an empty rectangle when there is nothing to draw. dbTile goes
// before dbStretch, and dbCenter counts only without both. For each piece dbBrushCopy goes before
// masking, and a plain copy is the last choice.
TRect DrawBitmapExt(TCanvas& canvas, const TRect& dest, const TBitmap& source, const TBitmap* mask,
                    TColor color, unsigned flags, TRect sourceRect, unsigned clipMargins) {
  if (source.GetWidth() <= 0 || source.GetHeight() <= 0) return TRect{};
  // An empty source rectangle stands for the whole bitmap; any other is cut to the bitmap, so no
  // pixel outside it is read.
  if (Empty(sourceRect)) sourceRect = TRect{0, 0, source.GetWidth(), source.GetHeight()};
  sourceRect = Intersect(sourceRect, TRect{0, 0, source.GetWidth(), source.GetHeight()});
  if (Empty(sourceRect)) return TRect{};
  const int sw = sourceRect.Width(), sh = sourceRect.Height();

  // Transparency by colour: split the source into image and mask once.
  TBitmap image, madeMask;
  const TBitmap* src = &source;
  TRect srcRect = sourceRect;
  // A mask passed together with dbMasked wins over transparency by colour. dbMasked without a mask
  // does not stop the split.
  if ((flags & dbTransparentColor) && !(flags & dbMasked && mask)) {
    SplitByColor(source, sourceRect, color, image, madeMask);
    src = &image;
    mask = &madeMask;
    // The split bitmaps hold just the chosen part, so the source rectangle now starts at (0, 0).
    srcRect = TRect{0, 0, sw, sh};
    flags |= dbMasked;
  }

  const int saved = canvas.SaveDC();
  if (flags & dbClip) {
    // The low 16 bits widen the clip to the left and right, the high 16 bits up and down:
    // 0x00020003 gives 3 pixels sideways and 2 vertically.
    int mx = static_cast<int>(clipMargins & 0xFFFF), my = static_cast<int>(clipMargins >> 16);
    canvas.IntersectClipRect(InflateRect(dest, mx, my));
  }
  int oldStretch = -1;
  auto piece = [&](const TRect& to) {
    // Tiles and unstretched pieces always have the source's size, so only the stretch branch,
    // which calls this once, gets here. oldStretch therefore holds the canvas's mode from before.
    // COLORONCOLOR drops surplus pixels instead of combining them, which keeps mask and image from
    // mixing at their borders.
    if (to.Width() != sw || to.Height() != sh) oldStretch = canvas.SetStretchBltMode(COLORONCOLOR);
    if (flags & dbBrushCopy) {
      canvas.DrawTransparent(to.Left, to.Top, *src, srcRect, ColorToRGB(color));
    } else if ((flags & dbMasked) && mask) {
      // The order is fixed: AND with the mask first blackens the opaque places and keeps the rest,
      // then OR adds the image. The other way round the mask would wipe out the image.
      canvas.CopyBitmapRect(to, *mask, srcRect, cmSrcAnd);
      canvas.CopyBitmapRect(to, *src, srcRect, cmSrcPaint);
    } else {
      canvas.CopyBitmapRect(to, *src, srcRect, cmSrcCopy);
    }
  };

  TRect painted{};
  if (flags & dbTile) {
    // The extra column and row cover the remainder: 100 pixels with a source 30 wide need 100 / 30
    // + 1 = 4 tiles. These reach 120, so a caller that must stay inside dest passes dbClip with
    // zero margins.
    const int cols = dest.Width() / sw + 1, rows = dest.Height() / sh + 1;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < cols; ++i) {
        TRect to{dest.Left + i * sw, dest.Top + j * sh, dest.Left + (i + 1) * sw,
                 dest.Top + (j + 1) * sh};
        piece(to);
      }
    painted = dest;
  } else if (flags & dbStretch) {
    TRect to = dest;
    const unsigned aspect = flags & (dbAspectWidth | dbAspectHeight);
    if (aspect == (dbAspectWidth | dbAspectHeight)) {
      // Fit inside keeping the aspect ratio, centred.
      double scale = std::min(static_cast<double>(dest.Width()) / sw,
                              static_cast<double>(dest.Height()) / sh);
      // A 40 x 20 source in a 100 x 100 area has the scales 2.5 and 5. The smaller one gives 100 x
      // 50, centred 25 pixels from the top.
      int w = static_cast<int>(std::lround(sw * scale)), h = static_cast<int>(std::lround(sh * scale));
      to = AlignRect(agCenter, TRect{0, 0, w, h}, dest);
    } else if (aspect == dbAspectWidth) {
      // Here the width fills dest and the height follows, so 40 x 20 in a width of 100 becomes 50
      // high, even if dest is lower than that.
      to.Bottom = to.Top + static_cast<int>(std::lround(static_cast<double>(dest.Width()) / sw * sh));
    } else if (aspect == dbAspectHeight) {
      to.Right = to.Left + static_cast<int>(std::lround(static_cast<double>(dest.Height()) / sh * sw));
    }
    if (!Empty(to)) piece(to);
    painted = to;
  } else {
    TRect to = (flags & dbCenter) ? AlignRect(agCenter, TRect{0, 0, sw, sh}, dest)
                                  : TRect{dest.Left, dest.Top, dest.Left + sw, dest.Top + sh};
    piece(to);
    painted = to;
  }
  if (oldStretch >= 0) canvas.SetStretchBltMode(oldStretch);
  canvas.RestoreDC(saved);
  return painted;
}

// Step 0 gives colorA and step == steps gives colorB. Fractions are cut off, so halfway from 0 to
// 255 is 127. Zero steps return colorA, which avoids the division by zero.
TColor InterpolateColor(TColor colorA, TColor colorB, int step, int steps) {
  colorA = ColorToRGB(colorA);
  colorB = ColorToRGB(colorB);
  if (steps == 0) return colorA;
  auto ch = [&](int a, int b) {
    return static_cast<int>(std::trunc(static_cast<double>(step) * (b - a) / steps + a));
  };
  return RGBColor(ch(R(colorA), R(colorB)), ch(G(colorA), G(colorB)), ch(B(colorA), B(colorB)));
}

void BuildColorRamp(TColor colorA, TColor colorB, int count, bool clear, TVcColorList* list) {
  if (!list || count <= 0) return;
  colorA = ColorToRGB(colorA);
  colorB = ColorToRGB(colorB);
  if (clear) list->clear();
  // Without `clear` the first colour is skipped, because it is taken to be the last one of the
  // ramp already in the list; count - 1 colours are then added. With `clear`, five steps from 0 to
  // 200 give 0, 50, 100, 150, 200.
  for (int n = clear ? 0 : 1; n < count; ++n) {
    // A single colour would make the divisor count - 1 zero, so colorA is stored directly.
    if (count == 1) {
      list->push_back(colorA);
      break;
    }
    auto ch = [&](int a, int b) { return a + MulDiv(n, b - a, count - 1); };
    list->push_back(RGBColor(ch(R(colorA), R(colorB)), ch(G(colorA), G(colorB)),
                             ch(B(colorA), B(colorB))));
  }
}

// The first colour lies at the left, the top, the centre or the named corner, depending on the
// style. The elliptic and diagonal shapes reach outside rect, so drawing straight to the canvas
// needs dbClip to hold them in; off screen, the bitmap's bounds do it.
void FillGradient(TCanvas& canvas, const TRect& rect, TVcGradientStyle style, unsigned clipMargins,
                  unsigned flags, const TVcColorList& colors) {
  const int n = static_cast<int>(colors.size());
  if (n == 0 || Empty(rect)) return;
  const int W = rect.Width(), H = rect.Height();
  TBitmap offscreen;
  TCanvas* target = &canvas;
  TRect r = rect;
  if (flags & gfOffscreen) {
    offscreen.SetPixelFormat(pf24bit);
    offscreen.SetSize(W, H);
    target = &offscreen.GetCanvas();
    r = TRect{0, 0, W, H};
  }
  TCanvas& c = *target;
  const int saved = c.SaveDC();
  // Clipping is left out for the off-screen bitmap, whose coordinates start at (0, 0); the final
  // copy applies it to the real canvas.
  if ((flags & dbClip) && target == &canvas) {
    int mx = static_cast<int>(clipMargins & 0xFFFF), my = static_cast<int>(clipMargins >> 16);
    c.IntersectClipRect(InflateRect(rect, mx, my));
  }
  c.GetPen().SetStyle(psClear);
  c.GetBrush().SetStyle(bsSolid);
  if (style == gstHorizontal) {
    for (int i = 0; i < n; ++i) {
      c.GetBrush().SetColor(colors[i]);
      // The right edge of a band uses the same formula as the left edge of the next, so rounding
      // leaves no gaps: width 10 with three colours gives 0..3, 3..7 and 7..10.
      c.FillRect(TRect{r.Left + MulDiv(i, W, n), r.Top, r.Left + MulDiv(i + 1, W, n), r.Bottom});
    }
  } else {
    const int cx = r.Left + W / 2, cy = r.Top + H / 2;
    // The largest shape is painted first and smaller ones over it, ending with colors[0]. Counting
    // upwards, the last shape would hide all the others.
    for (int i = n - 1; i >= 0; --i) {
      const int k = i + 1, kx = MulDiv(k, W, n), ky = MulDiv(k, H, n);
      c.GetBrush().SetColor(colors[i]);
      switch (style) {
        case gstVertical:
          c.FillRect(TRect{r.Left, r.Top + MulDiv(i, H, n), r.Right, r.Top + ky});
          break;
        case gstSquare:
          // The 2 added at the right and bottom makes up for halves lost in the divisions: for
          // width 11 the centre is 5 and 5 + 5 reaches only 10.
          c.FillRect(TRect{cx - kx / 2, cy - ky / 2, cx + kx / 2 + 2, cy + ky / 2 + 2});
          break;
        case gstElliptic: {
          // An ellipse around a rectangle needs half axes of its sides divided by the square root
          // of 2. The slightly smaller divisor 1.4 makes the outermost one cover the corners: 100
          // x 100 gives 71.
          int rx = static_cast<int>(std::lround(kx / 1.4)), ry = static_cast<int>(std::lround(ky / 1.4));
          c.Ellipse(cx - rx, cy - ry, cx + rx, cy + ry);
          break;
        }
        case gstTopLeft: c.FillRect(TRect{r.Left, r.Top, r.Left + kx, r.Top + ky}); break;
        case gstTopRight: c.FillRect(TRect{r.Right - kx, r.Top, r.Right, r.Top + ky}); break;
        case gstBottomLeft: c.FillRect(TRect{r.Left, r.Bottom - ky, r.Left + kx, r.Bottom}); break;
        case gstBottomRight: c.FillRect(TRect{r.Right - kx, r.Bottom - ky, r.Right, r.Bottom}); break;
        case gstTopLeftDiagonal:
          // The legs are twice as long as the band's share so that the last triangle's slanted
          // side, from (2W, 0) to (0, 2H), passes through the opposite corner (W, H) and the whole
          // rectangle is covered.
          c.Polygon(std::vector<TPoint>{{r.Left, r.Top}, {r.Left + 2 * kx, r.Top}, {r.Left, r.Top + 2 * ky}});
          break;
        case gstTopRightDiagonal:
          c.Polygon(std::vector<TPoint>{{r.Right, r.Top}, {r.Right - 2 * kx, r.Top}, {r.Right, r.Top + 2 * ky}});
          break;
        default: break;
      }
    }
  }
  c.RestoreDC(saved);
  if (target != &canvas)
    DrawBitmapExt(canvas, rect, offscreen, nullptr, clNone, flags & dbClip, TRect{}, clipMargins);
}

// A count of 0 or less gives an empty ramp, and then nothing is painted.
void GradientFill(TCanvas& canvas, const TRect& rect, TColor colorA, unsigned clipMargins,
                  unsigned flags, TVcGradientStyle style, int count, TColor colorB) {
  TVcColorList ramp;
  BuildColorRamp(colorA, colorB, count, true, &ramp);
  FillGradient(canvas, rect, style, clipMargins, flags, ramp);
}

// The alignment is read as a cell of a 3 x 3 grid, row by row, so value 4 is the middle. A size
// larger than the area gives a negative offset and sticks out on both sides when centred.
TRect AlignRect(TVcAlignment alignment, const TRect& size, const TRect& area) {
  const int w = size.Width(), h = size.Height();
  const int row = static_cast<int>(alignment) / 3, col = static_cast<int>(alignment) % 3;
  int x = col == 0 ? 0 : col == 1 ? (area.Width() - w) / 2 : area.Width() - w;
  int y = row == 0 ? 0 : row == 1 ? (area.Height() - h) / 2 : area.Height() - h;
  return TRect{area.Left + x, area.Top + y, area.Left + x + w, area.Top + y + h};
}

TPoint PlaceWindowPoint(const TRect& window, const TRect& area, TVcDlgPosition position,
                        const TRect& screen) {
  const int w = window.Width(), h = window.Height();
  TPoint p{area.Left, area.Top};
  if (position != bpCustom) {
    // The positions have bpCustom in front of the nine grid places, hence the 1 taken off:
    // bpCenter is 5 and becomes cell 4. bpCustom keeps the area's top-left corner.
    TRect placed = AlignRect(static_cast<TVcAlignment>(position - 1), TRect{0, 0, w, h}, area);
    p = TPoint{placed.Left, placed.Top};
  }
  // A window that leaves the screen is moved to end at the area's right edge, not the screen's:
  // 400 wide at 900 on a 1024 screen, with an area of 900..1000, moves to 600. The checks against
  // 0 come last, so a window too large still shows its top-left corner.
  if (p.X + w > screen.Right) p.X = area.Right - w;
  if (p.Y + h > screen.Bottom) p.Y = area.Bottom - h;
  if (p.X < 0) p.X = 0;
  if (p.Y < 0) p.Y = 0;
  return p;
}

// Empty pieces between separators are kept, but a separator at the end adds none: "a,,b," gives
// "a", "" and "b". Empty text leaves an empty list.
void SplitToList(const std::string& text, char separator, TStrings* list) {
  if (!list) return;
  list->Clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      list->Add(text.substr(start));
      break;
    }
    list->Add(text.substr(start, at - start));
    start = at + 1;
  }
}

bool IsTrueTypeFont(const TFont& font) {
  // The metrics can only be asked of a canvas, so a one-pixel bitmap lends its own and the
  // caller's drawing state is not touched.
  TBitmap screen;
  screen.SetSize(1, 1);
  TCanvas& canvas = screen.GetCanvas();
  canvas.SetFont(font);
  return (canvas.GetTextMetrics().tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

namespace {

// States 3, 4, 6 and 7 look pressed; DrawClassicButtonFace gives state 3 a pattern fill besides.
bool PressedLook(int state) { return state == 3 || state == 4 || state == 6 || state == 7; }

void FrameIn(TCanvas& canvas, const TRect& r, TColor color) {
  canvas.GetBrush().SetStyle(bsSolid);
  canvas.GetBrush().SetColor(color);
  canvas.FrameRect(r);
}

// A one-pixel line from a to b, b excluded.
void Line(TCanvas& canvas, TColor color, int x0, int y0, int x1, int y1) {
  canvas.GetPen().SetStyle(psSolid);
  canvas.GetPen().SetWidth(1);
  canvas.GetPen().SetColor(color);
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}

// The sunken-outer top-left and raised-outer bottom-right ring of classic
// buttons; the corners repainted in the face colour for the oldest look.
void OuterRing(TCanvas& canvas, const TRect& r, unsigned flags, bool corners) {
  // The edges are drawn on a copy, so the caller has to shrink its own rectangle by the ring's one
  // pixel.
  TRect e = r;
  DrawEdge(canvas, e, BDR_SUNKENOUTER, BF_TOPLEFT | BF_SOFT | ((flags & bfFilledFrame) ? BF_MIDDLE : 0));
  e = r;
  DrawEdge(canvas, e, BDR_RAISEDOUTER, BF_BOTTOMRIGHT);
  if (corners) {
    const TColor face = ColorToRGB(clBtnFace);
    canvas.SetPixels(r.Left, r.Top, face);
    canvas.SetPixels(r.Right - 1, r.Top, face);
    canvas.SetPixels(r.Left, r.Bottom - 1, face);
    canvas.SetPixels(r.Right - 1, r.Bottom - 1, face);
  }
}

}  // namespace

// Paints in layers: the fill, the ring of a default or focused button, the edges of the style, the
// focus rectangle. The layers work on r, while the content area handed back is computed from the
// original rectangle. The result is always true.
bool DrawClassicButtonFace(TCanvas& canvas, bool hot, TRect& rect, TColor color, unsigned flags,
                           int state, TVcUserButtonStyle style) {
  const bool pressed = PressedLook(state);
  int kind = 4;
  switch (style) {
    case ubsWin31: kind = 1; break;
    case ubsWin40: kind = (flags & bfFlatFocus) ? 2 : 3; break;
    case ubsKestra: kind = 5; break;
    case ubsIntegrated:
    case ubsCombo: kind = 10; break;
    case ubsWin40Ext: kind = 14; break;
    default: kind = 4; break;
  }
  const TRect face = rect;
  TRect r = rect;
  const int saved = canvas.SaveDC();
  // The two explorer styles get no fill, so whatever is already on the canvas shows through.
  if (style != ubsExplorer && style != ubsExplorerColored) {
    canvas.GetBrush().SetStyle(bsSolid);
    if (state == 3 && !(kind == 4 && hot)) {
      // The checked look: the checker pattern, aligned to the canvas.
      canvas.GetBrush().SetBitmap(VcApplication()->GetPatternBitmap(ColorToRGB(color)));
      canvas.FillRect(r);
      canvas.GetBrush().SetBitmap(nullptr);
    } else {
      canvas.GetBrush().SetColor(color);
      canvas.FillRect(r);
    }
  }
  // The ring takes one pixel from the space of the edges drawn next. A pressed button has no ring,
  // and its edges start at the outer border.
  if ((flags & (bfDefault | bfFocused)) && !pressed) {
    OuterRing(canvas, r, flags, style == ubsWin31 && (flags & bfAlways));
    r = InflateRect(r, -1, -1);
  }
  const TColor kDark = 0x808080;
  switch (kind) {
    case 1:
      OuterRing(canvas, r, 0, (flags & bfAlways) != 0);
      r = InflateRect(r, -1, -1);
      if (pressed) {
        DrawEdge(canvas, r, BDR_SUNKENINNER, BF_TOPLEFT | BF_ADJUST);
      } else {
        DrawEdge(canvas, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        DrawEdge(canvas, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
      }
      break;
    case 2:
      if (!pressed) DrawBorder(canvas, r, lsRaisedspb, 0);
      else if (flags & bfSunkenPress) DrawEdge(canvas, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      else DrawBorder(canvas, r, lsLowered, 0);
      break;
    case 3:
      if (pressed) {
        FrameIn(canvas, r, clBlack);
        FrameIn(canvas, InflateRect(r, -1, -1), kDark);
      } else if (flags & bfFocused) {
        DrawEdge(canvas, r, BDR_RAISEDOUTER, BF_RECT | BF_SOFT | BF_ADJUST);
        DrawEdge(canvas, r, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
      } else {
        DrawBorder(canvas, r, lsRaisedspb, 0);
      }
      break;
    case 4:
      // These two styles get an outer shadow frame only while pressed or hot. At rest, kind 4
      // draws no edge at all.
      if ((style == ubsNavigator || style == ubsKestraFlat) && (pressed || hot)) {
        FrameIn(canvas, r, clBtnShadow);
        r = InflateRect(r, -1, -1);
      }
      if (pressed) DrawEdge(canvas, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
      else if (hot) DrawEdge(canvas, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
      break;
    case 5:
      FrameIn(canvas, r, clBlack);
      r = InflateRect(r, -1, -1);
      if (pressed) {
        Line(canvas, kDark, r.Left, r.Top, r.Right, r.Top);
        Line(canvas, kDark, r.Left, r.Top, r.Left, r.Bottom);
      } else {
        DrawEdge(canvas, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
      }
      break;
    case 10:
      if (pressed) {
        FrameIn(canvas, r, kDark);
      } else {
        FrameIn(canvas, r, clBlack);
        r = InflateRect(r, -1, -1);
        Line(canvas, clBtnFace, r.Left, r.Top, r.Right, r.Top);
        Line(canvas, clBtnFace, r.Left, r.Top, r.Left, r.Bottom);
        // The white frame also runs along the right and bottom, where the two dark lines drawn
        // next cover it. White stays visible only at the top and left.
        FrameIn(canvas, TRect{r.Left + 1, r.Top + 1, r.Right, r.Bottom}, clWhite);
        Line(canvas, kDark, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
        Line(canvas, kDark, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
      }
      break;
    case 14:
      if (pressed) DrawEdge(canvas, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      else if (hot) DrawBorder(canvas, r, lsRaisedspb, 0);
      else DrawEdge(canvas, r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
      break;
  }
  if (flags & bfDefault) {
    canvas.GetFont().SetColor(clBlack);
    canvas.GetBrush().SetColor(clWhite);
    // The focus rectangle is measured from the untouched face, so the ring and the edges do not
    // shift it.
    canvas.DrawFocusRect(InflateRect(face, pressed ? -4 : -3, pressed ? -4 : -3));
  }
  canvas.RestoreDC(saved);
  // The content area is the same for every style: 0, 0, 75, 25 gives 3, 3, 72, 22, and 4, 4, 73,
  // 23 when pressed, so that the caption moves with the button.
  rect = InflateRect(face, -3, -3);
  if (pressed) rect = OffsetRect(rect, 1, 1);
  return true;
}

// The result tells the two ways apart: true from the classic painter, false for the office styles.
// Those do not shrink rect; they only shift it by one pixel when pressed.
bool DrawButtonFace(TCanvas& canvas, bool hot, TColor color, unsigned flags, int state,
                    TVcUserButtonStyle style, TRect& rect) {
  if (style != ubsOffice && style != ubsOfficeTransp)
    return DrawClassicButtonFace(canvas, hot, rect, color, flags, state, style);
  const bool pressed = PressedLook(state);
  TColor face = pressed ? TColor(0xF7DFD6) : color;
  // Hot overrides the pressed colour, so a hot button in state 4 looks like one at rest under the
  // mouse; only state 3 keeps a darker shade.
  if (hot) face = state == 3 ? TColor(0xE0A88D) : TColor(0xEFD3C6);
  const int saved = canvas.SaveDC();
  // With an unchanged face ubsOfficeTransp paints nothing and leaves the background visible, while
  // ubsOffice still fills itself with its own colour, border included.
  if (face != color || style == ubsOffice) {
    canvas.GetPen().SetStyle(psSolid);
    canvas.GetPen().SetWidth(1);
    canvas.GetPen().SetColor(face != color ? TColor(0xC66931) : color);
    canvas.GetBrush().SetStyle(bsSolid);
    canvas.GetBrush().SetColor(face);
    canvas.Rectangle(rect);
  }
  canvas.RestoreDC(saved);
  if (pressed) rect = OffsetRect(rect, 1, 1);
  return false;
}

namespace {

TRect ScreenRect() { return TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace

// Without a main form, or with no form at or above the active window, the area falls back to the
// whole screen.
TRect PositionArea(TVcDlgPosRel relation) {
  switch (relation) {
    case brScreenWorkArea: return GetWorkArea();
    case brMainForm:
      if (Application && Application->MainForm()) return Application->MainForm()->BoundsRect();
      break;
    case brActiveWindow: {
      TWinControl* active = FindControl(GetActiveWindow());
      while (active && !dynamic_cast<TForm*>(active)) active = active->Parent();
      if (active) return active->BoundsRect();
      break;
    }
    default: break;
  }
  return ScreenRect();
}

void PlaceWindow(TWinControl& window, const TRect& area, TVcDlgPosition position) {
  const TRect bounds = window.BoundsRect();
  const TPoint p = PlaceWindowPoint(bounds, area, position, ScreenRect());
  window.SetBounds(p.X, p.Y, bounds.Width(), bounds.Height());
}

namespace {

// Indexed by the style's numeric value, so the order must match the enumeration and ubsWin40Ext
// must stay last, since the loops and checks below end there.
const char* const kButtonStyleNames[] = {
    "ubsWin31", "ubsWin40", "ubsKestra", "ubsKestraFlat", "ubsFlat", "ubsFlatUnColored", "ubsNavigator",
    "ubsExplorer", "ubsExplorerColored", "ubsIntegrated", "ubsCombo", "ubsOffice", "ubsOfficeTransp",
    "ubsWin40Ext"};

}  // namespace

std::string ButtonStyleName(TVcUserButtonStyle style) {
  const int i = static_cast<int>(style);
  return i >= 0 && i <= ubsWin40Ext ? kButtonStyleNames[i] : std::string();
}

// platformStyle is set to true for the older names and otherwise not written, so the caller has to
// initialise it. An unknown name raises EConvertError.
TVcUserButtonStyle ReadButtonStyle(const std::string& identifier, bool& platformStyle) {
  struct Older {
    const char* name;
    TVcUserButtonStyle style;
  };
  static const Older older[] = {{"ubsWinXP", ubsWin40}, {"ubsWinXPCombo", ubsCombo}, {"ubsWinXPTool", ubsExplorer}};
  // Identifiers compare without regard to case, as the form reader does.
  for (const Older& o : older)
    if (SameText(identifier, o.name)) {
      platformStyle = true;
      return o.style;
    }
  for (int i = 0; i <= ubsWin40Ext; ++i)
    if (SameText(identifier, kButtonStyleNames[i])) return static_cast<TVcUserButtonStyle>(i);
  throw EConvertError("Invalid property value");
}

// Gives one entry per colour in list order, duplicates included, and null for an empty list.
std::unique_ptr<TVcLogPalette> CreateRampPalette(const TVcColorList& colors) {
  if (colors.empty()) return nullptr;
  auto palette = std::make_unique<TVcLogPalette>();
  for (TColor c : colors) {
    const TColor rgb = ColorToRGB(c);
    palette->Entries.push_back({static_cast<std::uint8_t>(GetRValue(rgb)), static_cast<std::uint8_t>(GetGValue(rgb)),
                                static_cast<std::uint8_t>(GetBValue(rgb)), 4});
  }
  return palette;
}

std::vector<TRect> ExplodeFrames(TPoint from, const TRect& window, int steps) {
  if (steps <= 3) steps = 40;
  std::vector<TRect> frames;
  const double x = from.X, y = from.Y, L = window.Left, T = window.Top, W = window.Width(), H = window.Height();
  // Counting starts at 1, so the bare point is no frame and the last frame equals the window. From
  // (100, 100) to a 400 x 200 window at (300, 200), frame 20 of 40 is 200 x 100 at (200, 150).
  for (int i = 1; i <= steps; ++i) {
    const int left = static_cast<int>(std::trunc(x + i * (L - x) / steps));
    const int top = static_cast<int>(std::trunc(y + i * (T - y) / steps));
    frames.push_back(TRect{left, top, left + static_cast<int>(std::trunc(i * W / steps)),
                           top + static_cast<int>(std::trunc(i * H / steps))});
  }
  return frames;
}

std::vector<TRect> ExplodeFramesExt(TPoint from, const TRect& window, int steps) {
  if (steps <= 3) steps = 40;
  // First to a frame of half the window's size whose bottom-left corner
  // lies half-way between the point and the window's bottom-left corner,
  // then from there to the window less 20 x 10 pixels, every side moving
  // in equal steps.
  const TRect target{window.Left, window.Top, window.Right - 20, window.Bottom - 10};
  // With the point (0, 0) and a window of 100, 100, 520, 410 the target is 100, 100, 500, 400. The
  // corner is then (50, 200) and the half frame 50, 50, 250, 200.
  const TPoint corner{(from.X + target.Left) / 2, (from.Y + target.Bottom) / 2};
  const TRect half{corner.X, corner.Y - target.Height() / 2, corner.X + target.Width() / 2, corner.Y};
  // Steps was corrected above, so both phases have the same number of frames and the list holds
  // twice that many.
  std::vector<TRect> frames = ExplodeFrames(from, half, steps);
  auto step = [&](int a, int b, int i) { return a + static_cast<int>(std::trunc(i * double(b - a) / steps)); };
  for (int i = 1; i <= steps; ++i)
    frames.push_back(TRect{step(half.Left, target.Left, i), step(half.Top, target.Top, i),
                           step(half.Right, target.Right, i), step(half.Bottom, target.Bottom, i)});
  return frames;
}

namespace {

// The wait before each explode frame: delay x 10000 empty iterations.
void ExplodeDelay(int delay) {
  // Volatile keeps the compiler from removing the empty loop. A delay of 0 or less still waits one
  // unit.
  volatile long sink = 0;
  for (long spin = 0; spin < std::max(delay, 1) * 10000L; ++spin) sink = spin;
  (void)sink;
}

}  // namespace

void ExplodeFramesOn(TCanvas& screen, const std::vector<TRect>& frames, int delay) {
  // DrawFocusRect inverts pixels, so the second pass over the same frames erases what the first
  // drew. Both passes must use the same list, and nothing else may paint there in between.
  for (int pass = 0; pass < 2; ++pass)
    for (const TRect& r : frames) {
      ExplodeDelay(delay);
      screen.DrawFocusRect(r);
    }
}

namespace {

void ExplodeOverActiveWindow(TForm& form, bool twoPhases) {
  HWND under = GetActiveWindow();
  // The frames are drawn on the window that is active before the dialog appears. Without one, or
  // when it is the form itself, the effect is skipped.
  if (!under || (form.HandleAllocated() && under == form.Handle())) return;
  if (!GetWindowSurface(under)) return;  // a child or a window without pixels
  const TPoint from = GetCursorPos();
  const TRect target = form.BoundsRect();
  std::vector<TRect> frames =
      twoPhases ? ExplodeFramesExt(from, target, 40) : ExplodeFrames(from, target, 40);
  // Screen to the window's own coordinates.
  const TRect origin = GetWindowRect(under);
  // The canvas from GetWindowDC starts at the window's outer top-left corner, frame and caption
  // included, so the window rectangle's origin is subtracted, not the client area's.
  for (TRect& r : frames) r = OffsetRect(r, -origin.Left, -origin.Top);
  const int delay = VcApplication()->EffectDelay;
  // Each frame drawn through a canvas of its own and shown at once.
  for (int pass = 0; pass < 2; ++pass)
    for (const TRect& r : frames) {
      ExplodeDelay(delay);
      HDC dc = GetWindowDC(under);
      dc->DrawFocusRect(r);
      ReleaseDC(under, dc);
      FlushWindows();
    }
}

}  // namespace

void ExplodeWindow(TForm& Form) { ExplodeOverActiveWindow(Form, false); }

void ExplodeWindowExt(TForm& Form) { ExplodeOverActiveWindow(Form, true); }

// dbClip is always added here, so with clipMargins 0 nothing is painted outside dest.
TRect DrawBitmapClipped(TCanvas& canvas, const TRect& dest, const TBitmap& source, TColor color,
                        unsigned clipMargins, unsigned flags, TRect sourceRect) {
  return DrawBitmapExt(canvas, dest, source, nullptr, color, flags | dbClip, sourceRect, clipMargins);
}

TRect DrawBitmapFlags(TCanvas& canvas, const TRect& rect, const TBitmap& source, TColor color,
                      unsigned flags) {
  return DrawBitmapExt(canvas, rect, source, nullptr, color, flags | dbPalette);
}

// Draws from the whole source. The margins have an effect only when flags contains dbClip, which
// is not added here.
TRect DrawBitmapPalette(TCanvas& canvas, const TRect& rect, const TBitmap& source,
                        unsigned clipMargins, unsigned flags) {
  return DrawBitmapExt(canvas, rect, source, nullptr, clNone, flags | dbPalette, TRect{}, clipMargins);
}
