#pragma once
// Drawing pictures for the skinned controls: cutting picture strips into
// pieces, stretching, tiling, turning, recolouring, and drawing a picture
// over a rectangle of any size in nine or three pieces with unscaled
// corners and caps.
//
// Pieces of a strip are numbered from 1. Colours are the platform's colour
// values (red in the low byte); the mask colour of masked drawing is magenta
// (0xFF00FF) unless a routine says otherwise. User-interface thread only.

#include "platform/gui/canvas.h"

class TBitmap;
class TGraphic;

// The transparent colour of masked pictures.
constexpr TColor kMaskColor = 0xFF00FF;

// Cuts `Source` into `Count` pieces of (source width div Count) columns and
// the full height, and copies piece `Index` into `Target`, which takes the
// piece's size (24 bits per pixel). Piece i covers the columns from
// width * (i - 1); the last piece is taken from the right edge, so columns
// left over by the division fall to the left of it. A null or empty source,
// a count below 1 or an index outside 1..Count leave `Target` empty (0 x 0).
void GetSubBitmap(const TBitmap* Source, TBitmap* Target, int Count, int Index);

// Copies the whole bitmap onto `Rect`, stretched with the canvas set to
// halftone stretching (which it keeps), ignoring the bitmap's transparency.
void StretchDrawBitmap(const TBitmap& Bitmap, TCanvas& Canvas, const TRect& Rect);

// Makes the bitmap 24 bits per pixel and replaces every pixel of
// `OldColor` by `NewColor`.
void ReplaceBitmapColor(TBitmap& Bitmap, TColor OldColor, TColor NewColor);

// Draws the picture repeatedly from the canvas origin over Rect's extent:
// at columns 0, w, 2w, ... while the column is below w + Rect's width, and
// rows 0, h, 2h, ... likewise (w, h: the picture's size). Nothing for a
// null or empty picture.
void TilePicture(TCanvas& Canvas, const TGraphic* Picture, const TRect& Rect);

// Turns the bitmap in place by 90 degrees: left (counter-clockwise), the
// pixel (x, y) moving to (y, width - 1 - x); right (clockwise), to
// (height - 1 - y, x).
void RotateBitmapLeft(TBitmap& Bitmap);
void RotateBitmapRight(TBitmap& Bitmap);

// Draws `Bitmap` over `Rect` in nine pieces: four unscaled corners (each
// the part of its quarter of the picture that fits its quarter of the
// rectangle), the four edges stretched between them, and the centre
// stretched over the rest. Corners are masked with kMaskColor when
// `Transparent` is set; edges and centre always leave kMaskColor out. The
// piece rectangles are those of the classic skinned button, including its
// one-pixel overlaps, so pictures made for it look the same. Pieces that
// come out empty are not drawn.
void DrawNineSliceBitmap(const TBitmap& Bitmap, TCanvas& Canvas, const TRect& Rect,
                         bool Transparent);

// Draws a picture of three equal-width pieces (left cap, middle, right cap)
// over `Rect`: the caps unscaled at its left and right ends and the middle
// stretched between them, each masked with `MaskColor` when `Masked` is set.
// A rectangle narrower than one piece shows the left piece cut to its width.
void DrawThreePartBitmap(const TBitmap& Bitmap, TCanvas& Canvas, const TRect& Rect,
                         TColor MaskColor, bool Masked);

// As DrawThreePartBitmap, always masked: with `CornerMask` the mask colour
// is the colour of the picture's pixel in column 0 of its top row
// (`TopRow`) or its bottom row, else kMaskColor; the middle piece is first
// laid, masked, over a piece filled with `FillColor`, and that is stretched.
void DrawThreePartBar(const TBitmap& Bitmap, TCanvas& Canvas, const TRect& Rect, bool TopRow,
                      TColor FillColor, bool CornerMask);
