#pragma once
// A line of text read back off a picture of a window: the program draws its
// labels with the platform's fonts, whose glyphs are the same in the test,
// so the row of glyphs that explains every pixel of a box of the picture is
// what the program drew there.

#include <cstdint>
#include <string>
#include <vector>

class TFont;

// A picture of a window: 8-bit red, green and blue for each pixel, rows
// from the top.
struct TWindowPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;
};

// A picture from the bytes of a binary PPM (P6, 8 or 16 bits a sample, the
// latter cut to 8); false when the bytes are not one.
bool ReadPpmPicture(const std::string& Bytes, TWindowPicture& Picture);

// The text drawn in `Font` (its colour, resolved as the canvas resolves it)
// on a plain background inside the box at `Left`, `Top` (`Width` x
// `Height` pixels) of `Picture`: a line of the characters of `Alphabet` (ASCII)
// whose glyphs, drawn as the canvas draws them, give every pixel of the box
// within a small tolerance. "" when the box holds no text, or text that no
// such line explains (covered, cut off, another font).
std::string ReadDrawnText(const TWindowPicture& Picture, int Left, int Top, int Width, int Height,
                          const TFont& Font, const std::string& Alphabet);
