/*
 * Wraps two window-system functions in entry points that take pointers and registers them under
 * their names, so that callers binding at run time reach the same code as direct ones.
 */
#include "platform/gui/user_library_exports.h"

#include <utility>
#include <vector>

#include "platform/gui/window_system.h"
#include "platform/rtl/library_loader.h"

namespace {

int ExportedGetScrollBarInfo(HWND wnd, std::int32_t idObject, SCROLLBARINFO* info) {
  // A null structure answers 0 before the pointer is turned into a reference.
  return info && GetScrollBarInfo(wnd, idObject, *info) ? 1 : 0;
}

int ExportedGetComboBoxInfo(HWND wnd, COMBOBOXINFO* info) {
  return info && GetComboBoxInfo(wnd, *info) ? 1 : 0;
}

}  // namespace

bool GetComboBoxInfo(HWND wnd, COMBOBOXINFO& info) {
  // The size shows that the caller means this layout, before the window writes into it.
  if (!IsWindow(wnd) || info.cbSize != sizeof(COMBOBOXINFO)) return false;
  return SendMessage(wnd, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void InstallUserLibrary() {
  // A static initialiser runs once, however often the function is called.
  static const bool installed = [] {
    RegisterBuiltinLibrary(
        "User32.dll", {{"GetScrollBarInfo", reinterpret_cast<void*>(&ExportedGetScrollBarInfo)},
                       {"GetComboBoxInfo", reinterpret_cast<void*>(&ExportedGetComboBoxInfo)}});
    return true;
  }();
  (void)installed;
}
