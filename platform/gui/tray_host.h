#pragma once
// `TTrayHost` and `TTrayIconDriver`: what the notification-area icons of
// shell_tray.h need from a desktop. The window system keeps every icon
// (its window, id, picture, tip and callback); the host shows the icons it
// was given, one driver per icon shown, and reports through the input
// functions of shell_tray.h what happens to them (mouse actions, an icon
// lost, a notification area appearing). It never reports from inside its
// own operations.
//
// Thread rule: user-interface thread only.

#include <memory>
#include <string>

#include "platform/gui/messages.h"

class TIcon;

class TTrayIconDriver {
 public:
  // Takes the icon out of the notification area.
  virtual ~TTrayIconDriver() = default;
  virtual void SetIcon(const TIcon& icon) = 0;
  // The tip text (cp1250; empty: none).
  virtual void SetTip(const std::string& tip) = 0;
};

class TTrayHost {
 public:
  virtual ~TTrayHost() = default;
  // Puts an icon into the notification area; null when there is none now.
  virtual std::unique_ptr<TTrayIconDriver> Dock(HWND owner, UINT id, const TIcon& icon,
                                                const std::string& tip) = 0;
};
