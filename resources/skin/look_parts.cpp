/*
 * Draws the parts from which a look's pictures are put together and adds the finished pictures to
 * the output list. Shapes are functions of x and y that are negative inside, which lets glyphs,
 * arrows and faces be combined by union, intersection and subtraction. PaintFace does the shading
 * for the buttons, marks, thumbs, grooves, handles and knobs. The strip functions set the states
 * of a control side by side in a fixed order, some by calling back into the look for each piece.
 * AddOpaque or AddKeyed comes last and flattens the result onto a matte.
 */
#include "resources/skin/look_parts.h"

#include <algorithm>
#include <stdexcept>

// Where the picture is not fully covered, the matte shows through, so it should match the ground
// the control is drawn on. Entries are appended as they come, with no check for a name already in
// the list.
void AddOpaque(PictureList& out, const std::string& name, const Picture& p, const Paint& matte) {
  out.push_back({name, p.Width(), p.Height(), p.Flatten(matte)});
}

// Passes kKey to Flatten as well, for pictures whose uncovered pixels are to be masked when drawn.
// The matte still matters for pixels covered in part, such as the soft edge of a rounded corner.
void AddKeyed(PictureList& out, const std::string& name, const Picture& p, const Paint& matte) {
  out.push_back({name, p.Width(), p.Height(), p.Flatten(matte, kKey)});
}

// Lays the glyph out in a square of the given size around (cx, cy). The pen is half the thickness
// of a line, which is why the bars of Minimize and Menu are drawn in by one pen at each end: their
// round ends then stay within the square. The arms of Close run from corner to corner and
// overshoot it by one pen.
Shape TitleGlyphShape(TitleGlyph glyph, float cx, float cy, float size, float pen) {
  const float h = size / 2;
  const float l = cx - h, t = cy - h, r = cx + h, b = cy + h;
  switch (glyph) {
    case TitleGlyph::Close:
      return Union(Capsule(l, t, r, b, pen), Capsule(l, b, r, t, pen));
    case TitleGlyph::Minimize:
      return Capsule(l + pen, b - pen, r - pen, b - pen, pen);
    case TitleGlyph::Maximize: {
      // A window outline with a heavier top edge.
      const float side = std::max(1.0f, pen * 1.2f), band = 2 * side;
      return Subtract(RoundRect(l, t, r, b, 0.6f),
                      RoundRect(l + side, t + band, r - side, b - side, 0.2f));
    }
    case TitleGlyph::Restore: {
      // Two overlapping windows: the back one up and right.
      const float s = size * 0.72f, side = std::max(1.0f, pen * 1.1f), band = 2 * side;
      const Shape front = RoundRect(l, b - s, l + s, b, 0.5f);
      const Shape frontHole = RoundRect(l + side, b - s + band, l + s - side, b - side, 0.2f);
      const Shape back = RoundRect(r - s, t, r, t + s, 0.5f);
      const Shape backHole = RoundRect(r - s + side, t + band, r - side, t + s - side, 0.2f);
      // The back window loses the whole front window, grown by one side width, not just its
      // outline. This keeps the back from showing through the hole of the front and leaves a gap
      // between the two.
      return Union(Subtract(front, frontHole),
                   Subtract(Subtract(back, backHole), Grow(front, side)));
    }
    case TitleGlyph::Help: {
      const float rr = size * 0.27f;
      // Places the arc so that its outer edge, one radius and one pen above the centre, just
      // touches the top of the square.
      const float acy = t + rr + pen;
      const Shape hook = Arc(cx, acy, rr, -55, 190, pen);
      // 0.57 and 0.82 are about the cosine and sine of 55 degrees, so the stem starts where the
      // hook ends at -55. If the angle changes, these factors must follow it or the two parts come
      // away from each other.
      const float ex = cx + rr * 0.57f, ey = acy + rr * 0.82f;
      const Shape stem = Stroke({{ex, ey}, {cx, acy + rr * 1.35f}, {cx, b - size * 0.26f}}, pen);
      const Shape dot = Circle(cx, b - pen * 1.1f, pen * 1.25f);
      return Union(Union(hook, stem), dot);
    }
    case TitleGlyph::Menu:
      return Union(Union(Capsule(l + pen, t + size * 0.2f, r - pen, t + size * 0.2f, pen),
                         Capsule(l + pen, cy, r - pen, cy, pen)),
                   Capsule(l + pen, b - size * 0.2f, r - pen, b - size * 0.2f, pen));
  }
  // Reached only for a value outside the enum's cases; a circle of radius 0 stands for an empty
  // shape.
  return Circle(cx, cy, 0);
}

// The width is the base of the triangle and the length runs from base to tip, whatever the
// direction; (cx, cy) is the middle of the length. For example, Up at (8.5, 8) with width 7 and
// length 4 has its base from (5, 10) to (12, 10) and its tip at (8.5, 6).
Shape Arrow(Direction dir, float cx, float cy, float width, float length) {
  const float w = width / 2, l = length / 2;
  switch (dir) {
    case Direction::Up:
      return Polygon({{cx - w, cy + l}, {cx + w, cy + l}, {cx, cy - l}});
    case Direction::Down:
      return Polygon({{cx - w, cy - l}, {cx + w, cy - l}, {cx, cy + l}});
    case Direction::Left:
      return Polygon({{cx + l, cy - w}, {cx + l, cy + w}, {cx - l, cy}});
    case Direction::Right:
      return Polygon({{cx - l, cy - w}, {cx - l, cy + w}, {cx + l, cy}});
  }
  return Circle(cx, cy, 0);
}

// Uses the same box as Arrow but leaves the base open. The line is centred on the points, so it
// reaches about one pen beyond the box.
Shape Chevron(Direction dir, float cx, float cy, float width, float length, float pen) {
  const float w = width / 2, l = length / 2;
  switch (dir) {
    case Direction::Up:
      return Stroke({{cx - w, cy + l}, {cx, cy - l}, {cx + w, cy + l}}, pen);
    case Direction::Down:
      return Stroke({{cx - w, cy - l}, {cx, cy + l}, {cx + w, cy - l}}, pen);
    case Direction::Left:
      return Stroke({{cx + l, cy - w}, {cx - l, cy}, {cx + l, cy + w}}, pen);
    case Direction::Right:
      return Stroke({{cx - l, cy - w}, {cx + l, cy}, {cx - l, cy + w}}, pen);
  }
  return Circle(cx, cy, 0);
}

Shape CheckMark(float x, float y, float size, float pen) {
  return Stroke({{x + size * 0.12f, y + size * 0.52f},
                 {x + size * 0.40f, y + size * 0.80f},
                 {x + size * 0.90f, y + size * 0.16f}},
                pen);
}

// The shape says where to paint, while the box x0 to y1 sets the run of the gradient and the
// sheen, so the box should enclose the shape. With across set, the light runs from left to right
// instead of from top to bottom. The layers build on one another: gradient, glow, sheen, and last
// the border, which covers the outer edge of what lies under it.
void PaintFace(Picture& p, const Shape& shape, float x0, float y0, float x1, float y1,
               const Face& face, bool across) {
  std::vector<std::pair<float, Rgb>> stops;
  const float a = across ? x0 : y0, b = across ? x1 : y1;
  stops.push_back({a, face.top});
  if (face.midOn) stops.push_back({(a + b) / 2, face.mid});
  stops.push_back({b, face.bottom});
  p.Fill(shape, across ? HGradient(stops) : VGradient(stops));
  // Grown by -1, the shape starts inside the border, so the glow is not hidden when the border is
  // painted.
  if (face.glowOpacity > 0)
    p.Fill(InnerBand(Grow(shape, -1), face.glowWidth), Solid(face.glow), face.glowOpacity);
  if (face.gloss > 0) {
    // The sheen: the upper half of the face inside the border, fading down.
    const float mid = across ? (x0 + x1) / 2 : (y0 + y1) / 2;
    const Shape upper = across ? Shape([=](float x, float) { return x - mid; })
                               : Shape([=](float, float y) { return y - mid; });
    const Shape sheen = Intersect(Grow(shape, -1), upper);
    // The second layer ends 45 percent of the way from the start to the middle. For a face from 0
    // to 27 the middle is 13.5, so the first layer covers down to 13.5 and the second, at half the
    // gloss, down to about 6.1.
    const float from = across ? x0 : y0;
    p.Fill(sheen, Solid({255, 255, 255}), face.gloss);
    // A second, fainter layer near the top deepens the curve of the light.
    const Shape top =
        across ? Shape([=](float x, float) { return x - (from + (mid - from) * 0.45f); })
               : Shape([=](float, float y) { return y - (from + (mid - from) * 0.45f); });
    p.Fill(Intersect(sheen, top), Solid({255, 255, 255}), face.gloss * 0.5f);
  }
  p.Fill(InnerBand(shape, 1), Solid(face.border), face.borderOpacity);
}

Picture ButtonStrip(int w, int h, float radius, const Face (&faces)[3]) {
  std::vector<Picture> pieces;
  for (const Face& face : faces) {
    Picture p(w, h);
    PaintFace(p, RoundRect(0, 0, static_cast<float>(w), static_cast<float>(h), radius), 0, 0,
              static_cast<float>(w), static_cast<float>(h), face);
    pieces.push_back(p);
  }
  return Strip(pieces);
}

// Goes through the glyphs in the order of kTitleGlyphs, with normal, hot and pressed for each, so
// a piece has the index 3 * glyph + state. The hot piece of the third glyph is 2 * 3 + 1 = 7,
// counted from 0.
Picture TitleButtonStrip(int size, const std::function<Picture(TitleGlyph, ButtonState)>& button) {
  std::vector<Picture> pieces;
  for (TitleGlyph glyph : kTitleGlyphs)
    for (ButtonState state : {kNormal, kHot, kPressed}) {
      Picture p = button(glyph, state);
      // A piece of another size would break the even spacing of the strip, so it is refused with
      // an exception while the pictures are being built.
      if (p.Width() != size || p.Height() != size) throw std::runtime_error("title button size");
      pieces.push_back(p);
    }
  return Strip(pieces);
}

Picture MarkStrip(const std::function<Picture(bool checked, bool enabled)>& mark) {
  // The enabled pair comes first, then the disabled pair, each with the checked piece before the
  // unchecked one.
  return Strip({mark(true, true), mark(false, true), mark(true, false), mark(false, false)});
}

Picture ScrollButtonStrip(const std::function<Picture(ButtonState)>& upButton) {
  std::vector<Picture> pieces;
  for (ButtonState state : {kNormal, kHot, kPressed}) pieces.push_back(upButton(state));
  // The flip turns the whole piece, shading included. ScrollButtonPiece shades from left to right,
  // so the light stays on the same side and only the arrow and the corner radii change ends.
  for (ButtonState state : {kNormal, kHot, kPressed}) pieces.push_back(upButton(state).MirroredY());
  return Strip(pieces);
}

Picture Filled(int w, int h, const Paint& paint) {
  Picture p(w, h);
  p.FillAll(paint);
  return p;
}

// Works on its own copy, so the caller's face is unchanged. A t of 0 keeps the face as it is; a t
// of 1 leaves one flat colour without gloss or glow.
Face Faded(Face f, Rgb toward, float t) {
  f.top = Mix(f.top, toward, t);
  f.mid = Mix(f.mid, toward, t);
  f.bottom = Mix(f.bottom, toward, t);
  f.border = Mix(f.border, toward, t);
  f.gloss *= 1 - t;
  f.glowOpacity *= 1 - t;
  return f;
}

// The body ends at 62 percent of the length but the point begins at 55, and this overlap keeps a
// gap from opening between them. At 11 x 20 pointing down, the body ends at 12.4, the point starts
// at 11 and the tip lies at 19.7.
Shape Pointer(bool down, float w, float h, float radius) {
  if (down)
    return Union(RoundRect(0.5f, 0.5f, w - 0.5f, h * 0.62f, radius),
                 Polygon({{0.5f, h * 0.55f}, {w - 0.5f, h * 0.55f}, {w / 2, h - 0.3f}}));
  return Union(RoundRect(0.5f, 0.5f, w * 0.62f, h - 0.5f, radius),
               Polygon({{w * 0.55f, 0.5f}, {w * 0.55f, h - 0.5f}, {w - 0.3f, h / 2}}));
}

Picture CheckPiece(int w, int h, float x0, float y0, float x1, float y1, float radius,
                   const Face& face, bool checked, Rgb ink, float pen, const Paint& background) {
  Picture p(w, h);
  // An empty paint leaves the area around the box uncovered, for a picture that is to be keyed.
  if (background) p.FillAll(background);
  PaintFace(p, RoundRect(x0, y0, x1, y1, radius), x0, y0, x1, y1, face);
  const float size = std::min(x1 - x0, y1 - y0);
  if (checked)
    p.Fill(CheckMark(x0 + size * 0.12f, y0 + size * 0.14f, size * 0.76f, pen), Solid(ink));
  return p;
}

Picture RadioPiece(int w, int h, float cx, float cy, float r, const Face& face, bool checked,
                   float dot, const Paint& dotPaint) {
  Picture p(w, h);
  PaintFace(p, Circle(cx, cy, r), cx - r, cy - r, cx + r, cy + r, face);
  if (checked) p.Fill(Circle(cx, cy, dot), dotPaint);
  return p;
}

Picture ScrollButtonPiece(int w, int h, float outerRadius, float innerRadius, const Face& face,
                          const Shape& arrow, Rgb arrowColor, Rgb background) {
  Picture p(w, h);
  p.FillAll(Solid(background));
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Half a pixel in from every side, so that each corner pixel keeps the
  // background (drawing may mask the picture with its first pixel).
  const Shape outer = RoundRect(0.5f, 0.5f, fw - 0.5f, fh - 0.5f, outerRadius);
  const Shape inner = RoundRect(0.5f, 0.5f, fw - 0.5f, fh - 0.5f, innerRadius);
  // The upper half takes the outer radius and the lower half the inner one, so a button may be
  // rounder at its outer end. Both shapes have the same straight sides, so the halves join cleanly
  // at mid-height.
  const Shape shape = [=](float x, float y) { return y < fh / 2 ? outer(x, y) : inner(x, y); };
  PaintFace(p, shape, 0, 0, fw, fh, face, true);
  p.Fill(arrow, Solid(arrowColor));
  return p;
}

Picture ThumbStrip(int pieceWidth, int h, float y0, float y1, float radius, const Face& face,
                   Rgb background) {
  // One rounded bar is drawn across all three pieces, so the first and last carry the round ends
  // and the middle one is plain. With pieces of 7 the bar is 21 wide and the middle piece is
  // columns 7 to 13.
  const int w = 3 * pieceWidth;
  Picture p(w, h);
  p.FillAll(Solid(background));
  PaintFace(p, RoundRect(0.5f, y0, w - 0.5f, y1, radius), 0, y0, static_cast<float>(w), y1, face);
  return p;
}

Picture GrooveStrip(int w, int h, float y0, float y1, float radius, const Face& face) {
  Picture p(w, h);
  // The ends stay clear of the first and last column's corner pixels,
  // which keep the transparent colour.
  PaintFace(p, RoundRect(0.5f, y0, w - 0.5f, y1, radius), 0, y0, static_cast<float>(w), y1, face);
  return p;
}

Picture ChannelBar(int w, int h, const Paint& paint, Rgb topLine, Rgb bottomLine) {
  Picture p = Filled(w, h, paint);
  // The lines are put in after the fill and replace the paint in the first and last row.
  for (int x = 0; x < w; ++x) {
    p.Put(x, 0, topLine);
    p.Put(x, h - 1, bottomLine);
  }
  return p;
}

Picture ChannelHandle(int w, int h, const Face& face, Rgb arrow, Rgb gripLight, Rgb gripDark,
                      Rgb background) {
  Picture p(w, h);
  p.FillAll(Solid(background));
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  PaintFace(p, RoundRect(0, 0, fw, fh, 3), 0, 0, fw, fh, face, true);
  p.Fill(Arrow(Direction::Right, fw / 2, fh / 2, 6, 3.5f), Solid(arrow));
  // Three grip lines lie on each side of the arrow, each a light row just under a dark one. At a
  // height of 44 the middle is 22, so d = 7 gives y = 15, with the dark line in row 14 and the
  // light one in row 15. The handle must be at least 28 high for the outermost pair to fit.
  for (float d : {7.0f, 10.0f, 13.0f}) {
    for (float y : {fh / 2 - d, fh / 2 + d}) {
      p.Fill(Capsule(2.5f, y + 0.5f, fw - 2.5f, y + 0.5f, 0.5f), Solid(gripLight));
      p.Fill(Capsule(2.5f, y - 0.5f, fw - 2.5f, y - 0.5f, 0.5f), Solid(gripDark));
    }
  }
  return p;
}

Picture TitleSection(int w, int h, const Paint& paint, float corner, bool leftSide, Rgb outside) {
  Picture p(w, h);
  p.FillAll(Solid(outside));
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Without a corner the paint covers the whole section, and the outside colour put down above
  // disappears.
  if (corner <= 0) {
    p.FillAll(paint);
    return p;
  }
  // The rounded corner is that of the window's shape; the shape's other
  // corner lies far outside the section.
  const Shape shape =
      leftSide ? RoundRectSides(0, 0, fw + 4 * corner, fh + 4 * corner, corner, true, false)
               : RoundRectSides(-4 * corner, 0, fw, fh + 4 * corner, corner, true, false);
  p.Fill(shape, paint);
  return p;
}

Picture Slider(bool down, int w, int h, float radius, const Face& knob, const Paint& background) {
  Picture p(w, h);
  // Only the sideways knob gets a background; the downward one stays uncovered around its point
  // and has to be added keyed.
  if (!down) p.FillAll(background);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Passing down as the across argument shades the knob at right angles to the way it points: left
  // to right when it points down, top to bottom when it points right.
  PaintFace(p, Pointer(down, fw, fh, radius), 0, 0, fw, fh, knob, down);
  return p;
}
