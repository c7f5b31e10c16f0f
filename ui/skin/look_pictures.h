#pragma once
// The pictures of the built-in looks, compiled into the program: the
// bitmap resources the theme tables name ("MACOS_BUTTON", ...). They are
// drawn at build time by resources/skin/write_pictures.cpp; every picture is
// our own.

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/rtl/exceptions.h"

class TBitmap;

// A bitmap resource asked for by a name the program does not have.
MX_DECLARE_EXCEPTION(EResNotFound, Exception);

struct TLookPicture {
  const char* Name;
  int Width;
  int Height;
  const unsigned char* Pixels;  // R, G, B per pixel, rows top first
};

// Every picture, in the order they were drawn (look by look).
std::span<const TLookPicture> LookPictures();
// The picture of that name (letter case ignored), or null.
const TLookPicture* FindLookPicture(std::string_view Name);
// Loads the picture of that name into `Bitmap` (24 bits per pixel); raises
// EResNotFound "Resource <name> not found" when there is none, leaving the
// bitmap as it was.
void LoadBitmapResource(TBitmap& Bitmap, std::string_view Name);
