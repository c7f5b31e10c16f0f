#pragma once
// A shown form on the headless screen with an application object, and
// scripted input as a user would give it: keys with modifiers, typed text,
// clicks and drags at a control's client points. Input goes through the
// window system's input functions and the application's loop, so key
// preview, dialog keys, focus and capture all take part.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/win_control.h"

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(form_);
    form_->SetBounds(20, 20, 400, 300);
    form_->Font()->SetName("Tahoma");
    form_->Font()->SetHeight(-11);
    form_->FontChanged();
    form_->Show();
    Pump();
    // A loop that would wait for ever (a modal form nobody answers) ends
    // when this timer fires: a failure guard, not a measurement. It counts
    // from the start of the case, so it leaves room for a whole case run
    // under the sanitizers on a small, busy machine.
    guard_ = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_TIMER) {
        KillTimer(h, 1);
        ADD_FAILURE() << "the test's loop ran into the guard's time limit";
        app_->Terminate();
      }
      return DefWindowProc(h, m, w, l);
    });
    SetTimer(guard_, 1, 60000);
  }
  void TearDown() override {
    for (auto& l : laters_) DeallocateHWnd(l.first);
    DeallocateHWnd(guard_);
    delete app_;
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) DispatchMessage(msg);
  }

 public:
  // Handles everything queued (input, painting) and shows it.
  void Pump() {
    for (int round = 0; round < 3; ++round) app_->ProcessMessages();
  }

  enum Mod { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
  // A key pressed and released with the modifiers held; `ch` is the
  // character it types (0 for none).
  void Key(int vk, int mods = None, char ch = 0) {
    QueueKey(vk, mods, ch);
    Pump();
  }
  // The same input queued only: for input that a nested loop (a dropped
  // list, a menu, a modal form) started by earlier input is to take.
  void QueueKey(int vk, int mods = None, char ch = 0) {
    if (mods & Shift) InputKey(VK_SHIFT, true);
    if (mods & Ctrl) InputKey(VK_CONTROL, true);
    if (mods & Alt) InputKey(VK_MENU, true);
    InputKey(vk, true, ch);
    InputKey(vk, false);
    if (mods & Alt) InputKey(VK_MENU, false);
    if (mods & Ctrl) InputKey(VK_CONTROL, false);
    if (mods & Shift) InputKey(VK_SHIFT, false);
  }
  void QueueClick(TWinControl* c, TPoint client) {
    InputMouse(ScreenOf(c, client), WM_LBUTTONDOWN);
    InputMouse(ScreenOf(c, client), WM_LBUTTONUP);
  }
  // Types cp1250 text key by key (letters and digits on their own keys).
  void Type(const std::string& text) {
    for (char c : text) {
      auto u = static_cast<unsigned char>(c);
      int vk = std::isalnum(u) ? std::toupper(u) : (c == ' ' ? VK_SPACE : 0xE5);
      InputKey(vk, true, c);
      InputKey(vk, false);
    }
    Pump();
  }
  void Backspace(int times = 1) {
    for (int i = 0; i < times; ++i) Key(VK_BACK, None, '\b');
  }

  TPoint ScreenOf(TWinControl* c, TPoint client) { return ::ClientToScreen(c->Handle(), client); }
  void Click(TWinControl* c, TPoint client, int mods = None) {
    if (mods & Shift) InputKey(VK_SHIFT, true);
    if (mods & Ctrl) InputKey(VK_CONTROL, true);
    QueueClick(c, client);
    if (mods & Ctrl) InputKey(VK_CONTROL, false);
    if (mods & Shift) InputKey(VK_SHIFT, false);
    Pump();
  }
  void DoubleClick(TWinControl* c, TPoint client) {
    Click(c, client);
    Click(c, client);
  }
  void Drag(TWinControl* c, TPoint from, TPoint to) {
    InputMouse(ScreenOf(c, from), WM_LBUTTONDOWN);
    InputMouse(ScreenOf(c, to), WM_MOUSEMOVE);
    InputMouse(ScreenOf(c, to), WM_LBUTTONUP);
    Pump();
  }
  void RightClick(TWinControl* c, TPoint client) {
    InputMouse(ScreenOf(c, client), WM_RBUTTONDOWN);
    InputMouse(ScreenOf(c, client), WM_RBUTTONUP);
    Pump();
  }

  // Runs `fn` once from the loop after what is queued now, painting
  // included (a timer of a hidden window).
  void Later(std::function<void()> fn) {
    HWND h = AllocateHWnd([](HWND w, UINT m, WPARAM, LPARAM) -> LRESULT {
      if (m == WM_TIMER) {
        KillTimer(w, 1);
        PostMessage(w, WM_USER);
      }
      return 0;
    });
    laters_.push_back({h, std::move(fn)});
    SetWindowProc(h, MakeWndProc([this, h](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                    if (m == WM_TIMER) {
                      KillTimer(w, 1);
                      for (auto& l : laters_)
                        if (l.first == h && l.second) {
                          auto fn = std::move(l.second);
                          l.second = nullptr;
                          fn();
                        }
                      return 0;
                    }
                    return DefWindowProc(w, m, wp, lp);
                  }));
    SetTimer(h, 1, 1);
  }
  // Runs the steps one by one, each once the loop has nothing left to do
  // (so a modal form opened by one step is there for the next).
  void Script(std::vector<std::function<void()>> steps) {
    Step(std::make_shared<std::vector<std::function<void()>>>(std::move(steps)), 0);
  }
  // The active (modal) form, and a component of it by name and class.
  TForm* Active() { return dynamic_cast<TForm*>(FindControl(GetActiveWindow())); }
  template <class T>
  T* Find(const char* name) {
    return Active() ? dynamic_cast<T*>(Active()->FindComponent(name)) : nullptr;
  }

  // The screen as the headless backend shows it.
  TBitmap Screen() {
    FlushWindows();
    return dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture();
  }

  void Step(std::shared_ptr<std::vector<std::function<void()>>> steps, std::size_t i) {
    if (i >= steps->size()) return;
    Later([this, steps, i] {
      (*steps)[i]();
      Step(steps, i + 1);
    });
  }

  TApplication* app_ = nullptr;
  TForm* form_ = nullptr;
  HWND guard_ = 0;
  std::vector<std::pair<HWND, std::function<void()>>> laters_;
};
