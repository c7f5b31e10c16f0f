#pragma once
// `TBitmap`: a picture in memory with a canvas to draw on.
//
// Pixels are held in one of two ways, chosen by the pixel format:
// - direct (pfDevice, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom): one
//   32-bit value per pixel laid out as a TColor (red in the low byte) with
//   the alpha in the top byte; 0xFF (opaque) except in a pf32bit picture
//   read from a file with an alpha channel (kept for saving; drawing
//   ignores it). A row is Width values, with no filler; ScanLine gives the
//   row as bytes R, G, B, A per pixel.
// - indexed (pf1bit, pf4bit, pf8bit): one byte per pixel, an index into
//   the palette (2, 16 or 256 colours). A row is Width bytes.
// A new or grown bitmap is white. Changing the pixel format converts the
// pixels: to an indexed format through the palette choice of
// color_quantizer.h (exact when the picture has few enough colours), back
// to a direct format by looking the indices up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/graphics.h"

class TCanvas;
class TStream;

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pf24bit);
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  ~TBitmap() override;

  // Copies size, format, pixels, palette and transparency of `source`.
  void Assign(const TBitmap& source);

  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  void SetWidth(int value) { SetSize(value, height_); }
  void SetHeight(int value) { SetSize(width_, value); }
  // Resizes keeping the pixels that still fit; new pixels are white.
  void SetSize(int width, int height);

  TPixelFormat GetPixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat value);
  bool IsIndexed() const { return format_ == pf1bit || format_ == pf4bit || format_ == pf8bit; }

  // The palette of an indexed bitmap (2, 16 or 256 entries), empty for a
  // direct one. Setting it on an indexed bitmap keeps the indices.
  const std::vector<TColor>& GetPalette() const { return palette_; }
  void SetPalette(std::vector<TColor> colors);

  // Transparent drawing: with Transparent set, Draw leaves out the pixels
  // of the transparent colour. In tmAuto the transparent colour is the
  // colour of the bottom-left pixel; setting a colour switches to tmFixed.
  TColor GetTransparentColor() const;
  void SetTransparentColor(TColor value);
  TTransparentMode GetTransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode value) { transparentMode_ = value; }

  // The RGB colour of a pixel (0x00BBGGRR); -1 outside the bitmap.
  TColor GetPixel(int x, int y) const;
  // Sets a pixel (the nearest palette entry in an indexed bitmap); nothing
  // outside the bitmap.
  void SetPixel(int x, int y, TColor color);
  // The row `row` (0 = top) as described above; raises EInvalidGraphic
  // for a row outside the bitmap.
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;
  // Bytes per row of ScanLine.
  int BytesPerLine() const { return IsIndexed() ? width_ : width_ * 4; }

  // The canvas that draws on this bitmap (owned by the bitmap).
  TCanvas& GetCanvas();

  // The pixel data of a direct bitmap, row after row (TColor layout plus
  // alpha); empty for an indexed one.
  std::uint32_t* Pixels32() { return pixels_.data(); }
  const std::uint32_t* Pixels32() const { return pixels_.data(); }

  void Draw(TCanvas& canvas, const TRect& rect) const override;

  // Reads a BMP, PNG or JPEG file (recognised by its first bytes); writes
  // PNG when the name ends in ".png" (any case), otherwise BMP in the
  // bitmap's pixel format (1, 4, 8 or 24 bits; pf32bit as 32 bits).
  // Failures raise EFOpenError/EFCreateError or EInvalidGraphic.
  void LoadFromFile(const std::string& fileName) override;
  void SaveToFile(const std::string& fileName) const override;
  // A complete BMP, PNG or JPEG file in memory.
  void LoadFromBytes(const std::uint8_t* data, std::size_t size);
  // The bitmap as a BMP file in memory.
  std::vector<std::uint8_t> SaveToBytes() const;
  // Streams hold BMP files, read from the stream's position.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

 private:
  friend class TCanvas;
  void ConvertPixels(TPixelFormat target);

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = pfDevice;
  std::vector<std::uint32_t> pixels_;  // direct formats
  std::vector<std::uint8_t> indices_;  // indexed formats
  std::vector<TColor> palette_;
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
  std::unique_ptr<TCanvas> canvas_;
};
