#pragma once
// `TApplication`: the program's forms and its message loop. The first form
// made with CreateForm becomes the main form; Run shows it and handles
// messages until Terminate took effect. Every queued message is first shown
// to the message event and its subscribers, any of which may mark it
// handled; exceptions that escape a handler go to HandleException, which
// shows the message and lets the loop go on. That holds on every path that
// runs code for the program: window procedures, posted thread calls,
// timers, descriptor watches (sockets), the display's events and modal
// loops.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/form.h"

class TApplication : public TComponent {
 public:
  using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;
  using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

  // The first application object made becomes the global `Application`.
  explicit TApplication(TComponent* AOwner = nullptr);
  ~TApplication() override;

  void Initialize();
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& Value);
  // The hidden application window (class "TApplication", its text the
  // title). Its title is also the one other programs of the desktop find
  // this one by (PublishApplicationTitle).
  HWND Handle();

  // Makes a form owned by the application; the first becomes MainForm.
  template <class T>
  void CreateForm(T*& Reference) {
    T* form = new T(this);
    Reference = form;
    if (!mainForm_) mainForm_ = form;
    form->AfterConstruction();
  }
  TForm* MainForm() const { return mainForm_; }
  // Whether one of the application's windows is active.
  bool Active() const;

  // Shows the main form and handles messages until the application ends.
  // Errors the loop catches are shown in message boxes unless another way
  // of showing them was set.
  void Run();
  // Asks the loop to end; takes effect when control returns to the loop.
  // Asked before Run, the main form is not shown.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles every message queued now, then returns.
  void ProcessMessages();
  // Handles one message, waiting for it when none is queued.
  void HandleMessage();

  // Minimises (hides) and restores all the application's forms.
  void Minimize();
  void Restore();
  // A window came back from its minimised state by another way than
  // Restore (the window manager's icon, another program mapping it): one
  // that Minimize minimised brings the whole application back as Restore
  // does, so that the next Minimize minimises again.
  void WindowRestored(HWND Window);
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

  TMessageEvent OnMessage;
  // Further subscribers of the message event, seen after OnMessage in the
  // order they were added; returns an id for RemoveMessageHandler.
  int AddMessageHandler(TMessageEvent Handler);
  void RemoveMessageHandler(int Id);

  TExceptionEvent OnException;
  // Handles the exception being caught now: OnException when assigned,
  // else ShowException (EAbort is quiet). It throws nothing: an error while
  // showing, and an exception of another thread, are written to the error
  // stream.
  void HandleException(TObject* Sender);
  void ShowException(const Exception& E);

  // Told when a form goes away.
  void FormDestroyed(TForm* Form);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool ProcessMessage(MSG& Msg);
  // Tells controls with CM_MOUSEENTER and CM_MOUSELEAVE when the mouse
  // comes onto them and leaves them.
  void TrackMouseControl(const MSG& Msg);

  std::string title_;
  HWND handle_ = 0;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  std::atomic<bool> terminateAsked_{false};
  bool minimized_ = false;
  std::uint64_t thread_ = 0;
  std::vector<std::pair<int, TMessageEvent>> handlers_;
  int nextHandlerId_ = 1;
  std::vector<HWND> hiddenByMinimize_;
  TControl* mouseControl_ = nullptr;
  HWND mouseWnd_ = 0;  // the window asked to report the mouse leaving
};

extern TApplication* Application;

// Routes the exception being caught to the application's handler, or shows
// it when there is no application object.
void HandleApplicationException(TObject* Sender);

// How an error message is shown (a message box once dialogs exist). The
// default writes "Title: message" in UTF-8 to the standard error stream.
using TShowErrorProc = std::function<void(const std::string& Title, const std::string& Message)>;
void SetShowErrorProc(TShowErrorProc Proc);
bool HasShowErrorProc();
