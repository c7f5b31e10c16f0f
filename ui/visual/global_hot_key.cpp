/*
 * Ties one desktop-wide key combination to a component through a hidden window, whose WndProc
 * turns WM_HOTKEY into OnKeyDown. The setters store the new state first and register or unregister
 * afterwards, so a new object, active but with no key, registers nothing until SetHotKey gives it
 * one. In design mode they store the value and leave the system alone.
 */
#include "ui/visual/global_hot_key.h"

#include <set>

#include "platform/gui/application.h"
#include "platform/gui/window_system.h"
#include "ui/visual/vc_classes.h"

namespace {

// The ids of live components (the ids never leave the process).
std::set<std::uint16_t>& IdsInUse() {
  static std::set<std::uint16_t> ids;
  return ids;
}

// After 0xFFFF is handed out, next++ wraps to 0 and the loop counts up to 0xC000 again, passing
// over ids still held by live components.
std::uint16_t NewId() {
  static std::uint16_t next = 0xC000;
  while (IdsInUse().count(next) || next < 0xC000) next = next == 0xFFFF ? 0xC000 : next + 1;
  IdsInUse().insert(next);
  return next++;
}

UINT ModifiersOf(TShortCut s) {
  return ((s & scCtrl) ? MOD_CONTROL : 0) | ((s & scAlt) ? MOD_ALT : 0) |
         ((s & scShift) ? MOD_SHIFT : 0);
}

}  // namespace

TVcGlobalHotKey::TVcGlobalHotKey(TComponent* AOwner) : TVcCustomComponent(AOwner) {
  RegisterVcClasses();
  id_ = NewId();
  window_ =
      AllocateHWnd([this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return WndProc(w, m, wp, lp); });
}

// The key is given up while the window and id still exist; the id is freed afterwards, so no new
// component can receive it too early.
TVcGlobalHotKey::~TVcGlobalHotKey() {
  if (hotKey_ != scNone) {
    try {
      SetHotKey(scNone);
    } catch (...) {
    }
  }
  IdsInUse().erase(id_);
  DeallocateHWnd(window_);
}

void TVcGlobalHotKey::Register() {
  if (hotKey_ == scNone) return;
  if (RegisterHotKey(window_, id_, ModifiersOf(hotKey_), hotKey_ & 0xFF)) return;
  // Nothing of the id stays registered: not even a key it had before.
  UnregisterHotKey(window_, id_);
  // Only Active falls back: hotKey_ keeps the refused combination, so a later SetActive(true)
  // tries it again.
  active_ = false;
  throw EVcHotKeyError("The hot key cannot be registered: another program uses it");
}

void TVcGlobalHotKey::SetActive(bool Value) {
  if (Value == active_) return;
  active_ = Value;
  if (ComponentState().Contains(csDesigning)) return;
  if (Value)
    Register();
  else if (hotKey_ != scNone)
    UnregisterHotKey(window_, id_);
}

void TVcGlobalHotKey::SetHotKey(TShortCut Value) {
  if (Value == hotKey_) return;
  const TShortCut old = hotKey_;
  hotKey_ = Value;
  if (ComponentState().Contains(csDesigning) || !active_) return;
  if (Value != scNone)
    Register();  // replaces the old combination of the id
  else if (old != scNone)
    UnregisterHotKey(window_, id_);
}

LRESULT TVcGlobalHotKey::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg != WM_HOTKEY) return DefWindowProc(Wnd, Msg, WParam, LParam);
  if (!OnKeyDown) return 0;
  try {
    std::uint16_t key = 0;
    TShiftState shift;
    ShortCutToKey(hotKey_, key, shift);
    OnKeyDown(this, key, shift);
  } catch (...) {
    HandleApplicationException(this);
  }
  return 0;
}
