#pragma once
// A small antialiased painter for drawing the pictures of the built-in looks
// at build time. Shapes are signed distance functions (negative inside, in
// pixels); a pixel's coverage is taken from the distance at its centre, which
// gives smooth edges for the round shapes the looks are made of. Colours are
// 8-bit sRGB values kept as floats; pictures hold premultiplied colour and
// coverage, so translucent layers (gloss, glows) combine as expected.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct Rgb {
  float r = 0, g = 0, b = 0;
};

// 0xRRGGBB.
Rgb Hex(std::uint32_t rgb);
// a + (b - a) * t.
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Lighter(Rgb c, float t);
Rgb Darker(Rgb c, float t);

using Shape = std::function<float(float x, float y)>;
using Paint = std::function<Rgb(float x, float y)>;

// Rectangle from (x0, y0) to (x1, y1) (pixel edges) with round corners.
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
// Round corners only on the left/top/right/bottom side as chosen.
Shape RoundRectSides(float x0, float y0, float x1, float y1, float radius, bool top, bool bottom);
Shape Circle(float cx, float cy, float radius);
// A thick line with round ends.
Shape Capsule(float ax, float ay, float bx, float by, float radius);
// A thick polyline with round joints and ends.
Shape Stroke(const std::vector<std::pair<float, float>>& points, float radius);
// A filled polygon (even-odd).
Shape Polygon(const std::vector<std::pair<float, float>>& points);
// An arc of a circle drawn with a pen of the given half width, from angle a0
// to a1 (degrees, counter-clockwise from the positive x axis, y down).
Shape Arc(float cx, float cy, float radius, float a0, float a1, float halfWidth);
Shape Union(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
// The band of width `width` just inside the shape's edge.
Shape InnerBand(Shape s, float width);
// The shape grown (positive) or shrunk (negative) by `amount`.
Shape Grow(Shape s, float amount);
Shape Offset(Shape s, float dx, float dy);

Paint Solid(Rgb c);
// A gradient along y (or x) through colour stops at absolute positions.
Paint VGradient(std::vector<std::pair<float, Rgb>> stops);
Paint HGradient(std::vector<std::pair<float, Rgb>> stops);
Paint Radial(float cx, float cy, float radius, Rgb inner, Rgb outer);

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Paints the shape with the paint at the given opacity over what is there.
  void Fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
  // Paints every pixel.
  void FillAll(const Paint& paint) {
    Fill([](float, float) { return -1e9f; }, paint);
  }
  // Sets a pixel opaque.
  void Put(int x, int y, Rgb c);
  // Copies `source` with its coverage onto this picture at (x, y).
  void Draw(const Picture& source, int x, int y);
  // Turned 90 degrees clockwise.
  Picture RotatedRight() const;
  Picture MirroredX() const;
  Picture MirroredY() const;

  // The picture as opaque 24-bit pixels (R, G, B per pixel, rows top
  // first): pixels at least half covered are laid over `matte(x, y)`, the
  // others become `key` (the transparent colour of masked drawing).
  std::vector<std::uint8_t> Flatten(const Paint& matte, Rgb key) const;
  // The same with every pixel laid over the matte.
  std::vector<std::uint8_t> Flatten(const Paint& matte) const;

 private:
  std::vector<std::uint8_t> Flatten(const Paint& matte, const Rgb* key) const;

  struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied
  };
  int width_ = 0, height_ = 0;
  std::vector<Pixel> pixels_;
};

// Pieces of equal size side by side.
Picture Strip(const std::vector<Picture>& pieces);
