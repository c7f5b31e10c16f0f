// Message queues: send and post within and across threads, thread calls,
// timers, the loop's descriptor watch and the wait.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/desktop.h"

using namespace desktop;

namespace {

// Runs code of the program from inside the loop's own machinery (a posted
// thread call, a descriptor watch, a message another thread sent, the
// display's events). An exception escaping it goes where the handlers'
// exceptions go (shown, the loop goes on): unguarded, it would leave through
// whatever peek or wait the loop was in, up to a caller that cannot handle
// it.
template <class F>
void RunGuarded(F&& Code) {
  try {
    Code();
  } catch (...) {
    HandleApplicationException(nullptr);
  }
}

// Answers a message another thread sent.
void Answer(SentItem* item, LRESULT result) {
  std::shared_ptr<Queue> sender = item->sender;
  std::lock_guard<std::mutex> guard(sender->lock);
  item->result = result;
  item->done = true;
  sender->cv.notify_all();
}

// Runs what other threads queued for this one: calls and sent messages.
void ServiceCrossThread(Queue& q) {
  for (;;) {
    std::function<void()> call;
    SentItem* item = nullptr;
    {
      std::lock_guard<std::mutex> guard(q.lock);
      if (!q.sent.empty()) {
        item = q.sent.front();
        q.sent.pop_front();
      } else if (!q.calls.empty()) {
        call = std::move(q.calls.front());
        q.calls.pop_front();
      } else {
        return;
      }
    }
    if (call) {
      RunGuarded(call);
      continue;
    }
    LRESULT r = 0;
    RunGuarded([&] {
      if (Window* w = Find(item->wnd); w && w->thread == q.thread)
        r = Call(*w, item->msg, item->w, item->l);
    });
    Answer(item, r);
  }
}

MSG MakeMsg(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return MSG{wnd, msg, wp, lp, GetTickCount(), CursorPoint()};
}

bool TakeMessage(Queue& q, MSG& msg, bool remove) {
  ServiceCrossThread(q);
  if (remove && q.thread == Desk().guiThread.load()) UnbindLooseDCs();
  // Keys of the display go where the keyboard is now (see kKeyboardTarget).
  const bool gui = q.thread == Desk().guiThread.load();
  const HWND keyTarget = gui ? KeyboardTarget() : 0;
  {
    std::lock_guard<std::mutex> guard(q.lock);
    for (std::deque<MSG>* from : {&q.translated, &q.posted}) {
      while (!from->empty() && from->front().hwnd == kKeyboardTarget && !keyTarget) {
        // No window has the keyboard: the key is lost, but it is up.
        TrackKeyState(from->front());
        from->pop_front();
      }
      if (from->empty()) continue;
      msg = from->front();
      if (msg.hwnd == kKeyboardTarget) msg.hwnd = keyTarget;
      if (remove) {
        from->pop_front();
        TrackKeyState(msg);
      }
      return true;
    }
  }
  if (q.quit) {
    msg = MakeMsg(0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quit = false;
    return true;
  }
  for (Window* w : ThreadWindowsPreorder(q.thread)) {
    if (NeedsPaint(*w)) {
      msg = MakeMsg(w->handle, WM_PAINT, 0, 0);
      return true;
    }
  }
  auto now = std::chrono::steady_clock::now();
  Timer* next = nullptr;
  for (Timer& t : q.timers)
    if (t.due <= now && (!next || t.due < next->due || (t.due == next->due && t.seq < next->seq)))
      next = &t;
  if (next) {
    msg = MakeMsg(next->wnd, WM_TIMER, next->id, 0);
    if (remove) next->due = now + std::chrono::milliseconds(next->interval);
    return true;
  }
  return false;
}

}  // namespace

// --- Messages --------------------------------------------------------------------------

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::uint64_t owner = 0;
  Window* own = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
    Window* w = Find(wnd);
    if (!w) return 0;
    owner = w->thread;
    // A window of this thread stays valid here: only this thread destroys it.
    if (owner == GetCurrentThreadId()) own = w;
  }
  if (own) return Call(*own, msg, wParam, lParam);
  auto target = QueueOf(owner);
  if (!target) return 0;
  std::shared_ptr<Queue> me = MyQueueShared();
  SentItem item{wnd, msg, wParam, lParam, 0, false, me};
  {
    std::lock_guard<std::mutex> guard(target->lock);
    if (target->closed) return 0;
    target->sent.push_back(&item);
    target->Wake();
  }
  // While waiting, handle what other threads send to this one: a window
  // procedure on the other side may send back.
  std::unique_lock<std::mutex> guard(me->lock);
  while (!item.done) {
    if (!me->sent.empty() || !me->calls.empty()) {
      guard.unlock();
      ServiceCrossThread(*me);
      guard.lock();
      continue;
    }
    me->cv.wait(guard);
  }
  return item.result;
}

bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Queue> q;
  if (!wnd) {
    q = MyQueueShared();
  } else {
    std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
    Window* w = Find(wnd);
    if (!w || w->destroying) return false;
    auto it = Desk().queues.find(w->thread);
    if (it == Desk().queues.end()) return false;
    q = it->second;
  }
  std::lock_guard<std::mutex> guard(q->lock);
  if (q->closed) return false;
  q->posted.push_back(MakeMsg(wnd, msg, wParam, lParam));
  q->Wake();
  return true;
}

void PostQuitMessage(int exitCode) {
  Queue& q = MyQueue();
  q.quit = true;
  q.quitCode = exitCode;
}

bool PeekMessage(MSG& msg, UINT remove) {
  Queue& q = MyQueue();
  WaitMessage(0);
  return TakeMessage(q, msg, (remove & PM_REMOVE) != 0);
}

bool PeekMessage(MSG& msg, HWND wnd, UINT first, UINT last, UINT remove) {
  if (!wnd && !first && !last) return PeekMessage(msg, remove);
  Queue& q = MyQueue();
  WaitMessage(0);
  ServiceCrossThread(q);
  const bool gui = q.thread == Desk().guiThread.load();
  const HWND keyTarget = gui ? KeyboardTarget() : 0;
  const bool anyNumber = !first && !last;
  // Other threads only append to the queue, so positions found without
  // the queue's lock stay valid; the window tree is asked without it.
  std::vector<std::pair<HWND, UINT>> seen[2];
  {
    std::lock_guard<std::mutex> guard(q.lock);
    for (const MSG& m : q.translated) seen[0].emplace_back(m.hwnd, m.message);
    for (const MSG& m : q.posted) seen[1].emplace_back(m.hwnd, m.message);
  }
  for (int k = 0; k < 2; ++k) {
    for (std::size_t i = 0; i < seen[k].size(); ++i) {
      const HWND target = seen[k][i].first == kKeyboardTarget ? keyTarget : seen[k][i].first;
      const UINT number = seen[k][i].second;
      if (!anyNumber && (number < first || number > last)) continue;
      if (wnd && (!target || (target != wnd && !IsChild(wnd, target)))) continue;
      std::lock_guard<std::mutex> guard(q.lock);
      std::deque<MSG>& from = k == 0 ? q.translated : q.posted;
      auto it = from.begin() + static_cast<std::ptrdiff_t>(i);
      msg = *it;
      msg.hwnd = target;
      if (remove & PM_REMOVE) {
        from.erase(it);
        TrackKeyState(msg);
      }
      return true;
    }
  }
  return false;
}

bool GetMessage(MSG& msg) {
  Queue& q = MyQueue();
  while (!TakeMessage(q, msg, true)) WaitMessage(-1);
  return msg.message != WM_QUIT;
}

bool TranslateMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  auto ch = static_cast<char>((msg.lParam >> 16) & 0xFF);
  if (!ch) return false;
  // The character is the next message taken, ahead of keys typed later.
  Queue& q = MyQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.translated.push_back(MakeMsg(msg.hwnd, msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                                 static_cast<unsigned char>(ch), msg.lParam));
  return true;
}

LRESULT DispatchMessage(const MSG& msg) {
  if (!msg.hwnd) return 0;
  Window* w = Find(msg.hwnd);
  if (!w || w->thread != GetCurrentThreadId()) return 0;
  if (msg.message == WM_TIMER) {
    // A timer killed after its tick was taken does not fire.
    Queue& q = MyQueue();
    bool live = std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) {
      return t.wnd == msg.hwnd && t.id == msg.wParam;
    });
    if (!live) return 0;
  }
  LRESULT r = Call(*w, msg.message, msg.wParam, msg.lParam);
  if (msg.message == WM_PAINT) {
    // A window that does not validate itself would be painted for ever.
    if (Window* again = Find(msg.hwnd)) {
      again->invalid = TRegion();
      again->ncInvalid = false;
    }
  }
  return r;
}

void WaitMessage(int timeoutMs) {
  Queue& q = MyQueue();
  {
    std::lock_guard<std::mutex> guard(q.lock);
    if (timeoutMs != 0 &&
        (!q.posted.empty() || !q.translated.empty() || !q.sent.empty() || !q.calls.empty()))
      timeoutMs = 0;
  }
  Desktop& d = Desk();
  bool gui = d.backend && d.guiThread.load() == GetCurrentThreadId();
  auto now = std::chrono::steady_clock::now();
  auto firstDue = std::chrono::steady_clock::time_point::max();
  if (gui) firstDue = BlinkCaret();
  if (timeoutMs != 0) {
    // Nothing queued: show what was painted before sleeping.
    if (gui) {
      UnbindLooseDCs();
      FlushWindows();
    }
    for (Window* w : ThreadWindowsPreorder(q.thread))
      if (NeedsPaint(*w)) timeoutMs = 0;
    if (q.quit) timeoutMs = 0;
    // Showing the pictures may have read the display's next events (a
    // round trip queues whatever arrived before its answer): a click
    // waiting there is handled now, not when the next event wakes the poll.
    if (gui && d.backend->HasQueuedEvents()) timeoutMs = 0;
  }
  for (const Timer& t : q.timers) firstDue = std::min(firstDue, t.due);
  if (timeoutMs != 0 && firstDue != std::chrono::steady_clock::time_point::max()) {
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(firstDue - now).count();
    if (firstDue > now && ms == 0) ms = 1;
    ms = std::max<long long>(ms, 0);
    if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = static_cast<int>(ms);
  }
  std::vector<pollfd> fds;
  fds.push_back({q.wakeFd, POLLIN, 0});
  int backendFd = gui ? d.backend->EventFd() : -1;
  if (backendFd >= 0) fds.push_back({backendFd, POLLIN, 0});
  std::size_t firstLoopFd = fds.size();
  for (const LoopFd& f : q.fds) fds.push_back({f.fd, f.events, 0});
  int n = poll(fds.data(), fds.size(), timeoutMs);
  if (n < 0) return;
  if (fds[0].revents & POLLIN) {
    std::uint64_t v;
    [[maybe_unused]] auto r = read(q.wakeFd, &v, sizeof v);
  }
  if (gui) RunGuarded([&] { d.backend->ProcessEvents(); });
  std::vector<std::pair<int, short>> ready;
  for (std::size_t i = firstLoopFd; i < fds.size(); ++i)
    if (fds[i].revents) ready.push_back({q.fds[i - firstLoopFd].id, fds[i].revents});
  for (auto [id, revents] : ready) {
    auto it = std::find_if(q.fds.begin(), q.fds.end(), [&](const LoopFd& f) { return f.id == id; });
    if (it != q.fds.end()) {
      auto handler = it->handler;
      RunGuarded([&] { handler(revents); });
    }
  }
}

bool PostThreadCall(std::uint64_t threadId, std::function<void()> call) {
  auto q = QueueOf(threadId);
  if (!q) return false;
  std::lock_guard<std::mutex> guard(q->lock);
  if (q->closed) return false;
  q->calls.push_back(std::move(call));
  q->Wake();
  return true;
}

int AddLoopFd(int fd, short events, std::function<void(short)> handler) {
  Queue& q = MyQueue();
  int id = q.nextFdId++;
  q.fds.push_back({id, fd, events, std::move(handler)});
  return id;
}

void RemoveLoopFd(int id) {
  Queue& q = MyQueue();
  std::erase_if(q.fds, [&](const LoopFd& f) { return f.id == id; });
}

// --- Timers ------------------------------------------------------------------------------

UINT SetTimer(HWND wnd, UINT id, UINT elapseMs) {
  Window* w = Find(wnd);
  if (!w || w->thread != GetCurrentThreadId()) return 0;
  Queue& q = MyQueue();
  if (q.timers.size() >= 10000) throw EOutOfResources("Not enough timers available");
  UINT interval = std::max<UINT>(elapseMs, 1);
  auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval);
  for (Timer& t : q.timers)
    if (t.wnd == wnd && t.id == id) {
      t.interval = interval;
      t.due = due;
      t.seq = ++q.timerSeq;
      return id;
    }
  q.timers.push_back({wnd, id, interval, due, ++q.timerSeq});
  return id;
}

bool KillTimer(HWND wnd, UINT id) {
  Queue& q = MyQueue();
  return std::erase_if(q.timers, [&](const Timer& t) { return t.wnd == wnd && t.id == id; }) > 0;
}
