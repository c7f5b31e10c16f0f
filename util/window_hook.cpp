/*
 * Routes a control's window messages through the hooks registered on it, by replacing the window's
 * procedure once per control. SetActive and SetWinControl on a TWindowHook find or make the
 * control's entry in the process's list and register there; registering installs the procedure,
 * and removing the last hook puts the old one back. Each message then runs through HookWndProc:
 * the hooks before, the previous procedure, the hooks after. Work that must not happen inside a
 * window procedure, namely freeing an empty control hook and subclassing a remade window, is
 * posted to the list's hidden window and done in its WndProc.
 */
#include "util/window_hook.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kWindowHookUnitVersion{"util/window_hook.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kWindowHookUnitRegistration(kWindowHookUnitVersion);

// --- The process's hook list ----------------------------------------------------------

namespace {

// The list lives until the application object goes (while the window system
// is still there to take its window), or, without one, as long as the
// program.
THookList*& HookListSlot() {
  static THookList* list = nullptr;
  return list;
}

// Tells the control hook when its control is destroyed.
class TControlWatcher : public TComponent {
 public:
  explicit TControlWatcher(std::function<void()> gone)
      : TComponent(nullptr), gone_(std::move(gone)) {}

 protected:
  // Reacts to a removal without looking at which component went, so a watcher must be registered
  // with one component at a time; SetControl keeps to that by leaving the old control before
  // joining the new one.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && gone_) gone_();
  }

 private:
  std::function<void()> gone_;
};

}  // namespace

THookList* GetHookList(bool Create) {
  THookList*& slot = HookListSlot();
  if (!slot && Create) slot = new THookList;
  return slot;
}

THookList::THookList() {
  handle_ =
      AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) { return WndProc(h, m, w, l); });
  // Told when the application object goes; it outlives the list it frees.
  static TControlWatcher applicationWatcher([] {
    // The slot is looked up when the application goes, not captured, because this static watcher
    // is made once and serves whichever list is current then. Emptying it before the delete makes
    // GetHookList(false) return null inside the control hooks' destructors.
    THookList*& slot = HookListSlot();
    THookList* list = slot;
    slot = nullptr;
    delete list;
  });
  if (Application) Application->FreeNotification(&applicationWatcher);
}

THookList::~THookList() {
  // The list is no longer the process's list here, so a hook cannot take
  // itself out of it: each is taken out before it goes.
  while (!hooks_.empty()) {
    TControlHook* hook = hooks_.back();
    hooks_.pop_back();
    delete hook;
  }
  DeallocateHWnd(handle_);
}

TControlHook* THookList::FindHook(TWinControl* Control) const {
  if (!Control) return nullptr;
  for (TControlHook* h : hooks_)
    if (h->Control() == Control) return h;
  return nullptr;
}

// SetControl runs while the new control hook has no hooks yet, so the window is not subclassed
// here; the caller's Register does that. The list owns the result once it is released.
TControlHook* THookList::FindOrCreateHook(TWinControl* Control) {
  if (TControlHook* h = FindHook(Control)) return h;
  auto hook = std::make_unique<TControlHook>();
  hook->SetControl(Control);
  hooks_.push_back(hook.get());
  return hook.release();
}

void THookList::Remove(TControlHook* Hook) { std::erase(hooks_, Hook); }

bool THookList::Contains(TControlHook* Hook) const {
  return std::find(hooks_.begin(), hooks_.end(), Hook) != hooks_.end();
}

// LParam may name a control hook that was freed after the note was posted, so the pointer is only
// compared by Contains until it is known to be in the list. Exceptions are reported here and do
// not pass out into the window system.
LRESULT THookList::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  try {
    auto* hook = reinterpret_cast<TControlHook*>(LParam);
    switch (Msg) {
      case CM_HOOKRESUBCLASS:
        if (Contains(hook)) hook->Subclass();
        return 0;
      case CM_HOOKRELEASE:
        // The count is read again because another hook may have registered between the posting and
        // now; that control hook then stays.
        if (Contains(hook) && hook->HookCount() == 0) delete hook;
        return 0;
      default:
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
  } catch (...) {
    HandleApplicationException(this);
    return 0;
  }
}

// --- TControlHook --------------------------------------------------------------------------

struct TControlHook::Shared {
  TControlHook* owner = nullptr;
  WNDPROC previous;
};

TControlHook::TControlHook() : shared_(std::make_shared<Shared>()) {
  shared_->owner = this;
  std::weak_ptr<Shared> weak = shared_;
  proc_ = MakeWndProc([weak](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    auto shared = weak.lock();
    if (shared && shared->owner) return shared->owner->HookWndProc(h, m, w, l);
    // The control hook is gone while some window still calls its
    // procedure (another subclassing sat on top of it).
    return shared && shared->previous ? CallWindowProc(shared->previous, h, m, w, l)
                                      : DefWindowProc(h, m, w, l);
  });
  watcher_ = std::make_unique<TControlWatcher>([this] { control_ = nullptr; });
}

// Unregister clears each hook's pointer back to this object and shortens hooks_, which ends the
// loop. With destroying_ set first, nothing called from here can subclass the window again.
TControlHook::~TControlHook() {
  destroying_ = true;
  if (THookList* list = GetHookList(false)) list->Remove(this);
  while (!hooks_.empty()) Unregister(hooks_.back());
  SetControl(nullptr);
  // A window that still has the procedure reaches its previous one.
  shared_->owner = nullptr;
}

bool TControlHook::Destroyed() const {
  return destroying_ || !control_ || control_->ComponentState().Contains(csDestroying);
}

void TControlHook::SetControl(TWinControl* Control) {
  if (control_ == Control) return;
  // Must come before control_ changes, since Unsubclass restores the window of the control still
  // stored there.
  Unsubclass();
  if (control_) watcher_->RemoveFreeNotification(control_);
  control_ = Control;
  if (control_) control_->FreeNotification(watcher_.get());
  if (!hooks_.empty()) Subclass();
}

void TControlHook::Register(TWindowHook* Hook) {
  if (std::find(hooks_.begin(), hooks_.end(), Hook) == hooks_.end()) {
    hooks_.push_back(Hook);
    Hook->controlHook_ = this;
  }
  // Runs for a hook already registered too, so registering again also puts the procedure on a
  // window that lacks it.
  Subclass();
}

// Leaves an empty control hook in the list, so a hook that is switched off and on again finds the
// same one. Freeing is asked for in SetWinControl.
void TControlHook::Unregister(TWindowHook* Hook) {
  if (Hook->controlHook_ == this) Hook->controlHook_ = nullptr;
  std::erase(hooks_, Hook);
  if (hooks_.empty()) Unsubclass();
}

bool TControlHook::Subclassed() const { return shared_->previous != nullptr; }

void TControlHook::Subclass() {
  if (!control_ || destroying_) return;
  TComponentState state = control_->ComponentState();
  if (state.Contains(csDesigning) || state.Contains(csDestroying)) return;
  HWND wnd = control_->Handle();
  WNDPROC current = GetWindowProc(wnd);
  // Without this test previous would become proc_ itself, and HookWndProc would call itself
  // without end.
  if (current == proc_) return;
  shared_->previous = current;
  SetWindowProc(wnd, proc_);
}

void TControlHook::Unsubclass() {
  // HandleAllocated is asked first because Handle would make a window just to restore its
  // procedure.
  if (control_ && control_->HandleAllocated()) {
    HWND wnd = control_->Handle();
    if (GetWindowProc(wnd) == proc_ && shared_->previous) SetWindowProc(wnd, shared_->previous);
  }
  shared_->previous = nullptr;
}

// If a before hook sets Handled on, say, WM_CLOSE, the previous procedure and the after hooks are
// skipped and the Result that hook left is returned. When the previous procedure throws, the after
// hooks are still told before the exception goes on.
LRESULT TControlHook::HookWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!control_) return DefWindowProc(Wnd, Msg, WParam, LParam);
  TMessage message{Msg, WParam, LParam, 0};
  bool handled = false;
  if (Msg != WM_QUIT) NotifyHooks(message, handled, false);
  if (!handled || Msg == WM_DESTROY) {
    // Kept on the stack: unsubclassing inside the call forgets the member.
    WNDPROC previous = shared_->previous;
    try {
      message.Result = previous ? CallWindowProc(previous, Wnd, Msg, WParam, LParam)
                                : DefWindowProc(Wnd, Msg, WParam, LParam);
    } catch (...) {
      NotifyHooks(message, handled, true);
      throw;
    }
    NotifyHooks(message, handled, true);
  }
  if (Msg == WM_DESTROY) {
    Unsubclass();
    // The window may be made again (a form's window is, when its border
    // changes): subclass the new one once the loop is back.
    THookList* list = GetHookList(false);
    if (list && !Destroyed())
      PostMessage(list->Handle(), CM_HOOKRESUBCLASS, 0, reinterpret_cast<LPARAM>(this));
  }
  return message.Result;
}

void TControlHook::NotifyHooks(TMessage& Msg, bool& Handled, bool After) {
  if (hooks_.empty() || Destroyed()) return;
  // A copy: a hook may leave (or be freed) while it is told.
  std::vector<TWindowHook*> hooks = hooks_;
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
    // Skips a hook that an earlier one in this round unregistered; its pointer may be stale, so it
    // is only compared.
    if (std::find(hooks_.begin(), hooks_.end(), *it) == hooks_.end()) continue;
    try {
      if (After)
        (*it)->DoAfterMessage(Msg, Handled);
      else
        (*it)->DoBeforeMessage(Msg, Handled);
    } catch (...) {
      // One hook's exception is reported and the round goes on, so it keeps neither the other
      // hooks nor the control from the message.
      HandleApplicationException(*it);
    }
    if (Handled || Destroyed()) break;
  }
}

// --- TWindowHook -------------------------------------------------------------------------------

TWindowHook::TWindowHook(TComponent* AOwner) : TComponent(AOwner) {}

TWindowHook::~TWindowHook() {
  destroying_ = true;
  SetActive(false);
  SetWinControl(nullptr);
}

// The flag is kept even when there is no control to hook; SetWinControl reads it and hooks as soon
// as a control is set.
void TWindowHook::SetActive(bool Value) {
  if (Value)
    HookControl();
  else
    UnhookControl();
  active_ = Value;
}

void TWindowHook::HookControl() {
  if (control_ && !destroying_) GetHookList(true)->FindOrCreateHook(control_)->Register(this);
}

void TWindowHook::UnhookControl() {
  if (controlHook_) controlHook_->Unregister(this);
}

TWinControl* TWindowHook::WinControl() const {
  return controlHook_ ? controlHook_->Control() : control_;
}

void TWindowHook::SetWinControl(TWinControl* Value) {
  if (Value == control_) return;
  bool wasActive = active_;
  THookList* list = GetHookList(false);
  // Taken before SetActive(false), which clears controlHook_. An inactive hook has no
  // controlHook_, so its control's entry is looked up in the list instead.
  TControlHook* old = controlHook_ ? controlHook_ : list ? list->FindHook(control_) : nullptr;
  SetActive(false);
  if (control_) control_->RemoveFreeNotification(this);
  control_ = Value;
  if (control_) control_->FreeNotification(this);
  // With two hooks on one control, the first to leave still sees a count of 1 and posts nothing;
  // the second sees 0 and posts the release.
  if (old && old->HookCount() == 0 && list)
    PostMessage(list->Handle(), CM_HOOKRELEASE, 0, reinterpret_cast<LPARAM>(old));
  if (wasActive) SetActive(true);
}

bool TWindowHook::IsForm() const {
  TWinControl* control = WinControl();
  return control && control == Owner() && dynamic_cast<TForm*>(control);
}

void TWindowHook::SetIsForm(bool Value) {
  if (!Value) return;
  if (auto* form = dynamic_cast<TForm*>(Owner())) SetWinControl(form);
}

void TWindowHook::DoBeforeMessage(TMessage& Msg, bool& Handled) {
  if (BeforeMessage) BeforeMessage(this, Msg, Handled);
}

void TWindowHook::DoAfterMessage(TMessage& Msg, bool& Handled) {
  if (AfterMessage) AfterMessage(this, Msg, Handled);
}

void TWindowHook::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && (AComponent == control_ || AComponent == Owner()))
    SetWinControl(nullptr);
}
