#pragma once
// `TVcWndProcComponent`: the base of components that watch the window
// messages of the form that owns them, by putting a procedure of their own
// in front of the form window's procedure (subclassing); optionally the
// application window's too (HandleApp). Descendants override WndProc, act
// on the messages they care for and pass the rest to the inherited WndProc,
// which calls the procedure that was there before.
//
// The window is taken when the component has been loaded (or is enabled
// later) and given back when it is disabled or destroyed; switching
// Enabled off and on never stacks two procedures. When another procedure
// was put in front of this one meanwhile, giving the window back leaves a
// procedure there that only passes messages on, so the chain is never cut.
//
// After WM_DESTROY of the window the component stops listening: later
// messages are not handled by it, and WM_NCDESTROY still reaches the
// window's own procedure (where its control forgets the handle). An owner
// that is an MDI child form gives its window back at WM_DESTROY. This
// platform has no MDI client window: on an MDI frame form the component
// takes the frame's window only with HandleMDI set, and none otherwise.
//
// User-interface thread only.

#include <memory>

#include "platform/gui/messages.h"
#include "ui/visual/vc_component.h"

class TVcWndProcComponent : public TVcCustomComponent {
 public:
  explicit TVcWndProcComponent(TComponent* AOwner);
  ~TVcWndProcComponent() override;

  bool Enabled() const { return enabled_; }
  // Takes (on) or gives back (off) the window, then EnabledChanged.
  void SetEnabled(bool Value);
  bool DesignEnabled() const { return designEnabled_; }
  void SetDesignEnabled(bool Value) { designEnabled_ = Value; }
  bool HandleApp() const { return handleApp_; }
  void SetHandleApp(bool Value) { handleApp_ = Value; }
  bool HandleMDI() const { return handleMDI_; }
  void SetHandleMDI(bool Value) { handleMDI_ = Value; }
  bool Silent() const { return silent_; }
  void SetSilent(bool Value) { silent_ = Value; }
  // 0 none, 1 the owner is an MDI child form, 2 an MDI frame form.
  int MDIKind() const { return mdiKind_; }
  bool Hooked() const { return appHook_ != nullptr; }
  bool Destroying() const { return destroying_; }
  // Whether the component's procedure is in the window's chain now.
  bool Subclassed() const { return hook_ != nullptr; }

  // The window to take: the owner form's (made on demand); 0 without an
  // owner, without a window, or for an MDI frame without HandleMDI.
  HWND TargetWindow();
  // Takes the window; false when there is none, it is taken already, or in
  // the designer without DesignEnabled. A failure of the class library
  // while taking it gives everything back and returns false.
  bool HookWindow();
  // Gives the window (and the application's) back.
  bool UnhookWindow();
  // The owner's window exists and the component is neither loading nor
  // being destroyed.
  bool IsOwnerWindowReady() const;

 protected:
  // Sees the application window's messages while HandleApp is set; returns
  // whether the message goes on to the application window's procedure.
  virtual bool AppWindowHook(TMessage& Message);
  virtual void InitHook();
  virtual void RestoreHook();
  // The component's window procedure; the base passes the message on.
  virtual void WndProc(TMessage& Message);
  virtual void CheckDesignState();
  virtual void EnabledChanged() {}

  void Loaded() override;

 private:
  struct THook;
  std::shared_ptr<THook> Install(HWND Wnd, bool App);
  static void Remove(std::shared_ptr<THook>& Hook);

  bool enabled_ = true;
  bool designEnabled_ = false;
  bool handleApp_ = false;
  bool handleMDI_ = false;
  bool silent_ = false;
  bool destroying_ = false;
  int mdiKind_ = 0;
  std::shared_ptr<THook> hook_;
  std::shared_ptr<THook> appHook_;
};

// Keeps the application's visual-styles switch in step with the system:
// on window creation and on WM_THEMECHANGED. One without owner exists for
// the whole process (it subclasses nothing).
class TVcXPThemeManager : public TVcWndProcComponent {
 public:
  explicit TVcXPThemeManager(TComponent* AOwner) : TVcWndProcComponent(AOwner) {}

 protected:
  void WndProc(TMessage& Message) override;
};

// The process-wide theme manager, made on first use.
TVcXPThemeManager* VcThemeManager();
void FreeVcThemeManager();
