/*
 * Pictures from the built-in themes are drawn straight onto bitmaps here, with no window or
 * control involved. DrawContactSheet sorts the look pictures by name prefix, measures their strips
 * on a scratch bitmap to learn how tall the sheet must be, and then draws one column per look. In
 * each column Window paints a sample window on a bitmap of its own and copies it over, and
 * DrawStrip lays out the pictures below it. The small helpers share the brush and font of the
 * canvas they are given and leave them changed, so each sets what it needs before it draws.
 */
#include "tests/ui/skin/contact_sheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/region.h"
#include "ui/skin/color_helpers.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/theme.h"

namespace {

// Indexed by the style value. Entry 0 is the empty prefix, which would match every picture name,
// so the loops over looks start at 1.
const char* const kPrefixes[] = {"", "MACOS_", "WINXP_", "DEEPBLUE_", "PROTEIN_", "BLUEGLASS_"};

// Pieces are counted from 1, and `count` is the number of pieces the whole strip is divided into.
TBitmap Piece(int style, int item, int index, int count) {
  TBitmap b;
  GetBuiltinThemeBitmapPart(style, item, &b, index, count);
  return b;
}

// The clear brush lets the background show between the letters. It stays on the canvas afterwards,
// so an area filled after a text needs Fill, which makes the brush solid again.
void Text(TCanvas& c, int x, int y, const std::string& text, TColor color, bool bold = false,
          int size = 8) {
  c.GetBrush().SetStyle(bsClear);
  c.GetFont().SetName("Tahoma");
  c.GetFont().SetSize(size);
  c.GetFont().SetStyle(bold ? fsBold : 0);
  c.GetFont().SetColor(color);
  c.TextOut(x, y, text);
}

void Fill(TCanvas& c, const TRect& r, TColor color) {
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(color);
  c.FillRect(r);
}

// `b` is taken by value, so the flag is set on the parameter and not on the caller's variable.
void DrawMasked(TCanvas& c, int x, int y, TBitmap b, bool transparent) {
  b.SetTransparent(transparent);
  c.Draw(x, y, b);
}

// A push button as the skinned button draws it: the state piece over the
// whole button in nine pieces, the caption centred.
void PushButton(TCanvas& c, int style, const TRect& r, int state, const std::string& caption) {
  const TBitmap piece = Piece(style, 1, state, 3);
  TBitmap off(r.Width(), r.Height(), pf24bit);
  // What lies under the button is copied in first, so that pixels the nine pieces leave unpainted
  // show the background and not the new bitmap's own colour.
  off.GetCanvas().CopyRect({0, 0, r.Width(), r.Height()}, c, r);
  DrawNineSliceBitmap(piece, off.GetCanvas(), {0, 0, r.Width(), r.Height()},
                      GetBuiltinThemeBool(style, 2));
  TCanvas& oc = off.GetCanvas();
  // The font must be set before measuring; Text sets the same one, but only when it draws.
  oc.GetFont().SetName("Tahoma");
  oc.GetFont().SetSize(8);
  const int tw = oc.TextWidth(caption), th = oc.TextHeight(caption);
  // The caption of state 3 moves one pixel right and down. With a caption 30 wide on an 80 wide
  // button it starts at 25, or at 26 in state 3.
  const int d = state == 3 ? 1 : 0;
  Text(oc, (r.Width() - tw) / 2 + d, (r.Height() - th) / 2 + d, caption, clBlack);
  c.Draw(r.Left, r.Top, off);
}

// Item 4 is drawn with its mask, other items as full rectangles. The caption is centred on an
// assumed text height of 13, so beside a mark 15 high it starts one pixel below the mark's top.
void Mark(TCanvas& c, int style, int item, int x, int y, int piece, const std::string& caption,
          bool enabled) {
  TBitmap m = Piece(style, item, piece, 4);
  DrawMasked(c, x, y, m, item == 4);
  Text(c, x + m.GetWidth() + 4, y + (m.GetHeight() - 13) / 2, caption,
       enabled ? clBlack : TColor(0x808080));
}

// A vertical (or horizontal) scroll bar of the given length with its thumb
// at `at`.
void ScrollBar(TCanvas& c, int style, int x, int y, int length, bool vertical, int at, int thumb) {
  TBitmap up = Piece(style, 32, 1, 6), down = Piece(style, 32, 4, 6);
  TBitmap parts[3] = {Piece(style, 33, 1, 3), Piece(style, 33, 2, 3), Piece(style, 33, 3, 3)};
  // The button pieces are stored for a vertical bar and the thumb pieces for a horizontal one, so
  // exactly one of the two sets is turned.
  if (!vertical) {
    RotateBitmapLeft(up);
    RotateBitmapLeft(down);
  } else {
    for (TBitmap& p : parts) RotateBitmapRight(p);
  }
  const TColor track = GetBuiltinThemeColor(style, 31);
  if (vertical) {
    const int w = up.GetWidth();
    Fill(c, {x, y, x + w, y + length}, track);
    c.Draw(x, y, up);
    c.Draw(x, y + length - down.GetHeight(), down);
    // `at` counts from the inner end of the first button, and `thumb` is the whole thumb with both
    // end pieces. With a button 17 high, at = 40 and thumb = 45, the thumb covers rows y + 57 to y
    // + 101. The caller keeps `at + thumb` within the room between the buttons, and `thumb` above
    // the two ends' total so that the middle has a length.
    const int ty = y + up.GetHeight() + at;
    const int sh = parts[0].GetHeight(), eh = parts[2].GetHeight();
    c.Draw(x + (w - parts[0].GetWidth()) / 2, ty, parts[0]);
    c.StretchDraw({x + (w - parts[0].GetWidth()) / 2, ty + sh, x + (w + parts[0].GetWidth()) / 2,
                   ty + thumb - eh},
                  parts[1]);
    c.Draw(x + (w - parts[0].GetWidth()) / 2, ty + thumb - eh, parts[2]);
  } else {
    const int h = up.GetHeight();
    Fill(c, {x, y, x + length, y + h}, track);
    c.Draw(x, y, up);
    c.Draw(x + length - down.GetWidth(), y, down);
    const int tx = x + up.GetWidth() + at;
    const int sw = parts[0].GetWidth(), ew = parts[2].GetWidth();
    const int top = y + (h - parts[0].GetHeight()) / 2;
    c.Draw(tx, top, parts[0]);
    c.StretchDraw({tx + sw, top, tx + thumb - ew, top + parts[0].GetHeight()}, parts[1]);
    c.Draw(tx + thumb - ew, top, parts[2]);
  }
}

void TrackBar(TCanvas& c, int style, int x, int y, int length, bool vertical, int at) {
  TBitmap bar;
  GetBuiltinThemeBitmap(style, 28, &bar);
  TBitmap slider;
  GetBuiltinThemeBitmap(style, vertical ? 30 : 29, &slider);
  const TColor face = GetBuiltinThemeColor(style, 15);
  // The bar is always built lying down and turned as a whole for a vertical track bar. `bar`
  // itself is not turned, so its height is the width of the upright bar further down.
  TBitmap prepared(length, bar.GetHeight(), pf24bit);
  Fill(prepared.GetCanvas(), {0, 0, length, bar.GetHeight()}, face);
  DrawThreePartBar(bar, prepared.GetCanvas(), {0, 0, length, bar.GetHeight()}, true, face, true);
  if (vertical) RotateBitmapLeft(prepared);
  if (!vertical) {
    const int h = std::max(bar.GetHeight(), slider.GetHeight());
    c.Draw(x, y + (h - bar.GetHeight()) / 2, prepared);
    DrawMasked(c, x + at, y + (h - slider.GetHeight()) / 2, slider, true);
    for (int i = 0; i <= 10; ++i) {
      // Eleven ticks mark where the slider's centre stands from one end to the other. With length
      // 180 and a slider 11 wide the first is at x + 5 and the last at x + 174. Multiplying before
      // dividing keeps the rounding from adding up.
      const int tx = x + (length - slider.GetWidth()) * i / 10 + slider.GetWidth() / 2;
      Fill(c, {tx, y + h, tx + 1, y + h + 3}, 0x606060);
    }
  } else {
    const int w = std::max(bar.GetHeight(), slider.GetWidth());
    c.Draw(x + (w - bar.GetHeight()) / 2, y, prepared);
    c.Draw(x + (w - slider.GetWidth()) / 2, y + at, slider);
  }
}

// A window of the look: frame, title bar, face and controls.
void Window(TCanvas& c, int style, int x0, int y0, int W, int H) {
  // The window is built in its own coordinates from 0,0 and reaches the sheet only in the last
  // loop, which can then leave out the corners.
  TBitmap win(W, H, pf24bit);
  TCanvas& w = win.GetCanvas();
  const TColor face = GetBuiltinThemeColor(style, 15);
  Fill(w, {0, 0, W, H}, face);
  if (style == MacOS || style == Protein) {
    TBitmap pattern;
    LoadBitmapResource(pattern, std::string(kPrefixes[style]) + "FORM_BACKGROUND");
    TilePicture(w, &pattern, {0, 0, W, H});
  }
  // Title bar: left and right sections, the client section stretched.
  TBitmap left, client, right;
  GetBuiltinThemeBitmap(style, 10, &left);
  GetBuiltinThemeBitmap(style, 11, &client);
  GetBuiltinThemeBitmap(style, 12, &right);
  // The left section's height counts as the height of the whole title bar, and the controls are
  // placed from it.
  const int th = left.GetHeight();
  w.Draw(0, 0, left);
  w.Draw(W - right.GetWidth(), 0, right);
  w.StretchDraw({left.GetWidth(), 0, W - right.GetWidth(), th}, client);
  // Buttons from the right: close, maximize (under the mouse), minimize;
  // the control box at the left. The bar lies inside the 3-pixel native
  // frame that its pictures reach into.
  const int frame = 3, a = frame - 1, barWidth = W - 2 * frame;
  const int top = GetBuiltinThemeInt(style, 9);
  const bool transparent = GetBuiltinThemeBool(style, 6);
  // `x` is the right edge still free, and each button moves it left by its width, plus a gap of
  // one after the first. With W = 340 barWidth is 334; if the margin were 5 and the buttons 21
  // wide, x would run 331, 310, 288. The check in the loop pulls a button back that would come
  // closer than one pixel to the bar's end.
  int x = barWidth - GetBuiltinThemeInt(style, 8) + a;
  for (int kind : {16, 7, 13}) {
    TBitmap b = Piece(style, 5, kind + (kind == 7 ? 1 : 0), 18);
    x -= b.GetWidth() + (kind == 16 ? 0 : 1);
    if (x + b.GetWidth() + 1 > barWidth) x = barWidth - b.GetWidth() - 1;
    DrawMasked(w, frame + x, top, b, transparent);
  }
  // The left margin is reduced by the frame's share and held at 0, so a small theme value cannot
  // push the box out of the bar.
  int xl = std::max(0, GetBuiltinThemeInt(style, 7) - 4 - a);
  {
    TBitmap box = Piece(style, 5, 1, 18);
    DrawMasked(w, frame + xl, top - 1, box, transparent);
    xl += box.GetWidth() + 5;
  }
  Text(w, frame + xl, top + (style == Protein ? 3 : 0),
       std::string("Cenová nabídka ") + UIStyleNames()[style], style == MacOS ? clBlack : clWhite,
       true);
  // The border.
  const int B = GetBuiltinThemeInt(style, 17);
  const TColor border = GetBuiltinThemeColor(style, 16);
  // Painted after the title bar, so the side borders cover the outer columns of its sections.
  // There is no border along the top.
  Fill(w, {0, 0, B, H}, border);
  Fill(w, {0, H - B, W, H}, border);
  Fill(w, {W - B, 0, W, H}, border);

  // Controls.
  int y = th + 10;
  const char* captions[] = {"Uložit", "Nad ním", "Stisknuto"};
  for (int s = 1; s <= 3; ++s)
    PushButton(w, style, Bounds(12 + (s - 1) * 88, y, 80, 21), s, captions[s - 1]);
  y += 30;
  PushButton(w, style, Bounds(12, y, 124, 32), 1, "Velké tlačítko");
  PushButton(w, style, Bounds(144, y + 6, 36, 21), 2, "...");
  PushButton(w, style, Bounds(188, y + 8, 16, 10), 1, "");
  PushButton(w, style, Bounds(188, y + 19, 16, 10), 3, "");
  y += 42;
  const int markItems[2] = {3, 4};
  // One caption for each piece of a mark strip; pieces 3 and 4 are the disabled ones and get grey
  // text.
  const char* markCaptions[4] = {"Zaškrtnuto", "Prázdné", "Nelze", "Nelze"};
  for (int m = 0; m < 2; ++m)
    for (int p = 1; p <= 4; ++p)
      Mark(w, style, markItems[m], 12 + (p - 1) * 76, y + m * 22, p, markCaptions[p - 1], p <= 2);
  y += 50;
  TrackBar(w, style, 12, y, 180, false, 60);
  ScrollBar(w, style, 12, y + 34, 180, false, 30, 50);
  TrackBar(w, style, 240, y + 70, 80, true, 25);
  ScrollBar(w, style, W - 30, th + 10, 150, true, 40, 45);
  // A side channel: its title bar and the handle strip.
  {
    TBitmap bar, handle;
    GetBuiltinThemeBitmap(style, 42, &bar);
    GetBuiltinThemeBitmap(style, 41, &handle);
    const TRect r = Bounds(12, y + 70, 180, 80);
    Fill(w, r, clWhite);
    // FrameRect draws with the brush, which the Fill just before left solid; only the colour has
    // to change.
    w.GetBrush().SetColor(GetBuiltinThemeColor(style, 25));
    w.FrameRect(r);
    w.StretchDraw({r.Left + 1, r.Top, r.Right - 1, r.Top + bar.GetHeight()}, bar);
    Text(w, r.Left + 14, r.Top + (bar.GetHeight() - 13) / 2, "Osivo",
         style == MacOS ? clBlack : GetBuiltinThemeColor(style, 20));
    Fill(w, {r.Left + 1, r.Top + bar.GetHeight(), r.Left + 9, r.Bottom - 1}, face);
    Fill(w, {r.Left + 9, r.Top + bar.GetHeight(), r.Left + 10, r.Bottom - 1}, 0x808080);
    // The handle is centred on the whole channel but kept below the title bar. In the 80 high
    // channel, a handle of 50 and a bar of 20 give the larger of 21 and 15, so it starts at row
    // 21.
    w.Draw(r.Left + 1,
           std::max(r.Top + bar.GetHeight() + 1, r.Top + (r.Height() - handle.GetHeight()) / 2),
           handle);
  }
  // The window's shape: rounded upper corners where the look has them.
  const int rc = GetBuiltinThemeInt(style, 14);
  // The rounded rectangle covers only the upper half, and its own lower corners would be round
  // too. The two squares of side 2 * rc fill those in, and a plain rectangle adds the lower half.
  const int half = H / 2;
  TRegion shape = CreateRoundRectRgn(0, 0, W + 1, half + 1, rc, rc)
                      .Combined(TRegion(TRect{0, half - 2 * rc, 2 * rc, half}), RGN_OR)
                      .Combined(TRegion(TRect{W - 2 * rc, half - 2 * rc, W, half}), RGN_OR)
                      .Combined(TRegion(TRect{0, half, W, H}), RGN_OR);
  // Pixels outside the shape are skipped, so the sheet's white stays visible at the rounded
  // corners.
  for (int yy = 0; yy < H; ++yy)
    for (int xx = 0; xx < W; ++xx)
      if (shape.Contains(xx, yy)) c.SetPixels(x0 + xx, y0 + yy, win.GetPixel(xx, yy));
}

// The number of pieces of a picture strip, by its name.
int PieceCount(const std::string& name) {
  struct Suffix {
    const char* text;
    int pieces;
  };
  // The first match wins, so the longer ending must come before "_BUTTON": a name ending in
  // "_SCROLLBAR_BUTTON" would otherwise count as 3 pieces instead of 6.
  static const Suffix suffixes[] = {
      {"_SCROLLBAR_BUTTON", 6}, {"_SCROLLBAR_TRACK", 3}, {"_TRACKBAR_BAR", 3}, {"_BUTTON", 3},
      {"_CHECKBOX", 4},         {"_RADIOBUTTON", 4},     {"_TITLEBTN", 18}};
  for (const Suffix& s : suffixes) {
    const std::string t = s.text;
    // The length test comes first because the subtraction is unsigned and would wrap round for a
    // name shorter than the ending.
    if (name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0)
      return s.pieces;
  }
  return 1;
}

// The pieces of a strip at twice their size, side by side with a gap,
// wrapped at `width`; returns the height used.
int DrawStrip(TCanvas& c, const TLookPicture& p, int x0, int y0, int width) {
  TBitmap strip;
  LoadBitmapResource(strip, p.Name);
  const int count = PieceCount(p.Name);
  int x = x0, y = y0, rowHeight = 0;
  for (int i = 1; i <= count; ++i) {
    TBitmap piece;
    GetSubBitmap(&strip, &piece, count, i);
    const int w = 2 * piece.GetWidth(), h = 2 * piece.GetHeight();
    // The first piece of a row is never wrapped, even when it is wider than `width`. For 18 pieces
    // of 21 x 21 and width 340 the step is 46, so 7 fit in a row, three rows are needed and the
    // result is 2 * 46 + 42 = 134.
    if (x > x0 && x + w > x0 + width) {
      x = x0;
      y += rowHeight + 4;
    }
    c.CopyBitmapRect(Bounds(x, y, w, h), piece, {0, 0, piece.GetWidth(), piece.GetHeight()},
                     cmSrcCopy);
    x += w + 4;
    rowHeight = std::max(rowHeight, h);
  }
  return y + rowHeight - y0;
}

}  // namespace

TBitmap DrawContactSheet() {
  const int W = 340, H = 330, gap = 24, panel = W + gap;
  // Every picture of a look below its window, piece by piece at twice the
  // size; measured on a scratch sheet first.
  std::vector<std::vector<const TLookPicture*>> strips(6);
  // Only pointers are kept, so the picture entries have to live until the sheet is drawn.
  for (const TLookPicture& p : LookPictures())
    for (int s = 1; s <= 5; ++s)
      if (std::string(p.Name).rfind(kPrefixes[s], 0) == 0) strips[s].push_back(&p);
  TBitmap scratch(W, 4000, pf24bit);
  int stripHeight = 0;
  for (int s = 1; s <= 5; ++s) {
    int h = 0;
    // Every strip is drawn over the last one, as only the returned height matters. The width, the
    // 16 for the caption and the 10 below must equal those of the drawing pass, or the sheet gets
    // the wrong height.
    for (const TLookPicture* p : strips[s])
      h += 16 + DrawStrip(scratch.GetCanvas(), *p, 0, 0, W) + 10;
    stripHeight = std::max(stripHeight, h);
  }
  // The width is 24 + 5 * 364 = 1844, which leaves a gap on both outer sides. The tallest column
  // of strips decides the height.
  TBitmap sheet(gap + 5 * panel, 40 + H + gap + stripHeight, pf24bit);
  TCanvas& c = sheet.GetCanvas();
  Fill(c, {0, 0, sheet.GetWidth(), sheet.GetHeight()}, 0xFFFFFF);
  for (int s = 1; s <= 5; ++s) {
    const int x0 = gap + (s - 1) * panel;
    Text(c, x0, 12, UIStyleNames()[s], clBlack, true, 11);
    Window(c, s, x0, 40, W, H);
    int y = 40 + H + gap;
    for (const TLookPicture* p : strips[s]) {
      Text(c, x0, y,
           std::string(p->Name) + "  " + std::to_string(p->Width) + "x" + std::to_string(p->Height),
           0x505050);
      y += 16;
      y += DrawStrip(c, *p, x0, y, W) + 10;
    }
  }
  return sheet;
}
