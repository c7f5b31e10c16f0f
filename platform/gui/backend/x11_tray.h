#pragma once
// `TX11Tray`: the notification area of an X display, reached through the
// system-tray protocol. The tray host is the client that owns the
// selection _NET_SYSTEM_TRAY_S<screen>; each icon is a small window of
// ours that the host is asked to dock, and embeds (XEMBED). The icon draws
// its picture scaled to the size the host gives it (whole multiples when it
// grows, so that small pictures stay sharp), transparent where the picture
// is masked: through the host's ARGB visual when it names one, else over
// the host's background. Its tip text is its window name, and the window
// system shows it beside the icon.
//
// Without a tray host, Dock says so (null). When a host appears later (it
// announces itself with the MANAGER message on the root window), the
// waiting icons go there; when the host goes away or puts an icon out, the
// icon is reported lost and waits again.
//
// The tray uses a connection of its own, watched by the message loop of
// the thread that made it. X errors of that connection are expected races
// with the host (a window it destroyed) and are ignored; errors of other
// connections go to the handler installed before.
//
// Thread rule: user-interface thread only.

#include <memory>
#include <string>

#include "platform/gui/tray_host.h"

class TX11Tray : public TTrayHost {
 public:
  // Opens its connection to the display (the DISPLAY variable when empty);
  // a display that cannot be opened has no notification area.
  explicit TX11Tray(const std::string& displayName = std::string());
  ~TX11Tray() override;
  TX11Tray(const TX11Tray&) = delete;
  TX11Tray& operator=(const TX11Tray&) = delete;

  std::unique_ptr<TTrayIconDriver> Dock(HWND owner, UINT id, const TIcon& icon,
                                        const std::string& tip) override;

  struct Impl;

 private:
  class Icon;
  std::shared_ptr<Impl> impl_;
  int loopFd_ = 0;
};
