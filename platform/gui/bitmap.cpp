/*
 * Keeps a picture in one of two stores, 32-bit colours or one palette index byte per pixel, and
 * converts, resizes, draws, loads and saves it. The format, the size, the filled store and the
 * palette must agree, so the methods that change one of them bring the others along. ConvertPixels
 * moves a picture between the stores and empties the one left behind. Loading from files and
 * streams ends in LoadFromBytes, which goes by the data's content, while saving writes BMP unless
 * a file name asks for PNG.
 */
#include "platform/gui/bitmap.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/color_quantizer.h"
#include "platform/gui/image_codecs.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

bool Indexed(TPixelFormat f) { return f == pf1bit || f == pf4bit || f == pf8bit; }

// Meant for indexed formats only: whatever is not 1-bit or 4-bit gets 256.
int PaletteSize(TPixelFormat f) { return f == pf1bit ? 2 : f == pf4bit ? 16 : 256; }

// The 16 colours of the classic 4-bit palette.
std::vector<TColor> Palette16() {
  return {clBlack, clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clSilver,
          clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
}

// The palette of a new 8-bit bitmap: the 16 classic colours, a 6x6x6
// colour cube and 24 greys.
std::vector<TColor> DefaultPalette256() {
  // 16 + 216 + 24 gives exactly the 256 entries an 8-bit palette needs. The cube steps by 51, so 5
  // * 51 reaches 255; the greys run from 10 to 240, as the cube already has black and white.
  std::vector<TColor> palette = Palette16();
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) palette.push_back(RGB(r * 51, g * 51, b * 51));
  for (int i = 1; i <= 24; ++i) palette.push_back(RGB(i * 10, i * 10, i * 10));
  return palette;
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
  // The format comes first, while there are no pixels to convert: an indexed format then has its
  // palette before SetSize looks up white in it.
  SetPixelFormat(format);
  SetSize(width, height);
}

TBitmap::TBitmap(const TBitmap& other) : TGraphic(other) { Assign(other); }

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) {
    TGraphic::operator=(other);
    Assign(other);
  }
  return *this;
}

TBitmap::~TBitmap() = default;

// The canvas is not taken over: it is made for one bitmap, and each copy makes its own when asked.
void TBitmap::Assign(const TBitmap& source) {
  if (this == &source) return;
  width_ = source.width_;
  height_ = source.height_;
  format_ = source.format_;
  pixels_ = source.pixels_;
  indices_ = source.indices_;
  palette_ = source.palette_;
  transparentColor_ = source.transparentColor_;
  transparentMode_ = source.transparentMode_;
  SetTransparent(source.GetTransparent());
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  if (IsIndexed()) {
    // New pixels take the palette entry nearest to white.
    TPaletteMapper mapper(palette_);
    std::uint8_t white = palette_.empty() ? 0 : mapper.IndexOf(clWhite);
    std::vector<std::uint8_t> next(static_cast<std::size_t>(width) * height, white);
    // Only the shared top left part survives. Going from 4x3 to 6x2 copies two rows of 4 pixels,
    // and the two new columns stay white.
    for (int y = 0; y < std::min(height, height_); ++y)
      std::copy_n(&indices_[static_cast<std::size_t>(y) * width_], std::min(width, width_),
                  &next[static_cast<std::size_t>(y) * width]);
    indices_ = std::move(next);
  } else {
    std::vector<std::uint32_t> next(static_cast<std::size_t>(width) * height, kWhite);
    for (int y = 0; y < std::min(height, height_); ++y)
      std::copy_n(&pixels_[static_cast<std::size_t>(y) * width_], std::min(width, width_),
                  &next[static_cast<std::size_t>(y) * width]);
    pixels_ = std::move(next);
  }
  // Set only now, because the copying above needs the old width to find the old rows.
  width_ = width;
  height_ = height;
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == format_) return;
  ConvertPixels(value);
}

// Rewrites the pixels for the target format. Until the last line format_ still names the old one,
// and IsIndexed() is asked about the source.
void TBitmap::ConvertPixels(TPixelFormat target) {
  std::size_t n = static_cast<std::size_t>(width_) * height_;
  if (Indexed(target)) {
    // Through direct colours, so that every indexed format is chosen anew.
    std::vector<std::uint32_t> direct;
    if (IsIndexed()) {
      direct.resize(n);
      for (std::size_t i = 0; i < n; ++i)
        direct[i] = static_cast<std::uint32_t>(palette_[indices_[i]]) | kOpaque;
    } else {
      direct = pixels_;
    }
    std::vector<TColor> palette;
    if (target == pf1bit)
      palette = {clBlack, clWhite};
    else if (target == pf4bit)
      palette = Palette16();
    else if (n == 0)
      palette = DefaultPalette256();
    else
      palette = ChoosePalette(direct.data(), n, 256);
    // Fills a palette that came out short with black, up to the full size of the format.
    palette.resize(PaletteSize(target), clBlack);
    TPaletteMapper mapper(palette);
    std::vector<std::uint8_t> indices(n);
    for (std::size_t i = 0; i < n; ++i) indices[i] = mapper.IndexOf(static_cast<TColor>(direct[i]));
    palette_ = std::move(palette);
    indices_ = std::move(indices);
    pixels_.clear();
  } else if (IsIndexed()) {
    pixels_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      pixels_[i] = static_cast<std::uint32_t>(palette_[indices_[i]]) | kOpaque;
    indices_.clear();
    palette_.clear();
  } else if (target != pf32bit) {
    for (auto& p : pixels_) p |= kOpaque;
  }
  format_ = target;
}

// The indices are left alone, so existing pixels change colour with their entries. The table
// always ends up at full size: 3 colours given to a 4-bit bitmap are followed by 13 black ones,
// and surplus colours are cut off.
void TBitmap::SetPalette(std::vector<TColor> colors) {
  if (!IsIndexed()) return;
  colors.resize(PaletteSize(format_), clBlack);
  for (auto& c : colors) c &= 0xFFFFFF;
  palette_ = std::move(colors);
}

// Without a fixed colour the first pixel of the last row decides, so the answer can change when
// that pixel is drawn over. An empty bitmap gives clDefault.
TColor TBitmap::GetTransparentColor() const {
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (Empty()) return clDefault;
  return GetPixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor value) {
  transparentColor_ = value;
  // Setting clDefault is the way back to the automatic choice.
  transparentMode_ = value == clDefault ? tmAuto : tmFixed;
}

TColor TBitmap::GetPixel(int x, int y) const {
  // -1 marks a place outside the bitmap; colours read from direct pixels have the top byte masked
  // off and cannot equal it.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  std::size_t i = static_cast<std::size_t>(y) * width_ + x;
  if (IsIndexed()) return palette_[indices_[i]];
  return static_cast<TColor>(pixels_[i] & 0xFFFFFF);
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  color = ColorToRGB(color);
  std::size_t i = static_cast<std::size_t>(y) * width_ + x;
  if (IsIndexed())
    indices_[i] = TPaletteMapper(palette_).IndexOf(color);
  else
    pixels_[i] = static_cast<std::uint32_t>(color) | kOpaque;
}

std::uint8_t* TBitmap::ScanLine(int row) {
  return const_cast<std::uint8_t*>(static_cast<const TBitmap*>(this)->ScanLine(row));
}

// Rows follow each other without padding: width_ bytes for indexed formats, even 1-bit and 4-bit
// ones, and 4 * width_ bytes for direct ones. The pointer goes into the pixel store and must not
// be kept across a change of size or format, or a load.
const std::uint8_t* TBitmap::ScanLine(int row) const {
  if (row < 0 || row >= height_) throw EInvalidGraphic("Scan line index out of range");
  if (IsIndexed()) return indices_.data() + static_cast<std::size_t>(row) * width_;
  return reinterpret_cast<const std::uint8_t*>(pixels_.data() +
                                               static_cast<std::size_t>(row) * width_);
}

TCanvas& TBitmap::GetCanvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  TRect source{0, 0, width_, height_};
  if (GetTransparent()) {
    // Leave out the transparent colour: copy through a mask of it.
    TColor key = ColorToRGB(GetTransparentColor());
    if (rect.Width() == width_ && rect.Height() == height_) {
      canvas.DrawTransparent(rect.Left, rect.Top, *this, source, key);
      return;
    }
    // Stretched in a direct format, so that no palette can shift the colours before they are
    // compared with the key.
    TBitmap stretched(rect.Width(), rect.Height(), pf24bit);
    stretched.GetCanvas().CopyBitmapRect({0, 0, rect.Width(), rect.Height()}, *this, source,
                                         cmSrcCopy);
    canvas.DrawTransparent(rect.Left, rect.Top, stretched, {0, 0, rect.Width(), rect.Height()},
                           key);
    return;
  }
  canvas.CopyBitmapRect(rect, *this, source, cmSrcCopy);
}

void TBitmap::LoadFromFile(const std::string& fileName) {
  std::vector<std::uint8_t> data = ReadImageFile(fileName);
  LoadFromBytes(data.data(), data.size());
}

void TBitmap::SaveToFile(const std::string& fileName) const {
  if (SameText(ExtractFileExt(fileName), ".png"))
    WriteImageFile(fileName, EncodePng(*this));
  else
    WriteImageFile(fileName, EncodeBmp(*this));
}

void TBitmap::LoadFromBytes(const std::uint8_t* data, std::size_t size) {
  // Decoded into a bitmap of its own, so that an exception on the way leaves this one with its old
  // picture. The transparency settings are not taken from the loaded data.
  TBitmap loaded;
  switch (DetectImageFormat(data, size)) {
    case TImageFileFormat::Bmp:
      DecodeBmp(data, size, loaded);
      break;
    case TImageFileFormat::Png:
      DecodePng(data, size, loaded);
      break;
    case TImageFileFormat::Jpeg:
      DecodeJpeg(data, size, loaded);
      break;
    default:
      throw EInvalidGraphic("Unknown picture file format");
  }
  width_ = loaded.width_;
  height_ = loaded.height_;
  format_ = loaded.format_;
  pixels_ = std::move(loaded.pixels_);
  indices_ = std::move(loaded.indices_);
  palette_ = std::move(loaded.palette_);
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() const { return EncodeBmp(*this); }

void TBitmap::LoadFromStream(TStream& stream) {
  std::vector<std::uint8_t> data = ReadImageStream(stream);
  LoadFromBytes(data.data(), data.size());
}

void TBitmap::SaveToStream(TStream& stream) const { WriteImageStream(stream, EncodeBmp(*this)); }
