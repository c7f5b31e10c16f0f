// Fuzz target of form descriptions that name the components of both control
// sets (the skinned controls and the second control set) beside the window
// library's own: every class is registered, and any text read into a form
// ends in the reader's error or a form, never in a crash, a read outside
// the text, a double free or a stack overflow.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "platform/gui/form_reader.h"
#include "platform/gui/headless_backend.h"
#include "platform/rtl/text.h"
#include "ui/skin/skin_classes.h"
#include "ui/visual/vc_classes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetScreenBackend(std::make_unique<THeadlessBackend>(TSize{1024, 768}));
  new TApplication(nullptr);
  Application->Initialize();
  RegisterSkinClasses();
  RegisterVcClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The application, the screen and the guard of a single running copy
  // exist once per program (the guard would end this one); a file name
  // given to a component does not name a device that never ends.
  const std::string upper = UpperCase(text);
  for (const char* once : {"TAPPLICATION", "TSCREEN", "TVCONEINSTANCE", "/DEV/", "/PROC/", "/SYS/"})
    if (upper.find(once) != std::string::npos) return 0;
  auto form = std::make_unique<TForm>(nullptr);
  try {
    ReadFormDescription(form.get(), text);
  } catch (const Exception&) {
    // EReadError, or an error of a property's value.
  }
  return 0;
}
