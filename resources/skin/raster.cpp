/*
 * Renders small antialiased pictures in floating point. A shape is a function giving the signed
 * distance from a point to an outline, negative inside, and a paint is a function giving the
 * colour at a point; both are built by value and can be combined freely. Fill turns distance into
 * coverage and lays the paint over the pixels, which hold colour already multiplied by alpha.
 * Draw, the turning and mirroring methods and Strip then arrange finished pictures, and Flatten
 * comes last, since it settles transparency against a matte or key colour and yields plain bytes.
 */
#include "resources/skin/raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Channels stay on the 0 to 255 scale as floats: 0xE5544B gives 229, 84, 75. Bits above the lowest
// 24 are ignored.
Rgb Hex(std::uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF), static_cast<float>((rgb >> 8) & 0xFF),
          static_cast<float>(rgb & 0xFF)};
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range overshoot. Byte limits the
// channels at the very end.
Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Lighter(Rgb c, float t) { return Mix(c, {255, 255, 255}, t); }
Rgb Darker(Rgb c, float t) { return Mix(c, {0, 0, 0}, t); }

namespace {

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Distance from (px, py) to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // Position of the nearest point along the segment, as a fraction of its length. A segment of
  // zero length uses its start point, which avoids dividing by zero.
  float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  // Without the clamp the distance would be to the endless line; with it, capsules and strokes get
  // round ends.
  t = std::clamp(t, 0.0f, 1.0f);
  return Length(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
  return RoundRectSides(x0, y0, x1, y1, radius, true, true);
}

// Signed distance to a box whose upper and lower corners can be rounded separately. The radius is
// picked per sample by which half the point lies in.
Shape RoundRectSides(float x0, float y0, float x1, float y1, float radius, bool top, bool bottom) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
  return [=](float x, float y) {
    // The cap at half of each side keeps opposite corners from overlapping when the radius is too
    // large for the box.
    const float r = (y < cy ? top : bottom) ? std::min({radius, hx, hy}) : 0.0f;
    const float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    // The first term measures past a corner or side, the second is the negative depth inside. For
    // a 10 x 10 box with radius 2, the centre has qx = qy = -3 and gives 0 - 3 - 2 = -5, the true
    // distance to the nearest side.
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
  };
}

Shape Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return Length(x - cx, y - cy) - radius; };
}

Shape Capsule(float ax, float ay, float bx, float by, float radius) {
  return [=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - radius; };
}

// The points are copied into the shape, so the caller's list may go away. With fewer than two
// points there is no segment, the distance stays huge and nothing is painted.
Shape Stroke(const std::vector<std::pair<float, float>>& points, float radius) {
  return [=](float x, float y) {
    float d = 1e9f;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
      d = std::min(d, SegmentDistance(x, y, points[i].first, points[i].second, points[i + 1].first,
                                      points[i + 1].second));
    return d - radius;
  };
}

Shape Polygon(const std::vector<std::pair<float, float>>& points) {
  return [=](float x, float y) {
    float d = 1e9f;
    bool inside = false;
    const std::size_t n = points.size();
    // j trails i and starts at the last point, so the closing edge is included and the caller need
    // not repeat the first point.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      d = std::min(d, SegmentDistance(x, y, xi, yi, xj, yj));
      // Even-odd test: each edge crossed by a ray to the right flips the result. The first
      // comparison fails for horizontal edges, so the division by yj - yi never meets zero.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -d : d;
  };
}

// Angles are in degrees, counterclockwise from the right, with a0 the smaller one.
Shape Arc(float cx, float cy, float radius, float a0, float a1, float halfWidth) {
  const float r0 = a0 * std::numbers::pi_v<float> / 180, r1 = a1 * std::numbers::pi_v<float> / 180;
  return [=](float x, float y) {
    // y is negated because rows grow downwards. The angle comes out between -180 and 180 degrees
    // and is then raised by full turns until it reaches a0: with a sweep from 200 to 340, a point
    // straight below gives -90, becomes 270 and lies inside.
    float a = std::atan2(-(y - cy), x - cx);
    while (a < r0) a += 2 * std::numbers::pi_v<float>;
    if (a <= r1) return std::fabs(Length(x - cx, y - cy) - radius) - halfWidth;
    // Outside the sweep: the nearer round end.
    const float e0 = Length(x - (cx + radius * std::cos(r0)), y - (cy - radius * std::sin(r0)));
    const float e1 = Length(x - (cx + radius * std::cos(r1)), y - (cy - radius * std::sin(r1)));
    return std::min(e0, e1) - halfWidth;
  };
}

Shape Union(Shape a, Shape b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// A point is inside when it is inside both, so the larger distance decides.
Shape Intersect(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Shape Subtract(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// Keeps the strip just inside the outline. With width 1, a depth of -0.5 stays -0.5, while -2
// becomes 1 and falls outside.
Shape InnerBand(Shape s, float width) {
  return [=](float x, float y) {
    const float d = s(x, y);
    return std::max(d, -(d + width));
  };
}

Shape Grow(Shape s, float amount) {
  return [=](float x, float y) { return s(x, y) - amount; };
}

// Moves the shape by moving the sample point the opposite way.
Shape Offset(Shape s, float dx, float dy) {
  return [=](float x, float y) { return s(x - dx, y - dy); };
}

Paint Solid(Rgb c) {
  return [=](float, float) { return c; };
}

namespace {

// Needs at least one stop, with positions in ascending order. Before the first stop and after the
// last the end colours continue.
Rgb Along(const std::vector<std::pair<float, Rgb>>& stops, float t) {
  if (t <= stops.front().first) return stops.front().second;
  // A position equal to a stop takes that stop's colour, so two stops at the same position make a
  // hard step.
  for (std::size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].first) {
      const float span = stops[i].first - stops[i - 1].first;
      return Mix(stops[i - 1].second, stops[i].second,
                 span > 0 ? (t - stops[i - 1].first) / span : 1.0f);
    }
  return stops.back().second;
}

}  // namespace

// Stop positions are y coordinates in pixels, not fractions of the height.
Paint VGradient(std::vector<std::pair<float, Rgb>> stops) {
  return [stops = std::move(stops)](float, float y) { return Along(stops, y); };
}

Paint HGradient(std::vector<std::pair<float, Rgb>> stops) {
  return [stops = std::move(stops)](float x, float) { return Along(stops, x); };
}

// Beyond radius the outer colour continues; radius must be above zero because it divides.
Paint Radial(float cx, float cy, float radius, Rgb inner, Rgb outer) {
  return [=](float x, float y) {
    return Mix(inner, outer, std::min(1.0f, Length(x - cx, y - cy) / radius));
  };
}

Picture::Picture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

void Picture::Fill(const Shape& shape, const Paint& paint, float opacity) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // The edge ramp is one pixel wide: a centre lying on the outline gets 0.5, and half a pixel
      // inside it is fully covered. Opacity scales the result, so a centre on the outline at 0.55
      // gives 0.275.
      const float cover = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f) * opacity;
      if (cover <= 0) continue;
      const Rgb c = paint(px, py);
      Pixel& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
      // The new colour is multiplied by its coverage and the old one just fades, being
      // premultiplied. Two layers of 0.5 give an alpha of 0.5 + 0.5 * 0.5 = 0.75.
      p.r = c.r * cover + p.r * (1 - cover);
      p.g = c.g * cover + p.g * (1 - cover);
      p.b = c.b * cover + p.b * (1 - cover);
      p.a = cover + p.a * (1 - cover);
    }
}

// Replaces the pixel with an opaque one instead of blending; positions outside the picture are
// ignored.
void Picture::Put(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = {c.r, c.g, c.b, 1};
}

// Lays the source over this picture pixel by pixel, skipping whatever falls outside, so negative
// offsets are allowed.
void Picture::Draw(const Picture& source, int x0, int y0) {
  for (int y = 0; y < source.height_; ++y)
    for (int x = 0; x < source.width_; ++x) {
      const int tx = x0 + x, ty = y0 + y;
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      const Pixel& s = source.pixels_[static_cast<std::size_t>(y) * source.width_ + x];
      Pixel& d = pixels_[static_cast<std::size_t>(ty) * width_ + tx];
      d = {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a),
           s.a + d.a * (1 - s.a)};
    }
}

// A clockwise quarter turn: pixel (x, y) moves to (height - 1 - y, x), and width and height swap.
// In a 3 x 2 picture the top-left pixel lands at (1, 0), the new top right.
Picture Picture::RotatedRight() const {
  Picture out(height_, width_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      out.pixels_[static_cast<std::size_t>(x) * out.width_ + (height_ - 1 - y)] =
          pixels_[static_cast<std::size_t>(y) * width_ + x];
  return out;
}

Picture Picture::MirroredX() const {
  Picture out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      out.pixels_[static_cast<std::size_t>(y) * width_ + (width_ - 1 - x)] =
          pixels_[static_cast<std::size_t>(y) * width_ + x];
  return out;
}

Picture Picture::MirroredY() const {
  Picture out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      out.pixels_[static_cast<std::size_t>(height_ - 1 - y) * width_ + x] =
          pixels_[static_cast<std::size_t>(y) * width_ + x];
  return out;
}

namespace {

std::uint8_t Byte(float v) {
  // Rounds before clamping, so overshooting colours saturate instead of wrapping round. The limits
  // are long to match what lround returns, as clamp needs one type.
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

std::vector<std::uint8_t> Picture::Flatten(const Paint& matte, Rgb key) const {
  return Flatten(matte, &key);
}

std::vector<std::uint8_t> Picture::Flatten(const Paint& matte) const {
  return Flatten(matte, nullptr);
}

// Both public forms end here; a null key means that no pixel is masked. The result is three bytes
// per pixel, top row first, without row padding.
std::vector<std::uint8_t> Picture::Flatten(const Paint& matte, const Rgb* key) const {
  std::vector<std::uint8_t> out;
  out.reserve(pixels_.size() * 3);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Pixel& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
      Rgb c;
      // Masked pixels take the exact key colour, unblended, so it can be matched later. An alpha
      // of exactly 0.5 counts as covered.
      if (key && p.a < 0.5f) {
        c = *key;
      } else {
        // The matte is sampled at the same pixel centres as Fill uses, so a paint serving as both
        // fill and matte lines up row for row.
        const Rgb m = matte(x + 0.5f, y + 0.5f);
        // p's colour already carries its alpha, so just the matte is weighted.
        c = {p.r + m.r * (1 - p.a), p.g + m.g * (1 - p.a), p.b + m.b * (1 - p.a)};
      }
      out.push_back(Byte(c.r));
      out.push_back(Byte(c.g));
      out.push_back(Byte(c.b));
    }
  return out;
}

// The first piece sets the slot width and the strip's height, so the pieces should share one size;
// taller ones are cut off at the bottom. An empty list gives a default picture.
Picture Strip(const std::vector<Picture>& pieces) {
  if (pieces.empty()) return {};
  Picture out(pieces.front().Width() * static_cast<int>(pieces.size()), pieces.front().Height());
  for (std::size_t i = 0; i < pieces.size(); ++i)
    out.Draw(pieces[i], static_cast<int>(i) * pieces.front().Width(), 0);
  return out;
}
