/*
 * Holds the window system's shared state in one Desktop object: the handle table, the queues by
 * thread and the current screen backend. A thread gets its number and its queue on first use, and
 * the queue leaves the table when the thread ends. Handles are turned into windows by Find or Get,
 * thread numbers into queues by QueueOf; these take a recursive lock, so a caller that already
 * holds it may use them.
 */
#include "platform/gui/desktop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/gui/headless_backend.h"

namespace desktop {

namespace {

// A handle has the slot number in its low 24 bits and the generation above them: slot 5 in its
// second use is (2 << 24) | 5 = 33554437.
constexpr int kSlotBits = 24;
constexpr std::uint64_t kSlotMask = (1u << kSlotBits) - 1;

std::atomic<std::uint64_t> g_threadCounter{0};
thread_local std::uint64_t t_threadId = 0;

// The calling thread's queue; when the thread ends, the queue closes and
// every message still waiting for an answer gets 0, so no sender waits for
// ever on a thread that is gone.
struct QueueHolder {
  std::shared_ptr<Queue> q;
  ~QueueHolder() {
    if (!q) return;
    {
      // Once out of the table the queue is no longer found by QueueOf. The desktop lock is
      // released before the queue's own lock is taken.
      std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
      Desk().queues.erase(q->thread);
    }
    std::deque<SentItem*> pending;
    {
      std::lock_guard<std::mutex> guard(q->lock);
      // Closing and taking the waiting items is one locked step, so no item can slip in between
      // and stay unanswered.
      q->closed = true;
      pending.swap(q->sent);
    }
    for (SentItem* item : pending) {
      // The item may go as soon as its sender sees `done`, so this copy keeps the sender's queue,
      // and the mutex held here, alive until the unlock.
      std::shared_ptr<Queue> sender = item->sender;
      std::lock_guard<std::mutex> guard(sender->lock);
      item->result = 0;
      item->done = true;
      sender->cv.notify_all();
    }
  }
};
thread_local QueueHolder t_queue;

}  // namespace

Queue::Queue() { wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

Queue::~Queue() {
  if (wakeFd >= 0) close(wakeFd);
}

void Queue::Wake() {
  // The eventfd adds up writes until it is read, so several wakes before a poll make it readable
  // just once.
  std::uint64_t one = 1;
  if (wakeFd >= 0) [[maybe_unused]]
    auto n = write(wakeFd, &one, sizeof one);
  cv.notify_all();
}

HWND Desktop::Insert(std::unique_ptr<Window> w) {
  std::lock_guard<std::recursive_mutex> guard(Lock);
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    if (index > kSlotMask) throw EOutOfResources("Too many windows");
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  // Raised on each use of the slot, so handles from its earlier uses fail the generation test in
  // Find. The first use gets generation 1.
  ++slot.generation;
  HWND h = static_cast<HWND>((slot.generation << kSlotBits) | index);
  w->handle = h;
  slot.wnd = std::move(w);
  return h;
}

std::unique_ptr<Window> Desktop::Remove(HWND h) {
  std::lock_guard<std::recursive_mutex> guard(Lock);
  if (!Find(h)) return nullptr;
  auto index = static_cast<std::uint32_t>(h & kSlotMask);
  std::unique_ptr<Window> w = std::move(slots_[index].wnd);
  free_.push_back(index);
  return w;
}

Window* Desktop::Find(HWND h) {
  if (!h) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(Lock);
  std::uint64_t index = h & kSlotMask;
  // Slot 0 is reserved, which keeps a handle with empty low bits from matching a window.
  if (index == 0 || index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[index];
  if (!slot.wnd || slot.generation != (static_cast<std::uint64_t>(h) >> kSlotBits)) return nullptr;
  return slot.wnd.get();
}

Desktop& Desk() {
  static Desktop* desktop = new Desktop;  // outlives every thread's queue holder
  return *desktop;
}

Window* Find(HWND h) { return Desk().Find(h); }

std::vector<Window*> OwnTopLevels() {
  std::uint64_t me = GetCurrentThreadId();
  std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
  std::vector<Window*> out;
  for (HWND h : Desk().topLevels)
    if (Window* w = Find(h); w && w->thread == me) out.push_back(w);
  return out;
}

Window& Get(HWND h) {
  Window* w = Find(h);
  if (!w) throw EWindowError("Invalid window handle");
  return *w;
}

std::shared_ptr<Queue> MyQueueShared() {
  if (!t_queue.q) {
    auto q = std::make_shared<Queue>();
    // The number is set before the queue enters the table, where other threads can find it.
    q->thread = GetCurrentThreadId();
    std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
    Desk().queues[q->thread] = q;
    t_queue.q = std::move(q);
  }
  return t_queue.q;
}

Queue& MyQueue() { return *MyQueueShared(); }

std::shared_ptr<Queue> QueueOf(std::uint64_t thread) {
  std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
  auto it = Desk().queues.find(thread);
  return it == Desk().queues.end() ? nullptr : it->second;
}

bool IsGuiThread() {
  std::uint64_t me = GetCurrentThreadId();
  std::uint64_t none = 0;
  // Thread numbers start at 1, so 0 means unclaimed. The exchange succeeds for the first caller
  // only; later callers just compare.
  Desk().guiThread.compare_exchange_strong(none, me);
  return Desk().guiThread.load() == me;
}

TScreenBackend& Backend() {
  Desktop& d = Desk();
  if (!d.backend) {
    // Called for its side effect: the thread that first needs a display claims the user-interface
    // role.
    IsGuiThread();
    d.backend = std::make_unique<THeadlessBackend>();
  }
  return *d.backend;
}

TPoint CursorPoint() {
  std::uint64_t v = Desk().cursorPos.load(std::memory_order_relaxed);
  return {static_cast<std::int32_t>(v >> 32), static_cast<std::int32_t>(v & 0xFFFFFFFFu)};
}

void SetCursorPoint(TPoint pt) {
  // X goes in the high half and Y in the low, in one atomic value, so a reader never gets X from
  // one move and Y from another. Without the unsigned 32-bit cast a negative Y would spread its
  // sign bits over X.
  std::uint64_t v = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pt.X)) << 32) |
                    static_cast<std::uint32_t>(pt.Y);
  Desk().cursorPos.store(v, std::memory_order_relaxed);
}

std::uint32_t NowMs() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now() - start).count());
}

}  // namespace desktop

using namespace desktop;

void SetScreenBackend(std::unique_ptr<TScreenBackend> backend) {
  Desktop& d = Desk();
  // Drivers belong to the backend that made them (and to this thread's
  // windows).
  for (Window* w : OwnTopLevels()) {
    // Done while the old backend still exists, since the drivers came from it. Clearing
    // `traitsSent` makes the next driver get the traits afresh.
    w->driver.reset();
    w->traitsSent.reset();
  }
  TrayBackendChanging();

  d.backend = std::move(backend);
  d.guiThread = GetCurrentThreadId();
  // The program's title and hot keys move to the new display.
  if (!d.applicationTitle.empty()) d.backend->SetApplicationTitle(d.applicationTitle);
  std::erase_if(d.hotKeys, [&](const Desktop::HotKey& k) {
    return !d.backend->GrabHotKey(k.modifiers, k.vk);
  });
}

TScreenBackend& GetScreenBackend() { return Backend(); }

std::uint64_t GetCurrentThreadId() {
  if (!t_threadId) t_threadId = ++g_threadCounter;
  return t_threadId;
}

std::uint64_t GetWindowThreadId(HWND wnd) {
  std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
  Window* w = Find(wnd);
  return w ? w->thread : 0;
}

bool IsWindow(HWND wnd) { return Find(wnd) != nullptr; }

std::uint32_t GetTickCount() { return NowMs(); }

void EnsureMessageQueue() { MyQueue(); }
