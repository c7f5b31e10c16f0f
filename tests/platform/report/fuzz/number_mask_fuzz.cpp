// Number masks with any mask text and any value: the first eight bytes are
// the value (a double, NaN and infinities included), the rest the mask.

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/report/number_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double value = 0;
  if (size >= sizeof value) {
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    size -= sizeof value;
  }
  const std::string mask(reinterpret_cast<const char*>(data), size);
  const std::string text = FormatNumberMask(mask, value);
  // Every digit printed comes from the number or a "0" of the mask.
  if (text.size() > mask.size() + 400) __builtin_trap();
  return 0;
}
