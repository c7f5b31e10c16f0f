#pragma once
// Text of controls as the classic look draws it: DrawText with the "&"
// accelerator underlined, and disabled text embossed (in the highlight
// colour one pixel right and down, then in the shadow colour in place).

#include <string>

#include "platform/gui/canvas.h"

// Draws `Text` in `Rect` by the DrawText flags with the canvas's font; a
// disabled text is embossed. Returns the height drawn (DT_CALCRECT: sets
// the rectangle's size and draws nothing).
int DrawControlText(TCanvas& Canvas, const std::string& Text, TRect& Rect, unsigned Flags,
                    bool Enabled);

// The size `Text` takes in `Font` by the DrawText flags; with DT_WORDBREAK
// the lines are broken at `Width`.
TSize MeasureControlText(const TFont& Font, const std::string& Text, unsigned Flags, int Width = 0);
