// The WinXP look: a bright blue title bar with rounded upper corners and a
// light upper edge, square blue title buttons with white glyphs (the close
// button red-orange), a warm beige face, white push buttons framed in dark
// blue that glow orange under the mouse, and green check marks.

#include "resources/skin/looks.h"

namespace {

// The beige ground: it serves as the matte for most pictures below, and Mark hands it to Faded as
// the colour a disabled box fades towards.
const Rgb kFace = Hex(0xEFEBDE);
const Rgb kTrack = Hex(0xF9F9F9);
const int kTitleHeight = 29;
const int kTitleButtonTop = 5;

// Stops are rows counted from the top of the title, and the last one, 29, equals kTitleHeight.
// Between two stops the colour is blended: at y = 7, halfway from 4 to 10, it is the even mix of
// 0x2470EE and 0x115FE6.
const Paint kTitle = VGradient({{0, Hex(0x4A93FA)},
                                {1.5f, Hex(0x3A84F6)},
                                {4, Hex(0x2470EE)},
                                {10, Hex(0x115FE6)},
                                {20, Hex(0x0C58E0)},
                                {25, Hex(0x0A4FD6)},
                                {27.5f, Hex(0x0944C6)},
                                {29, Hex(0x0638A8)}});

// Paints in layers, each over the last: title background, tile, gloss, white rim, glyph. Changing
// the order would let the gloss or the tile cover the glyph.
Picture TitleButton(TitleGlyph glyph, ButtonState state) {
  Picture p(21, 21);
  // Shifts the title's gradient so that the button's y = 0 takes the title's colour at y = 5. The
  // tile's round corners then blend into the bar when the button stands 5 pixels down.
  p.FillAll([](float x, float y) { return kTitle(x, y + kTitleButtonTop); });
  const bool close = glyph == TitleGlyph::Close;
  Rgb top = close ? Hex(0xF39A7C) : Hex(0x78A6FB);
  Rgb bottom = close ? Hex(0xC7401F) : Hex(0x2A5FE2);
  if (state == kHot) {
    top = Lighter(top, 0.22f);
    bottom = Lighter(bottom, 0.18f);
  } else if (state == kPressed) {
    // The swap turns the light side to the bottom, which makes the tile look pushed in. It comes
    // before the darkening, so the stronger 0.18 applies to the colour that was at the bottom.
    std::swap(top, bottom);
    top = Darker(top, 0.18f);
    bottom = Darker(bottom, 0.1f);
  }
  // The edges run through the centres of the outermost pixels (0.5 and 20.5 of 21), where the
  // distance is zero, so the rim is antialiased against the title painted before.
  const Shape tile = RoundRect(0.5f, 0.5f, 20.5f, 20.5f, 3.5f);
  p.Fill(tile, VGradient({{1, top}, {20, bottom}}));
  // Light from the upper left.
  p.Fill(Intersect(Grow(tile, -1.5f), Circle(6, 5, 9)), Solid({255, 255, 255}), 0.18f);
  p.Fill(InnerBand(tile, 1.1f), Solid({255, 255, 255}), 0.95f);
  // A pressed glyph moves half a pixel right and down, from the picture's centre at 10.5 to 11.
  const float d = state == kPressed ? 0.5f : 0.0f;
  const float size = glyph == TitleGlyph::Help ? 10.0f : 8.5f;
  p.Fill(TitleGlyphShape(glyph, 10.5f + d, 10.5f + d, size, close ? 1.25f : 1.0f),
         Solid({255, 255, 255}));
  return p;
}

const Face kBox{.top = Hex(0xDCDAD0),
                .bottom = Hex(0xFFFFFF),
                .border = Hex(0x1C5180),
                .mid = Hex(0xF3F2EC),
                .midOn = true};

// Check boxes and radio buttons share kBox and the 13 by 13 size. A disabled one gets a face faded
// by 0.65 and a grey mark in place of the green one.
Picture Mark(bool checked, bool enabled, bool round) {
  const float fade = enabled ? 0.0f : 0.65f;
  const Face face = Faded(kBox, kFace, fade);
  if (round)
    return RadioPiece(
        13, 13, 6.5f, 6.5f, 6.3f, face, checked, 2.7f,
        enabled ? Radial(6, 5.8f, 3, Hex(0x7BE37B), Hex(0x1E961E)) : Solid(Hex(0xC6C3B4)));
  return CheckPiece(13, 13, 0, 0, 13, 13, 0, face, checked, enabled ? Hex(0x21A121) : Hex(0xC6C3B4),
                    1.25f, Solid(kFace));
}

// A state that is neither hot nor pressed keeps the first face. The arrow and its colour are the
// same in every state, and the arrow is centred in the 16 by 17 piece (8, 8.5).
Picture ScrollButton(ButtonState state) {
  Face face{.top = Hex(0xF2F6FF), .bottom = Hex(0xC3D5FC), .border = Hex(0xA3BCF3)};
  if (state == kHot)
    face = {.top = Hex(0xFDFEFF), .bottom = Hex(0xD3E1FE), .border = Hex(0x86A4EE)};
  else if (state == kPressed)
    face = {.top = Hex(0xA9C1F5), .bottom = Hex(0xC7D7FA), .border = Hex(0x7C9AE4)};
  return ScrollButtonPiece(16, 17, 2.5f, 2.5f, face, Chevron(Direction::Up, 8, 8.5f, 7, 3.6f, 1.1f),
                           Hex(0x4D6185), kTrack);
}

}  // namespace

void AddWinXPLook(PictureList& out) {
  const Paint face = Solid(kFace);

  // The second face differs from the first just by its orange glow. The third has its darker
  // colour on top, so it looks sunken.
  const Face buttons[3] = {
      {.top = Hex(0xFFFFFF),
       .bottom = Hex(0xDCD8CB),
       .border = Hex(0x24406E),
       .mid = Hex(0xF5F4EF),
       .midOn = true},
      {.top = Hex(0xFFFFFF),
       .bottom = Hex(0xDCD8CB),
       .border = Hex(0x24406E),
       .glow = Hex(0xF5B446),
       .glowWidth = 2,
       .glowOpacity = 0.9f,
       .mid = Hex(0xF5F4EF),
       .midOn = true},
      {.top = Hex(0xDEDBD0),
       .bottom = Hex(0xF4F2EB),
       .border = Hex(0x24406E),
       .mid = Hex(0xE7E5DC),
       .midOn = true},
  };
  AddOpaque(out, "WINXP_BUTTON", ButtonStrip(18, 21, 3, buttons), face);
  AddOpaque(out, "WINXP_CHECKBOX", MarkStrip([](bool c, bool e) { return Mark(c, e, false); }),
            face);
  AddKeyed(out, "WINXP_RADIOBUTTON", MarkStrip([](bool c, bool e) { return Mark(c, e, true); }),
           face);
  AddOpaque(out, "WINXP_TITLEBTN", TitleButtonStrip(21, TitleButton), face);

  // The title's outer corners lie outside the window's rounded shape.
  const Rgb outside = Hex(0x0A2A8C);
  // The left, middle and right pieces share kTitle and kTitleHeight, so their rows meet without a
  // seam. The colour `outside` goes to the two end pieces alone, as the middle has no corner.
  AddOpaque(out, "WINXP_TITLE_LEFT", TitleSection(16, kTitleHeight, kTitle, 6.5f, true, outside),
            kTitle);
  AddOpaque(out, "WINXP_TITLE_CLIENT", Filled(8, kTitleHeight, kTitle), kTitle);
  AddOpaque(out, "WINXP_TITLE_RIGHT", TitleSection(16, kTitleHeight, kTitle, 6.5f, false, outside),
            kTitle);

  AddOpaque(out, "WINXP_SCROLLBAR_BUTTON", ScrollButtonStrip(ScrollButton), Solid(kTrack));
  AddOpaque(out, "WINXP_SCROLLBAR_TRACK",
            ThumbStrip(7, 16, 0.5f, 15.5f, 2.5f,
                       {.top = Hex(0xDCE6FE),
                        .bottom = Hex(0xB4C9FA),
                        .border = Hex(0x8FAAEC),
                        .mid = Hex(0xC9D9FC),
                        .midOn = true},
                       kTrack),
            Solid(kTrack));
  AddKeyed(out, "WINXP_TRACKBAR_BAR",
           GrooveStrip(45, 8, 1, 7, 2,
                       {.top = Hex(0xC9C5B6), .bottom = Hex(0xF8F7F2), .border = Hex(0x9D998A)}),
           face);
  {
    const Face knob{.top = Hex(0xFFFFFF), .bottom = Hex(0xE1DED2), .border = Hex(0x4F6A9E)};
    // A green edge on the point.
    Picture slider = Slider(true, 11, 21, 2, knob, face);
    // The points mirror about x = 5.5, the middle of the 11-pixel width. With the pen's 0.75 the
    // tip reaches 19.3 + 0.75 = 20.05, inside the height of 21. The upright slider below uses the
    // same idea with x and y exchanged.
    slider.Fill(Stroke({{1.6f, 12.6f}, {5.5f, 19.3f}, {9.4f, 12.6f}}, 0.75f), Solid(Hex(0x2BC02B)),
                0.9f);
    AddKeyed(out, "WINXP_TRACKBAR_SLIDER", slider, face);
    Picture vslider = Slider(false, 22, 11, 2, knob, face);
    vslider.Fill(Stroke({{13.6f, 1.6f}, {21.0f, 5.5f}, {13.6f, 9.4f}}, 0.75f), Solid(Hex(0x2BC02B)),
                 0.9f);
    AddOpaque(out, "WINXP_TRACKBAR_SLIDER_V", vslider, face);
  }
  AddOpaque(out, "WINXP_SIDECHENNEL_BAR",
            ChannelBar(16, 21, VGradient({{0, Hex(0xFFFFFF)}, {21, Hex(0xC4D4F6)}}), Hex(0xFFFFFF),
                       Hex(0x7F9DB9)),
            face);
  AddOpaque(
      out, "WINXP_SIDECHENNEL_HANDLE",
      ChannelHandle(8, 44, {.top = Hex(0xFDFEFF), .bottom = Hex(0xC3D5FC), .border = Hex(0x7F9DB9)},
                    Hex(0x2E4F9B), Hex(0xFFFFFF), Hex(0x8EA6D6), kFace),
      face);
}
