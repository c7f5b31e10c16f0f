#pragma once
// Two functions of the user-interface library bound at run time: the
// skinned grid, list box and memo ask for the native scroll bars'
// information, the combo box for its parts. The library ("User32.dll",
// mapped by the platform's library loader) is loaded at the first call and
// kept until the program ends; each entry point is looked up at its first
// call. Once one look-up failed, both functions answer 0 from then on
// without calling anything. On this platform the window system provides
// the library as a built-in module (platform/gui/user_library_exports.h).
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/gui/user_library_exports.h"
#include "platform/gui/window_system.h"

// The binding of one library; the free functions below use the one of
// "User32.dll".
class TUserLibraryBinding {
 public:
  explicit TUserLibraryBinding(std::string FileName);
  ~TUserLibraryBinding();
  TUserLibraryBinding(const TUserLibraryBinding&) = delete;
  TUserLibraryBinding& operator=(const TUserLibraryBinding&) = delete;

  int GetScrollBarInfo(HWND Wnd, std::int32_t ObjectId, SCROLLBARINFO* Info);
  int GetComboBoxInfo(HWND Wnd, COMBOBOXINFO* Info);

 private:
  // The entry point, looked up at its first use; null (and the shared
  // failure flag set) when the library or the entry point is missing.
  void* Bind(void*& entry, bool& looked, const char* name);

  std::string fileName_;
  void* library_ = nullptr;
  bool libraryLoaded_ = false;
  bool failed_ = false;
  void* scrollBarInfo_ = nullptr;
  bool scrollBarLooked_ = false;
  void* comboBoxInfo_ = nullptr;
  bool comboBoxLooked_ = false;
};

int CallGetScrollBarInfo(HWND Wnd, std::int32_t ObjectId, SCROLLBARINFO* Info);
int CallGetComboBoxInfo(HWND Wnd, COMBOBOXINFO* Info);
