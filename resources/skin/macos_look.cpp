// The MacOS look: a light grey face, a pinstriped title bar with round gel
// buttons (red close, amber minimize, green maximize), white push buttons
// that turn to blue gel under the mouse, and blue gel marks.

#include "resources/skin/looks.h"

namespace {

const Rgb kFace = Hex(0xE7E7E7);
const Rgb kTrack = Hex(0xC9C9C9);
const int kTitleHeight = 23;
// Title row on which the button pictures start. TitleButton adds it to y so that its backdrop
// repeats the title's own rows.
const int kTitleButtonTop = 4;

// The title's background: a soft grey gradient with a pinstripe on every
// other row, a white line on top and a grey line below.
Rgb TitleColor(float, float y) {
  // Pictures are sampled at pixel centres, so y arrives as row + 0.5 and truncating gives the row:
  // 4.5 is row 4.
  const int row = static_cast<int>(y);
  if (row <= 0) return Hex(0xFBFBFB);
  if (row >= kTitleHeight - 1) return Hex(0x8C8C8C);
  // Rows 0 and 22 have returned already, so the fraction stays inside 0 to 1: row 1 gives 0.5 /
  // 21, row 21 gives 20.5 / 21.
  Rgb c = Mix(Hex(0xF0F0F0), Hex(0xC6C6C6), (y - 1) / (kTitleHeight - 2));
  if (row % 2) c = Darker(c, 0.035f);
  return c;
}

// The middle stop is darker than both ends, which makes the body look lit from above and below.
// Checked marks and the scroll-bar thumb share this face, so a change shows in both.
const Face kBlueGel{.top = Hex(0xA8CDF7),
                    .bottom = Hex(0x78B0EF),
                    .border = Hex(0x3B69AE),
                    .gloss = 0.45f,
                    .mid = Hex(0x5B98E6),
                    .midOn = true};
// Shared by the normal push button, unchecked marks, both track-bar sliders and the side-channel
// handle.
const Face kWhiteGel{.top = Hex(0xFFFFFF),
                     .bottom = Hex(0xDCDCDC),
                     .border = Hex(0x8A8A8A),
                     .gloss = 0.35f,
                     .mid = Hex(0xF0F0F0),
                     .midOn = true};

// Lays the title's background down first and then stacks discs from back to front, so the finished
// piece has no transparent pixels and its strip can be added as opaque.
Picture TitleButton(TitleGlyph glyph, ButtonState state) {
  Picture p(17, 17);
  // Button row 0 is sampled at 4.5, which is title row 4. If kTitleButtonTop did not match the row
  // the button is placed on, the pinstripes would break at the button's edge.
  p.FillAll([](float x, float y) { return TitleColor(x, y + kTitleButtonTop); });
  Rgb base;
  switch (glyph) {
    case TitleGlyph::Close:
      base = Hex(0xE5544B);
      break;
    case TitleGlyph::Minimize:
      base = Hex(0xE8AE26);
      break;
    case TitleGlyph::Maximize:
    case TitleGlyph::Restore:
      base = Hex(0x52B443);
      break;
    case TitleGlyph::Help:
      base = Hex(0x6E90C8);
      break;
    case TitleGlyph::Menu:
      base = Hex(0x9CA1A8);
      break;
  }
  // The state changes base before any disc is painted, so ring, body and glyph, all mixed from
  // base, shift together. Pressed green 0x52 (82) becomes 82 * 0.78, about 64.
  if (state == kPressed) base = Darker(base, 0.22f);
  if (state == kHot) base = Lighter(base, 0.08f);
  const float c = 8.5f;
  // This disc reaches down to 8.5 + 0.6 + 7.2 = 16.3, while the dark disc painted next ends at
  // 15.5, so a thin light crescent remains below it.
  p.Fill(Circle(c, c + 0.6f, 7.2f), Solid(Hex(0xFFFFFF)), 0.55f);  // lower rim light
  p.Fill(Circle(c, c, 7.0f), Solid(Darker(base, 0.38f)));
  // One pixel smaller than the dark disc, which leaves that disc visible as a ring. The light
  // centre sits 3.2 below the middle; the top edge is 9.2 away from it, beyond the radius of 7.5,
  // and gets plain base.
  p.Fill(Circle(c, c, 6.0f), Radial(c, c + 3.2f, 7.5f, Lighter(base, 0.45f), base));
  // The gloss: a bright cap over the upper half.
  p.Fill(Intersect(Circle(c, c, 5.2f), Circle(c, 5.4f, 3.9f)), Solid({255, 255, 255}), 0.55f);
  // The glyph is a faint hint at rest and becomes nearly solid under the mouse or when pressed.
  const float opacity = state == kNormal ? 0.3f : 0.9f;
  const float size = glyph == TitleGlyph::Help ? 7.5f : 6.0f;
  p.Fill(TitleGlyphShape(glyph, c, c, size, 0.75f), Solid(Darker(base, 0.65f)), opacity);
  return p;
}

// Draws one mark piece. Disabled pieces mix both face and ink 55% towards kFace, so the whole mark
// recedes into the form: ink red 0x0E (14) becomes 14 + 217 * 0.55, about 133.
Picture Mark(bool checked, bool enabled, bool round) {
  const float fade = enabled ? 0.0f : 0.55f;
  const Face face = Faded(checked ? kBlueGel : kWhiteGel, kFace, fade);
  const Rgb ink = Mix(Hex(0x0E2A55), kFace, fade);
  // The radio piece is given no background and its strip is added keyed; the check box is laid on
  // kFace and its strip is added opaque.
  if (round) return RadioPiece(16, 17, 8, 8.5f, 6.5f, face, checked, 2.3f, Solid(ink));
  return CheckPiece(15, 17, 1, 2, 14, 15, 3, face, checked, ink, 1.05f, Solid(kFace));
}

// Draws the up button alone; ScrollButtonStrip makes the down button by turning this picture over,
// so the face's shading is turned over with it.
Picture ScrollButton(ButtonState state) {
  Face face{.top = Hex(0xFFFFFF),
            .bottom = Hex(0xC4C4C4),
            .border = Hex(0x8A8A8A),
            .mid = Hex(0xE6E6E6),
            .midOn = true};
  Rgb arrow = Hex(0x505050);
  if (state == kHot) {
    // Assigning a whole Face also resets the members not listed here to their defaults, so nothing
    // carries over from the normal face.
    face = {.top = Hex(0xF2F8FF),
            .bottom = Hex(0x9EC4F0),
            .border = Hex(0x5B86C5),
            .mid = Hex(0xCFE2FA),
            .midOn = true};
    arrow = Hex(0x1F3F73);
  } else if (state == kPressed) {
    face = {.top = Hex(0x9CC4F2),
            .bottom = Hex(0x4C88DC),
            .border = Hex(0x3B69AE),
            .mid = Hex(0x6FA3EA),
            .midOn = true};
    arrow = Hex(0xFFFFFF);
  }
  // The outer radius of 7.5 is almost half the width of 16, which makes that end nearly a half
  // circle, while the inner end stays close to square.
  return ScrollButtonPiece(16, 22, 7.5f, 2, face, Arrow(Direction::Up, 8, 11.5f, 8, 5), arrow,
                           kTrack);
}

}  // namespace

void AddMacOSLook(PictureList& out) {
  const Paint face = Solid(kFace);

  // The order must follow ButtonState: normal, hot, pressed.
  const Face buttons[3] = {
      kWhiteGel,
      {.top = Hex(0xEEF5FE),
       .bottom = Hex(0xA6C9F3),
       .border = Hex(0x5B86C5),
       .gloss = 0.45f,
       .mid = Hex(0xCBE0F9),
       .midOn = true},
      {.top = Hex(0xA8CBF5),
       .bottom = Hex(0x6EA6EC),
       .border = Hex(0x3B69AE),
       .gloss = 0.35f,
       .mid = Hex(0x86B6EF),
       .midOn = true},
  };
  AddKeyed(out, "MACOS_BUTTON", ButtonStrip(84, 23, 6, buttons), face);
  AddOpaque(out, "MACOS_CHECKBOX", MarkStrip([](bool c, bool e) { return Mark(c, e, false); }),
            face);
  AddKeyed(out, "MACOS_RADIOBUTTON", MarkStrip([](bool c, bool e) { return Mark(c, e, true); }),
           face);
  AddOpaque(out, "MACOS_TITLEBTN", TitleButtonStrip(17, TitleButton), face);

  const Paint title = TitleColor;
  // TitleColor ignores x, so the three sections meet without a seam whatever their widths.
  AddOpaque(out, "MACOS_TITLE_LEFT", Filled(10, kTitleHeight, title), title);
  AddOpaque(out, "MACOS_TITLE_CLIENT", Filled(8, kTitleHeight, title), title);
  AddOpaque(out, "MACOS_TITLE_RIGHT", Filled(10, kTitleHeight, title), title);

  AddOpaque(out, "MACOS_SCROLLBAR_BUTTON", ScrollButtonStrip(ScrollButton), Solid(kTrack));
  // The thumb spans y 1 to 15, leaving one row of track above and below. Its radius of 7 is half
  // of that height of 14, so the ends are full half circles.
  AddOpaque(out, "MACOS_SCROLLBAR_TRACK", ThumbStrip(11, 16, 1, 15, 7, kBlueGel, kTrack),
            Solid(kTrack));
  AddKeyed(out, "MACOS_TRACKBAR_BAR",
           GrooveStrip(45, 5, 0, 5, 2.5f,
                       {.top = Hex(0x8E8E8E),
                        .bottom = Hex(0xD4D4D4),
                        .border = Hex(0x707070),
                        .borderOpacity = 0.8f}),
           face);
  // The horizontal slider is transparent around its point and needs the key colour; the vertical
  // one is painted on the face and can be opaque.
  AddKeyed(out, "MACOS_TRACKBAR_SLIDER", Slider(true, 11, 20, 2.5f, kWhiteGel, face), face);
  AddOpaque(out, "MACOS_TRACKBAR_SLIDER_V", Slider(false, 19, 11, 2.5f, kWhiteGel, face), face);
  AddOpaque(out, "MACOS_SIDECHENNEL_BAR",
            ChannelBar(16, 21, VGradient({{0, Hex(0xF8F8F8)}, {21, Hex(0xD0D0D0)}}), Hex(0xFFFFFF),
                       Hex(0x9A9A9A)),
            face);
  AddOpaque(out, "MACOS_SIDECHENNEL_HANDLE",
            ChannelHandle(8, 44, kWhiteGel, Hex(0x505050), Hex(0xFFFFFF), Hex(0x8A8A8A), kFace),
            face);
  {
    // The form's background: pinstripes two rows apart.
    Picture bg(8, 8);
    // The stripes repeat every two rows and the tile is eight high, so copies placed one below the
    // other continue the pattern.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) bg.Put(x, y, y % 2 ? Hex(0xE3E3E3) : Hex(0xEDEDED));
    AddOpaque(out, "MACOS_FORM_BACKGROUND", bg, face);
  }
}
