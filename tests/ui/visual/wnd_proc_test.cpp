// The window-procedure component: taking and giving back the form's
// window, the chain of procedures, the window's end, the application
// window hook, and the visual-styles binding.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"
#include "ui/visual/theme_binding.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_messages.h"
#include "ui/visual/wnd_proc_component.h"

namespace {

constexpr UINT kProbe = WM_USER + 7;

// Records what reaches it and passes everything on.
class TRecorder : public TVcWndProcComponent {
 public:
  using TVcWndProcComponent::TVcWndProcComponent;
  std::vector<UINT> seen;
  std::vector<UINT> appSeen;
  bool swallowApp = false;
  int Count(UINT msg) const { return static_cast<int>(std::count(seen.begin(), seen.end(), msg)); }

 protected:
  void WndProc(TMessage& Message) override {
    seen.push_back(Message.Msg);
    TVcWndProcComponent::WndProc(Message);
  }
  bool AppWindowHook(TMessage& Message) override {
    appSeen.push_back(Message.Msg);
    return !(swallowApp && Message.Msg == WM_SETTEXT);
  }
};

TRecorder* AddLoaded(TForm& form) {
  TRecorder* r = nullptr;
  LoadComponent(&form, [&] { r = new TRecorder(&form); });
  return r;
}

TEST(VcWndProc, TakesTheFormsWindowWhenLoadedAndGivesItBack) {
  TForm form(nullptr);
  const HWND wnd = form.Handle();
  const WNDPROC original = GetWindowProc(wnd);
  TRecorder* r = AddLoaded(form);
  EXPECT_TRUE(r->Subclassed());
  EXPECT_NE(GetWindowProc(wnd), original);

  SetWindowText(wnd, "Ceník");
  EXPECT_EQ(GetWindowText(wnd), "Ceník");  // the form's own procedure still answers
  EXPECT_EQ(r->Count(WM_SETTEXT), 1);

  for (int round = 0; round < 2; ++round) {
    r->SetEnabled(false);
    EXPECT_EQ(GetWindowProc(wnd), original);
    r->SetEnabled(true);
  }
  SendMessage(wnd, kProbe);
  EXPECT_EQ(r->Count(kProbe), 1);  // one procedure, not two stacked
  EXPECT_FALSE(r->HookWindow());   // taken already
  delete r;
  EXPECT_EQ(GetWindowProc(wnd), original);
}

TEST(VcWndProc, GivingBackNeverCutsALaterProcedureOff) {
  TForm form(nullptr);
  const HWND wnd = form.Handle();
  TRecorder* first = AddLoaded(form);
  TRecorder* second = AddLoaded(form);
  first->SetEnabled(false);  // the second one is in front of it
  SendMessage(wnd, kProbe);
  EXPECT_EQ(first->Count(kProbe), 0);
  EXPECT_EQ(second->Count(kProbe), 1);
  SetWindowText(wnd, "a");
  EXPECT_EQ(GetWindowText(wnd), "a");
  delete second;
  delete first;
  SetWindowText(wnd, "b");
  EXPECT_EQ(GetWindowText(wnd), "b");
}

TEST(VcWndProc, StopsListeningWhenTheWindowGoes) {
  auto form = std::make_unique<TForm>(nullptr);
  TRecorder* r = AddLoaded(*form);
  form->DestroyHandle();
  ASSERT_FALSE(r->seen.empty());
  EXPECT_EQ(r->seen.back(), WM_DESTROY);  // nothing after it reached the component
  EXPECT_FALSE(form->HandleAllocated());  // the control heard the window's end
  EXPECT_FALSE(r->Subclassed());
  // The component takes the new window when asked.
  r->SetEnabled(false);
  r->SetEnabled(true);
  EXPECT_TRUE(r->Subclassed());
  SendMessage(form->Handle(), kProbe);
  EXPECT_EQ(r->Count(kProbe), 1);
}

TEST(VcWndProc, ApplicationWindowHook) {
  TApplication app;
  TForm form(nullptr);
  TRecorder* r = nullptr;
  LoadComponent(&form, [&] {
    r = new TRecorder(&form);
    r->SetHandleApp(true);
  });
  EXPECT_TRUE(r->Hooked());
  SetWindowText(app.Handle(), "MixolVar");
  EXPECT_EQ(GetWindowText(app.Handle()), "MixolVar");
  r->swallowApp = true;
  SetWindowText(app.Handle(), "Other");
  EXPECT_EQ(GetWindowText(app.Handle()), "MixolVar");
  EXPECT_EQ(std::count(r->appSeen.begin(), r->appSeen.end(), WM_SETTEXT), 2);
  r->SetEnabled(false);
  EXPECT_FALSE(r->Hooked());
  SetWindowText(app.Handle(), "Other");
  EXPECT_EQ(GetWindowText(app.Handle()), "Other");
}

TEST(VcThemes, NoStyleLibraryMeansTheClassicLook) {
  EXPECT_FALSE(ThemeLibraryLoaded());
  EXPECT_EQ(ThemeProcNames().size(), 33u);
  EXPECT_EQ(ThemeProcAddress("DrawThemeBackground"), nullptr);
  TVcApplication* vc = VcApplication();
  EXPECT_FALSE(vc->ThemesAvailable());
  EXPECT_FALSE(vc->XPThemesActive());
  vc->SetUseXPThemes(false);
  vc->SetUseXPThemes(true);  // refused without the styles
  EXPECT_FALSE(vc->UseXPThemes());

  // The theme manager keeps the switch in step when its form's window is
  // made and when the theme changes.
  TForm form(nullptr);
  TVcXPThemeManager* manager = nullptr;
  LoadComponent(&form, [&] { manager = new TVcXPThemeManager(&form); });
  EXPECT_TRUE(manager->Subclassed());
  SendMessage(form.Handle(), WM_THEMECHANGED);
  SendMessage(form.Handle(), WM_CREATE);
  EXPECT_FALSE(vc->UseXPThemes());
  EXPECT_FALSE(VcThemeManager()->Subclassed());  // the process-wide one has no window
}

}  // namespace
