#include "platform/gui/image_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/gui/canvas.h"
#include "platform/gui/icon.h"
#include "tests/platform/gui/pixels.h"

namespace {

// A strip of two 4x3 images on magenta: a black bar and a red-white block.
TBitmap Strip() {
  TBitmap b(8, 3);
  b.GetCanvas().GetBrush().SetColor(clFuchsia);
  b.GetCanvas().FillRect({0, 0, 8, 3});
  b.GetCanvas().GetBrush().SetColor(clBlack);
  b.GetCanvas().FillRect({1, 1, 3, 2});
  b.SetPixel(5, 0, clRed);
  b.SetPixel(6, 0, clWhite);
  return b;
}

TEST(ImageList, MaskedAddAndDraw) {
  TImageList list(4, 3);
  EXPECT_EQ(list.AddMasked(Strip(), clFuchsia), 0);
  EXPECT_EQ(list.GetCount(), 2);
  TBitmap target(6, 5);
  target.GetCanvas().GetBrush().SetColor(clGreen);
  target.GetCanvas().FillRect({0, 0, 6, 5});
  list.Draw(target.GetCanvas(), 1, 1, 0);
  EXPECT_EQ(Picture(target, clBlack),
            (std::vector<std::string>{"......", "......", "..##..", "......", "......"}));
  EXPECT_EQ(Picture(target, clGreen)[1], "######");  // the mask kept the background

  TIcon icon;
  list.GetIcon(1, icon);
  EXPECT_TRUE(icon.IsOpaque(1, 0));
  EXPECT_FALSE(icon.IsOpaque(0, 0));
  EXPECT_EQ(icon.GetImage().GetPixel(1, 0), clRed);

  list.Delete(0);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_THROW(list.Delete(5), EInvalidOperation);
}

TEST(ImageList, GreyedDrawingEmbossesTheInk) {
  TImageList list(4, 3);
  list.AddMasked(Strip(), clFuchsia);
  TBitmap target(7, 5);
  target.GetCanvas().GetBrush().SetColor(clGreen);
  target.GetCanvas().FillRect({0, 0, 7, 5});
  list.Draw(target.GetCanvas(), 1, 1, 0, false);
  // The second image's highlight falls on the first one's shadow; its white
  // pixel is no ink.
  list.Draw(target.GetCanvas(), 1, 1, 1, false);
  const TColor shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
  EXPECT_EQ(Picture(target, shadow),
            (std::vector<std::string>{".......", "..#....", "..#....", ".......", "......."}));
  EXPECT_EQ(Picture(target, light),
            (std::vector<std::string>{".......", ".......", "...#...", "...##..", "......."}));
}

TEST(Icon, FileKeepsTheMask) {
  TBitmap picture = Strip();
  TIcon icon;
  icon.AssignMasked(picture, clFuchsia);
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("gui_test_" + std::to_string(getpid()) + "_icon.png"))
                               .string();
  icon.SaveToFile(file);
  TIcon loaded;
  loaded.LoadFromFile(file);
  std::filesystem::remove(file);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(loaded.IsOpaque(x, y), picture.GetPixel(x, y) != clFuchsia);
      if (loaded.IsOpaque(x, y)) {
        EXPECT_EQ(loaded.GetImage().GetPixel(x, y), picture.GetPixel(x, y));
      }
    }
}

TEST(Colors, SystemColoursResolveToTheClassicScheme) {
  struct Case {
    TColor color, rgb;
  };
  for (const Case& c :
       {Case{clBtnFace, 0xC0C0C0}, Case{clWindow, 0xFFFFFF}, Case{clHighlight, 0x800000},
        Case{clGrayText, 0x808080}, Case{clBtnShadow, 0x808080}, Case{clMenuText, 0x000000},
        Case{clRed, 0x0000FF}, Case{0x01ABCDEF, 0xABCDEF}})
    EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
  EXPECT_LT(clBtnFace, 0);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201);
}

// A picture for people to look at: text, shapes and a greyed image list
// entry, saved beside the test program.
TEST(Sample, PictureForPeople) {
  TBitmap page(240, 120);
  TCanvas& c = page.GetCanvas();
  c.GetBrush().SetColor(clBtnFace);
  c.FillRect({0, 0, 240, 120});
  c.GetPen().SetColor(clNavy);
  c.GetBrush().SetColor(clWhite);
  c.RoundRect(4, 4, 120, 60, 11, 11);
  c.GetBrush().SetColor(clYellow);
  c.Ellipse(130, 6, 180, 40);
  c.GetBrush().SetColor(clBlack);
  c.GetPen().SetColor(clBlack);
  c.Polygon({{190, 12}, {196, 12}, {193, 15}});
  c.GetBrush().SetStyle(bsClear);
  c.GetFont().SetName("Tahoma");
  c.GetFont().SetStyle(fsBold);
  c.TextOut(10, 10, "Tahoma tučně");
  c.GetFont().SetStyle(0);
  TRect r{10, 26, 115, 58};
  c.DrawText("&Příliš žluťoučký kůň úpěl ďábelské ódy", r, DT_WORDBREAK);
  c.GetFont().SetName("Courier New");
  c.TextOut(10, 66, "Courier New 8");
  c.GetFont().SetName("Arial");
  c.TextOut(10, 80, "Arial 8");
  c.GetFont().SetName("MS Sans Serif");
  c.TextOut(10, 94, "MS Sans Serif 8");
  TBitmap glyph(16, 16);
  glyph.GetCanvas().GetBrush().SetColor(clFuchsia);
  glyph.GetCanvas().FillRect({0, 0, 16, 16});
  glyph.GetCanvas().GetBrush().SetColor(clAqua);
  glyph.GetCanvas().Rectangle(1, 3, 15, 14);
  glyph.GetCanvas().GetBrush().SetColor(clRed);
  glyph.GetCanvas().Ellipse(4, 5, 12, 13);
  TImageList list(16, 16);
  list.AddMasked(glyph, clFuchsia);
  list.Draw(c, 150, 70, 0, true);
  list.Draw(c, 180, 70, 0, false);
  c.DrawFocusRect({130, 50, 230, 110});
  std::filesystem::create_directories("artifacts");
  page.SaveToFile("artifacts/gui_sample.png");
  TBitmap back;
  back.LoadFromFile("artifacts/gui_sample.png");
  EXPECT_TRUE(SamePixels(back, page));
}

}  // namespace
