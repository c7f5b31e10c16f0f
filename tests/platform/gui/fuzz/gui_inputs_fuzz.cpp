// Fuzz target of what the window library reads from outside: form
// descriptions (the first byte even) and picture files (odd: BMP, PNG or
// JPEG, recognised by their first bytes). Any input ends in the reader's
// error or a result, never in a crash, a read outside the data, a double
// free or a stack overflow.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "platform/gui/form_reader.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/picture.h"
#include "platform/rtl/text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetScreenBackend(std::make_unique<THeadlessBackend>(TSize{1024, 768}));
  new TApplication(nullptr);
  Application->Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    // A description may name any registered class; the application and the
    // screen exist once per program and are not what is read here.
    const std::string upper = UpperCase(rest);
    if (upper.find("TAPPLICATION") != std::string::npos || upper.find("TSCREEN") != std::string::npos)
      return 0;
    auto form = std::make_unique<TForm>(nullptr);
    try {
      ReadFormDescription(form.get(), rest);
    } catch (const Exception&) {
      // EReadError, or an error of a property's value.
    }
  } else {
    TPicture picture;
    try {
      picture.LoadFromBytes(std::vector<std::uint8_t>(rest.begin(), rest.end()));
    } catch (const Exception&) {
      // Not a picture, or a damaged one.
    }
  }
  return 0;
}
