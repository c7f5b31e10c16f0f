#pragma once
// The user-interface library's functions that callers bind at run time by
// name ("User32.dll" with GetScrollBarInfo and GetComboBoxInfo): the window
// system implements them, and InstallUserLibrary registers them as a
// built-in module of the library loader, so that LoadLibrary("User32.dll")
// and GetProcAddress find them. User-interface thread only.
//
// The entry points have the calling form the binders use:
//   int GetScrollBarInfo(HWND, std::int32_t idObject, SCROLLBARINFO*)
//   int GetComboBoxInfo(HWND, COMBOBOXINFO*)
// and answer non-zero on success.

#include <cstdint>

#include "platform/gui/geometry.h"
#include "platform/gui/messages.h"

// The parts of a combo box: its text and button rectangles (client
// coordinates), the button's state and the windows of the combo box, its
// edit and its drop-down list. A combo box control answers
// CB_GETCOMBOBOXINFO (lParam: the structure) with a non-zero result.
struct COMBOBOXINFO {
  UINT cbSize = sizeof(COMBOBOXINFO);
  TRect rcItem;
  TRect rcButton;
  UINT stateButton = 0;
  HWND hwndCombo = 0;
  HWND hwndItem = 0;
  HWND hwndList = 0;
};

constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;

// Asks the window for its combo-box parts; false when it is not a combo box.
bool GetComboBoxInfo(HWND wnd, COMBOBOXINFO& info);

// Registers "User32.dll" with the two entry points; calling it again does
// nothing.
void InstallUserLibrary();
