/*
 * Forwards two window queries through entry points found at run time: each free function goes to
 * one shared binding, whose Bind loads the library and looks up the name on first need, and a null
 * entry becomes the answer 0.
 */
#include "ui/skin/user_library.h"

#include "platform/rtl/library_loader.h"

TUserLibraryBinding::TUserLibraryBinding(std::string FileName) : fileName_(std::move(FileName)) {}

TUserLibraryBinding::~TUserLibraryBinding() {
  if (library_) FreeLibrary(library_);
}

void* TUserLibraryBinding::Bind(void*& entry, bool& looked, const char* name) {
  if (failed_) return nullptr;
  if (!looked) {
    looked = true;
    if (!libraryLoaded_) {
      libraryLoaded_ = true;
      library_ = LoadLibrary(fileName_);
    }
    entry = library_ ? GetProcAddress(library_, name) : nullptr;
    // The flag is shared by both names: if the second look-up fails, the first function answers 0
    // too, although its entry was found.
    if (!entry) failed_ = true;
  }
  return entry;
}

int TUserLibraryBinding::GetScrollBarInfo(HWND Wnd, std::int32_t ObjectId, SCROLLBARINFO* Info) {
  using Fn = int (*)(HWND, std::int32_t, SCROLLBARINFO*);
  void* entry = Bind(scrollBarInfo_, scrollBarLooked_, "GetScrollBarInfo");
  return entry ? reinterpret_cast<Fn>(entry)(Wnd, ObjectId, Info) : 0;
}

int TUserLibraryBinding::GetComboBoxInfo(HWND Wnd, COMBOBOXINFO* Info) {
  using Fn = int (*)(HWND, COMBOBOXINFO*);
  void* entry = Bind(comboBoxInfo_, comboBoxLooked_, "GetComboBoxInfo");
  return entry ? reinterpret_cast<Fn>(entry)(Wnd, Info) : 0;
}

namespace {

TUserLibraryBinding& UserLibrary() {
  // Comes before the first LoadLibrary, which Bind puts off until an entry is needed; it runs
  // again on every call.
  InstallUserLibrary();
  static TUserLibraryBinding binding("User32.dll");
  return binding;
}

}  // namespace

int CallGetScrollBarInfo(HWND Wnd, std::int32_t ObjectId, SCROLLBARINFO* Info) {
  return UserLibrary().GetScrollBarInfo(Wnd, ObjectId, Info);
}

int CallGetComboBoxInfo(HWND Wnd, COMBOBOXINFO* Info) {
  return UserLibrary().GetComboBoxInfo(Wnd, Info);
}
