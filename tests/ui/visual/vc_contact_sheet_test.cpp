// A contact sheet of the drawing library's outputs, kept in the test
// artifacts (artifacts/vc_drawing.png) for people to look at: bevels of
// every style, borders, arrows, bitmaps by every placement, gradients of
// every style, glyph states, a masked image list, 3-D, outlined and turned
// captions, button faces of every style and glyphs with text and arrow.

#include <gtest/gtest.h>

#include "platform/gui/canvas.h"
#include "tests/export/external_tools.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/vc_bevel.h"
#include "ui/visual/vc_container.h"
#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_glyph.h"
#include "ui/visual/vc_gradient.h"

namespace {

TBitmap Smiley() {
  TBitmap b = WhitePicture(16, 16);
  TCanvas& c = b.GetCanvas();
  c.GetBrush().SetColor(0xFF00FF);
  c.FillRect(TRect{0, 0, 16, 16});
  c.GetBrush().SetColor(0x00C0FF);
  c.GetPen().SetColor(0x004080);
  c.Ellipse(1, 1, 15, 15);
  c.GetBrush().SetColor(0x000000);
  c.FillRect(TRect{5, 5, 7, 7});
  c.FillRect(TRect{9, 5, 11, 7});
  c.FillRect(TRect{5, 10, 11, 11});
  return b;
}

TEST(VcContactSheet, DrawingLibrary) {
  TBitmap sheet = WhitePicture(460, 560);
  TCanvas& c = sheet.GetCanvas();
  c.GetBrush().SetColor(clBtnFace);
  c.FillRect(TRect{0, 0, 460, 560});
  const TColor dark = clBtnShadow, light = clBtnHighlight;
  // Row 1: bevel styles at widths 1 and 3.
  for (int s = bvLowered; s <= bvNormal; ++s)
    for (int w : {1, 3}) {
      TRect r{10 + (s - 1) * 90 + (w == 3 ? 42 : 0), 10, 10 + (s - 1) * 90 + (w == 3 ? 42 : 0) + 36, 46};
      DrawBevel(c, r, static_cast<TVcBevelStyle>(s), w, dark, light);
    }
  // Row 2: the fifteen border styles.
  for (int s = lsSingle; s <= lsDoubleLowered; ++s) {
    TRect r{10 + (s - 1) * 32, 56, 10 + (s - 1) * 32 + 26, 82};
    DrawBorder(c, r, static_cast<TVcBorderStyle>(s), 0);
  }
  // Row 3: arrows, bitmaps placed every way.
  for (int size = 2; size <= 10; size += 2) {
    DrawArrow(c, 10 + (size - 2) * 10, 96, true, true, clBlack, size);
    DrawArrow(c, 10 + (size - 2) * 10, 112, false, true, clBlack, size);
    DrawArrow(c, 10 + (size - 2) * 10, 124, true, false, 0x800000, size);
  }
  const TBitmap smiley = Smiley();
  struct {
    unsigned flags;
    int w, h;
  } placed[] = {{0, 40, 40}, {dbCenter, 40, 40}, {dbStretch, 40, 40}, {dbTile | dbClip, 40, 40},
                {dbTransparentColor, 40, 40}, {dbStretch | dbAspectWidth | dbAspectHeight, 60, 40}};
  int x = 110;
  for (auto& p : placed) {
    TRect r{x, 92, x + p.w, 92 + p.h};
    c.GetBrush().SetColor(clWindow);
    c.FillRect(r);
    DrawBitmapExt(c, r, smiley, nullptr, 0xFF00FF, p.flags);
    x += p.w + 8;
  }
  // Row 4: gradients of every style.
  for (int s = gstHorizontal; s <= gstTopRightDiagonal; ++s)
    GradientFill(c, TRect{10 + s * 44, 144, 10 + s * 44 + 40, 184}, 0x800000, 0, gfOffscreen,
                 static_cast<TVcGradientStyle>(s), 16, 0xFFE0C0);
  TVcGradient multi;
  multi.SetTwoColors(false);
  multi.SetColorList({0x0000FF, 0x00FFFF, 0x00FF00, 0xFF0000});
  multi.SetStyle(gstHorizontal);
  multi.Fill(c, TRect{10, 192, 450, 204});
  // Row 5: glyph states, gray and embossed looks, and a bevel object.
  {
    TVcGlyph glyph;
    glyph.SetBitmap(smiley);
    glyph.Draw(c, 10, 216, 0);
    glyph.Draw(c, 34, 216, 1);
    TVcGlyph gray;
    gray.SetStyle(1);
    gray.SetBitmap(smiley);
    gray.Draw(c, 58, 216, 0);
  }
  TVcBevel bevel;
  bevel.SetStyleOuter(bvRaised);
  bevel.SetStyleInner(bvLowered);
  bevel.SetWidthOuter(2);
  bevel.SetBorderWidth(3);
  bevel.SetColorByIndex(0, 0xC08040);
  TRect inner = bevel.PaintBevel(c, TRect{90, 212, 190, 262}, false);
  c.GetBrush().SetColor(clWindow);
  c.FillRect(inner);
  TVcBevel shadow;
  shadow.SetStyleOuter(bvShadow);
  shadow.SetWidthOuter(4);
  inner = shadow.PaintBevel(c, TRect{200, 212, 300, 262}, false);
  c.GetBrush().SetColor(clWindow);
  c.FillRect(inner);
  TVcBevel edge;
  edge.SetMode(bmEdge);
  edge.SetEdgeStyle(etBump);
  edge.PaintBevel(c, TRect{310, 212, 410, 262}, true);

  // Caption styles.
  const TVcThreeDStyle styles[] = {tdNone, tdSunken, tdRaised, tdSunkenShadow, tdRaisedShadow, tdShadow,
                                   tdExtrude, tdExtrudeEnh};
  for (int i = 0; i < 8; ++i) {
    TVc3DCaption caption;
    caption.Style = styles[i];
    caption.ShadowDepth = 3;
    caption.Orientation = toBottomRight;
    c.GetFont().SetColor(0x800000);
    c.GetFont().SetHeight(-16);
    DrawCaptionText(c, "Osivo", &caption, dcEnabled, DT_SINGLELINE | DT_VCENTER,
                    TRect{10 + i * 56, 268, 66 + i * 56, 296});
  }
  // Outlined captions at pen widths 1 to 3, and a turned caption at eight
  // angles, each centred in the box it measured.
  c.GetFont().SetName("Arial");
  c.GetFont().SetHeight(-30);
  c.GetFont().SetStyle(fsBold);
  for (int w = 1; w <= 3; ++w) {
    TVc3DCaption caption;
    caption.Style = tdOutline;
    caption.ShadowDepth = w;
    c.GetFont().SetColor(0x800000);
    DrawCaptionText(c, "Osivo", &caption, dcEnabled, DT_SINGLELINE | DT_VCENTER,
                    TRect{10 + (w - 1) * 120, 296, 130 + (w - 1) * 120, 334});
  }
  c.GetFont().SetHeight(-13);
  c.GetFont().SetStyle(0);
  for (int i = 0; i < 8; ++i) {
    TVcFxCaption caption;
    caption.SetAngle(i * 45);
    caption.Style = tdShadow;
    caption.ShadowDepth = 2;
    c.GetFont().SetColor(0x004000);
    TRect box{10 + i * 56, 336, 10 + i * 56, 336};
    MeasureCaption(c, "Mix 7", &caption, box, 0, false, false);
    c.GetBrush().SetColor(clWindow);
    c.GetBrush().SetStyle(bsSolid);
    c.FillRect(box);
    DrawCaptionText(c, "Mix 7", &caption, dcEnabled, 0, box);
  }
  // Button faces of every style: resting, hot, pressed, checked.
  c.GetFont().SetName("MS Sans Serif");
  c.GetFont().SetHeight(-11);
  c.GetFont().SetColor(clBlack);
  for (int style = ubsWin31; style <= ubsWin40Ext; ++style)
    for (int look = 0; look < 4; ++look) {
      const int state = look == 2 ? 4 : look == 3 ? 3 : 0;
      TRect face{6 + style * 32, 400 + look * 24, 36 + style * 32, 422 + look * 24};
      DrawButtonFace(c, look == 1, clBtnFace, bfAlways | (look == 0 && style <= ubsWin40 ? bfDefault : 0), state,
                     static_cast<TVcUserButtonStyle>(style), face);
    }
  // Glyph and text with the drop-down arrow at each of its places.
  TBitmap glyph = Smiley();
  for (int place = apRightText; place <= apLeftGlyph; ++place) {
    TVcButtonLayout layout;
    layout.SetArrow(true);
    layout.ArrowPosition = static_cast<TVcArrowPosition>(place);
    layout.SetAlignText2Glyph(taRight);
    TRect area{10 + place * 110, 500, 110 + place * 110, 530};
    TRect face = area;
    DrawButtonFace(c, false, clBtnFace, bfAlways, 0, ubsWin40Ext, face);
    TVcGlyphTextRects rects;
    DrawGlyphAndText(c, "Osivo", nullptr, rects, DT_SINGLELINE, dcEnabled, 0, false, &layout, 0xFF00FF, &glyph,
                     TRect{0, 0, 16, 16}, nullptr, area);
  }
  // An image list's drawing styles on a patterned ground: 0 and 1 dithered
  // with the highlight colour, 2 on its background colour, 3 masked, and
  // the mask itself.
  TVcImageListItem strip(16, 16);
  strip.SetMasked(true);
  strip.Add(Smiley(), nullptr, 0xFF00FF);
  const int kinds[][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 0}, {3, 1, 0}};
  for (int i = 0; i < 5; ++i) {
    c.GetBrush().SetColor(i % 2 ? 0xE0E0E0 : 0xC0C0FF);
    c.FillRect(TRect{10 + i * 30, 536, 36 + i * 30, 558});
    strip.DrawingStyle = kinds[i][0];
    strip.ImageType = kinds[i][1];
    strip.BkColor = kinds[i][2] ? TColor(0x80FFFF) : TVcImageListItem::kNoColor;
    strip.BlendColor = clHighlight;
    strip.DrawAt(c, 15 + i * 30, 539, 0);
  }
  std::string shown = ArtifactDir() + "vc_drawing.png";
  sheet.SaveToFile(shown);
  TBitmap back;
  back.LoadFromFile(shown);
  EXPECT_EQ(ComparePictures(back, sheet), "");
}

}  // namespace
