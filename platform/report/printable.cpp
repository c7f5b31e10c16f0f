/*
 * Supplies what printed controls share: measuring and breaking text, choosing a font, and turning
 * millimetre positions into page units. Text is measured on a one-pixel bitmap's canvas at a fixed
 * resolution and the result converted, so no output device affects it. A control and its band
 * refer to each other, and SetBand is where both sides of that link are changed together.
 */
#include "platform/report/printable.h"

#include "platform/gui/canvas.h"
#include "platform/report/band.h"
#include "platform/report/band_rep.h"

namespace {

constexpr int kUnitsPerInch = 2540;
constexpr int kReference = TRpTextMeasurer::ReferencePixelsPerInch;

// 600 pixels are one inch, or 2540 units; 50 pixels give 211.67, rounded to 212.
int PixelsToUnits(int pixels) {
  return static_cast<int>(std::lround(static_cast<double>(pixels) * kUnitsPerInch / kReference));
}

}  // namespace

const TFont& RpDefaultFont() {
  static const TFont font = [] {
    TFont f;
    f.SetName("Tahoma");
    f.SetSize(10);
    f.SetColor(clBlack);
    return f;
  }();
  return font;
}

// --- TRpTextMeasurer --------------------------------------------------------------

TRpTextMeasurer::TRpTextMeasurer() : bitmap_(1, 1, pf24bit) {}

// A 10 point font gives 10 * 600 / 72 = 83.33, so 83 pixels.
int TRpTextMeasurer::ReferenceHeight(const TFont& font) {
  return static_cast<int>(std::lround(font.GetSize() * kReference / 72.0));
}

// The negative height asks for an em height, not a cell height. A 10 point font becomes -353
// directly from its points; going through the rounded 83 pixels would give -351.
TFont TRpTextMeasurer::PageFont(const TFont& font, int height) {
  TFont f = font;
  f.SetHeight(height > 0 ? -static_cast<int>(std::lround(static_cast<double>(height) *
                                                         kUnitsPerInch / kReference))
                         : -static_cast<int>(std::lround(font.GetSize() * kUnitsPerInch / 72.0)));
  return f;
}

// The canvas keeps the font last set, so each measure calls this first and does not depend on the
// one before.
void TRpTextMeasurer::Select(const TFont& font, int height) {
  TFont f = font;
  f.SetHeight(-(height > 0 ? height : ReferenceHeight(font)));
  bitmap_.GetCanvas().SetFont(f);
}

int TRpTextMeasurer::TextWidth(const TFont& font, const std::string& text, int height) {
  Select(font, height);
  return PixelsToUnits(bitmap_.GetCanvas().TextWidth(text));
}

int TRpTextMeasurer::LineHeight(const TFont& font, int height) {
  Select(font, height);
  return PixelsToUnits(bitmap_.GetCanvas().GetTextMetrics().tmHeight);
}

int TRpTextMeasurer::InternalLeading(const TFont& font, int height) {
  Select(font, height);
  return PixelsToUnits(bitmap_.GetCanvas().GetTextMetrics().tmInternalLeading);
}

int TRpTextMeasurer::Ascent(const TFont& font, int height) {
  Select(font, height);
  return PixelsToUnits(bitmap_.GetCanvas().GetTextMetrics().tmAscent);
}

std::vector<std::string> TRpTextMeasurer::BreakLines(const TFont& font, const std::string& text,
                                                     int width, bool wordWrap, int height) {
  // Starts with one paragraph, so empty text still gives one empty line, and text ending in a line
  // break gives an empty last line.
  std::vector<std::string> paragraphs(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // A CR LF pair counts as one break; a lone CR or LF is a break too.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      paragraphs.emplace_back();
    } else {
      paragraphs.back() += c;
    }
  }
  if (!wordWrap) return paragraphs;
  std::vector<std::string> lines;
  for (const std::string& p : paragraphs) {
    // Greedy: each line takes words while they fit.
    const std::size_t n = p.size();
    // Returns the end of the next word, stepping over blanks before it.
    auto wordEnd = [&](std::size_t at) {
      while (at < n && p[at] == ' ') ++at;
      while (at < n && p[at] != ' ') ++at;
      return at;
    };
    std::size_t start = 0;
    // The body runs once even for an empty paragraph, which keeps blank lines in the text.
    do {
      // The first word is taken without measuring, so every pass moves forward even when a word is
      // wider than the line.
      std::size_t end = wordEnd(start);
      while (end < n) {
        const std::size_t next = wordEnd(end);
        // Measures the whole line from its start, not word by word. If "aa bb" fits and "aa bb cc"
        // does not, the lines are "aa bb" and "cc".
        if (TextWidth(font, p.substr(start, next - start), height) > width) break;
        end = next;
      }
      std::size_t trimmed = end;
      while (trimmed > start && p[trimmed - 1] == ' ') --trimmed;
      lines.push_back(p.substr(start, trimmed - start));
      start = end;
      while (start < n && p[start] == ' ') ++start;
    } while (start < n);
  }
  return lines;
}

// --- TRpPrintable -------------------------------------------------------------------

TRpPrintable::TRpPrintable(TComponent* AOwner) : TComponent(AOwner) {}

// Takes the control off its band's list, which would otherwise keep a pointer to a destroyed
// object.
TRpPrintable::~TRpPrintable() { SetBand(nullptr); }

void TRpPrintable::SetBand(TRpBand* Value) {
  // Setting the same band again must not move the control to the end of the band's list.
  if (band_ == Value) return;
  if (band_) std::erase(band_->controls_, this);
  band_ = Value;
  if (band_) band_->controls_.push_back(this);
}

void TRpPrintable::SetBounds(double ALeft, double ATop, double AWidth, double AHeight) {
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
}

TFont* TRpPrintable::Font() {
  if (parentFont_) {
    // Copy first, then clear the flag: PrintFont looks at the flag and would otherwise return the
    // control's own old font. Even a call meant only to read ends the link to the report's font.
    font_ = PrintFont();
    parentFont_ = false;
  }
  return &font_;
}

void TRpPrintable::SetFont(const TFont& Value) {
  font_ = Value;
  parentFont_ = false;
}

const TFont& TRpPrintable::PrintFont() const {
  if (!parentFont_) return font_;
  if (band_ && band_->Report()) return band_->Report()->GetFont();
  return RpDefaultFont();
}

// Adds before rounding, as PageRect does for the bottom edge, so both agree to the unit.
int TRpPrintable::NeededBottom(TRpPrintContext&) { return RpUnits(top_ + height_); }

TRect TRpPrintable::PageRect(const TRpPrintContext& Context) const {
  // Each edge from its own distance to the band, so the right edge of a
  // box at 5.3 + 169.6 mm is exactly at 174.9 mm.
  return {Context.BandLeft + RpUnits(left_), Context.BandTop + RpUnits(top_),
          Context.BandLeft + RpUnits(left_ + width_), Context.BandTop + RpUnits(top_ + height_)};
}
