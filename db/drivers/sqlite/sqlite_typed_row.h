#pragma once
// What the driver and the interface library over the engine share of a row
// read typed: the value as the engine holds it, and the old interface's
// text coding of a blob. Both sides of the library boundary include this,
// so the value's layout is one.

#include <cstddef>
#include <cstdint>
#include <string>

// A value of a row read typed (sqlite_step_values, sqlite_row_values): the
// engine's own kind of the value (the engine's type numbers) and the value
// itself, straight from the engine's buffers (a text or blob is valid until
// the machine steps again or ends; a text has a zero byte after its Length
// bytes).
enum TSQLiteValueKind : int32_t { svInteger = 1, svFloat = 2, svText = 3, svBlob = 4, svNull = 5 };
struct TSQLiteValue {
  TSQLiteValueKind Kind;
  int32_t Length;
  union {
    int64_t Integer;
    double Float;
    const char* Bytes;
  };
};
static_assert(sizeof(TSQLiteValue) == 16);

// The old interface's text of a blob: a zero byte as "%0", "%" as "%%".
inline void SQLiteBlobText(const char* bytes, size_t size, std::string& text) {
  text.clear();
  text.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\0') {
      text += "%0";
    } else {
      if (bytes[i] == '%') text += '%';
      text += bytes[i];
    }
  }
}
