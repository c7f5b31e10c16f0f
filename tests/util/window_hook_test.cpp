/*
 * Puts hooks on live forms, sends them a probe message and compares the order of calls written to
 * a log. The form's window procedure and the hooks' callbacks append to the fixture's one log, so
 * a single vector shows who was told and when. SetUp makes the form with its window, and Hook
 * attaches logging hooks to it. Some effects of detaching or recreating show only after
 * PumpMessages has run the message loop, so tests pump before checking the hook list.
 */
#include "util/window_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/form_reader.h"
#include "tests/util/util_test_support.h"
#include "util/util_classes.h"

namespace {

// Lies in the WM_USER range, which the system leaves to private use, so only the tests send it.
constexpr UINT kProbe = WM_USER + 11;

// A form that records the probe messages and WM_DESTROY its own window
// procedure gets.
class TLogForm : public TForm {
 public:
  explicit TLogForm(TComponent* AOwner, std::vector<std::string>* log) : TForm(AOwner), log_(log) {}
  void WndProc(TMessage& Message) override {
    if (Message.Msg == kProbe) {
      log_->push_back("form");
      // Result 7 marks an answer from the form itself, as opposed to the 99 of a hook that handles
      // the message. The inherited procedure is skipped for the probe.
      Message.Result = 7;
      return;
    }
    if (Message.Msg == WM_DESTROY) log_->push_back("form destroy");
    TForm::WndProc(Message);
  }

 private:
  // Not owned; the vector has to outlive the form.
  std::vector<std::string>* log_;
};

class WindowHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TLogForm(nullptr, &log_);
    // Makes the window now, so that tests can read its window procedure before any hook is
    // attached.
    form_->HandleNeeded();
  }
  void TearDown() override {
    // The form goes before the hooks, which live until the fixture itself is destroyed, so they
    // must bear losing their control.
    delete form_;
    PumpMessages();
  }

  // A hook that logs "<name> before" and "<name> after" for the probe.
  TWindowHook* Hook(const std::string& name, TWinControl* control, bool handleBefore = false) {
    auto* hook = new TWindowHook(nullptr);
    hooks_.emplace_back(hook);
    // The name is captured by value because the callback outlives this call. Messages other than
    // the probe and WM_DESTROY are left out, or ordinary window traffic would disturb the expected
    // logs.
    hook->BeforeMessage = [this, name, handleBefore](TObject*, TMessage& m, bool& handled) {
      if (m.Msg != kProbe && m.Msg != WM_DESTROY) return;
      log_.push_back(name + (m.Msg == WM_DESTROY ? " before destroy" : " before"));
      if (handleBefore) {
        handled = true;
        m.Result = 99;
      }
    };
    // Logs the result as the hook sees it after the form has answered, for example "first after
    // 7".
    hook->AfterMessage = [this, name](TObject*, TMessage& m, bool&) {
      if (m.Msg == kProbe) log_.push_back(name + " after " + std::to_string(m.Result));
    };
    hook->SetWinControl(control);
    return hook;
  }

  std::vector<std::string> log_;
  TLogForm* form_ = nullptr;
  // Declared after log_ and so destroyed before it: the callbacks never outlast the log they write
  // to.
  std::vector<std::unique_ptr<TWindowHook>> hooks_;
};

TEST_F(WindowHookTest, BeforeAndAfterInOrderTheLatestHookFirst) {
  Hook("first", form_);
  Hook("second", form_);
  EXPECT_EQ(SendMessage(form_->Handle(), kProbe), 7);
  // The after calls also run latest first; they are not nested in reverse around the form.
  EXPECT_EQ(log_, (std::vector<std::string>{"second before", "first before", "form",
                                            "second after 7", "first after 7"}));
  // Inactive hooks are not told.
  hooks_[1]->SetActive(false);
  log_.clear();
  SendMessage(form_->Handle(), kProbe);
  EXPECT_EQ(log_, (std::vector<std::string>{"first before", "form", "first after 7"}));
}

TEST_F(WindowHookTest, HandledStopsTheMessageExceptDestroy) {
  Hook("first", form_);
  Hook("second", form_, true);
  EXPECT_EQ(SendMessage(form_->Handle(), kProbe), 99);
  // Neither the older hook nor the form sees the probe, and even the handling hook gets no after
  // call.
  EXPECT_EQ(log_, std::vector<std::string>{"second before"});
  log_.clear();
  form_->DestroyHandle();
  // With WM_DESTROY, handled still keeps the message from the older hook, but the form receives it
  // regardless.
  EXPECT_EQ(log_, (std::vector<std::string>{"second before destroy", "form destroy"}));
}

TEST_F(WindowHookTest, SurvivesTheWindowBeingMadeAgain) {
  Hook("hook", form_);
  HWND old = form_->Handle();
  form_->RecreateWnd();
  ASSERT_NE(form_->Handle(), old);
  PumpMessages();  // the hook list subclasses the new window
  // Drops whatever making the window again has logged.
  log_.clear();
  SendMessage(form_->Handle(), kProbe);
  EXPECT_EQ(log_, (std::vector<std::string>{"hook before", "form", "hook after 7"}));
}

TEST_F(WindowHookTest, LeavingAControlGivesItsWindowProcedureBack) {
  std::vector<std::string> otherLog;
  TLogForm other(nullptr, &otherLog);
  // Read before hooking, to have the form's own procedure to compare with.
  WNDPROC original = GetWindowProc(form_->Handle());
  TWindowHook* hook = Hook("hook", form_);
  EXPECT_NE(GetWindowProc(form_->Handle()), original);
  ASSERT_NE(GetHookList(false)->FindHook(form_), nullptr);
  hook->SetWinControl(&other);
  // The procedure is back at once, while the list entry goes only when the loop runs.
  EXPECT_EQ(GetWindowProc(form_->Handle()), original);
  PumpMessages();  // the empty control hook is freed from the loop
  EXPECT_EQ(GetHookList(false)->FindHook(form_), nullptr);
  SendMessage(other.Handle(), kProbe);
  // No "form" line appears, since the other form writes to its own log.
  EXPECT_EQ(log_, (std::vector<std::string>{"hook before", "hook after 7"}));
  // Lets go of the local form before it is destroyed, as the hook in hooks_ lives longer.
  hook->SetWinControl(nullptr);
  PumpMessages();
}

TEST_F(WindowHookTest, AFailingHookIsReportedAndTheNextOneIsTold) {
  std::vector<std::string> reported;
  Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.Message()); };
  Hook("first", form_);
  TWindowHook* failing = Hook("second", form_);
  // Replaces the logging callback, so no "second before" is expected. Only the probe throws.
  failing->BeforeMessage = [](TObject*, TMessage& m, bool&) {
    if (m.Msg == kProbe) throw Exception("hook failed");
  };
  EXPECT_EQ(SendMessage(form_->Handle(), kProbe), 7);
  // The handler refers to a local vector and Application outlives this test, so it must be removed
  // here.
  Application->OnException = nullptr;
  EXPECT_EQ(reported, std::vector<std::string>{"hook failed"});
  // The failing hook still gets its after call, and the form still answers 7.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"first before", "form", "second after 7", "first after 7"}));
}

TEST_F(WindowHookTest, ControlsAndHooksMayGoInEitherOrder) {
  // The watched control goes first: the hook lets go of it.
  std::vector<std::string> otherLog;
  auto* other = new TLogForm(nullptr, &otherLog);
  other->HandleNeeded();
  TWindowHook* hook = Hook("hook", other);
  // Compared as a difference, so entries for other controls do not matter.
  int hooked = GetHookList(false)->Count();
  delete other;
  EXPECT_EQ(hook->WinControl(), nullptr);
  PumpMessages();
  EXPECT_EQ(GetHookList(false)->Count(), hooked - 1);
  // The hook goes first: the control's window procedure is its own again.
  WNDPROC original = GetWindowProc(form_->Handle());
  Hook("second", form_);
  // Destroys both hooks; the first one no longer watches any control.
  hooks_.clear();
  EXPECT_EQ(GetWindowProc(form_->Handle()), original);
  PumpMessages();
  EXPECT_EQ(GetHookList(false)->FindHook(form_), nullptr);
}

// A hook on its own form is read back from a description as IsForm.
class THookedForm : public TForm {
 public:
  using TForm::TForm;
};

TEST_F(WindowHookTest, AHookOnItsFormIsStreamedAsIsForm) {
  RegisterUtilClasses();
  auto* form = new THookedForm(nullptr);
  ReadFormDescription(form, "Hooked : THookedForm {\n  Hook1 : TWindowHook { IsForm = True }\n}\n");
  auto* hook = dynamic_cast<TWindowHook*>(form->FindComponent("Hook1"));
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->WinControl(), form);
  EXPECT_TRUE(hook->IsForm());
  const TPropertyInfo* winControl = GetPropInfo(hook, "WinControl");
  const TPropertyInfo* isForm = GetPropInfo(hook, "IsForm");
  // Only IsForm is written for a hook on its own form, so the link is not stored twice.
  EXPECT_FALSE(winControl->IsStored(hook));
  EXPECT_TRUE(isForm->IsStored(hook));
  delete form;
  PumpMessages();
}

}  // namespace
