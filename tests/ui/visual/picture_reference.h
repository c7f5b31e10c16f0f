#pragma once
// Reference pictures for the drawing tests, painted by an independent
// program (a small Python script writing a 24-bit bitmap file) from a list
// of filled rectangles, and a pixel-by-pixel comparison.

#include <string>
#include <vector>

#include "platform/gui/bitmap.h"

struct RefFill {
  int left, top, right, bottom;  // right and bottom excluded
  TColor color;                  // 0x00BBGGRR
};

// A width x height picture of `background` with the fills painted in order.
TBitmap ReferencePicture(int width, int height, TColor background, const std::vector<RefFill>& fills);

// The picture after ImageMagick's `convert` applied `operations` to it
// (an empty bitmap when the tool fails).
TBitmap ConvertPicture(const TBitmap& input, const std::string& operations);

// "" when equal, else the first differing pixel described.
std::string ComparePictures(const TBitmap& actual, const TBitmap& expected);

// A white 24-bit bitmap of the size.
TBitmap WhitePicture(int width, int height);
