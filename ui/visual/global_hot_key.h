#pragma once
// `TVcGlobalHotKey`: one key combination for the whole desktop. While
// Active, pressing HotKey raises OnKeyDown on the user-interface thread,
// whichever program has the focus. The combination is registered for a
// hidden window of the component under an id of its own.
//
// A combination that cannot be registered (another program holds it)
// leaves Active false and raises EVcHotKeyError, so the failure is never
// taken for success. HotKey 0 registers nothing.
//
// User-interface thread only.

#include <cstdint>

#include "platform/gui/control.h"
#include "platform/gui/shortcut.h"
#include "ui/visual/vc_component.h"

MX_DECLARE_EXCEPTION(EVcHotKeyError, Exception);

class TVcGlobalHotKey : public TVcCustomComponent {
 public:
  explicit TVcGlobalHotKey(TComponent* AOwner);
  ~TVcGlobalHotKey() override;

  bool Active() const { return active_; }
  // On: registers HotKey; off: gives it up.
  void SetActive(bool Value);
  TShortCut HotKey() const { return hotKey_; }
  // While active the new key replaces the old one under the same id.
  void SetHotKey(TShortCut Value);
  // The id the combination is registered under (unique while the
  // component lives).
  std::uint16_t HotKeyId() const { return id_; }

  TKeyEvent OnKeyDown;

 private:
  // Registers HotKey; on failure switches Active off and raises.
  void Register();
  LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

  bool active_ = true;
  TShortCut hotKey_ = scNone;
  std::uint16_t id_ = 0;
  HWND window_ = 0;
};
