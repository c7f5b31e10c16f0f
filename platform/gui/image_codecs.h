#pragma once
// Reading and writing picture files in memory: BMP (1, 4, 8, 24 and 32
// bits; uncompressed and RLE-compressed input), PNG (libpng) and JPEG
// (libjpeg). Decoders raise EInvalidGraphic for data they cannot read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TBitmap;
class TStream;

enum class TImageFileFormat { Unknown, Bmp, Png, Jpeg };

// Decoders refuse pictures of more pixels than this (a forged header must
// not make them allocate gigabytes).
constexpr std::int64_t MaxPicturePixels = std::int64_t{1} << 26;

// The format from the first bytes of a file.
TImageFileFormat DetectImageFormat(const std::uint8_t* data, std::size_t size);

// The whole file (a system path); EFOpenError when it cannot be read.
std::vector<std::uint8_t> ReadImageFile(const std::string& fileName);
// Writes the file (a system path); EFCreateError or EWriteError on failure.
void WriteImageFile(const std::string& fileName, const std::vector<std::uint8_t>& data);

// A picture file from a stream's position: a BMP file as long as its
// header says, any other picture to the end of the stream.
std::vector<std::uint8_t> ReadImageStream(TStream& stream);
void WriteImageStream(TStream& stream, const std::vector<std::uint8_t>& data);

// A BMP file of the bitmap's pixel format: pf1bit, pf4bit and pf8bit with
// their palette, pf32bit as 32 bits, every other format as 24 bits.
std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap);
// The bitmap takes the file's size and format (1/4/8-bit files stay
// indexed with their colour table; 16-bit files become pf24bit).
void DecodeBmp(const std::uint8_t* data, std::size_t size, TBitmap& bitmap);

// An 8-bit PNG file: palette for pf1bit/pf4bit/pf8bit, RGBA for pf32bit,
// RGB otherwise.
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);
// Palette pictures of up to 8 bits without transparency become pf8bit with
// their palette; pictures with an alpha channel pf32bit; the rest pf24bit.
void DecodePng(const std::uint8_t* data, std::size_t size, TBitmap& bitmap);

// A baseline JPEG file with the given quality (1..100).
std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, bool grayscale);
// The picture as pf24bit.
void DecodeJpeg(const std::uint8_t* data, std::size_t size, TBitmap& bitmap);
