/*
 * Exercises the window system through its Win32-style calls, from queue, timers and threads to
 * painting, input, focus, scroll bars, stacking and the clipboard. Most tests create windows whose
 * procedures log what reaches them, post messages or inject input, run the queue with Drain or
 * PumpUntil, and compare the log with the expected order. Injected input waits in the queue,
 * whereas SendMessage, SetFocus and DestroyWindow take effect before they return. Windows passed
 * to Keep are destroyed after the test, and children go with their parents.
 */
#include "platform/gui/window_system.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"

namespace {

// Handles queued messages until `done` holds or `limit` messages were
// handled; false when the limit was reached first. Waiting is bounded by
// the timers the test itself runs.
template <class P>
bool PumpUntil(P done, int limit = 1000) {
  MSG msg;
  for (int i = 0; i < limit; ++i) {
    // Asked before each GetMessage, which may block: once the condition holds, no further message
    // need ever come.
    if (done()) return true;
    // GetMessage fails when the loop is told to quit; the condition alone then decides the result.
    if (!GetMessage(msg)) return done();
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return done();
}

// Handles what is queued now (paint included), without waiting.
void Drain() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

struct Log {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
};

// A window whose procedure records the messages in `watched`.
HWND LoggingWindow(Log& log, const std::string& name, std::vector<UINT> watched,
                   DWORD style = WS_POPUP, HWND parent = 0, TRect r = Bounds(0, 0, 100, 100)) {
  return CreateWindowEx(
      0, "TTest", name, style, r.Left, r.Top, r.Width(), r.Height(), parent,
      MakeWndProc([&log, name, watched](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // A log line is the name and the message number, such as "top 513". The message goes on to
        // DefWindowProc either way, so logging does not change how the window behaves.
        for (UINT x : watched)
          if (x == m) log.Add(name + " " + std::to_string(m));
        return DefWindowProc(h, m, w, l);
      }));
}

// Destroys the windows a test has kept and then empties the queue, so that leftovers do not reach
// the next test. Tests that destroy a top-level window themselves do not keep it.
class WindowSystem : public ::testing::Test {
 protected:
  void TearDown() override {
    for (HWND h : windows_) DestroyWindow(h);
    Drain();
  }
  HWND Keep(HWND h) {
    windows_.push_back(h);
    return h;
  }
  // The cast is to a reference, so a screen backend that is not the headless one throws instead of
  // giving null.
  THeadlessBackend& Screen() { return dynamic_cast<THeadlessBackend&>(GetScreenBackend()); }
  std::vector<HWND> windows_;
};

TEST_F(WindowSystem, SubclassedProcedureSeesMessagesFirstAndCanStopThem) {
  Log log;
  HWND w = Keep(LoggingWindow(log, "original", {WM_USER, WM_USER + 1}));
  WNDPROC original = GetWindowProc(w);
  // The hook stands before the window's own procedure and decides whether that one is called:
  // WM_USER is passed on, WM_USER + 1 is answered with 7.
  WNDPROC hook = MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER || m == WM_USER + 1) log.Add("hook " + std::to_string(m));
    if (m == WM_USER + 1) return 7;  // stopped here
    return CallWindowProc(original, h, m, wp, lp);
  });
  // SetWindowProc returns the procedure it replaces, which is what a hook needs in order to call
  // it or to put it back.
  EXPECT_EQ(SetWindowProc(w, hook), original);
  SendMessage(w, WM_USER);
  EXPECT_EQ(SendMessage(w, WM_USER + 1), 7);
  // WM_USER is 1024. There is no "original 1025", because the hook returned without passing that
  // message on.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"hook 1024", "original 1024", "hook 1025"}));

  // Restored, the original sees everything again.
  EXPECT_EQ(SetWindowProc(w, original), hook);
  log.lines.clear();
  SendMessage(w, WM_USER + 1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"original 1025"}));
}

TEST_F(WindowSystem, PostedMessageArrivesAfterTheCurrentOne) {
  Log log;
  HWND w = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 10, 10, 0,
                               MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                 if (m == WM_USER) {
                                   log.Add("begin");
                                   // Posting only queues the message, while sending runs the
                                   // procedure at once, nested in this call. So "sent" comes
                                   // before "end", and "posted" waits until this message is done.
                                   PostMessage(h, WM_USER + 1);
                                   SendMessage(h, WM_USER + 2);
                                   log.Add("end");
                                 }
                                 if (m == WM_USER + 1) log.Add("posted");
                                 if (m == WM_USER + 2) log.Add("sent");
                                 return DefWindowProc(h, m, wp, lp);
                               })));
  PostMessage(w, WM_USER);
  ASSERT_TRUE(PumpUntil([&] { return log.lines.size() >= 4; }));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"begin", "sent", "end", "posted"}));
  // A handle that belongs to no window makes PostMessage return false.
  EXPECT_FALSE(PostMessage(0x7FFFFFFF, WM_USER)) << "no such window";
}

TEST_F(WindowSystem, TimersFireInOrderOfDueTimeOnTheLoop) {
  std::vector<WPARAM> ticks;
  HWND w = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 10, 10, 0,
                               MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                 if (m == WM_TIMER) {
                                   ticks.push_back(wp);
                                   // Timers repeat until killed. Stopping each at its first tick
                                   // keeps the 5 ms timer from firing again before the 40 ms one
                                   // is due.
                                   KillTimer(h, static_cast<UINT>(wp));
                                 }
                                 return DefWindowProc(h, m, wp, lp);
                               })));
  SetTimer(w, 1, 40);
  SetTimer(w, 2, 5);
  SetTimer(w, 3, 20);
  SetTimer(w, 4, 20);  // same interval, started later: after 3
  SetTimer(w, 5, 1);
  KillTimer(w, 5);  // killed before it was due: never fires
  ASSERT_TRUE(PumpUntil([&] { return ticks.size() == 4; }, 100));
  // Sorted by due time, 5, 20, 20 and 40 ms, not by number or by the order in which they were set.
  EXPECT_EQ(ticks, (std::vector<WPARAM>{2, 3, 4, 1}));
}

TEST_F(WindowSystem, CallsFromOtherThreadsRunOnTheWindowsThread) {
  std::uint64_t seen = 0;
  int posted = 0;
  HWND w = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 10, 10, 0,
                               MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                 if (m == WM_USER) {
                                   // Notes which thread runs the procedure; it has to be the one
                                   // that made the window, not the one that sends.
                                   seen = GetCurrentThreadId();
                                   return 42;
                                 }
                                 if (m == WM_USER + 1) ++posted;
                                 return DefWindowProc(h, m, wp, lp);
                               })));
  LRESULT answer = 0;
  std::thread worker([&] {
    PostMessage(w, WM_USER + 1);
    answer = SendMessage(w, WM_USER);  // waits for this thread's loop
    PostMessage(w, WM_USER + 1);
  });
  // The second post follows the worker's SendMessage, so seeing it means the answer is back.
  // Joining before pumping would hang: the worker waits for this loop while this thread waits for
  // the worker.
  ASSERT_TRUE(PumpUntil([&] { return posted == 2; }, 100));
  worker.join();
  // The join puts the worker's write before this read, so a plain variable is enough for the
  // answer.
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(seen, GetCurrentThreadId());
}

TEST_F(WindowSystem, ProceduresOfTwoThreadsMaySendBackWhileTheyWait) {
  // The worker sends to the first window; its procedure sends to the
  // worker's window, whose procedure sends back to the first window.
  std::atomic<HWND> theirs{0};
  // Filled in by the worker's own procedure, to show on which thread the nested send ran.
  std::atomic<std::uint64_t> ranOn{0};
  HWND mine = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 10, 10, 0,
                                  MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                    // Each step adds its own number, so the sum shows the full
                                    // path: 3 from the innermost send, 20 + 3 = 23 from the
                                    // worker's window, 100 + 23 = 123 for the worker.
                                    if (m == WM_USER) return 100 + SendMessage(theirs, WM_USER + 1);
                                    if (m == WM_USER + 2) return 3;
                                    return DefWindowProc(h, m, wp, lp);
                                  })));
  // -1 means not answered yet; the pump below watches for it to change.
  std::atomic<LRESULT> answer{-1};
  std::thread worker([&] {
    HWND own = CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 10, 10, 0,
                              MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                if (m == WM_USER + 1) {
                                  ranOn = GetCurrentThreadId();
                                  // Sends back to a thread that is itself waiting inside
                                  // SendMessage. It has to serve this call while it waits, or both
                                  // threads would stand still.
                                  return 20 + SendMessage(mine, WM_USER + 2);
                                }
                                return DefWindowProc(h, m, wp, lp);
                              }));
    // Published before the send below, because the first window's procedure reads it to find the
    // worker's window.
    theirs = own;
    answer = SendMessage(mine, WM_USER);
    PostMessage(mine, WM_NULL);  // wakes the loop that waits
    // The worker made this window and also destroys it, before its thread ends.
    DestroyWindow(own);
  });
  HWND guard = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 1, 1, 0, nullptr));
  SetTimer(guard, 1, 5000);  // a lock-up ends the pump instead of the run
  ASSERT_TRUE(PumpUntil([&] { return answer != -1; }, 200));
  worker.join();
  EXPECT_EQ(answer, 123);
  EXPECT_NE(ranOn, GetCurrentThreadId()) << "the worker's procedure ran on the worker";
}

TEST_F(WindowSystem, PostingToAWindowThatIsDestroyedMeanwhileIsRefusedNotLost) {
  std::atomic<int> delivered{0};
  // Not passed to Keep, because the test destroys the window itself in the middle of the posting.
  HWND w = CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 10, 10, 0,
                          MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                            if (m == WM_USER) ++delivered;
                            return DefWindowProc(h, m, wp, lp);
                          }));
  std::atomic<int> accepted{0};
  std::atomic<bool> refused{false};
  std::thread poster([&] {
    // The limit lets the thread end even if posting is never refused; the check of `refused` then
    // fails instead of the run hanging.
    for (int i = 0; i < 200000 && !refused; ++i) {
      // The counter goes up only after the post has returned, so a message may be delivered before
      // it is counted. The two numbers are therefore compared only after the join.
      if (PostMessage(w, WM_USER))
        ++accepted;
      else
        refused = true;
    }
  });
  // Waits until messages are arriving, so that posting is under way when the window is destroyed.
  ASSERT_TRUE(PumpUntil([&] { return delivered > 10; }, 100000));
  ASSERT_TRUE(DestroyWindow(w));
  poster.join();
  Drain();
  EXPECT_TRUE(refused) << "posting stops being accepted once the window is gone";
  // Fewer may be delivered than accepted: messages still queued when the window goes are dropped
  // with it.
  EXPECT_LE(delivered, accepted);
  // A new window may take the old one's slot; the old handle still finds
  // nothing.
  HWND next = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 10, 10, 0, nullptr));
  // Even if the slot is used again, the handle value must differ, or the old handle would reach a
  // stranger's window.
  EXPECT_NE(next, w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PostMessage(w, WM_USER));
}

TEST_F(WindowSystem, LoopWatchesRegisteredFileDescriptors) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::uint64_t ranOn = 0;
  std::string got;
  // The callback runs on the thread of the loop, not on the one that writes. The returned id is
  // needed to remove the watch.
  int id = AddLoopFd(fds[0], POLLIN, [&](short revents) {
    ranOn = GetCurrentThreadId();
    char buffer[16];
    if (revents & POLLIN)
      got.append(buffer, static_cast<std::size_t>(read(fds[0], buffer, sizeof buffer)));
  });
  std::thread writer([&] { EXPECT_EQ(write(fds[1], "ping", 4), 4); });
  HWND guard = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 1, 1, 0, nullptr));
  SetTimer(guard, 1, 5000);  // ends the wait should the descriptor never be seen
  // WaitMessage takes no message from the queue; the callback runs inside it. The loop repeats
  // because other events can end the wait first.
  for (int i = 0; i < 100 && got.empty(); ++i) WaitMessage(-1);
  writer.join();
  // The watch goes before the descriptor is closed; otherwise the loop would go on polling a
  // number that is closed or already means another file.
  RemoveLoopFd(id);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(got, "ping");
  EXPECT_EQ(ranOn, GetCurrentThreadId());
}

TEST_F(WindowSystem, PaintCycleValidatesAndPaintsParentsBeforeChildren) {
  Log log;
  // Makes a procedure that logs its name and fills the client area with its colour when painted,
  // so the log shows the order and the pixels show the extent.
  auto painter = [&log](const std::string& name, TColor color) {
    return MakeWndProc([&log, name, color](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m != WM_PAINT) return DefWindowProc(h, m, wp, lp);
      log.Add(name);
      PAINTSTRUCT ps;
      // BeginPaint also validates the window. Without it the area would stay invalid and WM_PAINT
      // would keep coming.
      TCanvas& c = *BeginPaint(h, ps);
      c.GetBrush().SetColor(color);
      c.FillRect(GetClientRect(h));
      EndPaint(h, ps);
      return 0;
    });
  };
  HWND top =
      Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 10, 10, 60, 40, 0, painter("top", clBlue)));
  // Not kept: the child goes with its parent.
  HWND child = CreateWindowEx(0, "TTest", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 20, 10, top,
                              painter("child", clRed));
  ShowWindow(top, SW_SHOW);
  Drain();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"top", "child"}));

  // Only the invalid window is painted; a validated one is not.
  log.lines.clear();
  // Only the child is invalid, so the parent must not be painted along with it.
  InvalidateRect(child, nullptr, true);
  Drain();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"child"}));
  log.lines.clear();
  InvalidateRect(child, nullptr, true);
  // Validating before the queue is handled takes back the pending paint: no update rectangle is
  // left and no WM_PAINT follows.
  ValidateRect(child, nullptr);
  TRect r;
  EXPECT_FALSE(GetUpdateRect(child, r));
  Drain();
  EXPECT_TRUE(log.lines.empty());

  // The child's border is its non-client area; its client area is red.
  const TBitmap& s = *GetWindowSurface(top);
  // The border takes one pixel on each side, so a window of 20 by 10 has a client area of 18 by 8.
  EXPECT_EQ(GetClientRect(child), Bounds(0, 0, 18, 8));
  EXPECT_EQ(s.GetPixel(0, 0), clBlue);
  // In the parent's surface the child covers columns 5 to 24 and rows 5 to 14: border at 5, 5 and
  // 24, 14, client area from 6, 6 to 23, 13. The red fill must not spill over to 25, 15.
  EXPECT_EQ(s.GetPixel(5, 5), ColorToRGB(clWindowFrame));
  EXPECT_EQ(s.GetPixel(6, 6), clRed);
  EXPECT_EQ(s.GetPixel(23, 13), clRed);
  EXPECT_EQ(s.GetPixel(24, 14), ColorToRGB(clWindowFrame));
  EXPECT_EQ(s.GetPixel(25, 15), clBlue) << "the child is clipped to its window";
  FlushWindows();
  TBitmap screen = Screen().Capture();
  // On the screen the child's first client pixel is at 10 + 5 + 1 = 16 in both directions.
  EXPECT_EQ(screen.GetPixel(16, 16), clRed);

  // A hidden child is not painted, and its place shows the parent again.
  log.lines.clear();
  // Hiding uncovers part of the parent, which has to repaint that place; the child itself must not
  // appear in the log.
  ShowWindow(child, SW_HIDE);
  Drain();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"top"}));
  EXPECT_EQ(GetWindowSurface(top)->GetPixel(6, 6), clBlue);
}

TEST_F(WindowSystem, MouseGoesToTheWindowUnderItOrToTheCapture) {
  Log log;
  std::vector<UINT> mouse = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_NCLBUTTONDOWN};
  HWND top = Keep(LoggingWindow(log, "top", mouse, WS_POPUP, 0, Bounds(100, 100, 80, 60)));
  std::vector<LPARAM> where;
  HWND child =
      CreateWindowEx(0, "TTest", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 30, 20, top,
                     MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                       if (m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN) {
                         // `where` keeps the client point for a press inside and the hit-test code
                         // from wParam for a press on the frame.
                         log.Add("child " + std::to_string(m));
                         where.push_back(m == WM_NCLBUTTONDOWN ? static_cast<LPARAM>(wp) : lp);
                       }
                       return DefWindowProc(h, m, wp, lp);
                     }));
  ShowWindow(top, SW_SHOW);
  Drain();
  // The child covers screen columns 110 to 139 and rows 110 to 129, so 105, 105 is the parent
  // alone. A point over no window gives 0.
  EXPECT_EQ(WindowFromPoint({115, 115}), child);
  EXPECT_EQ(WindowFromPoint({105, 105}), top);
  EXPECT_EQ(WindowFromPoint({5, 5}), 0u);

  InputMouse({115, 116}, WM_LBUTTONDOWN);  // client point (4, 5) inside the border
  InputMouse({110, 110}, WM_LBUTTONDOWN);  // on the child's border
  Drain();
  // 513 is WM_LBUTTONDOWN and 161 is WM_NCLBUTTONDOWN. The parent watches both as well, yet the
  // window under the mouse gets them alone.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"child 513", "child 161"}));
  ASSERT_EQ(where.size(), 2u);
  // 115 - 110 - 1 = 4 and 116 - 110 - 1 = 5: the window's position and its border are both taken
  // off.
  EXPECT_EQ(where[0], MAKELPARAM(4, 5));
  EXPECT_EQ(where[1], HTBORDER);
  EXPECT_EQ(GetActiveWindow(), top) << "a click activates the top-level window";
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0) << "the state of the messages taken so far";
  // The release is queued but not yet taken. GetKeyState follows the messages handled and still
  // says down, while GetAsyncKeyState follows the input and already says up.
  InputMouse({110, 110}, WM_LBUTTONUP);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0) << "the state of the input now";
  Drain();
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);

  // With the capture, the top window gets everything, in its coordinates.
  log.lines.clear();
  SetCapture(top);
  InputMouse({300, 300}, WM_MOUSEMOVE);
  InputMouse({115, 115}, WM_LBUTTONDOWN);
  // Released before the queue is handled, yet both messages still go to the top window: the
  // capture at the moment of input decides the target. The press at 115, 115 would otherwise be
  // the child's.
  ReleaseCapture();
  Drain();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"top 512", "top 513"}));

  // A disabled window gets nothing.
  log.lines.clear();
  EnableWindow(top, false);
  InputMouse({105, 105}, WM_LBUTTONDOWN);
  InputMouse({105, 105}, WM_LBUTTONUP);
  // Enabling the window before the queue is handled does not bring the presses back; they were
  // dropped when they came in.
  EnableWindow(top, true);
  Drain();
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(WindowSystem, KeysGoToTheFocusWithKeyStateAndCharacters) {
  Log log;
  std::vector<std::string> chars;
  HWND top = Keep(LoggingWindow(log, "top", {WM_KEYDOWN, WM_SETFOCUS}));
  HWND edit = CreateWindowEx(
      0, "TTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
      MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // Reads the Shift state while the message is being handled, which must match that moment
        // and not the end of the typed sequence.
        if (m == WM_KEYDOWN)
          log.Add("edit key " + std::to_string(wp) + (GetKeyState(VK_SHIFT) < 0 ? " shift" : ""));
        if (m == WM_CHAR) chars.push_back(std::string(1, static_cast<char>(wp)));
        if (m == WM_KILLFOCUS) log.Add("edit lost focus");
        return DefWindowProc(h, m, wp, lp);
      }));
  ShowWindow(top, SW_SHOW);
  EXPECT_EQ(GetFocus(), top) << "an activated window takes the focus";
  SetFocus(edit);
  EXPECT_EQ(GetFocus(), edit);
  log.lines.clear();
  InputKey(VK_SHIFT, true);
  // The last argument is the character the key types; it arrives as WM_CHAR through
  // TranslateMessage, while WM_KEYDOWN carries the key code.
  InputKey('A', true, 'A');
  InputKey('A', false);
  InputKey(VK_SHIFT, false);
  Drain();
  // 16 is Shift itself, and its own press already finds it down; 65 is the key A. The top window
  // watches WM_KEYDOWN too, but gets nothing without the focus.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit key 16 shift", "edit key 65 shift"}));
  EXPECT_EQ(chars, (std::vector<std::string>{"A"}));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);

  log.lines.clear();
  SetFocus(top);
  // No Drain is needed: focus changes are sent, not queued. The old window hears first, then the
  // new one gets WM_SETFOCUS, number 7.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit lost focus", "top 7"}));

  // A key let go while its window goes away (a dialog closed by Alt and a
  // letter) is up afterwards, not held for ever.
  SetFocus(edit);
  InputKey(VK_MENU, true);
  InputKey(VK_MENU, false);
  MSG msg;
  ASSERT_TRUE(PeekMessage(msg, PM_REMOVE));  // the press is taken, the release is still queued
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  // The queued release goes with the window and will never be handled, so the key state has to be
  // brought up to date another way.
  DestroyWindow(edit);
  EXPECT_GE(GetKeyState(VK_MENU), 0);
}

// A window that, losing the focus, gives it elsewhere (a message it shows
// hands the focus back to it when it closes) decides where it is: the
// window asked for does not take it too.
TEST_F(WindowSystem, AFocusGivenElsewhereWhileTheOldWindowLosesItStands) {
  Log log;
  HWND top = Keep(LoggingWindow(log, "top", {}));
  // Makes the window reclaim the focus once only, so that the second attempt below can succeed.
  bool giveBack = true;
  HWND first = CreateWindowEx(0, "TTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                              MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                if (m == WM_SETFOCUS) log.Add("first got focus");
                                if (m == WM_KILLFOCUS) {
                                  log.Add("first lost focus");
                                  if (giveBack) {
                                    // Cleared before SetFocus, which can lead back into this
                                    // procedure while the call is still running.
                                    giveBack = false;
                                    SetFocus(h);
                                  }
                                }
                                return DefWindowProc(h, m, wp, lp);
                              }));
  HWND second = LoggingWindow(log, "second", {WM_SETFOCUS, WM_KILLFOCUS}, WS_CHILD | WS_VISIBLE,
                              top, Bounds(20, 0, 10, 10));
  ShowWindow(top, SW_SHOW);
  SetFocus(first);
  log.lines.clear();
  SetFocus(second);
  EXPECT_EQ(GetFocus(), first);
  // The second window hears nothing, neither a gain nor a loss, because the focus never reached
  // it.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"first lost focus", "first got focus"}));

  log.lines.clear();
  SetFocus(second);
  EXPECT_EQ(GetFocus(), second);
  // The same request now goes through, since the first window no longer objects.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"first lost focus", "second 7"}));
}

TEST_F(WindowSystem, PeekingByWindowAndNumbersTakesOnlyWhatMatchesAndKeepsTheOrder) {
  Log log;
  const std::vector<UINT> watched{WM_USER, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN};
  HWND top = Keep(LoggingWindow(log, "top", watched));
  HWND child =
      LoggingWindow(log, "child", watched, WS_CHILD | WS_VISIBLE, top, Bounds(0, 0, 10, 10));
  HWND other = Keep(LoggingWindow(log, "other", watched));
  ShowWindow(top, SW_SHOW);
  SetFocus(child);
  Drain();
  log.lines.clear();
  // Mixes messages of three windows with keyboard input, so that each filter below has to step
  // over entries that do not match.
  PostMessage(top, WM_USER);
  PostMessage(child, WM_LBUTTONDOWN);
  PostMessage(other, WM_MOUSEMOVE);
  InputKey('B', true, 'b');
  InputKey('B', false);
  PostMessage(child, WM_LBUTTONUP);
  PostMessage(top, WM_MOUSEMOVE);

  MSG msg;
  // Nothing of the window in the numbers: nothing taken.
  EXPECT_FALSE(PeekMessage(msg, other, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE));
  // PM_NOREMOVE leaves the message in the queue; it must still show up in the final log.
  ASSERT_TRUE(PeekMessage(msg, other, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, other);
  EXPECT_EQ(msg.message, WM_MOUSEMOVE);
  // A key queued for the keyboard is the focused window's.
  ASSERT_TRUE(PeekMessage(msg, child, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, child);
  // The mouse messages of the window and its child, in their order.
  std::vector<std::pair<HWND, UINT>> taken;
  // Filtering by a window takes in its children but not the mouse message of the other window,
  // which was posted between these.
  for (int i = 0; i < 10 && PeekMessage(msg, top, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE); ++i)
    taken.emplace_back(msg.hwnd, msg.message);
  EXPECT_EQ(taken, (std::vector<std::pair<HWND, UINT>>{
                       {child, WM_LBUTTONDOWN}, {child, WM_LBUTTONUP}, {top, WM_MOUSEMOVE}}));
  // Numbers alone, any window.
  ASSERT_TRUE(PeekMessage(msg, 0, WM_USER, WM_USER, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, top);
  Drain();
  // What the filters left is handled in its first order: WM_USER is 1024, WM_MOUSEMOVE 512 and
  // WM_KEYDOWN 256. The release of B is not watched.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"top 1024", "other 512", "child 256"}));
  EXPECT_FALSE(PeekMessage(msg, top, 0, 0, PM_REMOVE));
}

TEST_F(WindowSystem, TypedCharacterComesBeforeKeysTypedAfterIt) {
  // "a" then Left typed before the program looks: the "a" must be handled
  // (inserted) before the caret moves left.
  std::vector<std::string> seen;
  HWND w = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0,
                               MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                 if (m == WM_KEYDOWN) seen.push_back("key " + std::to_string(wp));
                                 if (m == WM_CHAR)
                                   seen.push_back(std::string("char ") + static_cast<char>(wp));
                                 return DefWindowProc(h, m, wp, lp);
                               })));
  SetFocus(w);
  // The whole sequence is queued before anything is handled, so the keys after the first are
  // already waiting when its character is made.
  InputKey('A', true, 'a');
  InputKey('A', false);
  InputKey(VK_LEFT, true);
  InputKey('B', true, 'b');
  Drain();
  // 65 is A, 37 is Left and 66 is B. A character put at the end of the queue would come after key
  // 66, and "a" would be inserted behind the moved caret.
  EXPECT_EQ(seen, (std::vector<std::string>{"key 65", "char a", "key 37", "key 66", "char b"}));
}

TEST_F(WindowSystem, DoubleClicksWheelAndMouseLeaveReachTheWindowsThatAsk) {
  Log log;
  std::vector<UINT> mouse = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MOUSEWHEEL, WM_MOUSELEAVE};
  HWND wants =
      Keep(LoggingWindow(log, "wants", mouse, WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 50, 50)));
  HWND plain =
      Keep(LoggingWindow(log, "plain", mouse, WS_POPUP | WS_VISIBLE, 0, Bounds(100, 0, 50, 50)));
  // Only this window asks for double clicks; the other one gets the same input and must see two
  // single presses.
  SetWindowLongPtr(wants, GCL_STYLE, CS_DBLCLKS);
  for (TPoint p : {TPoint{10, 10}, TPoint{110, 10}}) {
    InputMouse(p, WM_LBUTTONDOWN);
    InputMouse(p, WM_LBUTTONUP);
    // The second press is one pixel further on, which still counts as the same place for a double
    // click.
    InputMouse({p.X + 1, p.Y}, WM_LBUTTONDOWN);
    InputMouse({p.X + 1, p.Y}, WM_LBUTTONUP);
  }
  Drain();
  // 513 is a press and 515 a double click, which replaces the second press instead of following
  // it. Releases are not watched.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"wants 513", "wants 515", "plain 513", "plain 513"}));

  log.lines.clear();
  std::vector<WPARAM> wheel;
  SetFocus(wants);
  InputWheel({10, 10}, -WHEEL_DELTA);
  InputMouse({20, 20}, WM_MOUSEMOVE);
  // The request holds for one leave only. It is used up by the move onto the other window, so the
  // last move reports nothing more.
  EXPECT_TRUE(TrackMouseEvent(wants, TME_LEAVE));
  InputMouse({30, 30}, WM_MOUSEMOVE);    // still inside
  InputMouse({110, 20}, WM_MOUSEMOVE);   // onto the other window
  InputMouse({500, 500}, WM_MOUSEMOVE);  // told once only
  Drain();
  // 522 is WM_MOUSEWHEEL and 675 is WM_MOUSELEAVE.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"wants 522", "wants 675"}));
  (void)plain;
}

TEST_F(WindowSystem, DialogKeysMoveTheFocusInTabOrderAndPressTheButtons) {
  std::vector<int> commands;
  HWND dlg = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0,
                                 MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                   if (m == WM_COMMAND)
                                     commands.push_back(static_cast<int>(LOWORD(wp)));
                                   return DefWindowProc(h, m, wp, lp);
                                 })));
  // Makes a child of the dialog at the given height that answers WM_GETDLGCODE with `code`, the
  // way a control tells which keys it wants for itself.
  auto child = [&](int y, DWORD style, LRESULT code = 0) {
    return CreateWindowEx(0, "TTest", "", WS_CHILD | WS_VISIBLE | style, 0, y, 50, 20, dlg,
                          MakeWndProc([code](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                            if (m == WM_GETDLGCODE) return code;
                            return DefWindowProc(h, m, wp, lp);
                          }));
  };
  // Made in this order, the first made is last in z-order: tab order is
  // z-order from the top.
  HWND memo = child(60, WS_TABSTOP, DLGC_WANTTAB);
  HWND disabled = child(40, WS_TABSTOP | WS_DISABLED);
  HWND label = child(30, 0);
  HWND second = child(20, WS_TABSTOP);
  HWND first = child(0, WS_TABSTOP);
  (void)disabled;
  (void)label;
  // The order is first, second, memo and round again. The label lacks WS_TABSTOP and the disabled
  // window cannot take the focus, so both are passed over; the last argument set to true goes
  // backwards.
  EXPECT_EQ(GetNextDlgTabItem(dlg, first, false), second);
  EXPECT_EQ(GetNextDlgTabItem(dlg, second, false), memo) << "disabled and untabbed ones are passed";
  EXPECT_EQ(GetNextDlgTabItem(dlg, memo, false), first) << "round";
  EXPECT_EQ(GetNextDlgTabItem(dlg, first, true), memo);

  SetFocus(first);
  auto press = [&](int vk) {
    // The message is built by hand for the focused window and never enters the queue, so the
    // result shows directly whether the dialog consumed the key.
    MSG m{GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(vk), 1, 0, {}};
    return IsDialogMessage(dlg, m);
  };
  EXPECT_TRUE(press(VK_TAB));
  EXPECT_EQ(GetFocus(), second);
  EXPECT_TRUE(press(VK_TAB));
  EXPECT_EQ(GetFocus(), memo);
  // The memo answers with DLGC_WANTTAB, so the key is not consumed and would go on to the control
  // as ordinary input.
  EXPECT_FALSE(press(VK_TAB)) << "a control that wants Tab keeps it";
  EXPECT_EQ(GetFocus(), memo);
  // DLGC_WANTTAB covers Tab alone. Return and Escape still reach the dialog, as WM_COMMAND with
  // IDOK and IDCANCEL.
  EXPECT_TRUE(press(VK_RETURN));
  EXPECT_TRUE(press(VK_ESCAPE));
  EXPECT_EQ(commands, (std::vector<int>{IDOK, IDCANCEL}));
  MSG other{first, WM_KEYDOWN, static_cast<WPARAM>(VK_TAB), 1, 0, {}};
  EXPECT_FALSE(IsDialogMessage(
      Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 1, 1, 0, nullptr)), other))
      << "not a message of that dialog";

  // Ctrl+S is command 77 and F9 is command 78. F9 is never pressed, so only 77 may arrive.
  std::vector<ACCEL> table = {{FVIRTKEY | FCONTROL, 'S', 77}, {FVIRTKEY, VK_F9, 78}};
  InputKey(VK_CONTROL, true);
  InputKey('S', true);
  MSG msg;
  int handled = 0;
  // Taking the press of Ctrl from the queue sets the key state that the lookup of S then relies
  // on. Ctrl alone matches no entry, so one of the two messages is handled.
  for (int i = 0; i < 100 && PeekMessage(msg, PM_REMOVE); ++i)
    if (TranslateAccelerator(dlg, table, msg)) ++handled;
  InputKey('S', false);
  InputKey(VK_CONTROL, false);
  Drain();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(commands.back(), 77);
}

TEST_F(WindowSystem, NonClientScrollBarsReportAndScroll) {
  std::vector<std::string> scrolls;
  HWND w = Keep(CreateWindowEx(
      0, "TTest", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 100, 100, 100, 120, 0,
      MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_VSCROLL)
          scrolls.push_back(std::to_string(LOWORD(wp)) + ":" + std::to_string(HIWORD(wp)));
        return DefWindowProc(h, m, wp, lp);
      })));
  // The bar is cut from the client width, while the height stays, as there is no horizontal bar.
  EXPECT_EQ(GetClientRect(w), Bounds(0, 0, 100 - GetSystemMetrics(SM_CXVSCROLL), 120));
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = 99;
  // A page of 100 holds the whole range 0 to 99, so there is nothing to scroll.
  si.nPage = 100;
  SetScrollInfo(w, SB_VERT, si, true);
  SCROLLBARINFO info;
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, info));
  // In screen coordinates: the bar is 17 wide, so it starts at 200 - 17 = 183 and runs the full
  // height of the window.
  EXPECT_EQ(info.rcScrollBar, Rect(183, 100, 200, 220));
  EXPECT_EQ(info.rgstate[0], STATE_SYSTEM_UNAVAILABLE) << "the page shows everything";
  SCROLLBARINFO horizontal;
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_HSCROLL, horizontal));
  // The window was made without WS_HSCROLL; asking about that bar still succeeds and reports it as
  // invisible.
  EXPECT_EQ(horizontal.rgstate[0], STATE_SYSTEM_INVISIBLE);

  // The mask leaves out the range, so 0 to 99 from the first call stays in force.
  si.fMask = SIF_PAGE | SIF_POS;
  si.nPage = 10;
  si.nPos = 500;
  // The last position is the one whose page ends at the maximum: 99 - 10 + 1 = 90, so 500 is cut
  // to that.
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, si, true), 90) << "kept within the range less the page";
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, info));
  EXPECT_EQ(info.rgstate[0], 0u);
  EXPECT_EQ(info.dxyLineButton, 17);
  // Measured from the top of the bar, where the lower arrow begins at 120 - 17 = 103.
  EXPECT_EQ(info.xyThumbBottom, 120 - 17) << "at the end of the track";

  // Brings the thumb back to the top, so that the track press below falls under it.
  SetScrollPos(w, SB_VERT, 0, true);
  Drain();
  InputMouse({190, 215}, WM_LBUTTONDOWN);  // the lower arrow
  InputMouse({190, 215}, WM_LBUTTONUP);
  InputMouse({190, 180}, WM_LBUTTONDOWN);  // the track below the thumb
  InputMouse({190, 180}, WM_LBUTTONUP);
  Drain();
  // 1 is a line down, 3 a page down, and 8 ends each scroll when the button is released. The
  // window does not move its thumb in answer, so no position is reported.
  EXPECT_EQ(scrolls, (std::vector<std::string>{"1:0", "8:0", "3:0", "8:0"}));
}

TEST_F(WindowSystem, CaretInvertsItsPixelsWhileShownAndStaysOutOfPainting) {
  HWND w = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, 0,
                               MakeWndProc([](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                 if (m == WM_ERASEBKGND) {
                                   // For WM_ERASEBKGND wParam carries a canvas pointer here.
                                   // Returning 1 says the background is done, so the default does
                                   // not erase it again.
                                   auto* c = reinterpret_cast<TCanvas*>(wp);
                                   c->GetBrush().SetColor(clWhite);
                                   c->FillRect(GetClientRect(h));
                                   return 1;
                                 }
                                 return DefWindowProc(h, m, wp, lp);
                               })));
  Drain();
  ASSERT_TRUE(CreateCaret(w, 2, 10));
  SetCaretPos(5, 3);
  const TBitmap& s = *GetWindowSurface(w);
  EXPECT_EQ(s.GetPixel(5, 3), clWhite) << "made hidden";
  ShowCaret(w);
  // The caret of 2 by 10 at 5, 3 covers columns 5 and 6 and rows 3 to 12, so 6, 12 is its last
  // pixel and 7, 3 is beside it. White inverted is black.
  EXPECT_EQ(s.GetPixel(5, 3), clBlack);
  EXPECT_EQ(s.GetPixel(6, 12), clBlack);
  EXPECT_EQ(s.GetPixel(7, 3), clWhite);
  // Painting over it does not leave an inverted copy behind.
  InvalidateRect(w, nullptr, true);
  Drain();
  // The caret is still shown after the repaint. Had it been inverted twice, or its old pixels
  // kept, this or the white after HideCaret would not come out.
  EXPECT_EQ(s.GetPixel(5, 3), clBlack);
  HideCaret(w);
  EXPECT_EQ(s.GetPixel(5, 3), clWhite);
  EXPECT_TRUE(DestroyCaret());
}

TEST_F(WindowSystem, PlacementKeepsTheNormalPositionOfAMaximizedWindow) {
  HWND w = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 20, 30, 200, 100, 0, nullptr));
  WINDOWPLACEMENT p;
  ASSERT_TRUE(GetWindowPlacement(w, p));
  // The window has never been shown, so its placement says hidden.
  EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_HIDE));
  EXPECT_EQ(p.rcNormalPosition, Bounds(20, 30, 200, 100));

  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  // The window fills the work area, while rcNormalPosition keeps the bounds it will return to.
  EXPECT_EQ(GetWindowRect(w), GetWorkArea());
  ASSERT_TRUE(GetWindowPlacement(w, p));
  EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(p.rcNormalPosition, Bounds(20, 30, 200, 100));

  ShowWindow(w, SW_RESTORE);
  EXPECT_EQ(GetWindowRect(w), Bounds(20, 30, 200, 100));

  // Reuses the placement read while maximized, with both the state and the normal bounds replaced.
  p.showCmd = SW_SHOWMINIMIZED;
  p.rcNormalPosition = Bounds(5, 6, 70, 80);
  ASSERT_TRUE(SetWindowPlacement(w, p));
  EXPECT_TRUE(Screen().Minimized(w)) << "minimised on the screen, not withdrawn";
  ShowWindow(w, SW_RESTORE);
  EXPECT_TRUE(Screen().Shown(w));
  // Restoring uses the bounds given with the placement, not those the window had before it.
  EXPECT_EQ(GetWindowRect(w), Bounds(5, 6, 70, 80));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), Screen().ScreenSize().cx);
}

TEST_F(WindowSystem, WindowShapeCutsInputAndWhatIsShown) {
  HWND w = Keep(CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 40, 40, 0,
                               MakeWndProc([](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                 if (m == WM_ERASEBKGND) {
                                   auto* c = reinterpret_cast<TCanvas*>(wp);
                                   c->GetBrush().SetColor(clYellow);
                                   c->FillRect(GetClientRect(h));
                                   return 1;
                                 }
                                 return DefWindowProc(h, m, wp, lp);
                               })));
  // The lower right corner of a region is exclusive, so 41 is needed to cover a window of 40 by
  // 40.
  SetWindowRgn(w, CreateRoundRectRgn(0, 0, 41, 41, 20, 20), true);
  ShowWindow(w, SW_SHOW);
  Drain();
  FlushWindows();
  EXPECT_EQ(WindowFromPoint({0, 0}), 0u) << "the rounded corner is outside the shape";
  EXPECT_EQ(WindowFromPoint({20, 20}), w);
  TBitmap screen = Screen().Capture();
  // Black is the bare screen: the corner is cut from the picture as well as from the input.
  EXPECT_EQ(screen.GetPixel(0, 0), clBlack);
  EXPECT_EQ(screen.GetPixel(20, 20), clYellow);
}

TEST_F(WindowSystem, DestroyingAWindowDestroysItsChildrenAndTimers) {
  Log log;
  HWND top = LoggingWindow(log, "top", {WM_DESTROY, WM_NCDESTROY});
  HWND child = LoggingWindow(log, "child", {WM_DESTROY, WM_NCDESTROY}, WS_CHILD, top);
  // The timer and the message posted below give the destruction something to clear away; neither
  // may turn up afterwards.
  SetTimer(top, 1, 1);
  PostMessage(child, WM_USER);
  ASSERT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(IsWindow(child));
  // 2 is WM_DESTROY and 130 is WM_NCDESTROY. The first goes from the parent down, so its children
  // still exist; the second comes back up, so the parent ends last.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"top 2", "child 2", "child 130", "top 130"}));
  MSG msg;
  EXPECT_FALSE(PeekMessage(msg, PM_REMOVE)) << "queued messages and timers went with the window";
  // Sending to a window that is gone returns 0 and reaches no procedure, so the log is left alone.
  EXPECT_EQ(SendMessage(top, WM_USER), 0);
}

TEST_F(WindowSystem, OwnedWindowsGoFirstWithoutActivatingTheirOwner) {
  Log log;
  // WM_ACTIVATE is watched to catch the owner being activated when the active window it owns goes
  // away.
  HWND owner = LoggingWindow(log, "owner", {WM_DESTROY, WM_ACTIVATE});
  HWND owned = LoggingWindow(log, "owned", {WM_DESTROY}, WS_POPUP, owner);
  ShowWindow(owner, SW_SHOW);
  ShowWindow(owned, SW_SHOW);
  // The owned window is active when the destruction starts, the case in which the activation would
  // normally pass on to another window.
  SetActiveWindow(owned);
  log.lines.clear();
  // An owner chain that would come back to a window is refused (its
  // destruction would never end).
  EXPECT_THROW(SetParent(owner, owned), EWindowError);
  EXPECT_THROW(SetParent(owner, owner), EWindowError);
  ASSERT_TRUE(DestroyWindow(owner));
  EXPECT_FALSE(IsWindow(owned));
  // Only the two WM_DESTROY lines, the owned window first. An "owner 6" between them would be an
  // activation of a window about to go.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"owned 2", "owner 2"}));
}

TEST_F(WindowSystem, PressOnTheCaptionMovesTheWindowWithTheMouse) {
  // A title bar of its own asks the window system to move its form, as a
  // skinned form does.
  HWND form =
      Keep(CreateWindowEx(0, "TTest", "", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60, 0, nullptr));
  HWND bar = CreateWindowEx(0, "TTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, form,
                            MakeWndProc([form](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                              if (m == WM_LBUTTONDOWN) {
                                // The capture is given up first, so that the following moves are
                                // not held by the title bar.
                                ReleaseCapture();
                                SendMessage(form, WM_NCLBUTTONDOWN, HTCAPTION, 0);
                                return 0;
                              }
                              return DefWindowProc(h, m, wp, lp);
                            }));
  ASSERT_TRUE(IsWindow(bar));
  InputMouse({110, 105}, WM_LBUTTONDOWN);
  // Returns with the button still down: the SendMessage in the title bar starts the move but does
  // not wait for its end, so the moves can be injected afterwards.
  Drain();
  InputMouse({130, 125}, WM_MOUSEMOVE);
  InputMouse({150, 145}, WM_MOUSEMOVE);
  InputMouse({150, 145}, WM_LBUTTONUP);
  InputMouse({200, 200}, WM_MOUSEMOVE);  // released: no longer moving
  Drain();
  // The window follows the mouse from 110, 105 to 150, 145, that is 40 each way from 100, 100. The
  // last move came after the release and adds nothing.
  EXPECT_EQ(GetWindowRect(form), Bounds(140, 140, 80, 60));
}

TEST_F(WindowSystem, DesktopHearsEachWindowsKindAndModalDialogsStayOnTop) {
  HWND owner =
      Keep(CreateWindowEx(0, "TTest", "", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 0, 0,
                          200, 200, 0, nullptr));
  HWND dialog = Keep(CreateWindowEx(WS_EX_DLGMODALFRAME, "TTest", "", WS_POPUP | WS_CAPTION, 50, 50,
                                    60, 60, owner, nullptr));
  HWND skinned =
      Keep(CreateWindowEx(0, "TTest", "", WS_POPUP | WS_VISIBLE, 300, 0, 50, 50, 0, nullptr));
  HWND list = Keep(CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "TTest", "",
                                  WS_POPUP | WS_BORDER, 300, 100, 50, 50, owner, nullptr));
  EnableWindow(owner, false);  // as a modal form does before it shows
  ShowWindow(dialog, SW_SHOW);
  struct Case {
    HWND wnd;
    TWindowKind kind;
    bool decorated, modal, skipTaskbar;
    HWND owner;
  };
  // A caption makes a window decorated. The dialog is modal because its owner is disabled; the
  // list has the same owner but is a popup and not modal. The two owned windows stay off the
  // taskbar.
  const Case cases[] = {
      {owner, TWindowKind::Normal, true, false, false, 0},
      {dialog, TWindowKind::Dialog, true, true, true, owner},
      {skinned, TWindowKind::Normal, false, false, false, 0},
      {list, TWindowKind::Popup, false, false, true, owner},
  };
  for (const Case& c : cases) {
    // The list is shown only when its turn comes, and without activation, so that it does not
    // disturb the cases before it.
    if (c.wnd == list) ShowWindow(list, SW_SHOWNA);
    TWindowTraits t = Screen().Traits(c.wnd);
    EXPECT_EQ(t.Kind, c.kind) << c.wnd;
    EXPECT_EQ(t.Decorated, c.decorated) << c.wnd;
    EXPECT_EQ(t.Modal, c.modal) << c.wnd;
    EXPECT_EQ(t.SkipTaskbar, c.skipTaskbar) << c.wnd;
    EXPECT_EQ(t.Owner, c.owner) << c.wnd;
  }
  // A press on the disabled owner brings the dialog forward; raising the
  // owner keeps the dialog above it.
  SetActiveWindow(skinned);
  // The point lies on the owner and outside the dialog, which starts at 50, 50.
  InputMouse({10, 10}, WM_LBUTTONDOWN);
  InputMouse({10, 10}, WM_LBUTTONUP);
  EXPECT_EQ(GetActiveWindow(), dialog);
  BringWindowToTop(owner);
  // The point 60, 60 lies in both windows, so the hit shows which one is on top.
  EXPECT_EQ(WindowFromPoint({60, 60}), dialog);
  // A press on a popup list does not take the activation from the form.
  HWND before = GetActiveWindow();
  InputMouse({310, 110}, WM_LBUTTONDOWN);
  InputMouse({310, 110}, WM_LBUTTONUP);
  EXPECT_EQ(GetActiveWindow(), before);
  // Enabled again, the owner lets the dialog stop being modal.
  EnableWindow(owner, true);
  // Modality follows the owner's enabled state while the dialog stays shown; the dialog itself was
  // not touched.
  EXPECT_FALSE(Screen().Traits(dialog).Modal);
}

TEST_F(WindowSystem, MenuLoopEndsOnAPressOutsideAndSendsKeysToTheMenu) {
  Log log;
  HWND owner = Keep(LoggingWindow(log, "owner", {WM_ENTERMENULOOP, WM_EXITMENULOOP},
                                  WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 200, 200)));
  HWND menu =
      Keep(CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "TTest", "", WS_POPUP, 20, 20, 80, 80,
                          owner, MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                            if (m == WM_KEYDOWN) log.Add("menu key " + std::to_string(wp));
                            if (m == WM_LBUTTONDOWN) {
                              log.Add("menu press");
                              // Typed and pressed while the loop runs.
                              InputKey(VK_DOWN, true);
                              InputMouse({150, 150}, WM_LBUTTONDOWN);  // outside: ends the loop
                            }
                            return DefWindowProc(h, m, wp, lp);
                          })));
  SetActiveWindow(owner);
  ShowWindow(menu, SW_SHOWNA);
  InputMouse({30, 30}, WM_LBUTTONDOWN);  // on the menu
  // Does not return before the press outside the menu. The first press is queued beforehand and
  // starts the chain.
  RunMenuLoop(menu, owner);
  // The button and the key are still down after the loop; letting them go keeps the held state
  // from reaching later tests.
  InputMouse({150, 150}, WM_LBUTTONUP);
  InputKey(VK_DOWN, false);
  // 529 and 530 are the messages that enter and leave the menu loop, sent to the owner. Key 40,
  // Down, goes to the menu although the owner is the active window, and the press outside is not
  // logged as a menu press.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"owner 529", "menu press", "menu key 40", "owner 530"}));
  EXPECT_EQ(GetActiveWindow(), owner);
  Drain();
}

TEST_F(WindowSystem, ZOrderDecidesWhichWindowIsHit) {
  HWND below =
      Keep(CreateWindowEx(0, "TTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, nullptr));
  HWND above =
      Keep(CreateWindowEx(0, "TTest", "", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, 0, nullptr));
  HWND topmost = Keep(CreateWindowEx(WS_EX_TOPMOST, "TTest", "", WS_POPUP | WS_VISIBLE, 40, 40, 50,
                                     50, 0, nullptr));
  // The first two windows overlap from 20, 20 to 49, 49, and the later one starts on top.
  EXPECT_EQ(WindowFromPoint({30, 30}), above);
  BringWindowToTop(below);
  EXPECT_EQ(WindowFromPoint({30, 30}), below);
  // 45, 45 lies in all three windows, so raising one of the ordinary windows must not lift it over
  // the topmost one.
  EXPECT_EQ(WindowFromPoint({45, 45}), topmost) << "a topmost window stays above the others";
  // Only the stacking changes; the flags make the call ignore the zeros given as position and
  // size.
  SetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint({30, 30}), above);
  // A message over the topmost window (owned by it, as a modal message
  // shown over a stay-on-top dialog) is above it, and stays so when the
  // others are raised: clicks find it where it is drawn.
  HWND message =
      Keep(CreateWindowEx(0, "TTest", "", WS_POPUP | WS_CAPTION, 50, 50, 30, 30, topmost, nullptr));
  ShowWindow(message, SW_SHOW);
  EXPECT_EQ(WindowFromPoint({60, 60}), message);
  // Raises a window that has nothing to do with the message, then its owner. Neither may cover the
  // message.
  BringWindowToTop(above);
  BringWindowToTop(topmost);
  EXPECT_EQ(WindowFromPoint({60, 60}), message);
  EXPECT_TRUE(Screen().Traits(message).Topmost) << "a window manager keeps it above its owner";
}

TEST_F(WindowSystem, UtilityWindowsReceiveMessagesButAreNeverShown) {
  int got = 0;
  // Not kept, because such a window is given back with DeallocateHWnd at the end.
  HWND u = AllocateHWnd([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 1) ++got;
    return DefWindowProc(h, m, w, l);
  });
  PostMessage(u, WM_USER + 1);
  Drain();
  // Asks for it to be shown on purpose: no window may be found at 0, 0 afterwards.
  ShowWindow(u, SW_SHOW);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(WindowFromPoint({0, 0}), 0u);
  DeallocateHWnd(u);
  EXPECT_FALSE(IsWindow(u));
}

TEST_F(WindowSystem, ClipboardNeedsToBeOpen) {
  // With the clipboard not open yet, storing text is refused.
  EXPECT_FALSE(SetClipboardText("x"));
  ASSERT_TRUE(OpenClipboard(0));
  // A second open fails while the first still holds, even from the same thread.
  EXPECT_FALSE(OpenClipboard(0));
  EXPECT_TRUE(EmptyClipboard());
  // After emptying there is no text at all, which is told apart from text of zero length.
  EXPECT_EQ(GetClipboardText(), std::nullopt);
  EXPECT_TRUE(SetClipboardText("Příliš"));
  EXPECT_EQ(GetClipboardText(), std::optional<std::string>("Příliš"));
  // Closing hands the clipboard back; left open, it would make the next OpenClipboard fail.
  EXPECT_TRUE(CloseClipboard());
}

}  // namespace
