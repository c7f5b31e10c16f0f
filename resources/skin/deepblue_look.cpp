// The DeepBlue look: a tall deep navy title bar in two bands (the caption
// band and a lower strip with a light edge), framed navy title buttons with
// white glyphs, and light steel-blue controls on a neutral grey face.

#include "resources/skin/looks.h"

namespace {

const Rgb kFace = Hex(0xE8E8E8);
const Rgb kTrack = Hex(0xF5F5F5);
const Rgb kNavy = Hex(0x24367A);
const Rgb kEdge = Hex(0x2A3A6E);
const int kTitleHeight = 32;
// With buttons 19 pixels high, this start row puts them on title rows 2 to 20, just above the dark
// dividing line in row 21. A larger value would carry that line into the button pictures, as
// TitleButton paints the title behind its tile.
const int kTitleButtonTop = 2;

// Cuts y down to a whole row, so the lines in rows 21, 22 and 31 come out flat and sharp while the
// rows between them take a gradient. For example, y = 21.5 gives row 21 and the dark line, and y =
// 23.5 gives row 23 and the lower strip. The two gradients are static, so they are built on the
// first call and then reused.
Rgb TitleColor(float x, float y) {
  static const Paint band =
      VGradient({{0, Hex(0x6F86D2)}, {1, Hex(0x4860B4)}, {8, Hex(0x344C9E)}, {21, Hex(0x1F3278)}});
  static const Paint strip = VGradient({{23, Hex(0x3E56A6)}, {31, Hex(0x22357E)}});
  const int row = static_cast<int>(y);
  if (row == 21) return Hex(0x111C48);
  if (row == 22) return Hex(0x6A80C8);
  if (row >= kTitleHeight - 1) return Hex(0x0E173D);
  return row < 21 ? band(x, y) : strip(x, y);
}

Picture TitleButton(TitleGlyph glyph, ButtonState state) {
  Picture p(19, 19);
  // The title is painted into the whole picture, shifted to the rows behind the button. No pixel
  // is left open, so the strip can be added without a key.
  p.FillAll([](float x, float y) { return TitleColor(x, y + kTitleButtonTop); });
  const bool close = glyph == TitleGlyph::Close;
  Rgb top = close ? Hex(0xE77366) : Hex(0x5D75C4);
  Rgb bottom = close ? Hex(0xA62B22) : Hex(0x2B418F);
  Rgb edge = Hex(0xA9B8E6);
  if (state == kHot) {
    top = Lighter(top, 0.2f);
    bottom = Lighter(bottom, 0.15f);
    edge = Hex(0xFFFFFF);
  } else if (state == kPressed) {
    // The swap turns the light round: a pressed tile is dark at the top and light at the bottom,
    // so it looks sunk in. The darkening after it therefore acts on what was the bottom colour.
    std::swap(top, bottom);
    top = Darker(top, 0.2f);
  }
  const Shape tile = RoundRect(0.5f, 0.5f, 18.5f, 18.5f, 3);
  p.Fill(tile, VGradient({{1, top}, {18, bottom}}));
  // A shape is negative inside, so y - 8.5 stands for everything above that height. Intersected
  // with the tile less its border, it gives a faint sheen on the upper half.
  p.Fill(Intersect(Grow(tile, -1), [](float, float y) { return y - 8.5f; }), Solid({255, 255, 255}),
         0.12f);
  p.Fill(InnerBand(tile, 1), Solid(edge), 0.85f);
  const float d = state == kPressed ? 0.5f : 0.0f;
  p.Fill(TitleGlyphShape(glyph, 9.5f + d, 9.5f + d, glyph == TitleGlyph::Help ? 9.0f : 7.5f,
                         close ? 1.15f : 0.95f),
         Solid({255, 255, 255}));
  return p;
}

const Face kBox{.top = Hex(0xFFFFFF), .bottom = Hex(0xD9DFEE), .border = kEdge};

Picture Mark(bool checked, bool enabled, bool round) {
  const float fade = enabled ? 0.0f : 0.6f;
  // Only the face fades when the mark is disabled; the dot and the tick change to a fixed grey
  // instead.
  const Face face = Faded(kBox, kFace, fade);
  if (round)
    return RadioPiece(
        13, 13, 6.5f, 6.5f, 6.3f, face, checked, 2.7f,
        enabled ? Radial(6, 5.6f, 3.2f, Hex(0x6F8AE0), Hex(0x1E2F75)) : Solid(Hex(0xA8AEBE)));
  return CheckPiece(13, 13, 0, 0, 13, 13, 2, face, checked, enabled ? kNavy : Hex(0xA8AEBE), 1.2f,
                    Solid(kFace));
}

Picture ScrollButton(ButtonState state) {
  Face face{.top = Hex(0xF8F9FD), .bottom = Hex(0xD0D8EB), .border = Hex(0x8592BA)};
  if (state == kHot)
    face = {.top = Hex(0xFFFFFF), .bottom = Hex(0xC4D3F4), .border = Hex(0x3B5BC4)};
  else if (state == kPressed)
    face = {.top = Hex(0xAAB9DF), .bottom = Hex(0xC9D2EA), .border = kEdge};
  // Only the button pointing up is drawn; ScrollButtonStrip flips it to get the one pointing down.
  return ScrollButtonPiece(16, 16, 2, 2, face, Arrow(Direction::Up, 8, 8, 7, 4), kEdge, kTrack);
}

}  // namespace

void AddDeepBlueLook(PictureList& out) {
  const Paint face = Solid(kFace);

  // Normal, hot, pressed, as ButtonStrip lays them out. The pressed face runs from dark to light,
  // the reverse of the other two, and sets no gloss.
  const Face buttons[3] = {
      {.top = Hex(0xFFFFFF),
       .bottom = Hex(0xC8D1E6),
       .border = kEdge,
       .gloss = 0.2f,
       .mid = Hex(0xECEFF7),
       .midOn = true},
      {.top = Hex(0xFFFFFF),
       .bottom = Hex(0xB3C5EE),
       .border = Hex(0x3B5BC4),
       .gloss = 0.2f,
       .glow = Hex(0x8FB0F5),
       .glowWidth = 2,
       .glowOpacity = 0.55f,
       .mid = Hex(0xE2EAFB),
       .midOn = true},
      {.top = Hex(0xB5C2E2),
       .bottom = Hex(0xE1E6F3),
       .border = Hex(0x1E2C5C),
       .mid = Hex(0xCBD4EB),
       .midOn = true},
  };
  AddOpaque(out, "DEEPBLUE_BUTTON", ButtonStrip(74, 21, 3, buttons), face);
  AddOpaque(out, "DEEPBLUE_CHECKBOX", MarkStrip([](bool c, bool e) { return Mark(c, e, false); }),
            face);
  AddKeyed(out, "DEEPBLUE_RADIOBUTTON", MarkStrip([](bool c, bool e) { return Mark(c, e, true); }),
           face);
  // TitleButton has already painted every pixel, so the matte given here does not show.
  AddOpaque(out, "DEEPBLUE_TITLEBTN", TitleButtonStrip(19, TitleButton), face);

  const Paint title = TitleColor;
  // This title bar has square corners, so its end sections are plain fills like the middle one and
  // need no colour for the area outside a corner.
  AddOpaque(out, "DEEPBLUE_TITLE_LEFT", Filled(10, kTitleHeight, title), title);
  AddOpaque(out, "DEEPBLUE_TITLE_CLIENT", Filled(8, kTitleHeight, title), title);
  AddOpaque(out, "DEEPBLUE_TITLE_RIGHT", Filled(10, kTitleHeight, title), title);

  AddOpaque(out, "DEEPBLUE_SCROLLBAR_BUTTON", ScrollButtonStrip(ScrollButton), Solid(kTrack));
  AddOpaque(out, "DEEPBLUE_SCROLLBAR_TRACK",
            ThumbStrip(7, 16, 0.5f, 15.5f, 2.5f,
                       {.top = Hex(0xD9E0F4),
                        .bottom = Hex(0xA7B6DE),
                        .border = Hex(0x6474A8),
                        .mid = Hex(0xC0CCEB),
                        .midOn = true},
                       kTrack),
            Solid(kTrack));
  AddKeyed(out, "DEEPBLUE_TRACKBAR_BAR",
           GrooveStrip(45, 4, 0, 4, 2,
                       {.top = Hex(0x58658A), .bottom = Hex(0xB8BFD4), .border = Hex(0x3E4A6E)}),
           face);
  {
    const Face knob{
        .top = Hex(0x8398E0), .bottom = Hex(0x2C418F), .border = Hex(0x1B2A66), .gloss = 0.3f};
    AddKeyed(out, "DEEPBLUE_TRACKBAR_SLIDER", Slider(true, 11, 20, 2, knob, face), face);
    AddOpaque(out, "DEEPBLUE_TRACKBAR_SLIDER_V", Slider(false, 18, 11, 2, knob, face), face);
  }
  // ChannelBar overwrites rows 0 and 20 with the two line colours, so the gradient shows only in
  // rows 1 to 19.
  AddOpaque(out, "DEEPBLUE_SIDECHENNEL_BAR",
            ChannelBar(16, 21, VGradient({{0, Hex(0x4C64B2)}, {21, Hex(0x203278)}}), Hex(0x7A90D6),
                       Hex(0x111C48)),
            face);
  AddOpaque(
      out, "DEEPBLUE_SIDECHENNEL_HANDLE",
      ChannelHandle(8, 44, {.top = Hex(0x5D75C4), .bottom = Hex(0x22357E), .border = Hex(0x111C48)},
                    Hex(0xFFFFFF), Hex(0x8EA2E0), Hex(0x18255A), kFace),
      face);
}
