/*
 * Keeps the shown icons in a list and passes simulated mouse actions and changes of the
 * notification area on to the window system. Dock adds an entry under a fresh serial number and
 * returns a driver that finds it by that number, so a driver whose entry has gone changes nothing.
 * Drivers and tray share a small holder with the tray's address, which lets a driver outlive the
 * tray.
 */
#include "platform/gui/headless_tray.h"

#include <algorithm>

#include "platform/gui/shell_tray.h"

class THeadlessTray::Driver : public TTrayIconDriver {
 public:
  Driver(std::shared_ptr<THeadlessTray*> tray, unsigned long long serial)
      : tray_(std::move(tray)), serial_(serial) {}
  ~Driver() override {
    if (THeadlessTray* t = *tray_)
      std::erase_if(t->icons_, [&](const auto& s) { return s.first == serial_; });
  }
  void SetIcon(const TIcon& icon) override {
    if (Shown* s = Me()) s->icon = icon;
  }
  void SetTip(const std::string& tip) override {
    if (Shown* s = Me()) s->tip = tip;
  }

 private:
  Shown* Me() { return *tray_ ? (*tray_)->BySerial(serial_) : nullptr; }
  std::shared_ptr<THeadlessTray*> tray_;
  unsigned long long serial_;
};

THeadlessTray::THeadlessTray() : self_(std::make_shared<THeadlessTray*>(this)) {}

// The holder itself lives on while a driver shares it; the null in it tells the drivers that there
// is no list to touch.
THeadlessTray::~THeadlessTray() { *self_ = nullptr; }

// The pointer is good only until the list next changes, so callers use it at once.
THeadlessTray::Shown* THeadlessTray::BySerial(unsigned long long serial) {
  for (auto& [n, s] : icons_)
    if (n == serial) return &s;
  return nullptr;
}

std::unique_ptr<TTrayIconDriver> THeadlessTray::Dock(HWND owner, UINT id, const TIcon& icon,
                                                     const std::string& tip) {
  // Without a notification area the caller gets a null driver and nothing is recorded.
  if (!present_) return nullptr;
  unsigned long long serial = nextSerial_++;
  icons_.push_back({serial, Shown{owner, id, icon, tip}});
  return std::make_unique<Driver>(self_, serial);
}

std::vector<THeadlessTray::Shown> THeadlessTray::Icons() const {
  std::vector<Shown> out;
  for (const auto& s : icons_) out.push_back(s.second);
  return out;
}

const THeadlessTray::Shown* THeadlessTray::Find(HWND owner, UINT id) const {
  for (const auto& [n, s] : icons_)
    if (s.owner == owner && s.id == id) return &s;
  return nullptr;
}

void THeadlessTray::Mouse(HWND owner, UINT id, UINT msg, TPoint screenPt) {
  if (Find(owner, id)) InputTrayMouse(owner, id, msg, screenPt);
}

void THeadlessTray::MouseLeave(HWND owner, UINT id) {
  if (Find(owner, id)) InputTrayMouseLeave(owner, id);
}

void THeadlessTray::SetPresent(bool present) {
  if (present == present_) return;
  present_ = present;
  if (present) {
    InputTrayAvailable();
    return;
  }
  // Owners and ids are copied out because the list is emptied before the window system is told of
  // each loss.
  std::vector<std::pair<HWND, UINT>> gone;
  for (const auto& [n, s] : icons_) gone.push_back({s.owner, s.id});
  // Let go first: the drivers that the window system then drops find
  // nothing left to take out.
  icons_.clear();
  for (auto [owner, id] : gone) InputTrayIconLost(owner, id);
}
