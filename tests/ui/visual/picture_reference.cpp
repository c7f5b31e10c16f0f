/*
 * Has pictures painted or converted by outside programs, so that a drawing test need not check the
 * drawing code against itself. Both producers write their input to a scratch directory, run a
 * command on it and load the bitmap it wrote; on a nonzero status they return a bitmap that was
 * never given a size. ComparePictures checks sizes first, so against a drawn picture such a
 * failure reads as a size difference.
 */
#include "tests/ui/visual/picture_reference.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/canvas.h"
#include "tests/export/external_tools.h"

namespace {

// Fills are clipped to the picture. Bitmap rows go from the bottom up, each pixel as blue, green,
// red, and each row is padded to a multiple of four bytes: a width of 3 gives 9 bytes and 3 of
// padding.
const char* const kPainter = R"PY(
import json, struct, sys
picture = json.load(open(sys.argv[1]))
w, h = picture["w"], picture["h"]
px = [[picture["bg"]] * w for _ in range(h)]
for x0, y0, x1, y1, c in picture["fills"]:
    for y in range(max(0, y0), min(h, y1)):
        for x in range(max(0, x0), min(w, x1)):
            px[y][x] = c
row = (w * 3 + 3) // 4 * 4
data = bytearray()
for y in range(h - 1, -1, -1):
    line = bytearray()
    for c in px[y]:
        line += bytes(((c >> 16) & 255, (c >> 8) & 255, c & 255))
    data += line + bytes(row - len(line))
head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[2], "wb").write(head + info + data)
)PY";

}  // namespace

TBitmap ReferencePicture(int width, int height, TColor background, const std::vector<RefFill>& fills) {
  ScratchDir dir;
  // The unnamed stream closes at the end of the statement, so the script is complete on disk
  // before the interpreter starts.
  std::ofstream(dir.Path() + "paint.py") << kPainter;
  std::ostringstream layout;
  layout << "{\"w\":" << width << ",\"h\":" << height << ",\"bg\":" << background << ",\"fills\":[";
  for (std::size_t i = 0; i < fills.size(); ++i)
    layout << (i ? "," : "") << "[" << fills[i].left << "," << fills[i].top << "," << fills[i].right
         << "," << fills[i].bottom << "," << fills[i].color << "]";
  layout << "]}";
  std::ofstream(dir.Path() + "picture.json") << layout.str();
  // The system interpreter starts fastest; any python3 on the path will do.
  const char* python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3 " : "python3 ";
  CommandResult r = RunCommand(std::string(python) + ShellQuote(dir.Path() + "paint.py") + " " +
                               ShellQuote(dir.Path() + "picture.json") + " " +
                               ShellQuote(dir.Path() + "ref.bmp"));
  TBitmap picture;
  if (r.status != 0) return picture;
  picture.LoadFromFile(dir.Path() + "ref.bmp");
  return picture;
}

TBitmap ConvertPicture(const TBitmap& input, const std::string& operations) {
  ScratchDir dir;
  input.SaveToFile(dir.Path() + "in.bmp");
  // The operations stay unquoted so that they can hold several options. TrueColor keeps a picture
  // of few colours from being written with a palette.
  CommandResult r = RunCommand("convert " + ShellQuote(dir.Path() + "in.bmp") + " " + operations +
                               " -type TrueColor BMP3:" + ShellQuote(dir.Path() + "out.bmp"));
  TBitmap picture;
  if (r.status != 0) return picture;
  picture.LoadFromFile(dir.Path() + "out.bmp");
  return picture;
}

std::string ComparePictures(const TBitmap& actual, const TBitmap& expected) {
  if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight())
    return "size " + std::to_string(actual.GetWidth()) + "x" + std::to_string(actual.GetHeight()) +
           " against " + std::to_string(expected.GetWidth()) + "x" +
           std::to_string(expected.GetHeight());
  for (int y = 0; y < actual.GetHeight(); ++y)
    for (int x = 0; x < actual.GetWidth(); ++x) {
      // Only the three colour bytes count. They print as blue, green, red, so pure red reads
      // 0000FF.
      TColor a = actual.GetPixel(x, y) & 0xFFFFFF, e = expected.GetPixel(x, y) & 0xFFFFFF;
      if (a != e) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d): %06X against %06X", x, y,
                      static_cast<unsigned>(a), static_cast<unsigned>(e));
        return text;
      }
    }
  return std::string();
}

TBitmap WhitePicture(int width, int height) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(width, height);
  return b;
}
