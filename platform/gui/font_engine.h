#pragma once
// The fonts behind `TFont`: each face name maps to fixed font files, so
// text metrics do not depend on the machine's font configuration:
//   "Tahoma", "MS Sans Serif"  -> the metric-compatible files of fonts-wine
//   "Arial"                    -> Liberation Sans
//   "Courier New"              -> Liberation Mono
//   anything else              -> DejaVu Sans
// Each face has a policy (font_engine.cpp): its files, whether bitmap
// glyphs stored in them are used, and whether its bold file's outlines are
// really bold. Bold and italic use the family's bold and italic files where
// they exist, otherwise a synthetic form (glyphs widened by one pixel with
// one more pixel of advance; rows slanted); a bold file whose outlines are
// regular has its outline glyphs widened in code, its advances kept. Where
// the policy allows stored bitmaps and a file holds a bitmap strike for the
// size (the fonts-wine faces do for small sizes) its glyphs and advances
// are used, as crisp as on the original screens; otherwise outlines are
// rendered antialiased with the unhinted advances rounded to whole pixels.
// Either way the metrics depend only on the font files.
// Sized fonts and glyphs are cached for the life of the program; access is
// serialized.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/font.h"

struct TGlyphImage {
  int Left = 0;  // from the pen position to the first column
  int Top = 0;   // from the baseline up to the first row
  int Width = 0;
  int Height = 0;
  int Advance = 0;                     // pixels to the next pen position
  std::vector<std::uint8_t> Coverage;  // Width * Height, 0..255
};

class TSizedFont {
 public:
  virtual ~TSizedFont() = default;
  int Ascent = 0;
  int Descent = 0;
  int Height = 0;  // Ascent + Descent
  int InternalLeading = 0;
  int ExternalLeading = 0;
  int AveCharWidth = 0;
  int MaxCharWidth = 0;
  int UnderlinePosition = 0;  // below the baseline
  int UnderlineThickness = 1;
  int StrikeOutPosition = 0;  // above the baseline
  bool TrueType = false;      // the file is a TrueType outline font
  // The path of the font file in use.
  std::string FileName;

  virtual int Advance(char32_t c) = 0;
  virtual const TGlyphImage& Glyph(char32_t c) = 0;
};

// The sized font for a font description (never null; raises
// EInvalidGraphic when no font file can be read at all).
TSizedFont& GetSizedFont(const TFont& font);
// The face names drawn with files of their own, sorted (any other name is
// drawn as "DejaVu Sans").
std::vector<std::string> FontFaceNames();
