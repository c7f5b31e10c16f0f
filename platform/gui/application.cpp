/*
 * Drives the message loop of a GUI program and catches whatever its handlers throw. Run and
 * ProcessMessages both pull messages through ProcessMessage, which updates the mouse tracking,
 * offers the message to OnMessage and the subscribers, and dispatches it if none of them marked it
 * handled. An exception on that path goes to HandleException, which ends in OnException, the
 * replaceable error procedure or the standard error stream. The object remembers its thread, and
 * errors, cursor changes and quit requests from other threads take a separate path. Terminate only
 * posts a quit; the loop ends once ProcessMessage has taken WM_QUIT from the queue.
 */
#include "platform/gui/application.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/gui/graphic_control.h"
#include "platform/gui/loop_host.h"
#include "platform/gui/message_dialog.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/hour_glass.h"

TApplication* Application = nullptr;

namespace {
// A function-local static is built on first use, so the procedure can be set or asked for even
// during static initialisation of another unit.
TShowErrorProc& ShowErrorProc() {
  static TShowErrorProc proc;
  return proc;
}

void WriteError(const std::string& title, const std::string& message) {
  std::string text = Cp1250ToUtf8(title) + ": " + Cp1250ToUtf8(message) + "\n";
  std::fputs(text.c_str(), stderr);
}

void ShowError(const std::string& title, const std::string& message) {
  if (ShowErrorProc()) {
    ShowErrorProc()(title, message);
    return;
  }
  WriteError(title, message);
}

// Must run inside a catch handler: the bare throw rethrows the current exception to sort it by
// type, and with none active it would end the program. EAbort is caught ahead of Exception, its
// base, or it would be reported like any other error.
std::string CurrentExceptionText(bool& quiet) {
  quiet = false;
  try {
    throw;
  } catch (const EAbort&) {
    quiet = true;
    return {};
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}
}  // namespace

void SetShowErrorProc(TShowErrorProc Proc) { ShowErrorProc() = std::move(Proc); }

bool HasShowErrorProc() { return static_cast<bool>(ShowErrorProc()); }

void HandleApplicationException(TObject* Sender) {
  if (Application) {
    Application->HandleException(Sender);
    return;
  }
  bool quiet = false;
  std::string text = CurrentExceptionText(quiet);
  if (quiet) return;
  try {
    ShowError("Error", text);
  } catch (...) {
    WriteError("Error", text);
  }
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  if (!Application) Application = this;
  thread_ = GetCurrentThreadId();
  // Sockets and other services beneath the window system reach the loop
  // through the runtime's loop host.
  InstallLoopHost();
}

TApplication::~TApplication() {
  // The owned components go while this object's members still exist, because their removal calls
  // back into Notification, which reads mouseControl_.
  Destroying();
  DestroyComponents();
  if (handle_) DestroyWindow(handle_);
  if (!title_.empty()) PublishApplicationTitle("");
  if (thread_) SetScreenCursorService({});
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  terminated_ = false;
  thread_ = GetCurrentThreadId();
  // The database components' wait brackets show the hour-glass on every
  // window of the program.
  SetScreenCursorService(
      {[] { return GetScreenCursor() == crDefault ? sckDefault : sckOther; },
       [thread = thread_](TScreenCursorKind kind) {
         // The thread id is captured by value, so the callback doesn't depend on this object.
         // Calls from other threads leave the cursor alone.
         if (GetCurrentThreadId() != thread) return;
         SetScreenCursor(kind == sckSQLWait || kind == sckHourGlass ? crHourGlass : crDefault);
       }});
}

void TApplication::SetTitle(const std::string& Value) {
  title_ = Value;
  // With a window, its WM_SETTEXT branch in Handle publishes the title; without one it is
  // published directly.
  if (handle_)
    SetWindowText(handle_, Value);
  else
    PublishApplicationTitle(Value);
}

HWND TApplication::Handle() {
  if (!handle_)
    handle_ = CreateWindowEx(WS_EX_TOOLWINDOW, "TApplication", title_, WS_POPUP, 0, 0, 0, 0, 0,
                             MakeWndProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                               // The system uses the low four bits of a WM_SYSCOMMAND parameter
                               // itself, so they are masked off: 0xF022 still compares equal to
                               // SC_MINIMIZE, 0xF020.
                               if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_MINIMIZE) {
                                 if (Application) Application->Minimize();
                                 return 0;
                               }
                               if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_RESTORE) {
                                 if (Application) Application->Restore();
                                 return 0;
                               }
                               if (m == WM_SETTEXT) {
                                 // The application window's title is what other
                                 // programs find this one by.
                                 LRESULT r = DefWindowProc(h, m, w, l);
                                 // Read back after DefWindowProc has stored the text; earlier it
                                 // would still be the old title.
                                 PublishApplicationTitle(GetWindowText(h));
                                 return r;
                               }
                               return DefWindowProc(h, m, w, l);
                             }));
  return handle_;
}

bool TApplication::Active() const {
  HWND a = GetActiveWindow();
  return a && GetWindowThreadId(a) == thread_;
}

void TApplication::Run() {
  if (!HasShowErrorProc()) UseMessageBoxForErrors();
  // A program told to end before its loop runs shows nothing.
  if (mainForm_ && !terminated_ && !terminateAsked_) mainForm_->Show();
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
  terminateAsked_ = true;
  // PostQuitMessage addresses the calling thread's queue, so another thread has the loop's thread
  // make the call.
  if (GetCurrentThreadId() == thread_)
    PostQuitMessage(0);
  else
    PostThreadCall(thread_, [] { PostQuitMessage(0); });
}

// False means only that the queue was empty. WM_QUIT and a message whose handler threw both count
// as processed.
bool TApplication::ProcessMessage(MSG& Msg) {
  try {
    if (!PeekMessage(Msg, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
      terminated_ = true;
      return true;
    }
    TrackMouseControl(Msg);
    bool handled = false;
    if (OnMessage) OnMessage(Msg, handled);
    for (std::size_t i = 0; i < handlers_.size() && !handled; ++i) {
      // Called through a copy, because a handler may add or remove subscribers while it runs,
      // which can move or destroy its own entry in the vector.
      TMessageEvent h = handlers_[i].second;
      h(Msg, handled);
    }
    if (!handled) {
      TranslateMessage(Msg);
      DispatchMessage(Msg);
    }
  } catch (...) {
    HandleException(this);
  }
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  // Only what is queued now: a handler that keeps posting cannot hold the
  // caller here for ever.
  for (int i = 0; i < 100000 && ProcessMessage(msg); ++i) {
  }
  FlushWindows();  // what was painted shows even while the caller keeps busy
}

void TApplication::HandleMessage() {
  MSG msg;
  // After the wait it returns without taking the new message; the next turn of Run's loop does
  // that and checks terminated_ first.
  if (!ProcessMessage(msg)) WaitMessage(-1);
}

void TApplication::Minimize() {
  if (minimized_) return;
  minimized_ = true;
  hiddenByMinimize_.clear();
  for (HWND h : GetTopLevelWindows())
    if (h != handle_ && GetWindowThreadId(h) == thread_ && IsWindowVisible(h)) {
      ShowWindow(h, SW_MINIMIZE);
      hiddenByMinimize_.push_back(h);
    }
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (!minimized_) return;
  // Reset before any window is shown, so that a WindowRestored call caused by ShowWindow returns
  // at once instead of changing the list being walked.
  minimized_ = false;
  for (auto it = hiddenByMinimize_.rbegin(); it != hiddenByMinimize_.rend(); ++it)
    if (IsWindow(*it)) ShowWindow(*it, SW_RESTORE);
  hiddenByMinimize_.clear();
  if (OnRestore) OnRestore(this);
}

void TApplication::WindowRestored(HWND Window) {
  if (minimized_ && std::find(hiddenByMinimize_.begin(), hiddenByMinimize_.end(), Window) !=
                        hiddenByMinimize_.end())
    Restore();
}

int TApplication::AddMessageHandler(TMessageEvent Handler) {
  // Ids count up from 1 and are not reused, so removing an id twice cannot hit a later subscriber.
  handlers_.push_back({nextHandlerId_, std::move(Handler)});
  return nextHandlerId_++;
}

void TApplication::RemoveMessageHandler(int Id) {
  std::erase_if(handlers_, [&](const auto& h) { return h.first == Id; });
}

void TApplication::HandleException(TObject* Sender) {
  std::unique_ptr<Exception> copy;
  const Exception* shown = nullptr;
  try {
    throw;
  } catch (const EAbort&) {
    return;
  } catch (const Exception& e) {
    // The pointer stays valid after this block, since the caller's catch handler keeps the same
    // exception object alive. Exceptions of other types are wrapped in a copy, as OnException and
    // ShowException take an Exception.
    shown = &e;
  } catch (const std::exception& e) {
    copy = std::make_unique<Exception>(e.what());
  } catch (...) {
    copy = std::make_unique<Exception>("Unknown error");
  }
  if (copy) shown = copy.get();
  // Showing happens on the loop's thread; another thread's error is written.
  if (GetCurrentThreadId() != thread_) {
    WriteError(title_.empty() ? std::string("Error") : title_, shown->Message());
    return;
  }
  // This is where the loop's guards end: an error in showing the error
  // (a dialog that cannot be made) is written, never thrown on.
  try {
    if (OnException)
      OnException(Sender, *shown);
    else
      ShowException(*shown);
  } catch (...) {
    bool quiet = false;
    const std::string failure = CurrentExceptionText(quiet);
    // If showing "Disk full" fails with "No window", the line ends in "Disk full (No window)"; a
    // quiet EAbort adds nothing.
    WriteError(title_.empty() ? std::string("Error") : title_,
               shown->Message() + (quiet ? "" : " (" + failure + ")"));
  }
}

void TApplication::ShowException(const Exception& E) {
  if (dynamic_cast<const EAbort*>(&E)) return;
  std::string msg = E.Message();
  if (!msg.empty() && msg.back() != '.') msg += '.';
  ShowError(title_.empty() ? std::string("Error") : title_, msg);
}

void TApplication::TrackMouseControl(const MSG& Msg) {
  bool clientMove = Msg.message == WM_MOUSEMOVE;
  TControl* now = nullptr;
  if (Msg.message == WM_MOUSELEAVE) {
    // The mouse left the window it was last seen over for no window of
    // this program (another window's move would have come first).
    if (Msg.hwnd != mouseWnd_) return;
    // A leave request is used up by one WM_MOUSELEAVE, so forgetting the window makes the next
    // move over it ask again.
    mouseWnd_ = 0;
  } else if (!clientMove && Msg.message != WM_NCMOUSEMOVE) {
    return;
  } else if (clientMove) {
    if (TWinControl* w = FindControl(Msg.hwnd)) {
      now = w;
      TControl* c = w->ControlAtPos({GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam)});
      // Only a control without a window of its own replaces the window's control here; windowed
      // ones are found by their own messages' hwnd.
      if (c && !dynamic_cast<TWinControl*>(c)) now = c;
      if (mouseWnd_ != Msg.hwnd) {
        mouseWnd_ = Msg.hwnd;
        TrackMouseEvent(Msg.hwnd, TME_LEAVE);
      }
    }
  }
  if (now == mouseControl_) return;
  TControl* old = mouseControl_;
  mouseControl_ = now;
  if (old) {
    old->RemoveFreeNotification(this);
    old->Perform(CM_MOUSELEAVE);
  }
  // The leave handler may have led to another call of this method, so the enter is sent only if
  // `now` is still current.
  if (now && mouseControl_ == now) {
    now->FreeNotification(this);
    now->Perform(CM_MOUSEENTER);
  }
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Clears the pointer when the control under the mouse is destroyed, or the next move would send
  // CM_MOUSELEAVE to a dead object.
  if (Operation == opRemove && AComponent == mouseControl_) mouseControl_ = nullptr;
}

void TApplication::FormDestroyed(TForm* Form) {
  if (mainForm_ == Form) mainForm_ = nullptr;
}
