#include "platform/gui/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/rtl/text.h"

namespace {

std::recursive_mutex& EngineMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) throw EInvalidGraphic("Cannot start the font renderer");
    return lib;
  }();
  return library;
}

// fonts-wine installs its files here; some systems link them into the
// TrueType folder instead.
std::string WineFont(const std::string& file) {
  for (const char* dir : {"/usr/share/wine/fonts/", "/usr/share/fonts/truetype/wine/"})
    if (std::ifstream(dir + file)) return dir + file;
  return "/usr/share/wine/fonts/" + file;
}
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// The policy of a face: its files (regular, bold, italic, bold italic; ""
// = made in code from the nearest one), whether glyphs stored as bitmaps in
// the files are used (crisp at small sizes, as on the original screens),
// and whether the bold file's glyphs are really bold. The Tahoma bold file
// of fonts-wine is bold only in part: its outlines are the regular ones, and
// its bitmaps are bold for some letters at 8 and 9 pt only. Each glyph of
// such a file that is no heavier than the regular one is made bold in
// code; the bold file's advances are kept, so text widths stay those of
// the file.
struct FacePolicy {
  std::string files[4];
  bool embeddedBitmaps = false;
  bool boldFilePartlyRegular = false;
};

FacePolicy PolicyFor(const std::string& name) {
  std::string n = AnsiLowerCase(Trim(name));
  if (n == "tahoma")
    return {{WineFont("tahoma.ttf"), WineFont("tahomabd.ttf"), "", ""}, true, true};
  if (n == "ms sans serif") return {{WineFont("ms_sans_serif.ttf"), "", "", ""}, true, false};
  if (n == "arial")
    return {{std::string(kLiberation) + "LiberationSans-Regular.ttf",
             std::string(kLiberation) + "LiberationSans-Bold.ttf",
             std::string(kLiberation) + "LiberationSans-Italic.ttf",
             std::string(kLiberation) + "LiberationSans-BoldItalic.ttf"},
            false,
            false};
  if (n == "courier new")
    return {{std::string(kLiberation) + "LiberationMono-Regular.ttf",
             std::string(kLiberation) + "LiberationMono-Bold.ttf",
             std::string(kLiberation) + "LiberationMono-Italic.ttf",
             std::string(kLiberation) + "LiberationMono-BoldItalic.ttf"},
            false,
            false};
  return {{std::string(kDejaVu) + "DejaVuSans.ttf", std::string(kDejaVu) + "DejaVuSans-Bold.ttf",
           std::string(kDejaVu) + "DejaVuSans-Oblique.ttf",
           std::string(kDejaVu) + "DejaVuSans-BoldOblique.ttf"},
          false,
          false};
}

// The faces PolicyFor names, and the one every other name gets.
const char* const kFaceNames[] = {"Arial", "Courier New", "DejaVu Sans", "MS Sans Serif", "Tahoma"};

// Coverage of a rendered or stored glyph bitmap, 0..255 per pixel.
void CopyCoverage(const FT_Bitmap& bm, TGlyphImage& image) {
  image.Width = static_cast<int>(bm.width);
  image.Height = static_cast<int>(bm.rows);
  image.Coverage.assign(static_cast<std::size_t>(image.Width) * image.Height, 0);
  for (int y = 0; y < image.Height; ++y) {
    const unsigned char* row = bm.buffer + y * bm.pitch;
    for (int x = 0; x < image.Width; ++x) {
      int v =
          bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255 : row[x];
      image.Coverage[static_cast<std::size_t>(y) * image.Width + x] = static_cast<std::uint8_t>(v);
    }
  }
}

long Ink(const TGlyphImage& g) {
  long sum = 0;
  for (std::uint8_t v : g.Coverage) sum += v;
  return sum;
}

// Synthetic bold: every pixel also covers its right neighbour.
void Embolden(TGlyphImage& g) {
  if (g.Width == 0) return;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(g.Width + 1) * g.Height, 0);
  for (int y = 0; y < g.Height; ++y)
    for (int x = 0; x <= g.Width; ++x) {
      int a = x < g.Width ? g.Coverage[static_cast<std::size_t>(y) * g.Width + x] : 0;
      int b = x > 0 ? g.Coverage[static_cast<std::size_t>(y) * g.Width + x - 1] : 0;
      out[static_cast<std::size_t>(y) * (g.Width + 1) + x] =
          static_cast<std::uint8_t>(std::max(a, b));
    }
  g.Coverage = std::move(out);
  ++g.Width;
}

// Synthetic italic: rows slanted right by a quarter of their height above
// the baseline.
void Slant(TGlyphImage& g) {
  if (g.Width == 0) return;
  auto shift = [&](int y) { return static_cast<int>(std::floor((g.Top - y - 0.5) / 4.0)); };
  int lo = shift(g.Height - 1), hi = shift(0);
  int width = g.Width + hi - lo;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * g.Height, 0);
  for (int y = 0; y < g.Height; ++y)
    for (int x = 0; x < g.Width; ++x)
      out[static_cast<std::size_t>(y) * width + x + shift(y) - lo] =
          g.Coverage[static_cast<std::size_t>(y) * g.Width + x];
  g.Coverage = std::move(out);
  g.Width = width;
  g.Left += lo;
}

class FreeTypeFont : public TSizedFont {
 public:
  // `syntheticBold`: every glyph made bold in code (one more pixel of
  // advance); `regularTwin`: the regular font of the same size, whose glyph
  // a glyph of this (bold) font must be heavier than, else it is made bold
  // in code with the file's advance kept; `bitmaps`: stored bitmap glyphs
  // used.
  FreeTypeFont(FT_Face face, int height, bool syntheticBold, bool syntheticItalic,
               TSizedFont* regularTwin, bool bitmaps)
      : face_(face),
        bold_(syntheticBold),
        italic_(syntheticItalic),
        regularTwin_(regularTwin),
        loadFlags_(bitmaps ? FT_LOAD_DEFAULT : FT_LOAD_NO_BITMAP) {
    const double units = face->units_per_EM ? face->units_per_EM : 1000;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea =
        static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    double winAscent = os2 ? os2->usWinAscent : face->ascender;
    double winDescent = os2 ? os2->usWinDescent : -face->descender;
    if (winAscent + winDescent <= 0) winAscent = units;
    double em;
    if (FT_IS_SCALABLE(face)) {
      // A negative height is the em size, a positive one the cell height.
      em = height < 0 ? -height : height * units / (winAscent + winDescent);
      if (em < 1) em = 1;
      FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
      Ascent = static_cast<int>(std::lround(winAscent * em / units));
      Descent = static_cast<int>(std::lround(winDescent * em / units));
    } else {
      // Bitmap-only faces: the strike whose character height (four fifths
      // of its cell) is nearest to the em size, or whose cell is nearest to
      // a positive height.
      int best = 0;
      double bestDistance = 1e9;
      for (int i = 0; i < face->num_fixed_sizes; ++i) {
        double cell = face->available_sizes[i].height;
        double d = height < 0 ? std::abs(cell * 4 / 5 - -height) : std::abs(cell - height);
        if (d < bestDistance) {
          best = i;
          bestDistance = d;
        }
      }
      FT_Select_Size(face, best);
      Ascent = static_cast<int>(face->size->metrics.ascender >> 6);
      Descent = static_cast<int>(-face->size->metrics.descender >> 6);
      em = height < 0 ? -height : face->available_sizes[best].height * 4 / 5;
    }
    const double scale = em / units;
    TrueType = FT_IS_SFNT(face) && FT_IS_SCALABLE(face);
    Height = Ascent + Descent;
    InternalLeading = std::max(0, Height - static_cast<int>(std::lround(em)));
    if (hhea) {
      double gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
      ExternalLeading = gap > 0 ? static_cast<int>(std::lround(gap * scale)) : 0;
    }
    if (FT_IS_SCALABLE(face)) {
      UnderlinePosition =
          std::max(1, static_cast<int>(std::lround(-face->underline_position * scale)));
      UnderlineThickness =
          std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
    } else {
      // Bitmap-only faces carry no usable underline metrics.
      UnderlinePosition = std::max(1, Descent / 2);
      UnderlineThickness = 1;
    }
    StrikeOutPosition = os2 && os2->yStrikeoutPosition > 0
                            ? static_cast<int>(std::lround(os2->yStrikeoutPosition * scale))
                            : Ascent / 3;
    AveCharWidth = Advance(U'x');
    MaxCharWidth = std::max(AveCharWidth, Advance(U'W'));
  }
  ~FreeTypeFont() override { FT_Done_Face(face_); }

  // The advance of a glyph from a bitmap strike is the strike's; of an
  // outline the unhinted advance rounded.
  int Advance(char32_t c) override {
    std::lock_guard<std::recursive_mutex> lock(EngineMutex());
    auto found = advances_.find(c);
    if (found != advances_.end()) return found->second;
    int advance = 0;
    if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, c), loadFlags_) == 0) {
      const FT_GlyphSlot slot = face_->glyph;
      if (slot->format == FT_GLYPH_FORMAT_BITMAP || !FT_IS_SCALABLE(face_))
        advance = static_cast<int>((slot->advance.x + 32) >> 6);
      else
        advance = static_cast<int>((slot->linearHoriAdvance + 0x8000) >> 16);
      if (bold_) ++advance;
    }
    advances_.emplace(c, advance);
    return advance;
  }

  const TGlyphImage& Glyph(char32_t c) override {
    std::lock_guard<std::recursive_mutex> lock(EngineMutex());
    auto found = glyphs_.find(c);
    if (found != glyphs_.end()) return found->second;
    TGlyphImage image;
    image.Advance = Advance(c);
    // The stored bitmaps are crisp for plain letters, but at small sizes
    // they draw the ring, caron and acute of the accented letters into the
    // letter ("ů" reads as "8"): those come from the outlines where the
    // file has them, smoothed in grey. The advances stay those of the
    // stored glyphs.
    auto render = [&](FT_Int32 flags) {
      if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, c), flags | FT_LOAD_TARGET_LIGHT) != 0)
        return false;
      FT_GlyphSlot slot = face_->glyph;
      if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
          FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
      image.Left = slot->bitmap_left;
      image.Top = slot->bitmap_top;
      CopyCoverage(slot->bitmap, image);
      return Ink(image) > 0;
    };
    const bool smoothed = c >= 0x80 && !(loadFlags_ & FT_LOAD_NO_BITMAP) &&
                          render(loadFlags_ | FT_LOAD_NO_BITMAP);
    if (smoothed || render(loadFlags_)) {
      if (bold_ || (regularTwin_ && Ink(image) <= Ink(regularTwin_->Glyph(c)))) Embolden(image);
      if (italic_) Slant(image);
    }
    return glyphs_.emplace(c, std::move(image)).first->second;
  }

 private:
  FT_Face face_;
  bool bold_, italic_;
  TSizedFont* regularTwin_;
  FT_Int32 loadFlags_;
  std::unordered_map<char32_t, int> advances_;
  std::unordered_map<char32_t, TGlyphImage> glyphs_;
};

FT_Face OpenFace(const std::string& file) {
  FT_Face face = nullptr;
  if (file.empty() || FT_New_Face(Library(), file.c_str(), 0, &face)) return nullptr;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  return face;
}

}  // namespace

TSizedFont& GetSizedFont(const TFont& font) {
  std::lock_guard<std::recursive_mutex> lock(EngineMutex());
  using Key = std::tuple<std::string, int, bool, bool>;
  static std::map<Key, std::unique_ptr<TSizedFont>> cache;
  const bool bold = font.GetStyle() & fsBold, italic = font.GetStyle() & fsItalic;
  const int height = font.GetHeight() == 0 ? -11 : font.GetHeight();
  Key key{AnsiLowerCase(Trim(font.GetName())), height, bold, italic};
  auto found = cache.find(key);
  if (found != cache.end()) return *found->second;

  // The wanted file, else the family's regular file with synthetic style,
  // else the fallback family.
  std::string file;
  FT_Face face = nullptr;
  bool synthBold = false, synthItalic = false, checkBold = false, bitmaps = false;
  for (const FacePolicy& family : {PolicyFor(font.GetName()), PolicyFor("")}) {
    const int wanted = (bold ? 1 : 0) + (italic ? 2 : 0);
    const int order[4][4] = {{0, -1, -1, -1}, {1, 0, -1, -1}, {2, 0, -1, -1}, {3, 1, 2, 0}};
    for (int candidate : order[wanted]) {
      if (candidate < 0) break;
      if ((face = OpenFace(family.files[candidate]))) {
        file = family.files[candidate];
        synthBold = bold && !(candidate & 1);
        synthItalic = italic && !(candidate & 2);
        checkBold = bold && (candidate & 1) && family.boldFilePartlyRegular;
        bitmaps = family.embeddedBitmaps;
        break;
      }
    }
    if (face) break;
  }
  if (!face) throw EInvalidGraphic("No font file for \"" + font.GetName() + "\"");
  TSizedFont* regularTwin = nullptr;
  if (checkBold) {
    TFont regular = font;
    regular.SetStyle(font.GetStyle() & ~fsBold);
    regularTwin = &GetSizedFont(regular);
  }
  auto sized =
      std::make_unique<FreeTypeFont>(face, height, synthBold, synthItalic, regularTwin, bitmaps);
  sized->FileName = file;
  return *cache.emplace(key, std::move(sized)).first->second;
}

std::vector<std::string> FontFaceNames() {
  return std::vector<std::string>(std::begin(kFaceNames), std::end(kFaceNames));
}
