// Pictures that do not change with the look: the collapse button of the
// captioned panel and the pin of the side channel. Both are drawn over the
// look's caption bar, so everything but the button itself is kKey (masked).

#include "resources/skin/looks.h"

namespace {

// One collapse button of 14 x 14: a round white-rimmed disc with a double
// chevron pointing up (opened: a click collapses) or down (closed); the hot
// pieces glow.
Picture PanelButton(bool opened, bool hot) {
  Picture p(14, 14);
  const Face face{.top = hot ? Hex(0xFFFFFF) : Hex(0xF4F6FA),
                  .bottom = hot ? Hex(0xDCE8FF) : Hex(0xC9D0DC),
                  .border = hot ? Hex(0x3C6FD0) : Hex(0x5A6272),
                  .gloss = 0.35f};
  PaintFace(p, Circle(7, 7, 6.4f), 0, 0, 14, 14, face);
  const Direction d = opened ? Direction::Up : Direction::Down;
  const Rgb ink = hot ? Hex(0x1E4FB4) : Hex(0x2A2F3A);
  const float shift = opened ? -1.6f : 1.6f;
  p.Fill(Chevron(d, 7, 7 - shift, 6, 3, 0.75f), Solid(ink));
  p.Fill(Chevron(d, 7, 7 + shift, 6, 3, 0.75f), Solid(ink));
  return p;
}

// The pin of 14 x 14, pointing down and to the left as a pin stuck in at
// a slant: round head, collar, needle.
Picture Pin() {
  Picture p(14, 14);
  const Rgb dark = Hex(0x30343C);
  // The needle from the collar to the bottom-left corner area.
  p.Fill(Capsule(6.2f, 7.8f, 2.2f, 11.8f, 0.6f), Solid(Hex(0x5C6270)));
  // The collar across the pin.
  p.Fill(Capsule(4.6f, 6.4f, 7.6f, 9.4f, 1.2f), Solid(dark));
  // The head.
  PaintFace(p, Circle(9.2f, 4.8f, 3.6f), 5.6f, 1.2f, 12.8f, 8.4f,
            {.top = Hex(0xFF8A7A), .bottom = Hex(0xC0281C), .border = Hex(0x6E140E), .gloss = 0.4f});
  return p;
}

// The ten glyphs of the data navigator's buttons, 16 x 16 each: first,
// prior, next, last, insert, delete, edit, post, cancel, refresh.
Picture NavigatorGlyph(int which) {
  Picture p(16, 16);
  const Paint ink = Solid(Hex(0x1F2A44));
  switch (which) {
    case 0:
      p.Fill(RoundRect(3, 4, 5, 12, 0.3f), ink);
      p.Fill(Arrow(Direction::Left, 9, 8, 8, 5), ink);
      break;
    case 1:
      p.Fill(Arrow(Direction::Left, 8, 8, 8, 5), ink);
      break;
    case 2:
      p.Fill(Arrow(Direction::Right, 8, 8, 8, 5), ink);
      break;
    case 3:
      p.Fill(Arrow(Direction::Right, 7, 8, 8, 5), ink);
      p.Fill(RoundRect(11, 4, 13, 12, 0.3f), ink);
      break;
    case 4:
      p.Fill(RoundRect(7, 3, 9, 13, 0.3f), ink);
      p.Fill(RoundRect(3, 7, 13, 9, 0.3f), ink);
      break;
    case 5:
      p.Fill(RoundRect(3, 7, 13, 9, 0.3f), ink);
      break;
    case 6:
      p.Fill(Arrow(Direction::Up, 8, 8, 9, 5), ink);
      break;
    case 7:
      p.Fill(Stroke({{3.5f, 8.5f}, {6.5f, 11.5f}, {12.5f, 4.5f}}, 1.0f), Solid(Hex(0x1E7A2E)));
      break;
    case 8:
      p.Fill(Stroke({{4, 4}, {12, 12}}, 1.0f), Solid(Hex(0xB0281C)));
      p.Fill(Stroke({{12, 4}, {4, 12}}, 1.0f), Solid(Hex(0xB0281C)));
      break;
    default:
      p.Fill(Arc(8, 8, 4.5f, 40, 330, 1.0f), ink);
      p.Fill(Arrow(Direction::Down, 12.2f, 6.5f, 5, 3), ink);
      break;
  }
  return p;
}

// The menus' pictures: the MacOS menu background (one column of light
// grey pinstripes, 22 rows), its selection (21 rows of blue stripes), the
// check mark on white (16 x 16) and the three buttons of a maximised child
// window (minimise, restore, close; 16 x 16 each).
Picture MenuStripes(int rows, Rgb light, Rgb dark) {
  Picture p(1, rows);
  for (int y = 0; y < rows; ++y) p.Put(0, y, y % 2 ? dark : light);
  return p;
}

Picture CheckMark() {
  Picture p(16, 16);
  p.FillAll(Solid(Hex(0xFFFFFF)));
  p.Fill(Stroke({{4, 8.5f}, {7, 11.5f}, {12.5f, 4.5f}}, 1.1f), Solid(Hex(0x101010)));
  return p;
}

Picture ChildButtons() {
  Picture p(48, 16);
  p.FillAll(Solid(Hex(0xFF00FF)));
  const Paint ink = Solid(Hex(0x101010));
  // Minimise: a bar at the bottom.
  p.Fill(RoundRect(4, 10, 12, 12, 0.3f), ink);
  // Restore: two overlapping windows.
  p.Fill(InnerBand(RoundRect(21, 3, 29, 9, 0.3f), 1.0f), ink);
  p.Fill(RoundRect(21, 3, 29, 5, 0.3f), ink);
  p.Fill(RoundRect(19, 7, 27, 13, 0.3f), Solid(Hex(0xFF00FF)));
  p.Fill(InnerBand(RoundRect(19, 7, 27, 13, 0.3f), 1.0f), ink);
  p.Fill(RoundRect(19, 7, 27, 9, 0.3f), ink);
  // Close: a cross.
  p.Fill(Stroke({{36, 4}, {44, 12}}, 1.0f), ink);
  p.Fill(Stroke({{44, 4}, {36, 12}}, 1.0f), ink);
  return p;
}

}  // namespace

void AddControlPictures(PictureList& out) {
  Picture strip(56, 14);
  strip.Draw(PanelButton(true, false), 0, 0);
  strip.Draw(PanelButton(true, true), 14, 0);
  strip.Draw(PanelButton(false, false), 28, 0);
  strip.Draw(PanelButton(false, true), 42, 0);
  const Paint matte = Solid(Hex(0xD8DCE4));
  AddKeyed(out, "PANEL_BUTTON", strip, matte);
  AddKeyed(out, "SIDECHANNEL_BTN", Pin(), matte);
  Picture nav(160, 16);
  for (int i = 0; i < 10; ++i) nav.Draw(NavigatorGlyph(i), 16 * i, 0);
  AddKeyed(out, "DBNAV_BUTTON", nav, matte);
  AddOpaque(out, "MACOS_MENU_BAR", MenuStripes(22, Hex(0xF2F2F2), Hex(0xE6E6E6)), matte);
  AddOpaque(out, "MACOS_MENU_SELECT", MenuStripes(21, Hex(0x3D7BD8), Hex(0x336DC6)), matte);
  AddOpaque(out, "MENU_CHECKED", CheckMark(), matte);
  AddOpaque(out, "MDI_CONTROL_BUTTON", ChildButtons(), matte);
}
