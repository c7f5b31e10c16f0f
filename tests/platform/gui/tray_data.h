#pragma once
// What the tray tests hand to Shell_NotifyIcon: icon 1 of a window, its
// mouse actions sent back as kTrayCallback.

#include <cstring>
#include <string>

#include "platform/gui/icon.h"
#include "platform/gui/shell_tray.h"
#include "platform/gui/window_system.h"

constexpr UINT kTrayCallback = WM_USER + 1;

inline NOTIFYICONDATA TrayData(HWND wnd, UINT flags, const std::string& tip = "",
                               const TIcon* icon = nullptr, UINT id = 1) {
  NOTIFYICONDATA d;
  d.hWnd = wnd;
  d.uID = id;
  d.uFlags = flags;
  d.uCallbackMessage = kTrayCallback;
  d.hIcon = icon;
  std::strncpy(d.szTip, tip.c_str(), sizeof d.szTip - 1);
  return d;
}
