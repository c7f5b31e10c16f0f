#pragma once
// Shapes and painters shared by the built-in looks: glyphs of the title-bar
// buttons, arrows and check marks, bordered faces with gloss and glow, and
// the list of finished pictures each look adds to.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "resources/skin/raster.h"

// The transparent colour of masked pictures.
inline const Rgb kKey = Hex(0xFF00FF);

// A finished picture: 24-bit pixels, rows top first, R G B per pixel.
struct NamedPicture {
  std::string name;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};
using PictureList = std::vector<NamedPicture>;

// Adds an opaque picture: every pixel is laid over the matte.
void AddOpaque(PictureList& out, const std::string& name, const Picture& p, const Paint& matte);
// Adds a masked picture: pixels less than half covered become kKey, the
// others are laid over the matte (what the picture is usually drawn on).
void AddKeyed(PictureList& out, const std::string& name, const Picture& p, const Paint& matte);

// The title-bar button kinds in the order of the 18-piece strip.
enum class TitleGlyph { Menu, Help, Maximize, Restore, Minimize, Close };
inline constexpr TitleGlyph kTitleGlyphs[6] = {TitleGlyph::Menu,     TitleGlyph::Help,
                                               TitleGlyph::Maximize, TitleGlyph::Restore,
                                               TitleGlyph::Minimize, TitleGlyph::Close};
// The three states of a button picture, in strip order.
enum ButtonState { kNormal, kHot, kPressed };

// The glyph of a title-bar button in a square of side `size` centred on
// (cx, cy), drawn with a pen of half width `pen`.
Shape TitleGlyphShape(TitleGlyph glyph, float cx, float cy, float size, float pen);

enum class Direction { Up, Down, Left, Right };
// A filled triangle pointing in `dir`, `length` long along it and `width`
// across, centred on (cx, cy).
Shape Arrow(Direction dir, float cx, float cy, float width, float length);
// An open chevron of the same proportions, drawn with a pen.
Shape Chevron(Direction dir, float cx, float cy, float width, float length, float pen);
// A check mark filling a square of side `size` at (x, y).
Shape CheckMark(float x, float y, float size, float pen);

// A bordered face: a gradient fill along the face's height (or width when
// `across` is set), a one-pixel border, an optional gloss over its upper
// half and an optional inner glow.
struct Face {
  Rgb top, bottom;
  Rgb border;
  float gloss = 0;  // opacity of the white sheen on the upper half
  Rgb glow{};       // inner glow colour
  float glowWidth = 0;
  float glowOpacity = 0;
  Rgb mid{};  // optional middle stop of the fill (midOn)
  bool midOn = false;
  float borderOpacity = 1;
};

// Paints `face` inside `shape`, whose box is (x0, y0)-(x1, y1).
void PaintFace(Picture& p, const Shape& shape, float x0, float y0, float x1, float y1,
               const Face& face, bool across = false);

// --- Strip builders shared by the looks ---------------------------------

// Three push-button faces (normal, mouse over, pressed) of w x h with
// rounded corners.
Picture ButtonStrip(int w, int h, float radius, const Face (&faces)[3]);

// The 18 title-bar buttons of side `size`: control box, help, maximize,
// restore, minimize and close, each normal, mouse over and pressed.
Picture TitleButtonStrip(int size, const std::function<Picture(TitleGlyph, ButtonState)>& button);

// A mark strip of four pieces: checked, unchecked, checked disabled,
// unchecked disabled.
Picture MarkStrip(const std::function<Picture(bool checked, bool enabled)>& mark);

// Six scroll-bar buttons of a vertical bar: the up button normal, mouse
// over and pressed, then the down button likewise (the up picture turned
// upside down).
Picture ScrollButtonStrip(const std::function<Picture(ButtonState)>& upButton);

// A picture of w x h filled with one paint.
Picture Filled(int w, int h, const Paint& paint);

// --- Pieces shared by the looks ---------------------------------------------

// The face moved towards `toward` (disabled states).
Face Faded(Face f, Rgb toward, float t);

// A slider: a rounded body with a point, pointing down (for a horizontal
// track) or right (vertical track), filling w x h.
Shape Pointer(bool down, float w, float h, float radius);

// A check-box piece of w x h: the box (x0, y0)-(x1, y1) painted with
// `face`, a check mark of `ink` when checked, on `background` (null paint:
// left transparent).
Picture CheckPiece(int w, int h, float x0, float y0, float x1, float y1, float radius,
                   const Face& face, bool checked, Rgb ink, float pen, const Paint& background);
// A radio-button piece: a disc of radius r at (cx, cy) and, when checked, a
// dot of radius dot painted with `dotPaint`.
Picture RadioPiece(int w, int h, float cx, float cy, float r, const Face& face, bool checked,
                   float dot, const Paint& dotPaint);

// A scroll-bar button of a vertical bar (arrow pointing up), its outer
// (upper) end rounded with `outerRadius` and its inner end with
// `innerRadius`, on `background`, which every corner pixel keeps.
Picture ScrollButtonPiece(int w, int h, float outerRadius, float innerRadius, const Face& face,
                          const Shape& arrow, Rgb arrowColor, Rgb background);

// The thumb strip: a rounded bar over all three pieces of w x h each,
// painted along its height, on `background`.
Picture ThumbStrip(int pieceWidth, int h, float y0, float y1, float radius, const Face& face,
                   Rgb background);

// The track-bar groove strip of three pieces (w x h in all), the groove from
// row y0 to y1; outside it stays transparent (kKey once flattened).
Picture GrooveStrip(int w, int h, float y0, float y1, float radius, const Face& face);

// A side-channel title bar: the paint with a top and a bottom line.
Picture ChannelBar(int w, int h, const Paint& paint, Rgb topLine, Rgb bottomLine);

// The side-channel handle: a rounded grip with a small arrow pointing right
// and grip lines above and below it, on `background`.
Picture ChannelHandle(int w, int h, const Face& face, Rgb arrow, Rgb gripLight, Rgb gripDark,
                      Rgb background);

// A title-bar section: `paint` over w x h; `corner` rounds the top-left
// (left section) or top-right corner with that radius, the outside filled
// with `outside`.
Picture TitleSection(int w, int h, const Paint& paint, float corner, bool leftSide, Rgb outside);

// A track-bar slider of w x h: pointing down (for a horizontal bar, left
// transparent around it) or right (for a vertical bar, on `background`).
Picture Slider(bool down, int w, int h, float radius, const Face& knob, const Paint& background);
