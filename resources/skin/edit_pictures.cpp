// The pictures of the skinned combo box's drop-down button (in the two
// looks that have one of their own) and the four icons of the message
// dialog.

#include "resources/skin/looks.h"

namespace {

// The combo button of the light grey look, 16 x 17: a pale gel face with a
// blue rim; the control draws its arrow over it.
Picture MacOSComboButton() {
  Picture p(16, 17);
  p.FillAll(Solid(Hex(0xFFFFFF)));
  PaintFace(
      p, RoundRect(0.5f, 0.5f, 15.5f, 16.5f, 3), 0, 0, 16, 17,
      {.top = Hex(0xF2F6FC), .bottom = Hex(0xB9CCE8), .border = Hex(0x6F8DB8), .gloss = 0.45f});
  return p;
}

// The combo button of the beige look, 16 x 18: a blue face with rounded
// corners and its own white arrow.
Picture WinXPComboButton() {
  Picture p(16, 18);
  p.FillAll(Solid(Hex(0xFFFFFF)));
  PaintFace(
      p, RoundRect(0.5f, 0.5f, 15.5f, 17.5f, 2.5f), 0, 0, 16, 18,
      {.top = Hex(0xC4D8FC), .bottom = Hex(0x7EA2EC), .border = Hex(0xA9C0EE), .gloss = 0.3f});
  p.Fill(Arrow(Direction::Down, 8, 9.5f, 8, 4), Solid(Hex(0x4D61A8)));
  return p;
}

// One dialog icon of 42 x 42: a rounded square of `face` with a white sign.
Picture DialogIcon(Rgb face, int which) {
  Picture p(42, 42);
  PaintFace(p, RoundRect(1, 1, 41, 41, 6), 1, 1, 41, 41,
            {.top = Lighter(face, 0.25f),
             .bottom = Darker(face, 0.1f),
             .border = Darker(face, 0.35f),
             .gloss = 0.25f});
  const Paint white = Solid(Hex(0xFFFFFF));
  switch (which) {
    case 0:  // exclamation mark
      p.Fill(Capsule(21, 10, 21, 25, 3), white);
      p.Fill(Circle(21, 32, 3.2f), white);
      break;
    case 1:  // cross
      p.Fill(Capsule(12, 12, 30, 30, 3), white);
      p.Fill(Capsule(30, 12, 12, 30, 3), white);
      break;
    case 2:  // letter i
      p.Fill(Circle(21, 10.5f, 3.2f), white);
      p.Fill(Capsule(21, 18, 21, 32, 3), white);
      break;
    default:  // question mark
      p.Fill(Arc(21, 15, 6.5f, -90, 180, 2.6f), white);
      p.Fill(Capsule(21, 21.5f, 21, 25, 2.6f), white);
      p.Fill(Circle(21, 32, 3.1f), white);
      break;
  }
  return p;
}

}  // namespace

void AddEditPictures(PictureList& out) {
  AddOpaque(out, "MACOS_COMBOBOX_BUTTON", MacOSComboButton(), Solid(Hex(0xFFFFFF)));
  AddOpaque(out, "WINXP_COMBOBOX_BUTTON", WinXPComboButton(), Solid(Hex(0xFFFFFF)));
  Picture icons(168, 42);
  const Rgb faces[4] = {Hex(0xE8B800), Hex(0xC8281E), Hex(0x2A64C8), Hex(0x2E9A3C)};
  for (int i = 0; i < 4; ++i) icons.Draw(DialogIcon(faces[i], i), 42 * i, 0);
  AddOpaque(out, "MSGDLG", icons, Solid(Hex(0xE8E8E8)));
}
