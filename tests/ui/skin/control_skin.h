#pragma once
// A skin file for the skinned controls' tests, made by independent tools
// (skin_builder.h): every colour and picture the buttons, marks, panels,
// the side channel and the group boxes read, each easy to recognise, except
// the side channel's handle, which the file lacks (the controls then take
// the DeepBlue one).

#include <string>

#include "platform/gui/bitmap.h"

class ScratchDir;

namespace control_skin {

constexpr TColor kBorder = 0x0000C0;      // SKIN2_CONTROLBORDERCOLOR
constexpr TColor kFont = 0x008000;        // SKIN2_CONTROLFONTCOLOR
constexpr TColor kButtonFont = 0xC00000;  // SKIN2_BUTTONFONTCOLOR
constexpr TColor kForm = 0x80E0E0;        // SKIN2_FORMCOLOR
constexpr TColor kChannelBorder = 0x00A0A0;  // SKIN2_SIDECHANNELBORDERCOLOR

// The colour of piece `index` (1-based) of the check-box strip (6 pieces)
// and of the radio strip (4 pieces), 13 by 13 each.
TColor CheckPieceColor(int index);
TColor RadioPieceColor(int index);
// The button strip: three 9 x 21 pieces filled with these.
TColor ButtonPieceColor(int index);
// The caption bar: 24 rows high.
constexpr int kBarHeight = 24;
constexpr TColor kBarColor = 0x606000;

// Writes the skin file; false when the archiving tool failed.
bool WriteControlSkin(const ScratchDir& dir, const std::string& file);

}  // namespace control_skin
