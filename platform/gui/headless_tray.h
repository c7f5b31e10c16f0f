#pragma once
// `THeadlessTray`: a notification area that exists only in memory. It
// records the icons shown in it (window, id, picture, tip) in the order
// they came, and lets a test act as the user and the desktop would: mouse
// actions on an icon, and the notification area going away and coming
// back.
//
// Thread rule: user-interface thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/icon.h"
#include "platform/gui/tray_host.h"

class THeadlessTray : public TTrayHost {
 public:
  struct Shown {
    HWND owner = 0;
    UINT id = 0;
    TIcon icon;
    std::string tip;
  };

  THeadlessTray();
  ~THeadlessTray() override;

  std::unique_ptr<TTrayIconDriver> Dock(HWND owner, UINT id, const TIcon& icon,
                                        const std::string& tip) override;

  // The icons in the notification area now, the first shown first.
  std::vector<Shown> Icons() const;
  // One of them; null when it is not shown.
  const Shown* Find(HWND owner, UINT id) const;

  // The user moves the pointer over the icon, presses or releases a button
  // there (WM_MOUSEMOVE, WM_xBUTTONDOWN/UP), or takes the pointer away.
  // Nothing happens for an icon that is not shown.
  void Mouse(HWND owner, UINT id, UINT msg, TPoint screenPt = {1200, 1010});
  void MouseLeave(HWND owner, UINT id);

  // The notification area goes away (its icons are let go) or appears.
  void SetPresent(bool present);
  bool Present() const { return present_; }

 private:
  class Driver;
  Shown* BySerial(unsigned long long serial);
  bool present_ = true;
  // Each shown icon with the serial number its driver knows it by.
  std::vector<std::pair<unsigned long long, Shown>> icons_;
  unsigned long long nextSerial_ = 1;
  // Cleared when the tray goes, for drivers that outlive it.
  std::shared_ptr<THeadlessTray*> self_;
};
