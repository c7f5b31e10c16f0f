#pragma once
// Two functions of the user-interface library bound at run time: the
// skinned grid, list box and memo ask for the native scroll bars'
// information, the combo box for its parts. The library ("User32.dll",
// mapped by the platform's library loader) is loaded at the first call and
// kept until the program ends; each entry point is looked up at its first
// call. Once one look-up failed, both functions answer 0 from then on
// without calling anything. No library of this platform offers these
// functions yet, so both answer 0 here. User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/gui/geometry.h"
#include "platform/gui/messages.h"

struct SCROLLBARINFO {
  std::uint32_t cbSize = sizeof(SCROLLBARINFO);
  TRect rcScrollBar;
  int dxyLineButton = 0;
  int xyThumbTop = 0;
  int xyThumbBottom = 0;
  int reserved = 0;
  std::uint32_t rgstate[6] = {};
};

struct COMBOBOXINFO {
  std::uint32_t cbSize = sizeof(COMBOBOXINFO);
  TRect rcItem;
  TRect rcButton;
  std::uint32_t stateButton = 0;
  HWND hwndCombo = 0;
  HWND hwndItem = 0;
  HWND hwndList = 0;
};

// The scroll-bar object ids.
constexpr std::int32_t OBJID_HSCROLL = -6;
constexpr std::int32_t OBJID_VSCROLL = -5;
constexpr std::int32_t OBJID_CLIENT = -4;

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
