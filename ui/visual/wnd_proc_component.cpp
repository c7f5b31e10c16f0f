/*
 * A message for a watched window enters the procedure made in Install, goes to the virtual WndProc
 * of the component, and from the base version on to the procedure that was there before. Loading
 * or enabling leads through InitHook to HookWindow, and disabling or destruction leads to
 * UnhookWindow. Each installed procedure has a shared THook record, whose Owner is cleared on
 * removal so that the procedure can outlast the component. WM_DESTROY sets destroying_, which
 * closes the normal path until WM_NCDESTROY takes the hook off. The end of the file manages a
 * single shared theme manager.
 */
#include "ui/visual/wnd_proc_component.h"

#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_messages.h"

// One procedure put in front of a window's. It outlives the component when
// another procedure was put in front of it meanwhile: then `Owner` is null
// and it only passes messages on.
struct TVcWndProcComponent::THook {
  TVcWndProcComponent* Owner = nullptr;
  HWND Wnd = 0;
  // Set for the application window's hook, whose messages go to AppWindowHook instead of WndProc.
  bool App = false;
  WNDPROC Previous;
  WNDPROC Own;
};

TVcWndProcComponent::TVcWndProcComponent(TComponent* AOwner) : TVcCustomComponent(AOwner) {
  // The kind is read once, here; a later change of the owner's FormStyle does not alter it.
  if (auto* form = dynamic_cast<TForm*>(AOwner)) {
    if (form->FormStyle() == fsMDIChild) mdiKind_ = 1;
    if (form->FormStyle() == fsMDIForm) mdiKind_ = 2;
  }
}

TVcWndProcComponent::~TVcWndProcComponent() { UnhookWindow(); }

void TVcWndProcComponent::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  // In the designer only the flag changes and EnabledChanged is called; the window is left as it
  // is, whatever DesignEnabled says.
  if (!ComponentState().Contains(csDesigning)) {
    if (Value)
      InitHook();
    else
      RestoreHook();
  }
  EnabledChanged();
}

HWND TVcWndProcComponent::TargetWindow() {
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  if (!owner) return 0;
  if (mdiKind_ == 2 && !handleMDI_) return 0;  // no MDI client window here
  try {
    return owner->Handle();
  } catch (const Exception&) {
    return 0;
  }
}

bool TVcWndProcComponent::IsOwnerWindowReady() const {
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  return owner && owner->HandleAllocated() && !ComponentState().Contains(csLoading) &&
         !ComponentState().Contains(csDestroying);
}

std::shared_ptr<TVcWndProcComponent::THook> TVcWndProcComponent::Install(HWND Wnd, bool App) {
  auto hook = std::make_shared<THook>();
  hook->Owner = this;
  hook->Wnd = Wnd;
  hook->App = App;
  // The record holds the procedure, so a strong pointer captured in it would form a cycle and the
  // record would never be freed.
  std::weak_ptr<THook> weak = hook;
  hook->Own = MakeWndProc([weak](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // The locked pointer keeps the record alive for the whole call, even when a handler unhooks
    // the component meanwhile.
    std::shared_ptr<THook> h = weak.lock();
    if (!h) return DefWindowProc(w, m, wp, lp);
    if (!h->Owner) return CallWindowProc(h->Previous, w, m, wp, lp);
    TMessage message{m, wp, lp, 0};
    if (!h->App && h->Owner->destroying_) {
      // The window is going: the component hears nothing more, and the
      // window's own procedure still hears WM_NCDESTROY (where its control
      // forgets the handle).
      if (m != WM_NCDESTROY) return 0;
      TVcWndProcComponent* owner = h->Owner;
      // Unhooking comes first and empties hook_, yet h still holds the record, so Previous can be
      // called afterwards.
      owner->UnhookWindow();
      return CallWindowProc(h->Previous, w, m, wp, lp);
    }
    if (h->App) {
      if (h->Owner->AppWindowHook(message)) return CallWindowProc(h->Previous, w, m, wp, lp);
      return message.Result;
    }
    h->Owner->WndProc(message);
    return message.Result;
  });
  hook->Previous = SetWindowProc(Wnd, hook->Own);
  return hook;
}

void TVcWndProcComponent::Remove(std::shared_ptr<THook>& Hook) {
  if (!Hook) return;
  // Moving the pointer out empties the component's member at once, so a second call finds nothing
  // to remove.
  std::shared_ptr<THook> hook = std::move(Hook);
  hook->Owner = nullptr;
  if (!IsWindow(hook->Wnd)) return;
  // Previous may be restored only while this procedure is the front one; otherwise the write would
  // throw the later procedure out of the chain.
  if (GetWindowProc(hook->Wnd) == hook->Own) {
    SetWindowProc(hook->Wnd, hook->Previous);
    return;
  }
  // Another procedure is in front of this one: stay in the chain, passing
  // messages on, for as long as the window keeps it.
  static std::vector<std::shared_ptr<THook>> passing;
  // The list holds the strong references that keep detached records usable. Those whose window is
  // gone are dropped whenever another is added.
  std::erase_if(passing, [](const auto& h) { return !IsWindow(h->Wnd); });
  passing.push_back(std::move(hook));
}

bool TVcWndProcComponent::HookWindow() {
  if (ComponentState().Contains(csDesigning) && !designEnabled_) return false;
  if (hook_) return false;
  HWND target = TargetWindow();
  if (!target) return false;
  try {
    destroying_ = false;
    // The application window is taken first. If taking the owner's window then throws, the handler
    // below gives both back.
    if (handleApp_ && Application) appHook_ = Install(Application->Handle(), true);
    hook_ = Install(target, false);
  } catch (const Exception&) {
    UnhookWindow();
    return false;
  }
  return true;
}

bool TVcWndProcComponent::UnhookWindow() {
  Remove(hook_);
  Remove(appHook_);
  // Silent is reset along with the hooks, so it has to be set again after the window is retaken.
  silent_ = false;
  destroying_ = false;
  return true;
}

bool TVcWndProcComponent::AppWindowHook(TMessage&) { return true; }

void TVcWndProcComponent::InitHook() {
  if (enabled_ && !hook_) HookWindow();
}

void TVcWndProcComponent::RestoreHook() { UnhookWindow(); }

void TVcWndProcComponent::CheckDesignState() {
  if (ComponentState().Contains(csDesigning) && !designEnabled_) RestoreHook();
}

void TVcWndProcComponent::WndProc(TMessage& Message) {
  if (!hook_ || destroying_) return;
  if (Message.Msg == WM_DESTROY) {
    // The flag is set before WM_DESTROY is passed on, so messages arriving during that call are
    // already held back by the installed procedure.
    destroying_ = true;
    if (mdiKind_ == 1) {
      UnhookWindow();
      return;
    }
  }
  Message.Result =
      CallWindowProc(hook_->Previous, hook_->Wnd, Message.Msg, Message.WParam, Message.LParam);
}

void TVcWndProcComponent::Loaded() {
  TVcCustomComponent::Loaded();
  if (!ComponentState().Contains(csDesigning) || designEnabled_) InitHook();
}

void TVcXPThemeManager::WndProc(TMessage& Message) {
  if (Message.Msg == WM_CREATE) {
    // The switch is handled before the inherited call, so the window's previous procedure gets the
    // message afterwards.
    VcApplication()->SyncUseXPThemes();
  } else if (Message.Msg == WM_THEMECHANGED && VcApplication()->XPThemesActive()) {
    VcApplication()->SetUseXPThemes(false);
    VcApplication()->SetUseXPThemes(true);
  }
  TVcWndProcComponent::WndProc(Message);
}

namespace {
TVcXPThemeManager* g_themeManager = nullptr;
}

TVcXPThemeManager* VcThemeManager() {
  if (!g_themeManager) g_themeManager = new TVcXPThemeManager(nullptr);
  return g_themeManager;
}

void FreeVcThemeManager() {
  TVcXPThemeManager* m = g_themeManager;
  // The pointer is cleared before the delete, so the accessor cannot return an object being
  // destroyed; a later call makes a new one.
  g_themeManager = nullptr;
  delete m;
}
