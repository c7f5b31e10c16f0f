// The Protein look: a near-white face with a faint diagonal weave, a glossy
// vivid blue title bar carrying round pearl buttons (drawn masked over it),
// white rounded push buttons that take a blue outline under the mouse, and
// blue marks.

#include "resources/skin/looks.h"

namespace {

const Rgb kFace = Hex(0xFBFBFB);
const Rgb kTrack = Hex(0xF5F5F5);
// Ink of marks and arrows, and also the border of hot and pressed faces.
const Rgb kAccent = Hex(0x2D30C4);
const int kTitleHeight = 23;
// Title row on which the button pictures start; it shifts the matte of the masked strip in
// AddProteinLook.
const int kTitleButtonTop = 2;

// Stops are positions in rows, sampled at row centres. The short step from 11 to 11.5 puts the
// glassy break between row 10 (10.5, still the lighter blue) and row 11 (11.5, already the darker
// one). The equal stops at 22 and 23 keep the bottom line one flat colour.
const Paint kTitle = VGradient({{0, Hex(0x9B9EF3)},
                                {1, Hex(0x7276E8)},
                                {11, Hex(0x5256DB)},
                                {11.5f, Hex(0x383CCC)},
                                {21.5f, Hex(0x3034C4)},
                                {22, Hex(0x1E2190)},
                                {23, Hex(0x1E2190)}});

// Leaves everything outside the discs transparent, since the strip is added keyed. The discs go
// from the largest to the smallest, each leaving the rim of the one before visible.
Picture TitleButton(TitleGlyph glyph, ButtonState state) {
  Picture p(19, 19);
  const bool close = glyph == TitleGlyph::Close;
  Rgb inner = close ? Hex(0xFF9C90) : Hex(0xFFFFFF);
  Rgb outer = close ? Hex(0xD2352C) : Hex(0xC9CDF0);
  if (state == kHot) {
    // Painted first so that the dark disc of radius 8.2 covers its middle and a ring one pixel
    // wide remains. Its opacity of 0.6 is above the half coverage AddKeyed asks for; below 0.5 the
    // halo would turn into kKey.
    p.Fill(Circle(9.5f, 9.5f, 9.2f), Solid({255, 255, 255}), 0.6f);
    outer = Lighter(outer, 0.25f);
  } else if (state == kPressed) {
    inner = Darker(inner, 0.15f);
    outer = Darker(outer, 0.2f);
  }
  p.Fill(Circle(9.5f, 9.5f, 8.2f), Solid(Hex(0x191C78)), 0.9f);
  // The gradient's centre lies three pixels below the button's, so the inner colour glows at the
  // bottom and the outer one shades the top.
  p.Fill(Circle(9.5f, 9.5f, 7.2f), Radial(9.5f, 12.5f, 9, inner, outer));
  p.Fill(Intersect(Circle(9.5f, 9.5f, 6.4f), Circle(9.5f, 6.3f, 4.6f)), Solid({255, 255, 255}),
         0.5f);
  // The close button has a red body and takes white ink; the pale bodies of the others take the
  // accent.
  const Rgb ink = close ? Hex(0xFFFFFF) : kAccent;
  p.Fill(TitleGlyphShape(glyph, 9.5f, 9.5f, glyph == TitleGlyph::Help ? 8.0f : 6.5f, 0.95f),
         Solid(ink));
  return p;
}

const Face kBox{.top = Hex(0xFFFFFF), .bottom = Hex(0xEBEDF4), .border = Hex(0x8A8FAA)};

// Draws one mark piece. Disabled pieces mix face and ink 60% towards kFace.
Picture Mark(bool checked, bool enabled, bool round) {
  const float fade = enabled ? 0.0f : 0.6f;
  const Face face = Faded(kBox, kFace, fade);
  const Rgb ink = Mix(kAccent, kFace, fade);
  // Used for the check mark in both states but for the radio dot only when disabled. The enabled
  // dot has a gradient whose light centre (6, 5.6) lies up and left of the dot's centre (6.5,
  // 6.5).
  if (round)
    return RadioPiece(13, 13, 6.5f, 6.5f, 6.3f, face, checked, 2.7f,
                      enabled ? Radial(6, 5.6f, 3.2f, Hex(0x8D90F2), kAccent) : Solid(ink));
  // The box fills the whole piece, so the kFace background shows just at the rounded corners.
  return CheckPiece(13, 13, 0, 0, 13, 13, 2.5f, face, checked, ink, 1.2f, Solid(kFace));
}

// Draws the up button; the strip builder turns it over for the down button. The arrow keeps the
// accent colour in all states, so the state is told by the face and its border.
Picture ScrollButton(ButtonState state) {
  Face face{.top = Hex(0xFFFFFF), .bottom = Hex(0xE4E6EF), .border = Hex(0xB3B8CC)};
  if (state == kHot)
    face = {.top = Hex(0xFFFFFF), .bottom = Hex(0xDCDEF8), .border = kAccent};
  else if (state == kPressed)
    face = {.top = Hex(0xC6C9F3), .bottom = Hex(0xE0E2FA), .border = kAccent};
  return ScrollButtonPiece(16, 16, 3, 3, face, Chevron(Direction::Up, 8, 8, 7, 3.6f, 1.05f),
                           kAccent, kTrack);
}

}  // namespace

void AddProteinLook(PictureList& out) {
  const Paint face = Solid(kFace);

  // In ButtonState order. The hot face alone has an inner glow, and the pressed face runs from
  // dark to light, the reverse of the normal one, which makes it look sunken.
  const Face buttons[3] = {
      {.top = Hex(0xFFFFFF),
       .bottom = Hex(0xE2E5EE),
       .border = Hex(0xA9AEC2),
       .mid = Hex(0xF7F8FB),
       .midOn = true},
      {.top = Hex(0xFFFFFF),
       .bottom = Hex(0xE3E4FA),
       .border = kAccent,
       .glow = Hex(0x9A9DF2),
       .glowWidth = 1.5f,
       .glowOpacity = 0.55f,
       .mid = Hex(0xF6F6FE),
       .midOn = true},
      {.top = Hex(0xCDD0F5),
       .bottom = Hex(0xF2F2FD),
       .border = kAccent,
       .mid = Hex(0xE0E2F9),
       .midOn = true},
  };
  // Added opaque, so the rounded corners are filled with kFace instead of the key colour; the
  // strip therefore suits a background of that colour.
  AddOpaque(out, "PROTEIN_BUTTON", ButtonStrip(74, 21, 4, buttons), face);
  AddOpaque(out, "PROTEIN_CHECKBOX", MarkStrip([](bool c, bool e) { return Mark(c, e, false); }),
            face);
  AddKeyed(out, "PROTEIN_RADIOBUTTON", MarkStrip([](bool c, bool e) { return Mark(c, e, true); }),
           face);
  // The title buttons are drawn masked over the title: their soft edges
  // are laid over the title's colours at the rows they sit on.
  AddKeyed(out, "PROTEIN_TITLEBTN", TitleButtonStrip(19, TitleButton),
           [](float x, float y) { return kTitle(x, y + kTitleButtonTop); });

  // kTitle depends on the row alone, so sections of different widths join without a seam.
  AddOpaque(out, "PROTEIN_TITLE_LEFT", Filled(10, kTitleHeight, kTitle), kTitle);
  AddOpaque(out, "PROTEIN_TITLE_CLIENT", Filled(8, kTitleHeight, kTitle), kTitle);
  AddOpaque(out, "PROTEIN_TITLE_RIGHT", Filled(10, kTitleHeight, kTitle), kTitle);

  AddOpaque(out, "PROTEIN_SCROLLBAR_BUTTON", ScrollButtonStrip(ScrollButton), Solid(kTrack));
  // The bar runs from 0.5 to 15.5, so its edges pass through the middle of rows 0 and 15 and those
  // rows blend softly with the track.
  AddOpaque(
      out, "PROTEIN_SCROLLBAR_TRACK",
      ThumbStrip(
          7, 16, 0.5f, 15.5f, 3,
          {.top = Hex(0xE8E9FB), .bottom = Hex(0xB4B8EC), .border = Hex(0x6F73D0), .gloss = 0.25f},
          kTrack),
      Solid(kTrack));
  // Three pieces of 15 pixels. The radius of 2 is half the height, which rounds the groove's ends
  // completely.
  AddKeyed(out, "PROTEIN_TRACKBAR_BAR",
           GrooveStrip(45, 4, 0, 4, 2,
                       {.top = Hex(0xA9ADC2), .bottom = Hex(0xEDEEF3), .border = Hex(0x8A8FAA)}),
           face);
  {
    const Face knob{
        .top = Hex(0x9EA1F3), .bottom = Hex(0x2D30C4), .border = Hex(0x1E2190), .gloss = 0.35f};
    // Pointing down, the slider is transparent around its point and must be keyed; the vertical
    // one is painted on the face and is added opaque.
    AddKeyed(out, "PROTEIN_TRACKBAR_SLIDER", Slider(true, 11, 20, 2.5f, knob, face), face);
    AddOpaque(out, "PROTEIN_TRACKBAR_SLIDER_V", Slider(false, 18, 11, 2.5f, knob, face), face);
  }
  // Repeats the title's glassy break for a bar of 21 rows: row 9 (9.5) is still light, row 10
  // (10.5) is already dark.
  AddOpaque(out, "PROTEIN_SIDECHENNEL_BAR",
            ChannelBar(16, 21,
                       VGradient({{0, Hex(0x7276E8)},
                                  {10, Hex(0x5256DB)},
                                  {10.5f, Hex(0x383CCC)},
                                  {21, Hex(0x2D30C4)}}),
                       Hex(0x9B9EF3), Hex(0x1E2190)),
            face);
  AddOpaque(
      out, "PROTEIN_SIDECHENNEL_HANDLE",
      ChannelHandle(8, 44, {.top = Hex(0xFFFFFF), .bottom = Hex(0xE2E5EE), .border = Hex(0xA9AEC2)},
                    kAccent, Hex(0xFFFFFF), Hex(0xA9AEC2), kFace),
      face);
  {
    // The form's background: a faint diagonal weave.
    Picture bg(8, 8);
    // Pixels whose x + y is a multiple of 4 form the diagonals. The tile's side of 8 is a multiple
    // of 4 too, so the lines continue across copies in both directions.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) bg.Put(x, y, (x + y) % 4 == 0 ? Hex(0xF0F1F6) : kFace);
    AddOpaque(out, "PROTEIN_FORM_BACKGROUND", bg, face);
  }
}
