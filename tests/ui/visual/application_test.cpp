// The control set's application object: global timers and the timer pool,
// the single-instance component's rules, the pattern bitmap, the registry
// path and the log name.
#include "platform/gui/application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/paths.h"
#include "ui/visual/one_instance.h"
#include "ui/visual/timer_pool.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_timer.h"

namespace {

// Turns the outcome of an action into one string, so a single comparison checks both the class of
// the exception and its text. Only Exception and its descendants are caught here; anything else
// leaves the function and fails the test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "no error";
}

// Runs the thread's message loop until `done` or the time is up.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 3000) {
  // The condition is tested before the clock and before each message, so a condition that already
  // holds returns true without dispatching anything.
  const std::uint32_t start = GetTickCount();
  MSG msg;
  while (!done()) {
    // The subtraction is unsigned, so the elapsed time stays right even if the tick counter wraps
    // round to 0 during the wait.
    if (GetTickCount() - start > static_cast<std::uint32_t>(limitMs)) return false;
    if (PeekMessage(msg, PM_REMOVE)) {
      DispatchMessage(msg);
    } else {
      // With no message queued the loop waits in short steps, so the condition and the time limit
      // are looked at again even if nothing arrives.
      WaitMessage(20);
    }
  }
  return true;
}

TEST(VcTimerPool, ItemsFireByTheirIntervalInTicksAndStopAtTheirCount) {
  TVcTimerPool pool(nullptr, 50);
  std::vector<std::string> log;
  pool.OnTimer = [&](TObject* s, std::uint16_t ident, int counter) {
    EXPECT_EQ(s, &pool);
    log.push_back(std::to_string(ident) + ":" + std::to_string(counter));
  };
  // AddItem returns the position of the new item: 0 for the first, 1 for the second.
  ASSERT_EQ(pool.AddItem(7, 100, nullptr), 0);
  int ownCalls = 0;
  // Item 8 brings its own handler, which is called instead of the pool's OnTimer. That is why the
  // log below holds entries of item 7 alone.
  ASSERT_EQ(pool.AddItem(8, 150,
                         [&](TObject* s) {
                           EXPECT_EQ(s, &pool);
                           ++ownCalls;
                         }),
            1);
  EXPECT_TRUE(pool.Active());
  TVcTimerItem* seven = pool.FindItem(7);
  // 100 ms at a step of 50 ms makes 2 ticks.
  EXPECT_EQ(seven->Ticks(), 2);
  seven->SetCallCount(3);
  // Tick is called by hand and no messages are pumped, so the counts are exact and do not depend
  // on real time.
  for (int i = 0; i < 12; ++i) pool.Tick();  // ticks 1..12
  // Item 7 fires at ticks 2, 4, 6 and then stays off; item 8 every third.
  EXPECT_EQ(log, (std::vector<std::string>{"7:1", "7:2", "7:3"}));
  EXPECT_FALSE(seven->Enabled());
  // 150 ms is 3 ticks, so 12 ticks give 4 calls.
  EXPECT_EQ(ownCalls, 4);
  // Item 7 is still in the pool but has used up its count, so only item 8 counts as active.
  EXPECT_EQ(pool.ActiveTimerCount(), 1);

  // A removed item stops; the pool stops with the last one.
  pool.RemoveItem(8);
  pool.RemoveItem(99);  // none: nothing
  for (int i = 0; i < 6; ++i) pool.Tick();
  EXPECT_EQ(ownCalls, 4);
  pool.RemoveItem(7);
  EXPECT_FALSE(pool.Active());
}

TEST(VcTimerPool, RefusesBadItems) {
  TVcTimerPool pool(nullptr, 50);
  pool.AddItem(1, 50, nullptr);
  // Identifiers are unique within a pool: a second item 1 is refused although its interval of 100
  // would be valid.
  EXPECT_EQ(MessageOf([&] { pool.AddItem(1, 100, nullptr); }),
            "Exception: List index out of bounds (1)");
  // AddItem is strict: 0 and 25 lie below the step of 50, 75 and 120 are no multiples of it, and
  // all four raise.
  for (std::uint16_t interval : {0, 25, 75, 120})
    EXPECT_EQ(MessageOf([&] { pool.AddItem(2, interval, nullptr); }),
              "Exception: Interval not compatible with MinInterval property!")
        << interval;
  // The refused calls left nothing behind in the pool.
  EXPECT_EQ(pool.ItemCount(), 1);
  // An item takes only multiples of the pool's step; 0 means one step.
  TVcTimerItem* item = pool.FindItem(1);
  // Unlike AddItem, the setter raises nothing for an interval that does not fit; the item just
  // keeps its 50.
  item->SetInterval(120);
  EXPECT_EQ(item->Interval(), 50);
  item->SetInterval(0);
  EXPECT_EQ(item->Ticks(), 1);
  item->SetCallCount(0);
  item->SetEnabled(false);
  item->SetEnabled(true);  // a count of 0 keeps it off
  EXPECT_FALSE(item->Enabled());
}

// The handler of item 1 changes the item list while Tick is walking it. Tick must neither call an
// item removed before its turn nor reach one added during the same round.
TEST(VcTimerPool, HandlersMayRemoveItemsDuringATick) {
  TVcTimerPool pool(nullptr, 50);
  std::string fired;
  pool.AddItem(1, 50, [&](TObject*) {
    fired += "1";
    pool.RemoveItem(2);
    pool.AddItem(3, 50, [&](TObject*) { fired += "3"; });
  });
  pool.AddItem(2, 50, [&](TObject*) { fired += "2"; });
  pool.Tick();
  EXPECT_EQ(fired, "1");  // 2 went before its turn; 3 came after the tick began
  // Item 1 has to go before the next tick, or its handler would add identifier 3 a second time,
  // which the pool refuses.
  pool.RemoveItem(1);
  pool.Tick();
  EXPECT_EQ(fired, "13");
}

TEST(VcTimer, GlobalTimersRoundTheirIntervalToThePoolStep) {
  int fired = 0;
  // The last argument makes the timer global: it becomes an item of the application's shared pool,
  // and its TimerID is the identifier to find that item by.
  TVcTimer timer(
      120, [&](TObject*) { ++fired; }, true, true);
  ASSERT_GT(timer.TimerID(), TVcApplication::kGlobalTimerBase);
  TVcTimerItem* item = VcApplication()->FindGlobalTimer(timer.TimerID());
  ASSERT_NE(item, nullptr);
  // 120 is rounded up to the next multiple of 50, which is 150.
  EXPECT_EQ(item->Interval(), 150);
  // 150 ms is 3 ticks, so 9 ticks fire the handler 3 times.
  for (int i = 0; i < 9; ++i) VcApplication()->TimerPool()->Tick();
  EXPECT_EQ(fired, 3);
  timer.SetEnabled(false);
  for (int i = 0; i < 9; ++i) VcApplication()->TimerPool()->Tick();
  EXPECT_EQ(fired, 3);
  timer.SetInterval(70);  // not a step of the pool: the item keeps 150
  EXPECT_EQ(item->Interval(), 150);

  // An interval of 0 is not rounded up to a step; the pool's error comes out of the constructor.
  EXPECT_EQ(MessageOf([] { TVcTimer t(0, nullptr, true, true); }),
            "Exception: Interval not compatible with MinInterval property!");
}

TEST(VcTimer, TwoHundredFiftyGlobalTimersAtMost) {
  std::vector<std::unique_ptr<TVcTimer>> timers;
  for (int i = 0; i < TVcApplication::kGlobalTimerSlots; ++i)
    timers.push_back(std::make_unique<TVcTimer>(50, nullptr, true, true));
  // Identifiers start one above the base 0xFD00. The slots belong to the application object, so a
  // global timer left alive by another test would shift these numbers.
  EXPECT_EQ(timers.front()->TimerID(), 0xFD01);
  EXPECT_EQ(timers.back()->TimerID(), 0xFD00 + 250);
  EXPECT_EQ(MessageOf([] { TVcTimer t(50, nullptr, true, true); }),
            "EOutOfResources: Not enough timers available");
  // A slot given back is the next one taken.
  timers[9].reset();
  TVcTimer again(50, nullptr, true, true);
  // Element 9 held 0xFD01 + 9 = 0xFD0A, and that is now the only free slot.
  EXPECT_EQ(again.TimerID(), 0xFD0A);
}

TEST(VcTimer, TimersFireThroughTheMessageLoop) {
  TApplication app;
  int globalFired = 0, privateFired = 0, errors = 0;
  // An exception that escapes a timer handler ends up here instead of breaking out of the message
  // loop in PumpUntil.
  app.OnException = [&](TObject*, const Exception& e) {
    EXPECT_EQ(e.Message(), "handler failed");
    ++errors;
  };
  TVcTimer global(
      50,
      [&](TObject*) {
        ++globalFired;
        // Raised on the first call only, so exactly one error is expected however often the timer
        // fires afterwards.
        if (globalFired == 1) throw Exception("handler failed");
      },
      true, true);
  TVcTimer own(
      30, [&](TObject*) { ++privateFired; }, true, false);
  // The first global tick raised; the pool kept ticking.
  EXPECT_TRUE(PumpUntil([&] { return globalFired >= 3 && privateFired >= 3; }));
  EXPECT_EQ(errors, 1);
  own.SetEnabled(false);
  const int stopped = privateFired;
  // Three more global firings take about 150 ms, long enough for a 30 ms timer that was still
  // running to show itself.
  PumpUntil([&] { return globalFired >= 6; });
  EXPECT_EQ(privateFired, stopped);
}

TEST(VcOneInstance, OnlyOneInTheProgram) {
  TForm form(nullptr);
  auto first = std::make_unique<TVcOneInstance>(&form);
  EXPECT_EQ(TVcOneInstance::LiveCount(), 1);
  // The constructor throws, so C++ releases the memory itself and the bare new leaves no object to
  // delete.
  EXPECT_EQ(MessageOf([&] { new TVcOneInstance(&form); }),
            "VcEOneInstError: TVcOneInstance:\rAlready one TVcOneInstance control in this "
            "project!");
  EXPECT_EQ(TVcOneInstance::LiveCount(), 1);
  EXPECT_EQ(form.ComponentCount(), 1);  // the failed one is gone again
  first.reset();
  EXPECT_EQ(TVcOneInstance::LiveCount(), 0);
  // With the count back at 0 a new instance is accepted, here even without an owner.
  TVcOneInstance second(nullptr);
  EXPECT_EQ(VcEOneInstError("TVcFormStyler", 0).Message(),
            "TVcFormStyler:\rInvalid owner (<>TForm) or second instance on a form");
}

TEST(VcOneInstance, OwnerAndSecondInstanceTest) {
  // The filter decides which of the owner's components count as instances. Despite its name it
  // matches forms.
  auto isPanel = [](const TComponent* c) { return dynamic_cast<const TForm*>(c) != nullptr; };
  TForm form(nullptr);
  EXPECT_TRUE(IsInvalidOwnerOrSecondInstance(nullptr, isPanel, false));
  // An owner that is not a form is invalid, whatever it contains.
  EXPECT_TRUE(IsInvalidOwnerOrSecondInstance(new TComponent(&form), isPanel, true));
  EXPECT_FALSE(IsInvalidOwnerOrSecondInstance(&form, nullptr, false));
  new TForm(&form);
  // One matching component in the owner is allowed; the second one added below turns the answer to
  // true.
  EXPECT_FALSE(IsInvalidOwnerOrSecondInstance(&form, isPanel, false));
  new TForm(&form);
  EXPECT_TRUE(IsInvalidOwnerOrSecondInstance(&form, isPanel, false));
}

TEST(VcApplication, PatternBitmapIsDrawnOncePerColour) {
  TBitmap* bmp = VcApplication()->GetPatternBitmap(clRed);
  ASSERT_EQ(bmp->GetWidth(), 8);
  // The pattern is a checkerboard: pixels with an odd x + y take the colour, the others are white.
  // (1, 0) is therefore red and (0, 0) white.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(bmp->GetCanvas().GetPixels(x, y), (x + y) % 2 ? clRed : clWhite) << x << "," << y;
  bmp->GetCanvas().SetPixels(1, 0, clBlue);  // a mark the same colour keeps
  EXPECT_EQ(VcApplication()->GetPatternBitmap(clRed), bmp);
  EXPECT_EQ(bmp->GetCanvas().GetPixels(1, 0), clBlue);
  // Another colour redraws the pattern, which wipes out the blue mark. The pointer fetched earlier
  // is read again below, so the bitmap must be redrawn in place and not replaced.
  VcApplication()->GetPatternBitmap(clGreen);
  EXPECT_EQ(bmp->GetCanvas().GetPixels(1, 0), clGreen);
  EXPECT_EQ(bmp->GetCanvas().GetPixels(0, 0), clWhite);
  EXPECT_EQ(VcApplication()->LastPatternColor(), clGreen);
}

TEST(VcApplication, RegistryPathAndLogName) {
  TVcApplication* vc = VcApplication();
  const std::string program = ProgramFileName();
  // Without an application title the program's file name stands in for it.
  EXPECT_EQ(vc->GetRegistryPath(), "Software\\" + program + "\\");
  {
    TApplication app;
    app.SetTitle("MixolVar");
    EXPECT_EQ(vc->GetRegistryPath(), "Software\\MixolVar\\");
    vc->Company = "Tervan";
    vc->Version = "  ";  // blank: left out
    EXPECT_EQ(vc->GetRegistryPath(), "Software\\Tervan\\MixolVar\\");
    vc->Version = "5.1";
    EXPECT_EQ(vc->GetRegistryPath(), "Software\\Tervan\\MixolVar\\5.1\\");
    // The object is shared by the whole program, so the fields are emptied again for the tests
    // that follow.
    vc->Company.clear();
    vc->Version.clear();
  }
  EXPECT_EQ(vc->LogName(), ChangeFileExt(program, ".LOG"));
  vc->SetLogName("run");
  // A bare name gets the program's directory and the extension .LOG.
  EXPECT_EQ(vc->LogName(), ProgramDirectory() + "run.LOG");
  vc->LogPrefix = ppWindows;
  vc->SetLogName("/var/log/run.txt");
  // With this prefix the directory given is replaced by /etc, while an extension already present
  // is kept.
  EXPECT_EQ(vc->LogName(), "/etc/run.txt");
  vc->LogPrefix = ppFixed;
  vc->SetLogName("logs/run");
  // A fixed name keeps its path as given and only gains the missing extension.
  EXPECT_EQ(vc->LogName(), "logs/run.LOG");
  // Puts the shared object back to the prefix and the empty name under which the default log name
  // applies.
  vc->LogPrefix = ppProgram;
  vc->SetLogName("");
}

}  // namespace
