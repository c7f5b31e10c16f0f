/*
 * Looks up compiled-in pictures by name with a linear search and unpacks their three-byte pixels
 * into a 32-bit bitmap buffer.
 */
#include "ui/skin/look_pictures.h"

#include <cstdint>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/rtl/collation.h"

// Defined in the generated source.
extern const TLookPicture kLookPictures[];
extern const std::size_t kLookPictureCount;

std::span<const TLookPicture> LookPictures() { return {kLookPictures, kLookPictureCount}; }

const TLookPicture* FindLookPicture(std::string_view Name) {
  for (const TLookPicture& p : LookPictures())
    if (SameText(p.Name, Name)) return &p;
  return nullptr;
}

void LoadBitmapResource(TBitmap& Bitmap, std::string_view Name) {
  const TLookPicture* p = FindLookPicture(Name);
  // Raised before the bitmap is touched, which is what keeps its old content on failure.
  if (!p) throw EResNotFound("Resource " + std::string(Name) + " not found");
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(p->Width, p->Height);
  std::uint32_t* out = Bitmap.Pixels32();
  const unsigned char* in = p->Pixels;
  const std::size_t count = static_cast<std::size_t>(p->Width) * p->Height;
  // Red goes to the low byte and the top byte is set to 0xFF: the bytes 12 34 56 (hex) become
  // 0xFF563412.
  for (std::size_t i = 0; i < count; ++i, in += 3)
    out[i] = 0xFF000000u | in[0] | (static_cast<std::uint32_t>(in[1]) << 8) |
             (static_cast<std::uint32_t>(in[2]) << 16);
}
