#pragma once
// `TFont`: the description of a font (face name, size, style, colour,
// character set). Size is in points and Height in pixels; at the screen's
// 96 pixels per inch Height = -MulDiv(Size, 96, 72), a negative height
// giving the character height without internal leading and a positive one
// the whole cell height. The faces are drawn from fixed font files (see
// font_engine.h), so text metrics are the same on every machine.

#include <string>

#include "platform/gui/graphics.h"

class TFont {
 public:
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& value) { name_ = value; }
  int GetSize() const;
  void SetSize(int points);
  int GetHeight() const { return height_; }
  void SetHeight(int pixels) { height_ = pixels; }
  TFontStyles GetStyle() const { return style_; }
  void SetStyle(TFontStyles value) { style_ = value; }
  TColor GetColor() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  TFontCharset GetCharset() const { return charset_; }
  void SetCharset(TFontCharset value) { charset_ = value; }
  // The direction of the text's baseline in tenths of a degree counter-
  // clockwise from the x axis (0 = ordinary text). TextOut turns the line
  // about its starting point; the other text routines ignore it.
  int GetOrientation() const { return orientation_; }
  void SetOrientation(int tenths) { orientation_ = tenths; }

  void Assign(const TFont& source) { *this = source; }
  friend bool operator==(const TFont&, const TFont&) = default;

 private:
  std::string name_ = "MS Sans Serif";
  int height_ = -11;  // 8 points
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  TFontCharset charset_ = DEFAULT_CHARSET;
  int orientation_ = 0;
};

// a * b / c rounded to the nearest integer (halves away from zero); -1 when
// c is 0.
int MulDiv(int a, int b, int c);
