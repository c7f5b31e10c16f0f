#pragma once
// Colours and gradients of the skinned controls. Colours are the platform's
// colour values (red in the low byte); system colours are resolved to their
// RGB value where a routine takes channels apart.

#include "platform/gui/canvas.h"

// The colour R + G * 256 + B * 65536, each part taken as one byte.
TColor MakeColor(int R, int G, int B);
// The three bytes of the colour, a system colour resolved first.
void SplitColor(TColor Color, int& R, int& G, int& B);

// Fills `Rect` row by row from `TopColor` to `BottomColor`: the top row in
// the top colour, the bottom row in the bottom colour, and each row y
// between them in c1 + (c2 - c1) / height * (y - Top - 1) per channel,
// rounded to the nearest integer with halves to even. A rectangle two rows
// high shows only its two colours; one without height draws nothing.
void DrawVerticalGradient(TCanvas& Canvas, const TRect& Rect, TColor TopColor, TColor BottomColor);
// The same by columns, with the factor (x - Left): column Left in the left
// colour, column Right - 1 in the right colour.
void DrawHorizontalGradient(TCanvas& Canvas, const TRect& Rect, TColor LeftColor,
                            TColor RightColor);
