#pragma once
// Short-cuts: a key with its modifiers in 16 bits, the virtual key in the
// low byte and the modifiers as flags in the high bits.

#include <cstdint>

#include "platform/gui/control.h"

using TShortCut = std::uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The short-cut of a virtual key with Shift, Ctrl and Alt of `Shift`;
// scNone for a key that does not fit the low byte.
TShortCut ShortCut(std::uint16_t Key, TShiftState Shift);
// The key and the Shift, Ctrl and Alt states of a short-cut.
void ShortCutToKey(TShortCut ShortCut, std::uint16_t& Key, TShiftState& Shift);
