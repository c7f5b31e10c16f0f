// The busy gradient: where the band goes step by step, the colours of its
// strips (rounded halves to even), switching on and off, and its drawing
// thread: paced by the user-interface thread, paused, and ended without
// hanging whatever it is doing. The thread cases also run under the thread
// sanitizer.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"
#include "tests/util/util_test_support.h"
#include "util/waiting_gradient.h"

namespace {

// Serves the loop until `done`, for at most five seconds, also when no
// message comes at all.
bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Application->ProcessMessages();
    if (!done()) WaitMessage(10);
  }
  return true;
}

class WaitingGradient : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 229, 63);
    gradient_ = new TWaitingGradient(form_.get());
    gradient_->SetParent(form_.get());
  }
  void Place(int width, int gradientWidth) {
    gradient_->SetBounds(20, 42, width, 10);
    gradient_->SetGradientWidth(gradientWidth);
  }
  TColor Strip(int x) { return const_cast<TBitmap&>(gradient_->Band()).GetPixel(x, 5); }

  std::unique_ptr<TForm> form_;
  TWaitingGradient* gradient_ = nullptr;
};

}  // namespace

TEST_F(WaitingGradient, BandRunsRightTurnsAndRunsLeftInTwoPixelSteps) {
  Place(191, 50);
  ASSERT_EQ(gradient_->Position(), -50);
  struct Row {
    int steps;  // in all, from the start
    int position;
    bool right;
  } rows[] = {
      {1, -48, true},  {96, 142, true},   // 142 + 50 is not less than 191:
      {97, 191, false},                   // turned, just beyond the right edge
      {98, 189, false}, {192, 1, false}, {193, -1, false},
      {194, -50, true},                   // turned, beyond the left edge again
      {195, -48, true},
  };
  int done = 0;
  for (const Row& r : rows) {
    while (done < r.steps) {
      gradient_->StepBand();
      ++done;
    }
    EXPECT_EQ(gradient_->Position(), r.position) << "after " << r.steps;
    EXPECT_EQ(gradient_->MovingRight(), r.right) << "after " << r.steps;
    EXPECT_EQ(gradient_->TargetRect(), (TRect{r.position, 0, r.position + 50, 10}));
  }
}

TEST_F(WaitingGradient, StripColoursAndEdgesRoundHalvesToEven) {
  struct Case {
    const char* name;
    int width, gradientWidth;
    TColor start, end;
    bool turned;  // built for the way back (colours reversed)
    int strips;
    int x;
    TColor expected;
  } cases[] = {
      {"busy window, leading colour", 191, 50, RGB(192, 192, 192), clBlack, false, 51, 0,
       RGB(192, 192, 192)},
      {"busy window, middle", 191, 50, RGB(192, 192, 192), clBlack, false, 51, 25, RGB(96, 96, 96)},
      {"busy window, last strip", 191, 50, RGB(192, 192, 192), clBlack, false, 51, 49,
       RGB(4, 4, 4)},
      {"way back, reversed", 191, 50, RGB(192, 192, 192), clBlack, true, 51, 49,
       RGB(188, 188, 188)},
      {"narrower control: 31 strips of 50/30", 30, 50, clBlack, RGB(30, 60, 90), false, 31, 49,
       RGB(29, 58, 87)},
      {"channel 2.5 rounds to 2", 100, 2, clBlack, RGB(5, 5, 5), false, 3, 1, RGB(2, 2, 2)},
      {"edge 2.5 rounds to 2: x 2 is the second strip", 2, 5, clBlack, RGB(10, 10, 10), false, 3,
       2, RGB(5, 5, 5)},
      {"system colour resolved", 191, 50, clBtnFace, clBlack, false, 51, 0,
       ColorToRGB(clBtnFace)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gradient_->SetStartColor(c.start);
    gradient_->SetEndColor(c.end);
    Place(c.width, c.gradientWidth);
    while (gradient_->MovingRight() == c.turned) gradient_->StepBand();
    EXPECT_EQ(gradient_->StripCount(), c.strips);
    EXPECT_EQ(gradient_->Band().GetWidth(), c.gradientWidth);
    EXPECT_EQ(Strip(c.x), c.expected);
  }
}

TEST_F(WaitingGradient, WidthOfZeroIgnoredAndRestartOnlyWhenAsked) {
  Place(191, 50);
  gradient_->SetGradientWidth(0);
  gradient_->SetGradientWidth(-3);
  EXPECT_EQ(gradient_->GradientWidth(), 50);
  EXPECT_EQ(gradient_->Position(), -50);

  for (int i = 0; i < 10; ++i) gradient_->StepBand();
  gradient_->SetActive(true);
  gradient_->SetActive(false);
  EXPECT_GE(gradient_->Position(), -30) << "continues where it stopped";
  gradient_->SetAlwaysRestart(true);
  gradient_->SetActive(true);
  EXPECT_EQ(gradient_->Position(), -50) << "restarted beyond the left edge";
  gradient_->SetActive(false);
}

TEST_F(WaitingGradient, ThreadStepsOnlyThroughTheLoopAndPauses) {
  Place(191, 50);
  gradient_->SetInterval(1);
  EXPECT_FALSE(gradient_->Active());
  gradient_->SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return gradient_->DrawThread().Steps() >= 5; }));
  const int moved = gradient_->Position() + 50;
  EXPECT_EQ(moved, 2 * static_cast<int>(gradient_->DrawThread().Steps()))
      << "every step ran on this thread";
  gradient_->SetActive(false);
  PumpMessages();  // a step handed over before the pause still runs
  const auto paused = gradient_->DrawThread().Steps();
  // Serving the loop while paused moves nothing: a timer of our own paces
  // the wait.
  bool ticked = false;
  HWND h = AllocateHWnd([&](HWND w, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_TIMER) {
      KillTimer(w, 1);
      ticked = true;
    }
    return 0;
  });
  SetTimer(h, 1, 30);
  ASSERT_TRUE(WaitUntil([&] { return ticked; }));
  DeallocateHWnd(h);
  PumpMessages();
  EXPECT_EQ(gradient_->DrawThread().Steps(), paused);
}

TEST_F(WaitingGradient, EndingNeverHangsWhateverTheThreadDoes) {
  struct Case {
    const char* name;
    bool active;
    bool pumpFirst;
  } cases[] = {{"paused", false, false},
               {"running, a step waiting for the loop", true, false},
               {"running, between steps", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::make_unique<TForm>(nullptr);
    auto* g = new TWaitingGradient(form.get());
    g->SetParent(form.get());
    g->SetInterval(0);
    g->SetActive(c.active);
    if (c.pumpFirst) {
      ASSERT_TRUE(WaitUntil([&] { return g->DrawThread().Steps() >= 2; }));
    }
    form.reset();  // joins the thread; returns
    PumpMessages();  // a step handed over before the end does nothing
  }
}

// The gradient's base turns the control notifications into its events and
// operations: the mouse entering and leaving, the parent's colour, the
// hint colour settled by its rule, and the extension query.
TEST_F(WaitingGradient, NotificationsBecomeEventsAndTheHintColourIsSettled) {
  std::vector<std::string> heard;
  gradient_->OnMouseEnter = [&](TObject*) { heard.push_back("enter"); };
  gradient_->OnMouseLeave = [&](TObject*) { heard.push_back("leave"); };
  gradient_->OnParentColorChange = [&](TObject*) { heard.push_back("parent colour"); };
  gradient_->Perform(CM_MOUSEENTER);
  EXPECT_TRUE(gradient_->MouseOver());
  gradient_->Perform(CM_MOUSELEAVE);
  EXPECT_FALSE(gradient_->MouseOver());
  form_->SetColor(clRed);  // the gradient takes its parent's colour
  EXPECT_EQ(gradient_->Color(), clRed);
  EXPECT_EQ(heard, (std::vector<std::string>{"enter", "leave", "parent colour"}));

  struct Case {
    TColor own;
    TColor shown;
  };
  for (const Case& c : {Case{clDefault, clDefault},  // the parent has no say: left as it was
                        Case{clNone, clInfoBk}, Case{clLime, clLime}}) {
    gradient_->SetHintColor(c.own);
    TExHintInfo info;
    gradient_->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.HintColor, c.shown) << std::hex << c.own;
    EXPECT_EQ(info.HintWindowClass, "");
  }
  gradient_->SetHintWindowClass("TBalloonHint");
  TExHintInfo info;
  gradient_->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintWindowClass, "TBalloonHint");
  EXPECT_EQ(gradient_->Perform(CM_EXTENSIONQUERY), 1);
}
