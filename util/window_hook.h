#pragma once
// Window hooks: a TWindowHook component sees every message of another
// control's window before and after the control's own window procedure
// handles it, without the control's class knowing.
//
// All hooks on one control share one subclassing of its window, kept by the
// control's TControlHook; the control hooks live in one process-wide
// THookList with a hidden window. The hooks are told newest first; a hook
// that sets Handled stops the message from reaching the control (except
// WM_DESTROY, which always does) and from reaching the hooks after it, and
// the "after" hooks are told only when the message was passed on. When the
// control's window is destroyed and made again (a form's window is, when its
// border changes) the subclassing follows to the new window: the control
// hook posts itself a note from WM_DESTROY and subclasses again when the
// loop handles it. A control hook without hooks is freed from the loop too,
// never inside a window procedure.
//
// Thread rule: user-interface thread only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/win_control.h"
#include "platform/rtl/classes.h"

class TControlHook;

// Sender, the message (its Result is the answer), and the Handled flag the
// hooks of one message share.
using THookMessageEvent = std::function<void(TObject* Sender, TMessage& Msg, bool& Handled)>;

// The private messages of the hook list's window: subclass a control hook's
// control again (after its window was made again), and free a control hook
// that has no hooks left. LParam is the control hook.
constexpr UINT CM_HOOKRESUBCLASS = 0xB052;
constexpr UINT CM_HOOKRELEASE = 0xB053;

class TWindowHook : public TComponent {
 public:
  explicit TWindowHook(TComponent* AOwner);
  ~TWindowHook() override;

  // The hook is told messages only while active and attached to a control.
  bool Active() const { return active_; }
  void SetActive(bool Value);
  // The watched control (null: none).
  TWinControl* WinControl() const;
  void SetWinControl(TWinControl* Value);
  // True when the watched control is the hook's own owner form: streamed
  // instead of a reference, so that a hook on its form survives streaming.
  bool IsForm() const;
  void SetIsForm(bool Value);

  THookMessageEvent BeforeMessage;
  THookMessageEvent AfterMessage;

 protected:
  // Raise the events; descendants may override them.
  virtual void DoBeforeMessage(TMessage& Msg, bool& Handled);
  virtual void DoAfterMessage(TMessage& Msg, bool& Handled);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TControlHook;
  void HookControl();
  void UnhookControl();

  bool active_ = true;
  bool destroying_ = false;
  TWinControl* control_ = nullptr;
  TControlHook* controlHook_ = nullptr;
};

// The shared subclassing of one control's window.
class TControlHook : public TObject {
 public:
  TControlHook();
  // Forgets its hooks and the control, and takes the subclassing away.
  ~TControlHook() override;

  TWinControl* Control() const { return control_; }
  // Binds another control: the old one's window gets its procedure back, the
  // new one's is subclassed when hooks are registered.
  void SetControl(TWinControl* Control);
  // Appends the hook (once), binds it to this control hook and subclasses.
  void Register(TWindowHook* Hook);
  // Removes the hook; the last one out takes the subclassing away.
  void Unregister(TWindowHook* Hook);
  int HookCount() const { return static_cast<int>(hooks_.size()); }
  // Installs the replacement procedure on the control's window (making the
  // window when it has none), unless it is installed already.
  void Subclass();
  // Puts the previous procedure back when the replacement is the window's
  // current one, and forgets it in any case.
  void Unsubclass();
  bool Subclassed() const;

 private:
  struct Shared;
  LRESULT HookWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  void NotifyHooks(TMessage& Msg, bool& Handled, bool After);
  bool Destroyed() const;

  TWinControl* control_ = nullptr;
  // The replacement procedure's state, shared with the procedure so that a
  // window still calling it after this object went reaches its old one.
  std::shared_ptr<Shared> shared_;
  WNDPROC proc_;
  std::vector<TWindowHook*> hooks_;
  bool destroying_ = false;
  // Told when the control is destroyed, so that no stale pointer is kept.
  std::unique_ptr<TComponent> watcher_;
};

// The process's control hooks and their hidden window.
class THookList : public TObject {
 public:
  THookList();
  // Frees every control hook left.
  ~THookList() override;

  // The control hook of a control (null for none or no control).
  TControlHook* FindHook(TWinControl* Control) const;
  // The control hook of a control, made and bound when there is none.
  TControlHook* FindOrCreateHook(TWinControl* Control);
  int Count() const { return static_cast<int>(hooks_.size()); }
  HWND Handle() const { return handle_; }

 private:
  friend class TControlHook;
  void Remove(TControlHook* Hook);
  bool Contains(TControlHook* Hook) const;
  LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

  std::vector<TControlHook*> hooks_;
  HWND handle_ = 0;
};

// The process's hook list, made when `Create` is set and there is none yet
// (null otherwise). It lives until the application object is destroyed (or
// the program ends, when there is none).
THookList* GetHookList(bool Create);
