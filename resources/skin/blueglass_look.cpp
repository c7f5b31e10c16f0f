// The BlueGlass look: blue glass throughout. A deep glossy title bar with
// rounded upper corners and glass tile buttons (drawn masked over it), tall
// glass push buttons with a bright upper half, and glass marks, scroll and
// track bar pieces on a light grey face.

#include "resources/skin/looks.h"

namespace {

const Rgb kFace = Hex(0xE7E7E7);
const Rgb kTrack = Hex(0xF4F4F4);
const Rgb kEdge = Hex(0x3D5A9C);
const Rgb kInk = Hex(0x1F3F8C);
const int kTitleHeight = 33;
const int kTitleButtonTop = 6;

// The stops at 16 and 16.5 lie so close together that the light upper half breaks into the dark
// lower half instead of fading into it. The two equal stops at 32 and 33 keep the bottom edge one
// flat dark line, so they must move along with kTitleHeight.
const Paint kTitle = VGradient({{0, Hex(0x9DB5EA)},
                                {1, Hex(0x6685D2)},
                                {16, Hex(0x4C6EC4)},
                                {16.5f, Hex(0x25479E)},
                                {27, Hex(0x3457B2)},
                                {31.5f, Hex(0x5A7FD4)},
                                {32, Hex(0x142C6A)},
                                {33, Hex(0x142C6A)}});

// A glass face: a bright upper half over a deeper lower half.
Face Glass(Rgb top, Rgb split, Rgb bottom, Rgb border) {
  // PaintFace puts split halfway between top and bottom, where the gloss over the upper half also
  // ends, and the two together make the break in the glass. No glow is set here; a caller that
  // wants one adds it to the result.
  return {
      .top = top, .bottom = bottom, .border = border, .gloss = 0.35f, .mid = split, .midOn = true};
}

Picture TitleButton(TitleGlyph glyph, ButtonState state) {
  Picture p(19, 19);
  const bool close = glyph == TitleGlyph::Close;
  Rgb top = close ? Hex(0xF2A294) : Hex(0x9BB4EC);
  Rgb split = close ? Hex(0xD6533F) : Hex(0x4A6CC4);
  Rgb bottom = close ? Hex(0xE57A66) : Hex(0x6B8EDE);
  if (state == kHot) {
    top = Lighter(top, 0.2f);
    split = Lighter(split, 0.2f);
    bottom = Lighter(bottom, 0.25f);
  } else if (state == kPressed) {
    top = Darker(top, 0.2f);
    split = Darker(split, 0.25f);
    bottom = Darker(bottom, 0.2f);
  }
  // The tile stops one pixel short of the picture's edge so that the hot halo, grown by 0.9, still
  // fits: it reaches from 0.1 to 18.9. The halo has to go down before the face, which then leaves
  // only its rim in view.
  const Shape tile = RoundRect(1, 1, 18, 18, 4);
  if (state == kHot) p.Fill(Grow(tile, 0.9f), Solid({255, 255, 255}), 0.6f);
  PaintFace(p, tile, 1, 1, 18, 18, Glass(top, split, bottom, Hex(0x0F2358)));
  // Grown by -1, the tile loses the width of the border PaintFace has just drawn, so this light
  // line runs beside the border and not over it.
  p.Fill(InnerBand(Grow(tile, -1), 0.8f), Solid({255, 255, 255}), 0.3f);
  const float d = state == kPressed ? 0.5f : 0.0f;
  p.Fill(TitleGlyphShape(glyph, 9.5f + d, 9.5f + d, glyph == TitleGlyph::Help ? 8.5f : 7.0f,
                         close ? 1.15f : 1.0f),
         Solid({255, 255, 255}));
  return p;
}

const Face kBox = Glass(Hex(0xFFFFFF), Hex(0xE3EBF8), Hex(0xCBDAF2), kEdge);

Picture Mark(bool checked, bool enabled, bool round) {
  const float fade = enabled ? 0.0f : 0.6f;
  // A disabled mark goes 60 percent of the way to the window face: Faded mixes the colours and
  // takes the gloss from 0.35 down to 0.14.
  const Face face = Faded(kBox, kFace, fade);
  const Rgb ink = Mix(kInk, kFace, fade);
  if (round)
    return RadioPiece(13, 13, 6.5f, 6.5f, 6.3f, face, checked, 2.8f,
                      enabled ? Radial(6, 5.5f, 3.3f, Hex(0x9FBDF5), kInk) : Solid(ink));
  return CheckPiece(13, 13, 0, 0, 13, 13, 3, face, checked, ink, 1.2f, Solid(kFace));
}

Picture ScrollButton(ButtonState state) {
  Face face = Glass(Hex(0xF7FAFF), Hex(0xDCE6F8), Hex(0xC5D6F3), Hex(0x8EA6D8));
  if (state == kHot) face = Glass(Hex(0xF2F7FF), Hex(0xC3D7FA), Hex(0xAFC9F6), Hex(0x4A72C8));
  if (state == kPressed) face = Glass(Hex(0xB9CDF0), Hex(0x8FAFE6), Hex(0xA6C0EE), kEdge);
  // Set after the state is chosen, since each Glass call above starts again with a gloss of 0.35.
  face.gloss = 0.3f;
  return ScrollButtonPiece(17, 16, 3, 3, face, Arrow(Direction::Up, 8.5f, 8, 7, 4), kInk, kTrack);
}

}  // namespace

void AddBlueGlassLook(PictureList& out) {
  const Paint face = Solid(kFace);

  Face hot = Glass(Hex(0xF4F8FF), Hex(0xBCD2F6), Hex(0xDDE9FD), Hex(0x2A56B8));
  hot.glow = Hex(0x9CC2FF);
  hot.glowWidth = 2;
  hot.glowOpacity = 0.5f;
  // Normal, hot, pressed: ButtonStrip lays the pieces out in the order of this array.
  const Face buttons[3] = {
      Glass(Hex(0xFBFDFF), Hex(0xD6E2F5), Hex(0xE9F0FB), kEdge),
      hot,
      Glass(Hex(0xC4D6F4), Hex(0x98B7EA), Hex(0xBBD0F3), Hex(0x23448E)),
  };
  AddKeyed(out, "BLUEGLASS_BUTTON", ButtonStrip(77, 27, 5, buttons), face);
  AddOpaque(out, "BLUEGLASS_CHECKBOX", MarkStrip([](bool c, bool e) { return Mark(c, e, false); }),
            face);
  AddKeyed(out, "BLUEGLASS_RADIOBUTTON", MarkStrip([](bool c, bool e) { return Mark(c, e, true); }),
           face);
  // Edge pixels that the tile covers only in part are blended with the matte, so it must give the
  // title row behind the button: row 0 of the picture takes row 6 of the title, row 18 takes row
  // 24.
  AddKeyed(out, "BLUEGLASS_TITLEBTN", TitleButtonStrip(19, TitleButton),
           [](float x, float y) { return kTitle(x, y + kTitleButtonTop); });

  // The title's outer corners lie outside the window's rounded shape.
  const Rgb outside = Hex(0x0E1E48);
  AddOpaque(out, "BLUEGLASS_TITLE_LEFT",
            TitleSection(14, kTitleHeight, kTitle, 5.5f, true, outside), kTitle);
  // The three title sections share kTitle, which varies only from top to bottom, so neighbouring
  // sections match row by row.
  AddOpaque(out, "BLUEGLASS_TITLE_CLIENT", Filled(8, kTitleHeight, kTitle), kTitle);
  AddOpaque(out, "BLUEGLASS_TITLE_RIGHT",
            TitleSection(14, kTitleHeight, kTitle, 5.5f, false, outside), kTitle);

  AddOpaque(out, "BLUEGLASS_SCROLLBAR_BUTTON", ScrollButtonStrip(ScrollButton), Solid(kTrack));
  AddOpaque(out, "BLUEGLASS_SCROLLBAR_TRACK",
            ThumbStrip(7, 16, 0.5f, 15.5f, 3,
                       Glass(Hex(0xB3CAF2), Hex(0x6F93DE), Hex(0x9DB8EC), kEdge), kTrack),
            Solid(kTrack));
  AddKeyed(out, "BLUEGLASS_TRACKBAR_BAR",
           GrooveStrip(45, 4, 0, 4, 2,
                       {.top = Hex(0x3C5386), .bottom = Hex(0xA4B3D6), .border = Hex(0x2E3F66)}),
           face);
  {
    const Face knob = Glass(Hex(0xC1D4F5), Hex(0x5F84D8), Hex(0x8DABE8), Hex(0x1F3F8C));
    // Slider leaves the ground of the downward knob unpainted, hence the keyed entry; it fills the
    // ground of the sideways knob with the face, hence the opaque entry after it.
    AddKeyed(out, "BLUEGLASS_TRACKBAR_SLIDER", Slider(true, 11, 20, 3, knob, face), face);
    AddOpaque(out, "BLUEGLASS_TRACKBAR_SLIDER_V", Slider(false, 18, 11, 3, knob, face), face);
  }
  AddOpaque(out, "BLUEGLASS_SIDECHENNEL_BAR",
            ChannelBar(16, 21,
                       VGradient({{0, Hex(0x6685D2)},
                                  {10, Hex(0x4C6EC4)},
                                  {10.5f, Hex(0x25479E)},
                                  {21, Hex(0x4368C6)}}),
                       Hex(0x9DB5EA), Hex(0x142C6A)),
            face);
  AddOpaque(out, "BLUEGLASS_SIDECHENNEL_HANDLE",
            ChannelHandle(8, 44, Glass(Hex(0xFBFDFF), Hex(0xD6E2F5), Hex(0xC2D4F2), kEdge), kInk,
                          Hex(0xFFFFFF), Hex(0x8EA6D8), kFace),
            face);
}
