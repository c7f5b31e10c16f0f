/*
 * Tests bitmaps and JPEG images by saving pictures, loading them back and comparing pixels,
 * palettes and formats. Small generated pictures go through files, memory streams or raw byte
 * arrays, and damaged input has to end in an exception. Where ImageMagick is installed, its tools
 * act as a second reader and writer, so that a mistake shared by the encoder and decoder here
 * cannot hide itself; without them those checks are skipped. Temporary files carry the process id
 * in their names and are removed once they have been read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gui/canvas.h"
#include "platform/gui/image_codecs.h"
#include "platform/gui/jpeg_image.h"
#include "platform/rtl/streams.h"
#include "tests/platform/gui/pixels.h"

namespace {

// A picture of `colors` distinct colours, 13 wide (rows need padding in
// BMP files) and 5 high.
TBitmap Sample(int colors) {
  TBitmap b(13, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) {
      // Since 37 is odd, i * 37 % 256 differs for every i below 256, so no two indices share a
      // colour. Index 0 gives (0, 0, 255) and index 1 gives (37, 91, 242). The 65 pixels use
      // indices 0 to 64 at most, however large `colors` is.
      int i = (x + 13 * y) % colors;
      b.SetPixel(x, y, RGB(i * 37 % 256, i * 91 % 256, 255 - i * 13 % 256));
    }
  return b;
}

// Per-process names, so that test processes running at the same time (the
// plain and the sanitizer build, or parallel CTest) never share a file.
std::string TempName(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("gui_test_" + std::to_string(getpid()) + "_" + name))
      .string();
}

struct RoundTrip {
  TPixelFormat format;
  const char* extension;
  // The format expected after loading, kept apart from the one saved so that a case could state a
  // conversion; in the cases below the two are equal.
  TPixelFormat loaded;
};

// GoogleTest finds this through the parameter's namespace and uses it to describe a failing case,
// in place of a dump of the struct's bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.format << c.extension; }

class FileRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(FileRoundTrip, KeepsPixelsAndFormat) {
  const RoundTrip& c = GetParam();
  // The colour count is chosen to fit the smallest palettes: 2 for one bit per pixel and 16 for
  // four bits.
  TBitmap original = Sample(c.format == pf1bit ? 2 : 16);
  original.SetPixelFormat(c.format);
  const std::string file = TempName("roundtrip" + std::to_string(c.format) + c.extension);
  original.SaveToFile(file);
  TBitmap loaded;
  loaded.LoadFromFile(file);
  std::remove(file.c_str());
  EXPECT_EQ(loaded.GetPixelFormat(), c.loaded);
  // `original` was converted before it was saved, so this compares the file's content with the
  // converted picture, not with what Sample returned.
  EXPECT_TRUE(SamePixels(original, loaded));
  if (c.format == pf8bit) {
    // Equal pixels could also come from a reordered palette with matching indices; the entries
    // themselves must keep their order.
    EXPECT_EQ(loaded.GetPalette(), original.GetPalette());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileRoundTrip,
    ::testing::Values(RoundTrip{pf1bit, ".bmp", pf1bit}, RoundTrip{pf4bit, ".bmp", pf4bit},
                      RoundTrip{pf8bit, ".bmp", pf8bit}, RoundTrip{pf24bit, ".bmp", pf24bit},
                      RoundTrip{pf32bit, ".bmp", pf32bit}, RoundTrip{pf8bit, ".png", pf8bit},
                      RoundTrip{pf24bit, ".png", pf24bit}, RoundTrip{pf32bit, ".PNG", pf32bit}));

bool HaveImageMagick() { return std::system("command -v convert > /dev/null 2>&1") == 0; }

// Files written by ImageMagick (1-, 4- and 8-bit, RLE-compressed and 24-bit
// BMP) read here as the picture they were made from, and ImageMagick reads
// the BMP files written here as the same picture.
TEST(BmpFiles, AgreeWithAnIndependentProgram) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  TBitmap colour(13, 5), mono(13, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) {
      colour.SetPixel(x, y, (x + y) % 3 == 0 ? clRed : (x + y) % 3 == 1 ? clBlue : clWhite);
      // White where x * y is a multiple of 3, so the whole of row 0 and column 0 is white, while
      // (1, 1) is black.
      mono.SetPixel(x, y, (x * y) % 3 ? clBlack : clWhite);
    }
  struct Case {
    const TBitmap* picture;
    const char* options;
    TPixelFormat format;
  };
  // The colour picture has only three colours, so it survives the palette formats without loss and
  // an exact comparison is fair in each case.
  for (const Case& c :
       {Case{&mono, "-type Bilevel", pf1bit}, Case{&colour, "-type Palette -colors 16", pf4bit},
        Case{&colour, "-type Palette -compress RLE", pf8bit},
        Case{&colour, "-type TrueColor", pf24bit}}) {
    const std::string png = TempName("im.png"), bmp = TempName("im.bmp");
    c.picture->SaveToFile(png);
    // The PNG is the neutral carrier into ImageMagick, and the BMP3: prefix fixes the kind of BMP
    // it writes, whatever the file name says.
    ASSERT_EQ(std::system(("convert " + png + " " + c.options + " BMP3:" + bmp).c_str()), 0);
    TBitmap theirs;
    theirs.LoadFromFile(bmp);
    EXPECT_EQ(theirs.GetPixelFormat(), c.format) << c.options;
    EXPECT_TRUE(SamePixels(theirs, *c.picture)) << c.options;

    TBitmap ours = *c.picture;
    ours.SetPixelFormat(c.format);
    ours.SaveToFile(bmp);
    // The opposite direction: `bmp` now holds our own file, and ImageMagick overwrites `png` with
    // its reading of it.
    ASSERT_EQ(std::system(("convert BMP:" + bmp + " PNG24:" + png).c_str()), 0);
    TBitmap back;
    back.LoadFromFile(png);
    EXPECT_TRUE(SamePixels(back, *c.picture)) << c.options;
    std::remove(png.c_str());
    std::remove(bmp.c_str());
  }
}

TEST(PixelFormat, EightBitsExactForFewColoursApproximateForMany) {
  // Only 65 of the 200 possible colours occur, one for each pixel, yet the palette is still
  // expected to have 256 entries.
  TBitmap few = Sample(200);
  TBitmap copy = few;
  few.SetPixelFormat(pf8bit);
  EXPECT_EQ(few.GetPalette().size(), 256u);
  EXPECT_TRUE(SamePixels(few, copy));
  EXPECT_EQ(few.ScanLine(0)[1], 1);  // palette in order of first appearance

  // A smooth picture with 4096 colours: every pixel within a small
  // distance of its original, the same result each time.
  TBitmap many(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) many.SetPixel(x, y, RGB(x * 4, y * 4, (x + y) * 2));
  TBitmap a = many, b = many;
  a.SetPixelFormat(pf8bit);
  b.SetPixelFormat(pf8bit);
  EXPECT_TRUE(SamePixels(a, b));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      TColor o = many.GetPixel(x, y), q = a.GetPixel(x, y);
      // The differences of the three channels are added up, so 48 could be 16 in each or all in
      // one. ASSERT stops at the first bad pixel instead of reporting thousands.
      ASSERT_LE(std::abs(GetRValue(o) - GetRValue(q)) + std::abs(GetGValue(o) - GetGValue(q)) +
                    std::abs(GetBValue(o) - GetBValue(q)),
                48);
    }
  a.SetPixelFormat(pf24bit);
  EXPECT_TRUE(a.GetPalette().empty());
  // Going back to 24 bits drops the palette but must keep the reduced colours: `b` is still the
  // 8-bit result.
  EXPECT_TRUE(SamePixels(a, b));
}

TEST(Bitmap, SizingKeepsPixelsAndAddsWhite) {
  for (TPixelFormat format : {pf24bit, pf32bit, pf8bit}) {
    TBitmap b(2, 2, format);
    EXPECT_EQ(b.GetPixel(0, 0), clWhite) << format;
    b.GetCanvas().GetBrush().SetColor(clRed);
    b.GetCanvas().FillRect({1, 1, 2, 2});
    b.SetSize(3, 3);
    EXPECT_EQ(b.GetPixel(1, 1), clRed) << format;
    EXPECT_EQ(b.GetPixel(2, 2), clWhite) << format;
    EXPECT_EQ(b.GetPixel(3, 0), -1) << format;
    // Three pixels take 12 bytes in the 24-bit format as in the 32-bit one, and 3 bytes in the
    // 8-bit one, whose rows are thus not rounded up to a multiple of four.
    EXPECT_EQ(b.BytesPerLine(), format == pf8bit ? 3 : 12) << format;
    EXPECT_THROW(b.ScanLine(3), EInvalidGraphic);
  }
}

TEST(Bitmap, StreamsHoldBmpFiles) {
  TBitmap original = Sample(16);
  TMemoryStream stream;
  original.SaveToStream(stream);
  const std::int64_t end = stream.Size();
  stream.WriteBuffer("tail", 4);  // a BMP ends where its header says
  stream.SetPosition(0);
  TBitmap loaded;
  loaded.LoadFromStream(stream);
  // The position must be just behind the picture, not four bytes further, so that a reader can go
  // on with whatever follows it in the stream.
  EXPECT_EQ(stream.Position(), end);
  EXPECT_TRUE(SamePixels(original, loaded));
}

TEST(Bitmap, BadFilesAreRefused) {
  const std::uint8_t noPicture[] = {'h', 'e', 'l', 'l', 'o'};
  const std::uint8_t shortBmp[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0};
  const std::uint8_t shortPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0};
  const std::uint8_t shortJpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'};
  // 60000 x 60000 pixels claimed, no data.
  const std::uint8_t hugeBmp[] = {'B', 'M', 0,  0, 0,  0, 0,    0,    0, 0, 54,   0,
                                  0,   0,   40, 0, 0,  0, 0x60, 0xEA, 0, 0, 0x60, 0xEA,
                                  0,   0,   1,  0, 24, 0, 0,    0,    0, 0};
  TBitmap b;
  EXPECT_THROW(b.LoadFromBytes(noPicture, sizeof noPicture), EInvalidGraphic);
  EXPECT_THROW(b.LoadFromBytes(shortBmp, sizeof shortBmp), EInvalidGraphic);
  EXPECT_THROW(b.LoadFromBytes(shortPng, sizeof shortPng), EInvalidGraphic);
  EXPECT_THROW(b.LoadFromBytes(shortJpeg, sizeof shortJpeg), EInvalidGraphic);
  // 3.6 billion pixels are claimed, and the answer must be the same exception as for other bad
  // data, not a failed allocation.
  EXPECT_THROW(b.LoadFromBytes(hugeBmp, sizeof hugeBmp), EInvalidGraphic);
  EXPECT_THROW(b.LoadFromFile(TempName("missing.bmp")), EFOpenError);
  // The same bitmap went through each refused load, so none of them may leave a partial picture
  // behind.
  EXPECT_TRUE(b.Empty());
}

TEST(Jpeg, WrittenFileOpensInAnIndependentReader) {
  TBitmap picture(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) picture.SetPixel(x, y, RGB(x * 6, y * 8, 128));
  TJPEGImage jpeg;
  EXPECT_EQ(jpeg.GetCompressionQuality(), TJPEGImage::DefaultCompressionQuality);
  jpeg.Assign(picture);
  TJPEGImage small;
  // The quality is set before Assign, so that it is in force when the data for the size comparison
  // is made.
  small.SetCompressionQuality(10);
  small.Assign(picture);
  EXPECT_LT(small.GetData().size(), jpeg.GetData().size());
  // Decoded colours stay near the original.
  EXPECT_NEAR(GetRValue(jpeg.GetBitmap().GetPixel(20, 15)), 120, 8);

  const std::string file = TempName("picture.jpg");
  jpeg.SaveToFile(file);
  // The checks above need no outside program and have already run; only the rest of the test is
  // skipped, after its file is removed.
  if (std::system("command -v identify > /dev/null 2>&1") != 0) {
    std::remove(file.c_str());
    GTEST_SKIP() << "ImageMagick's identify is not installed";
  }
  // The format string has no line break, so fgets returns exactly the text compared below.
  FILE* pipe = popen(("identify -format '%m %w %h' " + file).c_str(), "r");
  char out[64] = "";
  ASSERT_NE(pipe, nullptr);
  ASSERT_NE(fgets(out, sizeof out, pipe), nullptr);
  pclose(pipe);
  std::remove(file.c_str());
  EXPECT_STREQ(out, "JPEG 40 30");
}

}  // namespace
