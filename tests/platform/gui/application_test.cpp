#include "platform/gui/application.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/gui/custom_panel.h"
#include "platform/gui/graphic_control.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/thread.h"
#include "platform/rtl/hour_glass.h"

namespace {

// Puts a control's WindowProc back when the test's locals go, so that no
// replaced procedure outlives what it refers to.
struct RestoreWindowProc {
  TControl* control;
  TWndMethod saved;
  ~RestoreWindowProc() { control->WindowProc = saved; }
};

// Every test runs with its own application object; a utility window's
// timer stops a loop that would otherwise wait for ever (a failure guard,
// not a measurement).
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = new TApplication(nullptr);
    app_->Initialize();
    guard_ = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_TIMER && !expired_) {
        expired_ = true;
        app_->Terminate();  // ends modal loops too
      }
      return DefWindowProc(h, m, w, l);
    });
    SetTimer(guard_, 1, 5000);
  }
  void TearDown() override {
    DeallocateHWnd(guard_);
    delete app_;
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) DispatchMessage(msg);
  }
  // The program's main form, a second form (a preview) below it and a
  // message's form over the preview, none of them shown yet.
  std::tuple<TForm*, TForm*, TForm*> MainPreviewAndMessage() {
    TForm* mainForm = nullptr;
    TForm* preview = nullptr;
    TForm* message = nullptr;
    app_->CreateForm(mainForm);
    app_->CreateForm(preview);
    app_->CreateForm(message);
    mainForm->SetBounds(0, 0, 300, 200);
    preview->SetBounds(0, 250, 600, 400);
    message->SetBounds(150, 350, 200, 100);
    return {mainForm, preview, message};
  }
  // Handles messages until `done` holds; false when the guard expired or
  // the count ran out first.
  template <class P>
  bool Pump(P done, int limit = 10000) {
    for (int i = 0; i < limit && !expired_; ++i) {
      if (done()) return true;
      app_->HandleMessage();
    }
    return done();
  }

  TApplication* app_ = nullptr;
  HWND guard_ = 0;
  bool expired_ = false;
};

TEST_F(ApplicationTest, FirstFormIsTheMainFormAndRunEndsOnTerminate) {
  TForm* first = nullptr;
  TForm* second = nullptr;
  app_->SetTitle("MixolVar");
  app_->CreateForm(first);
  app_->CreateForm(second);
  EXPECT_EQ(app_->MainForm(), first);
  EXPECT_EQ(FindWindow("TApplication", "MixolVar"), app_->Handle());

  int created = 0;
  first->OnShow = [&](TObject*) {
    ++created;
    app_->Terminate();
    EXPECT_FALSE(app_->Terminated()) << "takes effect when control returns to the loop";
  };
  app_->Run();
  EXPECT_TRUE(app_->Terminated());
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(first->Visible());
}

TEST_F(ApplicationTest, ModalFormReturnsItsResultWhileOtherTimersFire) {
  TForm* mainForm = nullptr;
  TForm* dialog = nullptr;
  app_->CreateForm(mainForm);
  app_->CreateForm(dialog);
  mainForm->Show();
  int ticks = 0;
  int clicks = 0;
  TWndMethod inherited = mainForm->WindowProc;
  RestoreWindowProc restore{mainForm, inherited};
  mainForm->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_TIMER && ++ticks == 3) dialog->SetModalResult(mrOk);
    if (m.Msg == WM_LBUTTONDOWN) ++clicks;
    inherited(m);
  };
  dialog->OnShow = [&](TObject*) {
    SetTimer(mainForm->Handle(), 7, 1);
    // The main form takes no input while the dialog is modal.
    TPoint p = mainForm->ClientToScreen({5, 5});
    InputMouse(p, WM_LBUTTONDOWN);
    InputMouse(p, WM_LBUTTONUP);
  };
  bool closeAsked = false;
  dialog->OnCloseQuery = [&](TObject*, bool& canClose) { closeAsked = canClose = true; };

  EXPECT_EQ(dialog->ShowModal(), mrOk);
  KillTimer(mainForm->Handle(), 7);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(closeAsked);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_TRUE(IsWindowEnabled(mainForm->Handle()));
  EXPECT_THROW(mainForm->ShowModal(), EInvalidOperation) << "a visible form cannot become modal";
}

// A modal form belongs to the window it was shown over: a message shown
// from a second form of the program (a preview over the main form) is owned
// by that form while it is open, comes forward again when that form or the
// main form is pressed, and only it takes the keys (Enter, Escape); then it
// goes back to its usual owner and the preview is active again.
TEST_F(ApplicationTest, AModalFormStaysOverTheFormItWasShownFromAndTakesTheInput) {
  TForm *mainForm, *preview, *message;
  std::tie(mainForm, preview, message) = MainPreviewAndMessage();
  mainForm->Show();
  preview->Show();
  ASSERT_EQ(GetActiveWindow(), preview->Handle());
  std::vector<std::string> keys;
  preview->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
    keys.push_back("preview " + std::to_string(key));
  };
  message->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
    keys.push_back("message " + std::to_string(key));
  };
  const HWND usualOwner = GetParent(message->Handle());
  HWND ownerWhileOpen = 0;
  std::vector<HWND> activeAfterPress;
  std::vector<bool> messageOnTop;
  int step = 0;
  TWndMethod inherited = message->WindowProc;
  RestoreWindowProc restore{message, inherited};
  message->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == 9) {
      // Each press was handled before this tick: what it left.
      activeAfterPress.push_back(GetActiveWindow());
      messageOnTop.push_back(WindowFromPoint({200, 400}) == message->Handle());
      if (step == 0) {
        InputMouse({500, 600}, WM_LBUTTONDOWN);  // on the preview, beside the message
        InputMouse({500, 600}, WM_LBUTTONUP);
      } else if (step == 1) {
        InputMouse({20, 20}, WM_LBUTTONDOWN);  // on the main form
        InputMouse({20, 20}, WM_LBUTTONUP);
      } else if (step == 2) {
        InputKey(VK_RETURN, true);
        InputKey(VK_RETURN, false);
        InputKey(VK_ESCAPE, true);
        InputKey(VK_ESCAPE, false);
      } else {
        KillTimer(message->Handle(), 9);
        message->SetModalResult(mrOk);
      }
      ++step;
      return;
    }
    inherited(m);
  };
  message->OnShow = [&](TObject*) {
    ownerWhileOpen = GetParent(message->Handle());
    SetTimer(message->Handle(), 9, 20);
  };
  EXPECT_EQ(message->ShowModal(), mrOk);
  EXPECT_EQ(ownerWhileOpen, preview->Handle());
  EXPECT_EQ(activeAfterPress, std::vector<HWND>(4, message->Handle()));
  EXPECT_EQ(messageOnTop, std::vector<bool>(4, true));
  EXPECT_EQ(keys, (std::vector<std::string>{"message 13", "message 27"}));
  EXPECT_EQ(GetParent(message->Handle()), usualOwner);
  EXPECT_EQ(GetActiveWindow(), preview->Handle());
  EXPECT_TRUE(IsWindowEnabled(preview->Handle()) && IsWindowEnabled(mainForm->Handle()));
}

// No modal loop outlives the windows it was shown over. A message over a
// preview that frees itself when closed: the window manager's close of the
// preview (it takes no input meanwhile) is refused, the message is answered
// and only then the preview closes. The program freeing the preview under
// the message ends the message too, as cancelled, and the main form takes
// input again (the fixture's guard would end a loop left running).
TEST_F(ApplicationTest, AModalFormEndsOrHoldsItsOwnerWhenTheOwnerIsClosed) {
  TForm *mainForm, *preview, *message;
  std::tie(mainForm, preview, message) = MainPreviewAndMessage();
  preview->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  mainForm->Show();
  int clicks = 0;
  mainForm->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++clicks; };

  for (bool programFrees : {false, true}) {
    SCOPED_TRACE(programFrees ? "the program frees the preview" : "the window manager closes it");
    preview->Show();
    ASSERT_EQ(GetActiveWindow(), preview->Handle());
    const HWND previewWindow = preview->Handle();
    bool previewThere = false;
    int ticks = 0;
    TWndMethod inherited = mainForm->WindowProc;
    RestoreWindowProc restore{mainForm, inherited};
    mainForm->WindowProc = [&](TMessage& m) {
      if (m.Msg == WM_TIMER && m.WParam == 9) {
        ++ticks;
        if (ticks == 1 && programFrees) preview->Release();
        if (ticks == 1 && !programFrees) InputClose(previewWindow);
        if (ticks == 3) previewThere = IsWindow(previewWindow);
        if (ticks == 4 && !programFrees) message->SetModalResult(mrOk);
        if (ticks == 20) message->SetModalResult(mrAbort);  // left running: a failure
        return;
      }
      inherited(m);
    };
    message->OnShow = [&](TObject*) { SetTimer(mainForm->Handle(), 9, 10); };
    const TModalResult result = message->ShowModal();
    KillTimer(mainForm->Handle(), 9);
    EXPECT_EQ(result, programFrees ? mrCancel : mrOk);
    EXPECT_LT(ticks, 20);
    EXPECT_EQ(previewThere, !programFrees) << "a close asked under the message waits";
    EXPECT_FALSE(app_->Terminated());
    ASSERT_TRUE(IsWindowEnabled(mainForm->Handle()));
    if (!programFrees && IsWindow(previewWindow)) {
      EXPECT_TRUE(IsWindowEnabled(previewWindow));
      InputClose(previewWindow);  // answered: the preview closes now
    }
    EXPECT_TRUE(Pump([&] { return !IsWindow(previewWindow); }));
    app_->CreateForm(preview);
    preview->SetBounds(0, 250, 600, 400);
    preview->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  }
  const int before = clicks;
  InputMouse({20, 20}, WM_LBUTTONDOWN);
  InputMouse({20, 20}, WM_LBUTTONUP);
  EXPECT_TRUE(Pump([&] { return clicks > before; })) << "the main form takes input";
}

TEST_F(ApplicationTest, ModalFormStaysWhenCloseIsRefused) {
  TForm* mainForm = nullptr;
  TForm* dialog = nullptr;
  app_->CreateForm(mainForm);
  app_->CreateForm(dialog);
  int asked = 0;
  dialog->OnCloseQuery = [&](TObject*, bool& canClose) {
    canClose = ++asked > 1;
    if (!canClose) PostMessage(dialog->Handle(), WM_CLOSE);  // asked again later
  };
  dialog->OnShow = [&](TObject*) { dialog->Close(); };
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(app_->Terminated());
}

TEST_F(ApplicationTest, MessageSubscribersSeeQueuedMessagesAndMayStopThem) {
  TForm* form = nullptr;
  app_->CreateForm(form);
  std::vector<std::string> log;
  TWndMethod inherited = form->WindowProc;
  RestoreWindowProc restore{form, inherited};
  form->WindowProc = [&](TMessage& m) {
    if (m.Msg >= WM_USER && m.Msg < WM_USER + 10)
      log.push_back("form " + std::to_string(m.Msg - WM_USER));
    inherited(m);
  };
  app_->OnMessage = [&](MSG& msg, bool&) {
    if (msg.message >= WM_USER && msg.message < WM_USER + 10)
      log.push_back("first " + std::to_string(msg.message - WM_USER));
  };
  int id = app_->AddMessageHandler([&](MSG& msg, bool& handled) {
    if (msg.message >= WM_USER && msg.message < WM_USER + 10)
      log.push_back("second " + std::to_string(msg.message - WM_USER));
    handled = msg.message == WM_USER + 1;
  });
  app_->AddMessageHandler([&](MSG& msg, bool&) {
    if (msg.message >= WM_USER && msg.message < WM_USER + 10)
      log.push_back("third " + std::to_string(msg.message - WM_USER));
  });
  PostMessage(form->Handle(), WM_USER);
  PostMessage(form->Handle(), WM_USER + 1);
  SendMessage(form->Handle(), WM_USER + 2);  // sent: not queued, not seen
  app_->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"form 2", "first 0", "second 0", "third 0", "form 0",
                                           "first 1", "second 1"}));
  app_->RemoveMessageHandler(id);
  log.clear();
  PostMessage(form->Handle(), WM_USER + 1);
  app_->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "third 1", "form 1"}));
}

TEST_F(ApplicationTest, ExceptionsInHandlersAreShownAndTheLoopGoesOn) {
  TForm* form = nullptr;
  app_->CreateForm(form);
  std::vector<std::string> shown;
  SetShowErrorProc([&](const std::string& title, const std::string& text) {
    shown.push_back(title + "|" + text);
  });
  app_->SetTitle("MixolVar");
  TWndMethod inherited = form->WindowProc;
  int after = 0;
  RestoreWindowProc restore{form, inherited};
  form->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_USER) throw EConvertError("'x' is not a valid integer value");
    if (m.Msg == WM_USER + 1) Abort();
    if (m.Msg == WM_USER + 2) ++after;
    inherited(m);
  };
  PostMessage(form->Handle(), WM_USER);
  PostMessage(form->Handle(), WM_USER + 1);
  PostMessage(form->Handle(), WM_USER + 2);
  app_->ProcessMessages();
  EXPECT_EQ(shown, (std::vector<std::string>{"MixolVar|'x' is not a valid integer value."}));
  EXPECT_EQ(after, 1);

  std::string seen;
  app_->OnException = [&](TObject* sender, const Exception& e) {
    seen = e.Message() + (sender == form ? " from the form" : "");
  };
  PostMessage(form->Handle(), WM_USER);
  app_->ProcessMessages();
  EXPECT_EQ(seen, "'x' is not a valid integer value from the form");
  SetShowErrorProc(nullptr);
}

class RecordingThread : public TThread {
 public:
  RecordingThread() : TThread(true) {}
  std::uint64_t workerId = 0;
  std::uint64_t synchronizedId = 0;
  bool errorPassedOn = false;

 protected:
  void Execute() override {
    workerId = GetCurrentThreadId();
    Synchronize([this] { synchronizedId = GetCurrentThreadId(); });
    try {
      Synchronize([] { throw EConvertError("bad"); });
    } catch (const EConvertError&) {
      errorPassedOn = true;
    }
  }
};

TEST_F(ApplicationTest, SynchronizeRunsOnTheLoopsThread) {
  RecordingThread worker;
  bool terminated = false;
  std::uint64_t loopThread = GetCurrentThreadId();
  worker.OnTerminate = [&](TObject*) { terminated = GetCurrentThreadId() == loopThread; };
  worker.Start();
  ASSERT_TRUE(Pump([&] { return worker.Finished(); }));
  worker.WaitFor();
  EXPECT_NE(worker.workerId, GetCurrentThreadId());
  EXPECT_EQ(worker.synchronizedId, GetCurrentThreadId());
  EXPECT_TRUE(worker.errorPassedOn);
  EXPECT_TRUE(terminated);
}

class LoopingThread : public TThread {
 public:
  LoopingThread() : TThread(false) {}
  ~LoopingThread() override {
    Terminate();
    WaitFor();  // serves the Synchronize calls meanwhile
  }
  int passes = 0;

 protected:
  void Execute() override {
    while (!Terminated()) {
      Synchronize([this] { ++passes; });
      Sleep(1);
    }
  }
};

TEST_F(ApplicationTest, DestroyingAThreadStopsItWhileServingItsCalls) {
  auto* worker = new LoopingThread;
  ASSERT_TRUE(Pump([&] { return worker->passes >= 2; }));
  delete worker;
  SUCCEED() << "the worker ended although it was waiting in Synchronize";
}

// A running thread may not call Execute before its object is fully made:
// the derived constructor below is slow on purpose (the wait only widens
// the window in which an early start would be caught).
class SlowlyMadeThread : public TThread {
 public:
  SlowlyMadeThread() : TThread(false) {
    Sleep(20);
    constructed = true;
  }
  ~SlowlyMadeThread() override { WaitFor(); }
  std::atomic<bool> constructed{false};
  std::atomic<bool> sawConstructed{false};

 protected:
  void Execute() override { sawConstructed = constructed.load(); }
};

TEST_F(ApplicationTest, ARunningThreadStartsOnlyOnceItIsMade) {
  SlowlyMadeThread worker;
  ASSERT_TRUE(Pump([&] { return worker.Finished(); }));
  EXPECT_TRUE(worker.sawConstructed);
}

TEST_F(ApplicationTest, ControlsAreToldWhenTheMouseEntersAndLeavesAndSetTheCursor) {
  TForm* form = nullptr;
  app_->CreateForm(form);
  form->SetBounds(0, 0, 200, 100);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 100, 100);
  panel->SetCursor(crHandPoint);
  auto* graphic = new TGraphicControl(form);
  graphic->SetParent(form);
  graphic->SetBounds(150, 10, 20, 20);
  form->Show();
  app_->ProcessMessages();
  std::vector<std::string> log;
  auto watch = [&](TControl* c, const std::string& name) {
    TWndMethod inherited = c->WindowProc;
    c->WindowProc = [&log, name, inherited](TMessage& m) {
      if (m.Msg == CM_MOUSEENTER) log.push_back(name + " enter");
      if (m.Msg == CM_MOUSELEAVE) log.push_back(name + " leave");
      inherited(m);
    };
    return RestoreWindowProc{c, inherited};
  };
  RestoreWindowProc r1 = watch(form, "form"), r2 = watch(panel, "panel"),
                    r3 = watch(graphic, "graphic");
  InputMouse({50, 50}, WM_MOUSEMOVE);
  app_->ProcessMessages();
  EXPECT_EQ(GetCursor(), crHandPoint);
  InputMouse({155, 15}, WM_MOUSEMOVE);
  InputMouse({120, 80}, WM_MOUSEMOVE);
  app_->ProcessMessages();
  EXPECT_EQ(GetCursor(), crArrow);
  EXPECT_EQ(log, (std::vector<std::string>{"panel enter", "panel leave", "graphic enter",
                                           "graphic leave", "form enter"}));
  // Leaving the form for no window of the program, then coming back.
  log.clear();
  InputMouse({150, 15}, WM_MOUSEMOVE);
  InputMouse({600, 500}, WM_MOUSEMOVE);
  app_->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"form leave", "graphic enter", "graphic leave"}));
  InputMouse({50, 50}, WM_MOUSEMOVE);
  app_->ProcessMessages();
  EXPECT_EQ(log.back(), "panel enter");
}

// A database wait (the SQL hour-glass bracket) shows the hour-glass over
// every window, whatever cursor the control under the mouse asks for, and
// gives the control's cursor back when the wait ends.
TEST_F(ApplicationTest, DatabaseWaitsShowTheHourGlassOverEveryWindow) {
  TForm* form = nullptr;
  app_->CreateForm(form);
  form->SetBounds(0, 0, 200, 100);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 100, 100);
  panel->SetCursor(crHandPoint);
  form->Show();
  app_->ProcessMessages();
  auto& screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend());
  BeginSqlHourGlass();
  BeginSqlHourGlass();  // nested statements: one wait
  EXPECT_EQ(screen.Cursor(), crHourGlass);
  InputMouse({50, 50}, WM_MOUSEMOVE);
  app_->ProcessMessages();
  EXPECT_EQ(screen.Cursor(), crHourGlass) << "the panel's hand stays away during the wait";
  EndSqlHourGlass();
  EXPECT_EQ(screen.Cursor(), crHourGlass);
  EndSqlHourGlass();
  EXPECT_EQ(GetScreenCursor(), crDefault);
  EXPECT_EQ(screen.Cursor(), crHandPoint);
}

TEST_F(ApplicationTest, FormSeesKeysFirstWithKeyPreviewAndKeepsItsConstraints) {
  TForm* form = nullptr;
  app_->CreateForm(form);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  std::vector<std::string> log;
  form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
    log.push_back("form " + std::to_string(key));
    if (key == VK_ESCAPE) key = 0;  // taken by the form
  };
  panel->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
    log.push_back("panel " + std::to_string(key));
  };
  form->Show();
  panel->SetFocus();
  InputKey(VK_ESCAPE, true);
  InputKey(VK_RETURN, true);
  app_->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"panel 27", "panel 13"})) << "without key preview";
  log.clear();
  form->SetKeyPreview(true);
  InputKey(VK_ESCAPE, true);
  InputKey(VK_RETURN, true);
  app_->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"form 27", "form 13", "panel 13"}));

  form->Constraints().MinWidth = 150;
  form->Constraints().MaxHeight = 300;
  form->SetBounds(0, 0, 50, 500);
  EXPECT_EQ(form->Width(), 150);
  EXPECT_EQ(form->Height(), 300);
  // A size the window refuses altogether leaves the form at the window's.
  form->SetBounds(0, 0, 100, 300);
  EXPECT_EQ(form->Width(), 150);
  EXPECT_EQ(GetWindowRect(form->Handle()).Width(), 150);
}

TEST_F(ApplicationTest, MinimizeAndRestoreTheWholeApplication) {
  TForm* form = nullptr;
  app_->CreateForm(form);
  form->Show();
  std::vector<std::string> events;
  app_->OnMinimize = [&](TObject*) { events.push_back("minimize"); };
  app_->OnRestore = [&](TObject*) { events.push_back("restore"); };
  app_->Minimize();
  EXPECT_TRUE(IsIconic(form->Handle()));
  EXPECT_EQ(form->WindowState(), wsMinimized);
  app_->Restore();
  EXPECT_FALSE(IsIconic(form->Handle()));
  EXPECT_EQ(events, (std::vector<std::string>{"minimize", "restore"}));
}

// A window the application minimised that comes back by another way (the
// window manager's icon, another program mapping it) brings the
// application back as Restore does: its other windows come back too, and
// the next minimise (the main window's close) minimises again.
TEST_F(ApplicationTest, AWindowTheSystemRestoresRestoresTheApplication) {
  TForm* form = nullptr;
  TForm* other = nullptr;
  app_->CreateForm(form);
  app_->CreateForm(other);
  form->Show();
  other->Show();
  std::vector<std::string> events;
  app_->OnMinimize = [&](TObject*) { events.push_back("minimize"); };
  app_->OnRestore = [&](TObject*) { events.push_back("restore"); };
  app_->Minimize();
  ASSERT_TRUE(IsIconic(form->Handle()));
  InputShowState(form->Handle(), TWindowShowState::Normal);
  EXPECT_FALSE(IsIconic(form->Handle()));
  EXPECT_FALSE(IsIconic(other->Handle()));
  EXPECT_EQ(events, (std::vector<std::string>{"minimize", "restore"}));
  app_->Minimize();
  EXPECT_TRUE(IsIconic(form->Handle()));
  EXPECT_TRUE(IsIconic(other->Handle()));
  EXPECT_EQ(events, (std::vector<std::string>{"minimize", "restore", "minimize"}));
  // A window that was not shown when the application was minimised does
  // not count: its size changes restore nothing.
  app_->Restore();
  other->Hide();
  app_->Minimize();
  other->SetBounds(0, 0, 200, 100);
  EXPECT_TRUE(IsIconic(form->Handle()));
  EXPECT_EQ(events.back(), "minimize");
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsTheApplicationUnlessRefused) {
  TForm* form = nullptr;
  TForm* other = nullptr;
  app_->CreateForm(form);
  app_->CreateForm(other);
  form->Show();
  other->Show();
  form->OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
  form->Close();
  app_->ProcessMessages();
  EXPECT_FALSE(app_->Terminated());

  other->Close();  // hides
  EXPECT_FALSE(other->Visible());

  bool destroyed = false;
  other->OnDestroy = [&](TObject*) { destroyed = true; };
  other->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  other->Show();
  other->Close();
  EXPECT_FALSE(destroyed) << "freed only once its messages were handled";
  app_->ProcessMessages();
  EXPECT_TRUE(destroyed);

  form->OnClose = nullptr;
  form->Close();
  app_->ProcessMessages();
  EXPECT_TRUE(app_->Terminated());
}

}  // namespace

namespace {

// Code the loop runs for the program outside a window procedure (a posted
// call, a descriptor watch, a message another thread sends) has the same
// guard as a handler: its exception goes to OnException and the loop goes
// on; none leaves through HandleMessage.
TEST_F(ApplicationTest, EveryPathThatRunsCodeForTheProgramIsGuarded) {
  std::vector<std::string> seen;
  app_->OnException = [&](TObject*, const Exception& e) { seen.push_back(e.Message()); };
  int pipeFds[2] = {-1, -1};
  ASSERT_EQ(pipe(pipeFds), 0);
  int watch = 0;
  HWND target = AllocateHWnd([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) throw Exception("sent from another thread");
    return DefWindowProc(h, m, w, l);
  });
  std::thread sender;
  // (A posted call runs inside the peek, after which HandleMessage would
  // wait for the next message: the loop is turned with short waits.)
  auto pump = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      app_->ProcessMessages();
      if (!done()) WaitMessage(10);
    }
    return done();
  };
  const struct {
    const char* path;
    std::function<void()> arrange;
  } cases[] = {
      {"posted call",
       [] { PostThreadCall(GetCurrentThreadId(), [] { throw Exception("posted call"); }); }},
      {"descriptor watch",
       [&] {
         watch = AddLoopFd(pipeFds[0], POLLIN, [&](short) {
           RemoveLoopFd(watch);
           throw Exception("descriptor watch");
         });
         ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
       }},
      {"sent from another thread",
       [&] { sender = std::thread([&] { SendMessage(target, WM_USER); }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    seen.clear();
    c.arrange();
    EXPECT_NO_THROW(EXPECT_TRUE(pump([&] { return !seen.empty(); })));
    EXPECT_EQ(seen, std::vector<std::string>{c.path});
    bool after = false;
    PostThreadCall(GetCurrentThreadId(), [&] { after = true; });
    EXPECT_NO_THROW(EXPECT_TRUE(pump([&] { return after; })));
    if (sender.joinable()) sender.join();
  }
  DeallocateHWnd(target);
  close(pipeFds[0]);
  close(pipeFds[1]);

  // A handler of the exception that fails itself: written, not thrown on.
  app_->OnException = [](TObject*, const Exception&) { throw Exception("cannot show"); };
  PostThreadCall(GetCurrentThreadId(), [] { throw Exception("posted call"); });
  EXPECT_NO_THROW(app_->ProcessMessages());
}

// In a modal loop the same: a failing posted call is shown and the form
// stays up; a failing closing handler is shown and the form closes with
// its result; ShowModal itself throws nothing of either.
TEST_F(ApplicationTest, AModalLoopHandlesWhatFailsInItAndGoesOn) {
  TForm* dialog = nullptr;
  app_->CreateForm(dialog);
  std::vector<std::string> seen;
  app_->OnException = [&](TObject*, const Exception& e) { seen.push_back(e.Message()); };
  dialog->OnShow = [&](TObject*) {
    PostThreadCall(GetCurrentThreadId(), [] { throw Exception("posted call"); });
    PostThreadCall(GetCurrentThreadId(), [&] {
      EXPECT_TRUE(dialog->Visible());
      dialog->SetModalResult(mrOk);
    });
  };
  dialog->OnCloseQuery = [](TObject*, bool&) { throw Exception("closing"); };
  TModalResult result = mrNone;
  EXPECT_NO_THROW(result = dialog->ShowModal());
  EXPECT_EQ(result, mrOk);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(seen, (std::vector<std::string>{"posted call", "closing"}));
  EXPECT_FALSE(expired_);
}

}  // namespace
