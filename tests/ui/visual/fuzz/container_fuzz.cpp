// Fuzz target of the container reader: any bytes either read as a
// container (or one item of a container file) or fail with an error of the
// reader, without reading outside the data.
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/streams.h"
#include "ui/visual/vc_container.h"

// The first byte chooses the kind (bits 0-1), the indexed form (bit 2), a
// single item of a file (bit 3) and its index (bits 4-7).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 200000) return 0;
  const std::uint8_t how = data[0];
  const auto kind = static_cast<TVcContainerKind>(how & 3);
  TMemoryStream stream;
  if (size > 1) stream.WriteBuffer(data + 1, static_cast<std::int32_t>(size - 1));
  stream.SetPosition(0);
  try {
    if (how & 8) {
      TVcCustomContainer c(kind);
      auto item = c.NewItem();
      ReadContainerItem(stream, "fuzz", kind, how >> 4, *item);
    } else {
      TVcCustomContainer c(kind);
      c.ReadFromStream(stream, (how & 4) != 0);
      if (c.Count() > static_cast<int>(size)) std::abort();
    }
  } catch (const Exception&) {
  }
  return 0;
}
