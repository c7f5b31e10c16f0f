/*
 * WriteControlSkin gathers colours and generated picture strips into a skin item file, packs it
 * with the external zip tool and marks the archive as a skin. The colour functions serve both the
 * strips and the tests that look for those colours.
 */
#include "tests/ui/skin/control_skin.h"

#include <filesystem>

#include "platform/gui/canvas.h"
#include "tests/export/external_tools.h"
#include "tests/ui/skin/skin_builder.h"

namespace control_skin {

// Each piece gets its own colour: piece 1 is 30,200,220 and piece 6 is 180,200,70.
TColor CheckPieceColor(int index) { return RGB(30 * index, 200, 250 - 30 * index); }
TColor RadioPieceColor(int index) { return RGB(200, 30 * index, 100); }
TColor ButtonPieceColor(int index) { return RGB(60 * index, 60 * index, 220); }

namespace {

// Solid pieces; with `keyed` each has a magenta bottom-left pixel (what a
// radio mark leaves out).
Bytes Strip(int pieces, int w, int h, TColor (*color)(int), bool keyed = false) {
  TBitmap b(pieces * w, h, pf24bit);
  for (int i = 0; i < pieces; ++i) {
    b.GetCanvas().GetBrush().SetColor(color(i + 1));
    b.GetCanvas().FillRect(Bounds(i * w, 0, w, h));
    if (keyed) b.SetPixel(i * w, h - 1, 0xFF00FF);
  }
  return b.SaveToBytes();
}

// Takes an index only to fit Strip's colour parameter.
TColor Bar(int) { return kBarColor; }

}  // namespace

bool WriteControlSkin(const ScratchDir& dir, const std::string& file) {
  SkinItems items;
  items.Int("SKIN2_CONTROLBORDERCOLOR", kBorder)
      .Int("SKIN2_CONTROLFONTCOLOR", kFont)
      .Int("SKIN2_BUTTONFONTCOLOR", kButtonFont)
      .Int("SKIN2_FORMCOLOR", kForm)
      .Int("SKIN2_SIDECHANNELBORDERCOLOR", kChannelBorder)
      .Byte("SKIN2_BUTTONTRANS", 0)
      .Picture("SKIN2_BUTTON", Strip(3, 9, 21, ButtonPieceColor))
      .Picture("SKIN2_CHECKBOX", Strip(6, 13, 13, CheckPieceColor))
      .Picture("SKIN2_RADIOBUTTON", Strip(4, 13, 13, RadioPieceColor, true))
      .Picture("SKIN2_SIDECHANNELTITLE", Strip(1, 12, kBarHeight, Bar));
  const std::string data = dir.Path() + "control_items.dat";
  WriteFileBytes(data, items.Build());
  // Zip adds to an archive that already exists, so an old file must go first. Marking comes last
  // because it needs the finished archive.
  std::filesystem::remove(file);
  if (ZipWithInfoZip(data, file, "-9") != 0) return false;
  MarkAsSkin(file);
  return true;
}

}  // namespace control_skin
