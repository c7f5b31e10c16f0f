/*
 * Keeps a whole window system inside the process: a table of windows keyed by handle, a message
 * queue for each thread that uses one, and a bitmap per top-level window that its children paint
 * into too. The Input functions turn raw input into posted messages; GetMessage takes them,
 * DispatchMessage hands them to the window procedure, and DefWindowProc does the standard work.
 * Invalidation only marks regions, from which TakeMessage makes WM_PAINT; BeginPaint draws into
 * the bitmap and FlushWindows presents it. Handlers may destroy windows, so handles are looked up
 * again after messages.
 */
#include "platform/gui/window_system.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/screen_backend.h"

namespace {

// One window's state. A child with rect (10,20)-(110,70) and a client edge has client
// (2,2)-(98,48), because client counts from the window's own top left and not from the parent's.
struct Wnd {
  HWND handle = 0;
  std::string cls;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = 0;  // child windows
  HWND owner = 0;   // top-level windows
  TRect rect;       // parent client coordinates, or screen for top-level
  TRect client;     // window coordinates
  // When this is empty, Call and CallWindowProc go straight to DefWindowProc.
  WNDPROC proc;
  std::intptr_t userData = 0;
  std::intptr_t id = 0;
  void* createParam = nullptr;
  std::vector<HWND> children;  // topmost first
  std::optional<TRegion> shape;
  TRegion invalid;  // client coordinates
  // Gathered over several invalidations and cleared by BeginPaint, which sends WM_ERASEBKGND if
  // one of them asked for it.
  bool erase = false;
  // The frame needs drawing. It makes the window due for WM_PAINT even when its invalid region is
  // empty, and BeginPaint then sends WM_NCPAINT.
  bool ncInvalid = false;
  bool visible = false;
  bool messageOnly = false;
  // Set while the handle can still be found. It stops DestroyWindow from entering the same window
  // twice and makes PostMessage refuse new messages for it.
  bool destroying = false;
  bool minimized = false;
  bool maximized = false;
  // The place to return to from the maximized state. SetWindowPos updates it only while the window
  // is neither minimized nor maximized.
  TRect normalRect;
  TPoint minPos{-1, -1}, maxPos{-1, -1};
  std::unique_ptr<TBitmap> surface;  // top-level windows
  TRect dirty;                       // top-level: painted, not yet presented
  std::uint64_t thread = 0;

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

// A message from another thread. It lives on the sender's stack, and the queue holds only a
// pointer to it; that works because SendMessage does not return before done is set.
struct SentItem {
  HWND wnd;
  UINT msg;
  WPARAM w;
  LPARAM l;
  LRESULT result = 0;
  bool done = false;
};

struct Timer {
  HWND wnd;
  UINT id;
  UINT interval;
  std::chrono::steady_clock::time_point due;
  // Breaks ties between timers due at the same moment. SetTimer gives a fresh number when it
  // restarts a timer, so a restarted timer goes behind the others.
  std::uint64_t seq;
};

// A descriptor watched by WaitMessage. It is known by id and not by fd, so a number the system
// reuses for a new descriptor is not mistaken for the old registration.
struct LoopFd {
  int id;
  int fd;
  short events;
  std::function<void(short)> handler;
};

// A thread's queue. The lock guards posted, sent and calls, which other threads fill, as well as
// the done flags of sent items.
struct Queue {
  std::uint64_t thread = 0;
  std::mutex lock;
  std::condition_variable sentDone;
  std::deque<MSG> posted;
  std::deque<SentItem*> sent;
  std::deque<std::function<void()>> calls;
  int wakeFd = -1;
  // Owned by the queue's thread only.
  std::vector<Timer> timers;
  // The members from here down are used without the lock, so code on another thread must reach
  // them through PostThreadCall or a message.
  std::uint64_t timerSeq = 0;
  bool quit = false;
  int quitCode = 0;
  std::vector<LoopFd> fds;
  int nextFdId = 1;

  // An eventfd is a counter that poll can watch. Several wakes before the owner sleeps add up and
  // one read clears them, so wakes do not pile up; a wake sent before poll begins still ends it at
  // once.
  Queue() { wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
  ~Queue() {
    if (wakeFd >= 0) close(wakeFd);
  }
  void Wake() {
    std::uint64_t one = 1;
    if (wakeFd >= 0) [[maybe_unused]]
      auto n = write(wakeFd, &one, sizeof one);
  }
};

// Recursive because functions that hold it call Find and Get, which lock it again, as PlaceOnTop
// does.
std::recursive_mutex g_lock;  // the window table and the queue table
std::map<HWND, std::unique_ptr<Wnd>> g_windows;
std::vector<HWND> g_topLevels;  // topmost first
std::map<std::uint64_t, std::shared_ptr<Queue>> g_queues;
// Handles count upward and are not given back when a window goes, so a stale handle finds nothing
// instead of a newer window.
HWND g_nextHandle = 0x100;
std::unique_ptr<TScreenBackend> g_backend;
// Zero until decided: by SetScreenBackend, or else by the first thread that asks IsGuiThread.
std::uint64_t g_guiThread = 0;

HWND g_focus = 0, g_capture = 0, g_active = 0;
// A top-level window being moved with the mouse (a press on its caption),
// and where the pointer holds it.
HWND g_moving = 0;
TPoint g_moveGrip;
// The key state as of the input messages taken from the queue so far, and
// as of the input that arrived.
std::array<std::uint8_t, 256> g_keyDown{}, g_keyToggled{};
std::array<std::uint8_t, 256> g_asyncDown{};
TPoint g_cursorPos;
int g_cursor = crDefault;
bool g_clipboardOpen = false;
// The canvases handed out by BeginPaint, GetDC and GetWindowDC. ReleaseDC deletes a canvas only if
// it finds it here.
std::map<TCanvas*, HWND> g_dcs;

std::atomic<std::uint64_t> g_threadCounter{0};
thread_local std::uint64_t t_threadId = 0;

// Takes the queue out of the table when its thread ends. Another thread that already got the
// shared pointer can still finish using the queue.
struct QueueHolder {
  std::shared_ptr<Queue> q;
  ~QueueHolder() {
    if (!q) return;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_queues.erase(q->thread);
  }
};
thread_local QueueHolder t_queue;

// The calling thread's queue, made on first use. Until a thread has come through here,
// PostThreadCall and sends from other threads do not reach it.
Queue& MyQueue() {
  if (!t_queue.q) {
    t_queue.q = std::make_shared<Queue>();
    t_queue.q->thread = GetCurrentThreadId();
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_queues[t_queue.q->thread] = t_queue.q;
  }
  return *t_queue.q;
}

std::shared_ptr<Queue> QueueOf(std::uint64_t thread) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  auto it = g_queues.find(thread);
  return it == g_queues.end() ? nullptr : it->second;
}

// The lock covers only the lookup. The pointer stays good until the window is destroyed, which a
// message handler may do, so look the handle up again after sending a message.
Wnd* Find(HWND h) {
  if (!h) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  auto it = g_windows.find(h);
  return it == g_windows.end() ? nullptr : it->second.get();
}

// For callers that cannot go on without the window; Find is for those that treat a missing one as
// a quiet failure.
Wnd& Get(HWND h) {
  Wnd* w = Find(h);
  if (!w) throw EWindowError("Invalid window handle");
  return *w;
}

// Without a backend set beforehand, the first use makes a headless one.
TScreenBackend& Backend() {
  if (!g_backend) g_backend = std::make_unique<THeadlessBackend>();
  return *g_backend;
}

bool IsGuiThread() {
  if (!g_guiThread) g_guiThread = GetCurrentThreadId();
  return g_guiThread == GetCurrentThreadId();
}

// The origin of the window (its top left) in its top-level window's
// coordinates, and that top-level window.
TPoint OriginInRoot(const Wnd& w, HWND* root = nullptr) {
  // Climbs from child to parent, adding each window's place and then the parent's client offset. A
  // window at (5,5) inside a child at (10,20) that has a two-pixel edge gives 5+2+10 = 17 and
  // 5+2+20 = 27, if the top-level window's client area starts at its corner.
  TPoint p{0, 0};
  const Wnd* cur = &w;
  while (cur->IsChild()) {
    p.X += cur->rect.Left;
    p.Y += cur->rect.Top;
    const Wnd* parent = Find(cur->parent);
    if (!parent) break;
    p.X += parent->client.Left;
    p.Y += parent->client.Top;
    cur = parent;
  }
  if (root) *root = cur->handle;
  return p;
}

TPoint OriginOnScreen(const Wnd& w) {
  HWND root = 0;
  TPoint p = OriginInRoot(w, &root);
  const Wnd& r = Get(root);
  return {p.X + r.rect.Left, p.Y + r.rect.Top};
}

// True only if the window and its ancestors up to the top-level one are visible and not minimized.
// A child's own visible flag stays set while its parent is hidden, so that flag alone does not
// tell whether it shows. A chain with a missing parent counts as hidden.
bool ShownChain(const Wnd& w) {
  const Wnd* cur = &w;
  while (cur) {
    if (!cur->visible || cur->minimized || cur->messageOnly) return false;
    if (!cur->IsChild()) return true;
    cur = Find(cur->parent);
  }
  return false;
}

// The pixels of the window a canvas may reach, in root coordinates:
// the window (or its client area) cut by every ancestor's client area and
// every shape on the way, less the children of clip-children windows.
TRegion VisibleRegion(const Wnd& w, bool clientOnly) {
  TPoint org = OriginInRoot(w);
  TRect area = clientOnly ? OffsetRect(w.client, org.X, org.Y)
                          : Bounds(org.X, org.Y, w.rect.Width(), w.rect.Height());
  TRegion region(area);
  if (w.shape) {
    // The shape is copied before it is shifted, because the stored one must stay in the window's
    // own coordinates.
    TRegion s = *w.shape;
    s.Offset(org.X, org.Y);
    region = region.Combined(s, RGN_AND);
  }
  const Wnd* cur = &w;
  while (cur->IsChild()) {
    const Wnd* parent = Find(cur->parent);
    if (!parent) break;
    TPoint po = OriginInRoot(*parent);
    region = region.Combined(TRegion(OffsetRect(parent->client, po.X, po.Y)), RGN_AND);
    if (parent->shape) {
      TRegion s = *parent->shape;
      s.Offset(po.X, po.Y);
      region = region.Combined(s, RGN_AND);
    }
    cur = parent;
  }
  // Takes out the full rectangles of visible direct children, so the parent's painting does not
  // wipe what they have drawn. Hidden children leave their area to the parent. A window canvas,
  // made for the frame, skips this step.
  if (clientOnly && (w.style & WS_CLIPCHILDREN)) {
    for (HWND c : w.children) {
      const Wnd* cw = Find(c);
      if (!cw || !cw->visible) continue;
      TPoint co = OriginInRoot(*cw);
      region = region.Combined(TRegion(Bounds(co.X, co.Y, cw->rect.Width(), cw->rect.Height())),
                               RGN_DIFF);
    }
  }
  return region;
}

TRect UnionRect(const TRect& a, const TRect& b) {
  // An empty rectangle must not take part in the minimum: joining (0,0,0,0) with (50,50,60,60)
  // would otherwise give (0,0,60,60) and present far more than was painted.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// Adds to the area that FlushWindows will present. The children have no surface of their own, so
// the mark goes to the top-level window, cut to its size; a window without a surface is passed
// over.
void MarkDirty(const Wnd& w, const TRect& rootRect) {
  HWND root = 0;
  OriginInRoot(w, &root);
  Wnd& r = Get(root);
  if (!r.surface) return;
  TRect clipped = IntersectRect(rootRect, Bounds(0, 0, r.rect.Width(), r.rect.Height()));
  r.dirty = UnionRect(r.dirty, clipped);
}

LRESULT Call(Wnd& w, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC proc = w.proc;  // the procedure may be replaced while it runs
  HWND h = w.handle;
  if (!proc) return DefWindowProc(h, msg, wp, lp);
  return (*proc)(h, msg, wp, lp);
}

// Asks the window through WM_NCCALCSIZE how much of its rectangle is client area. The message
// works in the coordinates of rect, so the answer is shifted to count from the window's own
// corner.
void CalcClient(Wnd& w) {
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = w.rect;
  p.rgrc[1] = w.rect;
  p.rgrc[2] = w.rect;
  SendMessage(w.handle, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p));
  Wnd* again = Find(w.handle);
  if (!again) return;
  TRect c = OffsetRect(p.rgrc[0], -w.rect.Left, -w.rect.Top);
  // A frame wider than the window would turn the rectangle inside out. With Left 2 and Right 1,
  // Right becomes 2 and the client area is empty instead of negative.
  c.Right = std::max(c.Left, c.Right);
  c.Bottom = std::max(c.Top, c.Bottom);
  again->client = c;
  again->ncInvalid = true;
}

// Spreads one region, given in root coordinates, over the window and its visible descendants. Each
// keeps the part that falls on its client area, moved into its own client coordinates.
void InvalidateTree(Wnd& w, const TRegion& rootRegion, bool erase) {
  if (!w.visible || w.messageOnly) return;
  TPoint org = OriginInRoot(w);
  TRegion clientArea(OffsetRect(w.client, org.X, org.Y));
  TRegion part = rootRegion.Combined(clientArea, RGN_AND);
  if (!part.IsEmpty()) {
    part.Offset(-org.X - w.client.Left, -org.Y - w.client.Top);
    w.invalid = w.invalid.Combined(part, RGN_OR);
    w.erase = w.erase || erase;
  }
  TRegion whole(Bounds(org.X, org.Y, w.rect.Width(), w.rect.Height()));
  // What touches the window but lies outside its client area is frame, and that is remembered as a
  // flag, not as a region.
  if (!rootRegion.Combined(whole, RGN_AND).Combined(clientArea, RGN_DIFF).IsEmpty())
    w.ncInvalid = true;
  // The children get the uncut region, since each cuts it to its own area. A hidden window
  // returned above, so its whole branch is left out.
  for (HWND c : w.children)
    if (Wnd* cw = Find(c)) InvalidateTree(*cw, rootRegion, erase);
}

// Invalidates the area the window covers (in its parent, or itself when it
// is top-level) so what lies under a moved or hidden window is repainted.
void InvalidateCovered(const Wnd& w, const TRect& rectInParent) {
  // Nothing is done for a top-level window: each has its own surface, so moving one does not
  // damage the pixels of another.
  if (w.IsChild()) {
    Wnd* parent = Find(w.parent);
    if (!parent) return;
    TPoint po = OriginInRoot(*parent);
    TRegion r(OffsetRect(rectInParent, po.X + parent->client.Left, po.Y + parent->client.Top));
    InvalidateTree(*parent, r, true);
  }
}

// Lists a thread's windows with parents before children and lower windows before upper ones, which
// is the order for painting, as later windows draw over earlier ones. The pointers are for use at
// once, before a handler can destroy anything.
std::vector<Wnd*> ThreadWindowsPreorder(std::uint64_t thread) {
  std::vector<Wnd*> out;
  std::function<void(Wnd&)> walk = [&](Wnd& w) {
    out.push_back(&w);
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it)  // bottom first
      if (Wnd* c = Find(*it)) walk(*c);
  };
  std::vector<HWND> tops;
  {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    tops = g_topLevels;
  }
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Wnd* w = Find(*it);
    if (w && w->thread == thread) walk(*w);
  }
  return out;
}

void RemoveFromParentList(Wnd& w) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  if (w.IsChild()) {
    if (Wnd* p = Find(w.parent)) std::erase(p->children, w.handle);
  } else {
    std::erase(g_topLevels, w.handle);
  }
}

// Moves the window to the front of its list. A top-level window without WS_EX_TOPMOST stops behind
// the leading topmost ones: with T1, T2, N1, N2, raising N2 gives T1, T2, N2, N1.
void PlaceOnTop(Wnd& w) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  std::vector<HWND>& list = w.IsChild() ? Get(w.parent).children : g_topLevels;
  std::erase(list, w.handle);
  auto pos = list.begin();
  if (!w.IsChild() && !(w.exStyle & WS_EX_TOPMOST)) {
    while (pos != list.end()) {
      Wnd* o = Find(*pos);
      if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
      ++pos;
    }
  }
  list.insert(pos, w.handle);
}

void PlaceAtBottom(Wnd& w) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  std::vector<HWND>& list = w.IsChild() ? Get(w.parent).children : g_topLevels;
  std::erase(list, w.handle);
  list.push_back(w.handle);
}

// Passes activation on when the active window is hidden, minimized or destroyed; for other windows
// it does nothing. If no window qualifies, none is active afterwards.
void ActivateNextAfter(HWND gone) {
  if (g_active != gone) return;
  // Cleared first, so SetActiveWindow sees no old window and sends no deactivation messages to the
  // one that is going.
  g_active = 0;
  std::vector<HWND> tops;
  {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    tops = g_topLevels;
  }
  for (HWND h : tops) {
    Wnd* w = Find(h);
    if (h != gone && w && w->visible && !w->minimized && !w->messageOnly && !w->destroying &&
        !(w->style & WS_DISABLED)) {
      SetActiveWindow(h);
      return;
    }
  }
}

std::uint32_t NowMs() {
  using namespace std::chrono;
  // The clock starts at the first call. The 32-bit count of milliseconds wraps after about 49.7
  // days, so compare times by subtracting them, not by which is larger.
  static const auto start = steady_clock::now();
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Runs what other threads queued for this one: calls and sent messages.
void ServiceCrossThread(Queue& q) {
  for (;;) {
    std::function<void()> call;
    SentItem* item = nullptr;
    {
      // The lock is held only while an entry is taken. The call or handler run afterwards may post
      // to this same queue, which would lock the mutex a second time.
      std::lock_guard<std::mutex> guard(q.lock);
      if (!q.calls.empty()) {
        call = std::move(q.calls.front());
        q.calls.pop_front();
      } else if (!q.sent.empty()) {
        item = q.sent.front();
        q.sent.pop_front();
      } else {
        return;
      }
    }
    if (call) {
      call();
      continue;
    }
    LRESULT r = 0;
    // If the window has gone in the meantime the result stays 0, but the item is still marked
    // done, or its sender would wait for ever.
    if (Wnd* w = Find(item->wnd)) r = Call(*w, item->msg, item->w, item->l);
    {
      std::lock_guard<std::mutex> guard(q.lock);
      // Once done is set and the lock released, the sender may return and its item vanish, so the
      // item is not touched after this block.
      item->result = r;
      item->done = true;
    }
    // Several senders can wait on the one condition, each for its own item, so all of them are
    // woken to check.
    q.sentDone.notify_all();
  }
}

// Input messages move the key state the program sees as they are taken.
void TrackKeyState(const MSG& msg) {
  auto set = [](int vk, bool down) {
    // The toggle flips only when the key goes from up to down, so the repeated key-down messages
    // of a held key do not flip it again.
    if (down && !g_keyDown[vk]) g_keyToggled[vk] ^= 1;
    g_keyDown[vk] = down;
  };
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: set(static_cast<int>(msg.wParam & 0xFF), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: set(static_cast<int>(msg.wParam & 0xFF), false); break;
    default:
      // Client mouse messages carry the state of the buttons in wParam. Non-client ones carry the
      // hit code there, so for them only the button named by the message is changed.
      if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONUP) {
        set(VK_LBUTTON, msg.wParam & MK_LBUTTON);
        set(VK_RBUTTON, msg.wParam & MK_RBUTTON);
        set(VK_MBUTTON, msg.wParam & MK_MBUTTON);
      } else if (msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCLBUTTONUP) {
        set(VK_LBUTTON, msg.message == WM_NCLBUTTONDOWN);
      } else if (msg.message == WM_NCRBUTTONDOWN || msg.message == WM_NCRBUTTONUP) {
        set(VK_RBUTTON, msg.message == WM_NCRBUTTONDOWN);
      }
      break;
  }
}

// Looks for work in a fixed order: calls and sent messages, posted messages, quit, painting,
// timers. Painting and timers therefore wait until the posted messages are used up.
bool TakeMessage(Queue& q, MSG& msg, bool remove) {
  ServiceCrossThread(q);
  {
    std::lock_guard<std::mutex> guard(q.lock);
    if (!q.posted.empty()) {
      msg = q.posted.front();
      if (remove) {
        q.posted.pop_front();
        TrackKeyState(msg);
      }
      return true;
    }
  }
  if (q.quit) {
    msg = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), g_cursorPos};
    if (remove) q.quit = false;
    return true;
  }
  // WM_PAINT is made up from the window's marks and is not stored. It comes back at each call
  // until BeginPaint or DispatchMessage clears the marks.
  for (Wnd* w : ThreadWindowsPreorder(q.thread)) {
    if (w->visible && (!w->invalid.IsEmpty() || w->ncInvalid) && ShownChain(*w)) {
      msg = MSG{w->handle, WM_PAINT, 0, 0, GetTickCount(), g_cursorPos};
      return true;
    }
  }
  auto now = std::chrono::steady_clock::now();
  Timer* next = nullptr;
  for (Timer& t : q.timers)
    if (t.due <= now && (!next || t.due < next->due || (t.due == next->due && t.seq < next->seq)))
      next = &t;
  if (next) {
    msg = MSG{next->wnd, WM_TIMER, next->id, 0, GetTickCount(), g_cursorPos};
    // The next tick counts from now and not from the missed moment. A 100 ms timer due at 1000 but
    // taken at 1350 gives one message and is next due at 1450, so a busy program gets no burst of
    // ticks.
    if (remove) next->due = now + std::chrono::milliseconds(next->interval);
    return true;
  }
  return false;
}

void PostInput(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) { PostMessage(wnd, msg, wp, lp); }

// Uses the state as input arrives, not the one GetKeyState shows, so the message keeps the buttons
// held at that moment even if it is taken from the queue much later.
WPARAM MouseKeyFlags() {
  WPARAM f = 0;
  if (g_asyncDown[VK_LBUTTON]) f |= MK_LBUTTON;
  if (g_asyncDown[VK_RBUTTON]) f |= MK_RBUTTON;
  if (g_asyncDown[VK_MBUTTON]) f |= MK_MBUTTON;
  if (g_asyncDown[VK_SHIFT]) f |= MK_SHIFT;
  if (g_asyncDown[VK_CONTROL]) f |= MK_CONTROL;
  return f;
}

// Finds the deepest visible child at a point, topmost first. For (15,25) and a child at (10,20)
// with a two-pixel edge, local is (5,5) and inner is (3,3). A point on the child's frame, or on no
// grandchild, gives the child itself. Disabled windows are found as well; InputMouse deals with
// those.
HWND ChildAt(Wnd& w, TPoint clientPt) {
  for (HWND c : w.children) {
    Wnd* cw = Find(c);
    if (!cw || !cw->visible || !cw->rect.Contains(clientPt.X, clientPt.Y)) continue;
    TPoint local{clientPt.X - cw->rect.Left, clientPt.Y - cw->rect.Top};
    if (cw->shape && !cw->shape->Contains(local.X, local.Y)) continue;
    TPoint inner{local.X - cw->client.Left, local.Y - cw->client.Top};
    if (cw->client.Contains(local.X, local.Y)) {
      HWND deeper = ChildAt(*cw, inner);
      if (deeper) return deeper;
    }
    return c;
  }
  return 0;
}

void DrawNonClient(Wnd& w) {
  // A client area that fills the window leaves no frame to draw, which is also the usual case for
  // top-level windows.
  if (w.client == Bounds(0, 0, w.rect.Width(), w.rect.Height())) return;
  HDC dc = GetWindowDC(w.handle);
  TCanvas& c = *dc;
  TRect r = Bounds(0, 0, w.rect.Width(), w.rect.Height());
  if (w.style & WS_BORDER) {
    c.GetBrush().SetColor(clWindowFrame);
    c.FrameRect(r);
    // Each edge drawn moves the rectangle inward. The widths have to match the insets of
    // WM_NCCALCSIZE in DefWindowProc, 1 for the border and 2 for the client edge, or the frame
    // would run into the client area.
    r = InflateRect(r, -1, -1);
  }
  if (w.exStyle & WS_EX_CLIENTEDGE) {
    // A sunken edge: shadow above and left, highlight below and right.
    c.GetPen().SetColor(clBtnShadow);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right, r.Top);
    c.GetPen().SetColor(clBtnHighlight);
    c.MoveTo(r.Right - 1, r.Top);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left - 1, r.Bottom - 1);
    r = InflateRect(r, -1, -1);
    c.GetPen().SetColor(cl3DDkShadow);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right, r.Top);
    c.GetPen().SetColor(cl3DLight);
    c.MoveTo(r.Right - 1, r.Top);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left - 1, r.Bottom - 1);
  }
  ReleaseDC(w.handle, dc);
}

// Lets the window limit its size through WM_GETMINMAXINFO. Child and message-only windows are not
// asked and keep the size they were given.
void ApplyMinMax(Wnd& w, int& cx, int& cy) {
  if (w.IsChild() || w.messageOnly) return;
  MINMAXINFO mmi;
  TRect work = GetWorkArea();
  mmi.ptMaxSize = {work.Width(), work.Height()};
  mmi.ptMaxPosition = {work.Left, work.Top};
  mmi.ptMinTrackSize = {0, 0};
  TSize screen = Backend().ScreenSize();
  mmi.ptMaxTrackSize = {std::max(screen.cx, 32767), std::max(screen.cy, 32767)};
  SendMessage(w.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  // The upper limit is raised to the lower one if needed, because std::clamp is undefined when
  // they are reversed. A minimum of 200 with a maximum of 100 gives 200.
  cx = std::clamp(cx, mmi.ptMinTrackSize.X, std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X));
  cy = std::clamp(cy, mmi.ptMinTrackSize.Y, std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y));
}

}  // namespace

// --- Backend --------------------------------------------------------------------

void SetScreenBackend(std::unique_ptr<TScreenBackend> backend) {
  g_backend = std::move(backend);
  // The thread that sets the backend becomes the GUI thread. Window functions called on other
  // threads change the table but leave the backend alone.
  g_guiThread = GetCurrentThreadId();
}

TScreenBackend& GetScreenBackend() { return Backend(); }

// --- Windows --------------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName,
                    DWORD style, int x, int y, int width, int height, HWND parent, WNDPROC proc,
                    void* createParam) {
  auto w = std::make_unique<Wnd>();
  if ((style & WS_CHILD) && !Find(parent))
    throw EWindowError("A child window needs a parent window");
  w->cls = className;
  w->text = windowName;
  // The window starts hidden whatever the style says, and ShowWindow makes it visible as the last
  // step, when WM_CREATE has been handled.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->proc = std::move(proc);
  w->createParam = createParam;
  w->thread = GetCurrentThreadId();
  width = std::max(width, 0);
  height = std::max(height, 0);
  w->rect = Bounds(x, y, width, height);
  // A provisional client area, good enough for handlers of WM_NCCREATE; CalcClient works out the
  // real one afterwards.
  w->client = Bounds(0, 0, width, height);
  w->normalRect = w->rect;
  if (style & WS_CHILD)
    w->parent = parent;
  else
    w->owner = parent;
  Wnd* raw = w.get();
  {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    raw->handle = g_nextHandle++;
    // The window enters the table before the first message is sent, because SendMessage finds its
    // target there.
    g_windows[raw->handle] = std::move(w);
    if (raw->IsChild())
      Get(parent).children.insert(Get(parent).children.begin(), raw->handle);
    else
      g_topLevels.insert(g_topLevels.begin(), raw->handle);
  }
  // The thread needs a queue now, or messages that other threads send or post to the new window
  // would find none.
  MyQueue();
  HWND h = raw->handle;
  if (!raw->IsChild()) {
    // The window was put at the very front; this moves it behind the topmost ones.
    if (!(exStyle & WS_EX_TOPMOST)) PlaceOnTop(*raw);
    // The bitmap is at least one pixel each way, even for a window of no size, so there is a
    // surface to paint on.
    raw->surface = std::make_unique<TBitmap>(std::max(width, 1), std::max(height, 1), pf24bit);
    if (IsGuiThread()) {
      Backend().CreateTopLevel(h, raw->rect, (style & WS_POPUP) != 0);
      Backend().SetTopLevelTitle(h, windowName);
    }
  }
  // The order is WM_NCCREATE, the client area, then WM_CREATE. A zero answer here, or -1 from
  // WM_CREATE, destroys the half-made window and raises the error.
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(createParam))) {
    DestroyWindow(h);
    throw EWindowError("Cannot create window");
  }
  if (Wnd* again = Find(h)) CalcClient(*again);
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(createParam)) == -1) {
    DestroyWindow(h);
    throw EWindowError("Cannot create window");
  }
  // A handler may have destroyed the window during WM_CREATE without reporting failure, and the
  // caller must not get a dead handle.
  if (!IsWindow(h)) throw EWindowError("Cannot create window");
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return h;
}

bool DestroyWindow(HWND h) {
  Wnd* w = Find(h);
  if (!w || w->destroying) return false;
  // Only the thread that made the window may destroy it, since its timers and queue belong to that
  // thread.
  if (w->thread != GetCurrentThreadId()) return false;
  // Owned top-level windows go first.
  std::vector<HWND> owned;
  {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (HWND t : g_topLevels)
      if (Wnd* o = Find(t); o && o->owner == h) owned.push_back(t);
  }
  // Marked first, so that an owned window going away neither activates
  // its owner nor comes back here through it.
  w->destroying = true;
  for (HWND o : owned) DestroyWindow(o);
  std::vector<HWND> tree;
  // Marks the whole branch and lists it with parents first. The list is kept as handles, so a
  // handler that removes a window early does no harm to the loops below.
  std::function<void(Wnd&)> mark = [&](Wnd& x) {
    x.destroying = true;
    tree.push_back(x.handle);
    for (HWND c : x.children)
      if (Wnd* cw = Find(c)) mark(*cw);
  };
  mark(*w);
  bool wasVisible = w->visible;
  TRect oldRect = w->rect;
  // Focus and capture inside the branch are simply dropped; no WM_KILLFOCUS or WM_CAPTURECHANGED
  // goes to windows that are being destroyed.
  if (std::find(tree.begin(), tree.end(), g_focus) != tree.end()) g_focus = 0;
  if (std::find(tree.begin(), tree.end(), g_capture) != tree.end()) g_capture = 0;
  if (!w->IsChild() && !w->messageOnly && IsGuiThread()) Backend().ShowTopLevel(h, false);
  w->visible = false;
  if (w->IsChild() && wasVisible) InvalidateCovered(*w, oldRect);
  ActivateNextAfter(h);
  // WM_DESTROY reaches a parent while its children still exist, and WM_NCDESTROY reaches it after
  // theirs, so it is the last message of the branch sent here.
  for (HWND x : tree)  // parents before children
    if (Find(x)) SendMessage(x, WM_DESTROY);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it)  // children before parents
    if (Find(*it)) SendMessage(*it, WM_NCDESTROY);
  // Done after the handlers have run, so timers they started and messages left in the queue go as
  // well and cannot turn up for a dead handle.
  Queue& q = MyQueue();
  std::erase_if(q.timers, [&](const Timer& t) {
    return std::find(tree.begin(), tree.end(), t.wnd) != tree.end();
  });
  {
    std::lock_guard<std::mutex> guard(q.lock);
    std::erase_if(q.posted, [&](const MSG& m) {
      return m.hwnd && std::find(tree.begin(), tree.end(), m.hwnd) != tree.end();
    });
  }
  if (!w->IsChild() && !w->messageOnly && IsGuiThread()) Backend().DestroyTopLevel(h);
  RemoveFromParentList(*w);
  // The objects leave the table under the lock but are freed only when this list goes out of
  // scope. That way, whatever the window procedures hold is released after the lock, and w stays
  // usable until then.
  std::vector<std::unique_ptr<Wnd>> doomed;
  {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (HWND x : tree) {
      auto it = g_windows.find(x);
      if (it != g_windows.end()) {
        doomed.push_back(std::move(it->second));
        g_windows.erase(it);
      }
    }
  }
  return true;
}

bool IsWindow(HWND wnd) { return Find(wnd) != nullptr; }
void* GetCreateParam(HWND wnd) { return Get(wnd).createParam; }

WNDPROC GetWindowProc(HWND wnd) { return Get(wnd).proc; }

// Replaces the procedure and returns the old one, which the new one can pass messages on to with
// CallWindowProc.
WNDPROC SetWindowProc(HWND wnd, WNDPROC proc) {
  Wnd& w = Get(wnd);
  WNDPROC old = std::move(w.proc);
  w.proc = std::move(proc);
  return old;
}

LRESULT CallWindowProc(const WNDPROC& proc, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return DefWindowProc(wnd, msg, wParam, lParam);
  return (*proc)(wnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  Wnd* w = Find(wnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      // Anything but zero lets CreateWindowEx go on.
      return 1;
    case WM_NCCALCSIZE: {
      if (!wp) return 0;
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
      int inset = 0;
      // Top-level windows are framed by the desktop's window manager, so
      // only child windows have a frame of their own.
      if (!w->IsChild()) return 0;
      // The insets add up: a child with both a border and a client edge loses 3 pixels on each
      // side.
      if (w->style & WS_BORDER) inset += 1;
      if (w->exStyle & WS_EX_CLIENTEDGE) inset += 2;
      p->rgrc[0] = InflateRect(p->rgrc[0], -inset, -inset);
      return 0;
    }
    // Tells only outside, client area and border apart. A window that wants to be dragged has to
    // answer HTCAPTION from its own procedure.
    case WM_NCHITTEST: {
      TPoint pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      TPoint org = OriginOnScreen(*w);
      TPoint local{pt.X - org.X, pt.Y - org.Y};
      if (!Bounds(0, 0, w->rect.Width(), w->rect.Height()).Contains(local.X, local.Y))
        return HTNOWHERE;
      return w->client.Contains(local.X, local.Y) ? HTCLIENT : HTBORDER;
    }
    case WM_NCPAINT:
      DrawNonClient(*w);
      return 0;
    case WM_NCACTIVATE:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Painting nothing still clears the invalid marks, so the window is not due for painting
      // again.
      BeginPaint(wnd, ps);
      EndPaint(wnd, ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Zero means the background was not erased, which BeginPaint passes on as fErase being true.
      return 0;
    case WM_ACTIVATE:
      // An activated window takes the focus itself unless the focus is already on it or on one of
      // its children.
      if (LOWORD(wp) != WA_INACTIVE && !(g_focus && (g_focus == wnd || IsChild(wnd, g_focus))))
        SetFocus(wnd);
      return 0;
    case WM_SETTEXT:
      w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      if (!w->IsChild() && !w->messageOnly && IsGuiThread()) Backend().SetTopLevelTitle(wnd, w->text);
      return 1;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_GETTEXT: {
      if (wp == 0 || !lp) return 0;
      // The size in wParam includes the ending zero. For "Hello" and a size of 4, three characters
      // are copied, the zero goes after them, and 3 is returned.
      std::size_t n = std::min<std::size_t>(w->text.size(), wp - 1);
      std::memcpy(reinterpret_cast<char*>(lp), w->text.data(), n);
      reinterpret_cast<char*>(lp)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_CLOSE:
      DestroyWindow(wnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are not part of it and are masked off before comparing.
      switch (wp & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(wnd, WM_CLOSE);
          break;
        case SC_MINIMIZE:
          ShowWindow(wnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(wnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(wnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // WM_MOVE and WM_SIZE come from here, so a procedure that handles WM_WINDOWPOSCHANGED itself
      // and does not pass it on will not see them. WM_MOVE gives the corner of the client area,
      // not of the window.
      if (!(pos->flags & SWP_NOMOVE)) {
        TPoint c{w->rect.Left + w->client.Left, w->rect.Top + w->client.Top};
        SendMessage(wnd, WM_MOVE, 0, MAKELPARAM(c.X, c.Y));
      }
      // The WM_MOVE handler may have destroyed the window, which is why it is looked for again
      // before w is used.
      if (!(pos->flags & SWP_NOSIZE) && IsWindow(wnd)) {
        WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(wnd, WM_SIZE, kind, MAKELPARAM(w->client.Width(), w->client.Height()));
      }
      return 0;
    }
    case WM_SETCURSOR:
      // Parents are asked first and may set a cursor for everything inside them; a nonzero answer
      // stops the default arrow.
      if (w->IsChild() && SendMessage(w->parent, WM_SETCURSOR, wp, lp)) return 1;
      if (LOWORD(static_cast<WPARAM>(lp)) == HTCLIENT) SetCursor(crArrow);
      return 0;
    case WM_CANCELMODE:
      if (g_capture == wnd) ReleaseCapture();
      return 0;
    case WM_QUERYENDSESSION:
      return 1;
    case WM_MOUSEACTIVATE:
      return 1;
    case WM_NCLBUTTONDOWN:
      // A press on the caption moves the window with the mouse until the
      // button is released.
      if (wp == static_cast<WPARAM>(HTCAPTION) && GetAsyncKeyState(VK_LBUTTON) < 0) {
        HWND root = GetAncestorRoot(wnd);
        TRect r = GetWindowRect(root);
        g_moving = root;
        g_moveGrip = {g_cursorPos.X - r.Left, g_cursorPos.Y - r.Top};
      }
      return 0;
    default:
      return 0;
  }
}

std::intptr_t GetWindowLongPtr(HWND wnd, int index) {
  Wnd& w = Get(wnd);
  switch (index) {
    case GWL_STYLE:
      // Visibility is kept apart from the style bits, so it is put back in for callers that test
      // WS_VISIBLE.
      return static_cast<std::intptr_t>(w.style | (w.visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE:
      return w.exStyle;
    case GWL_ID:
      return w.id;
    case GWL_USERDATA:
      return w.userData;
    default:
      throw EWindowError("Invalid window value index");
  }
}

std::intptr_t SetWindowLongPtr(HWND wnd, int index, std::intptr_t value) {
  Wnd& w = Get(wnd);
  // Also checks the handle and the index: an unknown index raises the error here, before anything
  // is changed.
  std::intptr_t old = GetWindowLongPtr(wnd, index);
  switch (index) {
    case GWL_STYLE:
      // The child bit is fixed at creation; visibility goes through ShowWindow.
      w.style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_CHILD)) | (w.style & WS_CHILD);
      break;
    case GWL_EXSTYLE:
      w.exStyle = static_cast<DWORD>(value);
      break;
    case GWL_ID:
      w.id = value;
      break;
    case GWL_USERDATA:
      w.userData = value;
      break;
    default:
      break;
  }
  return old;
}

std::string GetClassName(HWND wnd) { return Get(wnd).cls; }

HWND GetParent(HWND wnd) {
  Wnd* w = Find(wnd);
  if (!w) return 0;
  // For a top-level window the answer is its owner, which does not contain it and does not clip
  // it.
  return w->IsChild() ? w->parent : w->owner;
}

HWND SetParent(HWND wnd, HWND newParent) {
  Wnd& w = Get(wnd);
  HWND old = GetParent(wnd);
  if (!w.IsChild() || !newParent) {
    // An owner chain may not come back to the window.
    for (HWND o = newParent; o; o = Find(o) && !Find(o)->IsChild() ? Find(o)->owner : 0)
      if (o == wnd) throw EWindowError("Invalid owner window");
    w.owner = newParent;
    return old;
  }
  // A window placed inside itself or its own descendant would close the parent chain into a ring,
  // and the loops that climb to the top-level window would not end.
  if (newParent == wnd || IsChild(wnd, newParent)) throw EWindowError("Invalid parent window");
  // Must come before the parent changes, because rect is relative to the old parent, which has to
  // repaint the place left free.
  if (w.visible) InvalidateCovered(w, w.rect);
  RemoveFromParentList(w);
  w.parent = newParent;
  {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Get(newParent).children.insert(Get(newParent).children.begin(), wnd);
  }
  if (w.visible) InvalidateRect(wnd, nullptr, true);
  return old;
}

HWND GetAncestorRoot(HWND wnd) {
  Wnd* w = Find(wnd);
  if (!w) return 0;
  HWND root = 0;
  OriginInRoot(*w, &root);
  return root;
}

std::vector<HWND> GetChildWindows(HWND wnd) { return Get(wnd).children; }

std::vector<HWND> GetTopLevelWindows() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  return g_topLevels;
}

// True at any depth below the parent, but not for the window itself. Ownership does not count.
bool IsChild(HWND parent, HWND wnd) {
  Wnd* w = Find(wnd);
  while (w && w->IsChild()) {
    if (w->parent == parent) return true;
    w = Find(w->parent);
  }
  return false;
}

HWND FindWindow(const std::string& className, const std::string& windowName) {
  for (HWND h : GetTopLevelWindows()) {
    Wnd* w = Find(h);
    if (w && (className.empty() || w->cls == className) &&
        (windowName.empty() || w->text == windowName))
      return h;
  }
  return 0;
}

// Makes a window that only receives messages: it has no surface, is not reported to the backend,
// and gets no WM_NCCREATE or WM_CREATE. It sits at the bottom of the top-level list, and painting,
// activation and hit tests skip it.
HWND AllocateHWnd(TWndProcFn proc) {
  auto w = std::make_unique<Wnd>();
  w->cls = "TUtilityWindow";
  w->style = WS_POPUP;
  w->exStyle = WS_EX_TOOLWINDOW;
  w->messageOnly = true;
  w->thread = GetCurrentThreadId();
  w->proc = MakeWndProc(std::move(proc));
  MyQueue();
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  HWND h = g_nextHandle++;
  w->handle = h;
  g_windows[h] = std::move(w);
  g_topLevels.push_back(h);
  return h;
}

void DeallocateHWnd(HWND wnd) { DestroyWindow(wnd); }

// --- Text, geometry ---------------------------------------------------------------

bool SetWindowText(HWND wnd, const std::string& text) {
  if (!IsWindow(wnd)) return false;
  return SendMessage(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

// Asks by messages, so a window that keeps its text elsewhere can answer. The buffer has one byte
// for the ending zero, and the result is cut to the length announced, even if the second answer
// claims more.
std::string GetWindowText(HWND wnd) {
  if (!IsWindow(wnd)) return {};
  auto n = static_cast<std::size_t>(SendMessage(wnd, WM_GETTEXTLENGTH));
  std::string buffer(n + 1, '\0');
  auto got = static_cast<std::size_t>(
      SendMessage(wnd, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(buffer.data())));
  buffer.resize(std::min(got, n));
  return buffer;
}

TRect GetWindowRect(HWND wnd) {
  Wnd& w = Get(wnd);
  TPoint o = OriginOnScreen(w);
  return Bounds(o.X, o.Y, w.rect.Width(), w.rect.Height());
}

TRect GetClientRect(HWND wnd) {
  Wnd& w = Get(wnd);
  return Bounds(0, 0, w.client.Width(), w.client.Height());
}

TPoint ClientToScreen(HWND wnd, TPoint pt) {
  Wnd& w = Get(wnd);
  TPoint o = OriginOnScreen(w);
  return {pt.X + o.X + w.client.Left, pt.Y + o.Y + w.client.Top};
}

TPoint ScreenToClient(HWND wnd, TPoint pt) {
  Wnd& w = Get(wnd);
  TPoint o = OriginOnScreen(w);
  return {pt.X - o.X - w.client.Left, pt.Y - o.Y - w.client.Top};
}

bool SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Wnd* w = Find(wnd);
  if (!w) return false;
  WINDOWPOS pos{wnd, insertAfter, x, y, cx, cy, flags};
  // The unused values are replaced with the current ones, so a handler of WM_WINDOWPOSCHANGING
  // sees the real position and size and may change them.
  if (flags & SWP_NOMOVE) {
    pos.x = w->rect.Left;
    pos.y = w->rect.Top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->rect.Width();
    pos.cy = w->rect.Height();
  }
  SendMessage(wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  w = Find(wnd);
  if (!w) return false;
  if (!(pos.flags & SWP_NOSIZE)) ApplyMinMax(*w, pos.cx, pos.cy);
  TRect old = w->rect;
  TRect now = Bounds(pos.x, pos.y, std::max(pos.cx, 0), std::max(pos.cy, 0));
  bool moved = now.Left != old.Left || now.Top != old.Top;
  bool sized = now.Width() != old.Width() || now.Height() != old.Height();
  bool visible = w->visible;
  if (moved || sized) {
    // The old area is invalidated before rect changes, so the parent repaints what the window
    // uncovers.
    if (visible) InvalidateCovered(*w, old);
    w->rect = now;
    if (!w->minimized && !w->maximized) w->normalRect = now;
  }
  // The client area has to be right before the window is invalidated and before WM_SIZE reports
  // it.
  if (sized || (pos.flags & SWP_FRAMECHANGED)) CalcClient(*w);
  if (!(w = Find(wnd))) return false;
  if (!(pos.flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_BOTTOM)
      PlaceAtBottom(*w);
    else {
      // The style bit is changed first because PlaceOnTop reads it to choose between the topmost
      // group and the rest.
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      PlaceOnTop(*w);
      if (!w->IsChild() && !w->messageOnly && IsGuiThread()) Backend().RaiseTopLevel(wnd);
    }
    if (visible) InvalidateRect(wnd, nullptr, true);
  }
  if (!w->IsChild() && !w->messageOnly && (moved || sized)) {
    if (sized) w->surface->SetSize(std::max(now.Width(), 1), std::max(now.Height(), 1));
    if (IsGuiThread()) Backend().MoveTopLevel(wnd, now);
  }
  if ((moved || sized || (pos.flags & SWP_FRAMECHANGED)) && w->visible) {
    w->ncInvalid = true;
    InvalidateRect(wnd, nullptr, true);
  }
  if (pos.flags & SWP_SHOWWINDOW)
    ShowWindow(wnd, (pos.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (pos.flags & SWP_HIDEWINDOW) ShowWindow(wnd, SW_HIDE);
  WINDOWPOS done = pos;
  // The flags are rebuilt from what really changed. A call that gives a new position and the same
  // size ends with SWP_NOSIZE set, so DefWindowProc sends WM_MOVE but no WM_SIZE.
  done.flags = (pos.flags & ~(SWP_NOMOVE | SWP_NOSIZE)) | (moved ? 0 : SWP_NOMOVE) |
               (sized ? 0 : SWP_NOSIZE);
  if (moved || sized) SendMessage(wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return true;
}

bool MoveWindow(HWND wnd, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(wnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND wnd) {
  return SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool ShowWindow(HWND wnd, int cmd) {
  Wnd* w = Find(wnd);
  if (!w) return false;
  bool was = w->visible;
  bool top = !w->IsChild() && !w->messageOnly;
  // Changes visibility, sending WM_SHOWWINDOW first. The handler may destroy the window; w is then
  // null, and the cases below must test it before they go on.
  auto setShown = [&](bool show) {
    if (w->visible == show) return;
    SendMessage(wnd, WM_SHOWWINDOW, show ? 1 : 0);
    if (!(w = Find(wnd))) return;
    w->visible = show;
    if (show) {
      w->ncInvalid = true;
      InvalidateRect(wnd, nullptr, true);
    } else {
      if (w->IsChild()) InvalidateCovered(*w, w->rect);
      // The focus may not stay on a hidden window: hiding a child gives it to the top-level
      // window, and hiding that one clears it.
      if (g_focus && (g_focus == wnd || IsChild(wnd, g_focus))) {
        HWND root = GetAncestorRoot(wnd);
        SetFocus(root != wnd ? root : 0);
      }
      if (g_capture && (g_capture == wnd || IsChild(wnd, g_capture))) ReleaseCapture();
    }
    if (top && IsGuiThread()) Backend().ShowTopLevel(wnd, show);
  };
  switch (cmd) {
    case SW_HIDE:
      setShown(false);
      if (w && top) ActivateNextAfter(wnd);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (!w->visible) setShown(true);
      if (!w || w->minimized) break;
      // A minimized window keeps its visible flag and its rect. ShownChain tests minimized
      // separately, which stops the painting of the window and its children.
      w->minimized = true;
      if (top && IsGuiThread()) Backend().ShowTopLevel(wnd, false);
      SendMessage(wnd, WM_SIZE, SIZE_MINIMIZED, 0);
      if (top) ActivateNextAfter(wnd);
      break;
    case SW_MAXIMIZE: {
      w->minimized = false;
      // Saved only on the first change to maximized; doing it again would replace the normal place
      // with the maximized one. The flag is set before SetWindowPos, so that call leaves
      // normalRect alone and reports SIZE_MAXIMIZED.
      if (!w->maximized) {
        w->normalRect = w->rect;
        w->maximized = true;
      }
      setShown(true);
      if (!w) break;
      // A window that was minimized already counts as visible, so setShown did nothing and the
      // backend has to be told here.
      if (top && IsGuiThread()) Backend().ShowTopLevel(wnd, true);
      TRect work = w->IsChild() ? GetClientRect(w->parent) : GetWorkArea();
      SetWindowPos(wnd, 0, work.Left, work.Top, work.Width(), work.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      if (top) SetActiveWindow(wnd);
      break;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
      // The old state is remembered because the flags must be cleared before SetWindowPos, which
      // would otherwise report the wrong kind of size.
      bool wasMin = w->minimized, wasMax = w->maximized;
      w->minimized = false;
      w->maximized = false;
      setShown(true);
      if (!w) break;
      if (wasMin && top && IsGuiThread()) Backend().ShowTopLevel(wnd, true);
      if (wasMax || (cmd == SW_RESTORE && wasMin && !wasMax)) {
        TRect n = w->normalRect;
        SetWindowPos(wnd, 0, n.Left, n.Top, n.Width(), n.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if ((w = Find(wnd)) && wasMin) {
          // Minimizing did not change rect, so SetWindowPos may find nothing to do and send no
          // WM_SIZE. This tells the window it has its size back.
          SendMessage(wnd, WM_SIZE, SIZE_RESTORED,
                      MAKELPARAM(w->client.Width(), w->client.Height()));
          InvalidateRect(wnd, nullptr, true);
        }
      }
      if (top && (w = Find(wnd))) SetActiveWindow(wnd);
      break;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      setShown(true);
      break;
    default:  // SW_SHOW
      setShown(true);
      if (w && top) SetActiveWindow(wnd);
      break;
  }
  return was;
}

bool IsWindowVisible(HWND wnd) {
  Wnd* w = Find(wnd);
  return w && ShownChain(*w);
}

// Returns whether the window was disabled before, and sends WM_ENABLE only on a real change.
bool EnableWindow(HWND wnd, bool enable) {
  Wnd* w = Find(wnd);
  if (!w) return false;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable)
    w->style &= ~WS_DISABLED;
  else {
    w->style |= WS_DISABLED;
    // A disabled window cannot keep the keyboard, so the focus is cleared if it was on this window
    // or inside it.
    if (g_focus && (g_focus == wnd || IsChild(wnd, g_focus))) SetFocus(0);
    if (g_capture == wnd) ReleaseCapture();
  }
  SendMessage(wnd, WM_ENABLE, enable ? 1 : 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND wnd) {
  Wnd* w = Find(wnd);
  return w && !(w->style & WS_DISABLED);
}

bool IsIconic(HWND wnd) {
  Wnd* w = Find(wnd);
  return w && w->minimized;
}

bool IsZoomed(HWND wnd) {
  Wnd* w = Find(wnd);
  return w && w->maximized;
}

int SetWindowRgn(HWND wnd, std::optional<TRegion> region, bool redraw) {
  Wnd* w = Find(wnd);
  if (!w) return 0;
  // The old outline is invalidated before the shape changes, so the parent repaints parts the new
  // shape gives up.
  if (w->visible && w->IsChild()) InvalidateCovered(*w, w->rect);
  w->shape = std::move(region);
  if (!w->IsChild() && !w->messageOnly && IsGuiThread()) Backend().SetTopLevelShape(wnd, w->shape);
  if (redraw && w->visible) {
    w->ncInvalid = true;
    InvalidateRect(wnd, nullptr, true);
  }
  return 1;
}

std::optional<TRegion> GetWindowRgn(HWND wnd) { return Get(wnd).shape; }

bool GetWindowPlacement(HWND wnd, WINDOWPLACEMENT& p) {
  Wnd* w = Find(wnd);
  if (!w) return false;
  // SetWindowPlacement refuses any other length, so a placement read here can be handed back to
  // it.
  p.length = 44;
  p.flags = 0;
  p.showCmd = w->minimized   ? SW_SHOWMINIMIZED
              : w->maximized ? SW_SHOWMAXIMIZED
              : w->visible   ? SW_SHOWNORMAL
                             : SW_HIDE;
  p.ptMinPosition = w->minPos;
  p.ptMaxPosition = w->maxPos;
  p.rcNormalPosition = (w->minimized || w->maximized) ? w->normalRect : w->rect;
  return true;
}

bool SetWindowPlacement(HWND wnd, const WINDOWPLACEMENT& p) {
  Wnd* w = Find(wnd);
  if (!w || p.length != 44) return false;
  if (p.flags & WPF_SETMINPOSITION) w->minPos = p.ptMinPosition;
  w->maxPos = p.ptMaxPosition;
  const TRect& n = p.rcNormalPosition;
  w->normalRect = n;
  // While the window is minimized or maximized, the rectangle is only stored and takes effect when
  // the window is restored.
  if (!w->minimized && !w->maximized)
    SetWindowPos(wnd, 0, n.Left, n.Top, n.Width(), n.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (p.showCmd != SW_HIDE || w->visible) ShowWindow(wnd, static_cast<int>(p.showCmd));
  return true;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return Backend().ScreenSize().cx;
    case SM_CYSCREEN:
      return Backend().ScreenSize().cy;
    case SM_CXBORDER:
    case SM_CYBORDER:
      // These values, and the 2 for the edges below, equal the insets that WM_NCCALCSIZE takes for
      // one border and one client edge.
      return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    default:
      return 0;
  }
}

TRect GetWorkArea() { return Backend().WorkArea(); }

// --- Messages --------------------------------------------------------------------------

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = Find(wnd);
  if (!w) return 0;
  // Within one thread this is a plain call that passes the queue by, so a sent message overtakes
  // posted ones.
  if (w->thread == GetCurrentThreadId()) return Call(*w, msg, wParam, lParam);
  auto q = QueueOf(w->thread);
  if (!q) return 0;
  SentItem item{wnd, msg, wParam, lParam};
  {
    std::unique_lock<std::mutex> guard(q->lock);
    q->sent.push_back(&item);
    q->Wake();
    // The sender sleeps until the other thread runs ServiceCrossThread, which happens when that
    // thread next looks for messages.
    q->sentDone.wait(guard, [&] { return item.done; });
  }
  return item.result;
}

bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Queue> q;
  if (!wnd) {
    // Without a window the message goes to the calling thread's own queue, which is made if
    // needed.
    MyQueue();
    q = t_queue.q;
  } else {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Wnd* w = Find(wnd);
    // Refused once destruction has begun.
    if (!w || w->destroying) return false;
    auto it = g_queues.find(w->thread);
    if (it == g_queues.end()) return false;
    q = it->second;
  }
  std::lock_guard<std::mutex> guard(q->lock);
  // The time and the pointer position are those of posting, not of the later moment when the
  // message is taken.
  q->posted.push_back(MSG{wnd, msg, wParam, lParam, GetTickCount(), g_cursorPos});
  q->Wake();
  return true;
}

void PostQuitMessage(int exitCode) {
  Queue& q = MyQueue();
  // A flag and not a queued message: TakeMessage looks at it only when the posted messages are
  // used up, so the work already queued is done before the loop ends.
  q.quit = true;
  q.quitCode = exitCode;
}

bool PeekMessage(MSG& msg, UINT remove) {
  Queue& q = MyQueue();
  // Does not sleep, but collects backend events and ready descriptors, so a program that only
  // peeks still gets its input.
  WaitMessage(0);
  return TakeMessage(q, msg, (remove & PM_REMOVE) != 0);
}

bool GetMessage(MSG& msg) {
  Queue& q = MyQueue();
  while (!TakeMessage(q, msg, true)) WaitMessage(-1);
  return msg.message != WM_QUIT;
}

bool TranslateMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // InputKey put the character into bits 16 to 23: an lParam of 0x410001 gives 0x41, the letter A.
  // Keys without a character have 0 there and make no message.
  auto ch = static_cast<char>((msg.lParam >> 16) & 0xFF);
  if (!ch) return false;
  PostMessage(msg.hwnd, msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
              static_cast<unsigned char>(ch), msg.lParam);
  return true;
}

LRESULT DispatchMessage(const MSG& msg) {
  // Messages posted without a window have no procedure to go to; the message loop has to deal with
  // them itself.
  if (!msg.hwnd) return 0;
  Wnd* w = Find(msg.hwnd);
  if (!w) return 0;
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
    if (Wnd* again = Find(msg.hwnd)) {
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
    // Work that is already queued forbids sleeping, but the descriptors are still polled once, so
    // a busy queue does not starve them.
    if (timeoutMs != 0 && (!q.posted.empty() || !q.sent.empty() || !q.calls.empty())) timeoutMs = 0;
  }
  bool gui = g_backend && g_guiThread == GetCurrentThreadId();
  if (timeoutMs != 0) {
    // Nothing queued: show what was painted before sleeping.
    if (gui) FlushWindows();
    for (Wnd* w : ThreadWindowsPreorder(q.thread))
      if (w->visible && (!w->invalid.IsEmpty() || w->ncInvalid) && ShownChain(*w)) timeoutMs = 0;
    if (q.quit) timeoutMs = 0;
  }
  if (timeoutMs != 0 && !q.timers.empty()) {
    auto now = std::chrono::steady_clock::now();
    auto first =
        std::min_element(q.timers.begin(), q.timers.end(), [](const Timer& a, const Timer& b) {
          return a.due < b.due;
        })->due;
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(first - now).count();
    // Less than a millisecond left is cut to 0, and poll would then return at once again and again
    // until the timer is due. One millisecond lets the thread sleep instead.
    if (first > now && ms == 0) ms = 1;
    ms = std::max<long long>(ms, 0);
    // A negative timeout means waiting without limit, so any timer shortens it.
    if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = static_cast<int>(ms);
  }
  std::vector<pollfd> fds;
  fds.push_back({q.wakeFd, POLLIN, 0});
  int backendFd = gui ? g_backend->EventFd() : -1;
  if (backendFd >= 0) fds.push_back({backendFd, POLLIN, 0});
  // The wake descriptor is first and the backend's may or may not follow. This index maps the
  // remaining entries back to q.fds.
  std::size_t firstLoopFd = fds.size();
  for (const LoopFd& f : q.fds) fds.push_back({f.fd, f.events, 0});
  int n = poll(fds.data(), fds.size(), timeoutMs);
  // A failed poll, such as one interrupted by a signal, just returns; GetMessage looks at the
  // queue and waits again.
  if (n < 0) return;
  if (fds[0].revents & POLLIN) {
    std::uint64_t v;
    [[maybe_unused]] auto r = read(q.wakeFd, &v, sizeof v);
  }
  if (gui) g_backend->ProcessEvents();
  // Ready entries are noted by id before a handler runs, because a handler may add or remove
  // descriptors and shift the list. One removed meanwhile is not found below and is skipped.
  std::vector<std::pair<int, short>> ready;
  for (std::size_t i = firstLoopFd; i < fds.size(); ++i)
    if (fds[i].revents) ready.push_back({q.fds[i - firstLoopFd].id, fds[i].revents});
  for (auto [id, revents] : ready) {
    auto it = std::find_if(q.fds.begin(), q.fds.end(), [&](const LoopFd& f) { return f.id == id; });
    if (it != q.fds.end()) {
      // Copied so that a handler may remove its own registration without destroying the function
      // that is running.
      auto handler = it->handler;
      handler(revents);
    }
  }
}

// The call runs when the target thread next looks for messages. False means that thread has no
// queue, because it has not made one or has ended.
bool PostThreadCall(std::uint64_t threadId, std::function<void()> call) {
  auto q = QueueOf(threadId);
  if (!q) return false;
  std::lock_guard<std::mutex> guard(q->lock);
  q->calls.push_back(std::move(call));
  q->Wake();
  return true;
}

void EnsureMessageQueue() { MyQueue(); }

std::uint64_t GetCurrentThreadId() {
  // Numbers start at 1, so 0 is free to mean no thread.
  if (!t_threadId) t_threadId = ++g_threadCounter;
  return t_threadId;
}

std::uint64_t GetWindowThreadId(HWND wnd) {
  Wnd* w = Find(wnd);
  return w ? w->thread : 0;
}

std::uint32_t GetTickCount() { return NowMs(); }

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
  Wnd* w = Find(wnd);
  if (!w || w->thread != GetCurrentThreadId()) return 0;
  Queue& q = MyQueue();
  if (q.timers.size() >= 10000) throw EOutOfResources("Not enough timers available");
  // At least one millisecond, because an interval of zero would leave the timer due at every look.
  UINT interval = std::max<UINT>(elapseMs, 1);
  auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval);
  // Setting an existing timer again restarts it with the new interval instead of adding a second
  // one.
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

// --- Painting ------------------------------------------------------------------------------

bool InvalidateRect(HWND wnd, const TRect* rect, bool erase) {
  Wnd* w = Find(wnd);
  if (!w) return false;
  TPoint org = OriginInRoot(*w);
  // InvalidateTree works in root coordinates, so the client rectangle is shifted there first.
  // Without a rectangle the client area is used, which leaves the window's own frame unmarked.
  TRect r = rect ? OffsetRect(*rect, org.X + w->client.Left, org.Y + w->client.Top)
                 : OffsetRect(w->client, org.X, org.Y);
  InvalidateTree(*w, TRegion(r), erase);
  return true;
}

bool InvalidateRgn(HWND wnd, const TRegion* region, bool erase) {
  Wnd* w = Find(wnd);
  if (!w) return false;
  if (!region) return InvalidateRect(wnd, nullptr, erase);
  TPoint org = OriginInRoot(*w);
  TRegion r = *region;
  r.Offset(org.X + w->client.Left, org.Y + w->client.Top);
  InvalidateTree(*w, r, erase);
  return true;
}

// Affects this window alone; its children and the mark for its frame stay as they are.
bool ValidateRect(HWND wnd, const TRect* rect) {
  Wnd* w = Find(wnd);
  if (!w) return false;
  if (!rect)
    w->invalid = TRegion();
  else
    w->invalid = w->invalid.Combined(TRegion(*rect), RGN_DIFF);
  return true;
}

bool GetUpdateRect(HWND wnd, TRect& rect) {
  Wnd* w = Find(wnd);
  if (!w) return false;
  rect = w->invalid.GetBounds();
  return !w->invalid.IsEmpty();
}

bool UpdateWindow(HWND wnd) {
  Wnd* w = Find(wnd);
  if (!w) return false;
  // The handles are collected first and looked up again one by one, as painting one window may
  // destroy or hide others.
  std::vector<HWND> order;
  std::function<void(Wnd&)> walk = [&](Wnd& x) {
    order.push_back(x.handle);
    for (auto it = x.children.rbegin(); it != x.children.rend(); ++it)
      if (Wnd* c = Find(*it)) walk(*c);
  };
  walk(*w);
  for (HWND h : order) {
    Wnd* x = Find(h);
    if (x && ShownChain(*x) && (!x->invalid.IsEmpty() || x->ncInvalid)) {
      MSG m{h, WM_PAINT, 0, 0, GetTickCount(), g_cursorPos};
      // Paints at once without going through the queue, so posted messages still wait while the
      // window is brought up to date.
      DispatchMessage(m);
    }
  }
  FlushWindows();
  return true;
}

HDC BeginPaint(HWND wnd, PAINTSTRUCT& ps) {
  Wnd& w = Get(wnd);
  if (w.ncInvalid) {
    // The frame is drawn first, and its mark is cleared before the message so that it does not
    // stay due.
    w.ncInvalid = false;
    SendMessage(wnd, WM_NCPAINT, 1);
  }
  HWND root = 0;
  TPoint org = OriginInRoot(w, &root);
  Wnd& r = Get(root);
  TRegion clip = VisibleRegion(w, true);
  TRegion inv = w.invalid;
  inv.Offset(org.X + w.client.Left, org.Y + w.client.Top);
  // Painting is limited to what is both visible and invalid, so pixels outside that part keep what
  // they had.
  clip = clip.Combined(inv, RGN_AND);
  bool erase = w.erase;
  w.invalid = TRegion();
  w.erase = false;
  auto* canvas = new TCanvas(*r.surface);
  // Moves the origin so that the handler draws from (0,0) at its client corner, though the bitmap
  // belongs to the top-level window.
  canvas->SetViewportOrg(org.X + w.client.Left, org.Y + w.client.Top);
  canvas->SelectClipRgn(&clip);
  g_dcs[canvas] = wnd;
  ps.hdc = canvas;
  TRect b = clip.GetBounds();
  ps.rcPaint = OffsetRect(b, -(org.X + w.client.Left), -(org.Y + w.client.Top));
  if (clip.IsEmpty()) ps.rcPaint = TRect{};
  ps.fErase = false;
  // A nonzero answer means the handler erased the background, so fErase is true only when the
  // painter still has to do it.
  if (erase) ps.fErase = SendMessage(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas)) == 0;
  // Marked before the handler draws. The area is presented only at the next FlushWindows, when
  // drawing is over.
  MarkDirty(w, b);
  return canvas;
}

bool EndPaint(HWND wnd, const PAINTSTRUCT& ps) { return ReleaseDC(wnd, ps.hdc) != 0; }

namespace {
HDC MakeDC(HWND wnd, bool client) {
  Wnd& w = Get(wnd);
  HWND root = 0;
  TPoint org = OriginInRoot(w, &root);
  Wnd& r = Get(root);
  // Unlike BeginPaint this does not cut to the invalid region, so code may draw outside WM_PAINT
  // wherever the window shows. The area is marked dirty on the assumption that it will be drawn
  // on.
  TRegion clip = VisibleRegion(w, client);
  auto* canvas = new TCanvas(*r.surface);
  if (client)
    canvas->SetViewportOrg(org.X + w.client.Left, org.Y + w.client.Top);
  else
    canvas->SetViewportOrg(org.X, org.Y);
  canvas->SelectClipRgn(&clip);
  g_dcs[canvas] = wnd;
  MarkDirty(w, clip.GetBounds());
  return canvas;
}
}  // namespace

HDC GetDC(HWND wnd) { return MakeDC(wnd, true); }
HDC GetWindowDC(HWND wnd) { return MakeDC(wnd, false); }

int ReleaseDC(HWND, HDC dc) {
  auto it = g_dcs.find(dc);
  // A canvas that is not in the table was released before or did not come from here, so it is not
  // deleted.
  if (it == g_dcs.end()) return 0;
  g_dcs.erase(it);
  delete dc;
  return 1;
}

const TBitmap* GetWindowSurface(HWND wnd) {
  Wnd& w = Get(wnd);
  return w.surface.get();
}

void FlushWindows() {
  if (!g_backend || g_guiThread != GetCurrentThreadId()) return;
  bool any = false;
  for (HWND h : GetTopLevelWindows()) {
    Wnd* w = Find(h);
    if (!w || !w->surface || w->dirty.IsEmpty()) continue;
    TRect d = w->dirty;
    // Reset before presenting, so the same area is not sent again next time. One Flush at the end
    // covers the windows presented.
    w->dirty = TRect{};
    g_backend->Present(h, *w->surface, d);
    any = true;
  }
  if (any) g_backend->Flush();
}

// --- Focus, capture, activation --------------------------------------------------------

HWND SetFocus(HWND wnd) {
  HWND old = g_focus;
  if (wnd == old) return old;
  if (wnd) {
    Wnd* w = Find(wnd);
    if (!w || (w->style & WS_DISABLED) || w->messageOnly) return 0;
    HWND root = GetAncestorRoot(wnd);
    // Focus can only be in the active window, so its top-level window is activated first. The
    // default WM_ACTIVATE may already have given the focus to the wanted window, and then nothing
    // is left to do.
    if (root != g_active) {
      SetActiveWindow(root);
      if (g_focus == wnd) return old;
    }
  }
  // Read again, because activation may have moved the focus.
  old = g_focus;
  // No window has the focus while the old one handles WM_KILLFOCUS. The handler may destroy the
  // new window, so that is checked before it gets the focus.
  g_focus = 0;
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, wnd);
  if (wnd && IsWindow(wnd)) {
    g_focus = wnd;
    SendMessage(wnd, WM_SETFOCUS, old);
  }
  return old;
}

HWND GetFocus() { return IsWindow(g_focus) ? g_focus : 0; }

HWND SetCapture(HWND wnd) {
  HWND old = g_capture;
  if (old == wnd) return old;
  // The new holder is stored before the old one is told, so a handler that asks GetCapture gets
  // the new answer.
  g_capture = wnd;
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(wnd));
  return old;
}

bool ReleaseCapture() {
  HWND old = g_capture;
  g_capture = 0;
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return IsWindow(g_capture) ? g_capture : 0; }

HWND SetActiveWindow(HWND wnd) {
  HWND old = g_active;
  // Activation belongs to top-level windows; for a child, the window it lies in is activated.
  if (wnd) wnd = GetAncestorRoot(wnd);
  if (wnd == old) return old;
  Wnd* w = Find(wnd);
  if (wnd && (!w || w->messageOnly)) return 0;
  g_active = 0;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                static_cast<LPARAM>(wnd));
  }
  // The focus must not stay in the window that lost activation. It is cleared before WM_KILLFOCUS
  // is sent, as in SetFocus.
  if (g_focus && GetAncestorRoot(g_focus) == old) {
    HWND f = g_focus;
    g_focus = 0;
    if (IsWindow(f)) SendMessage(f, WM_KILLFOCUS, 0);
  }
  if (!wnd || !IsWindow(wnd)) return old;
  // Set before the messages below: the default WM_ACTIVATE calls SetFocus, which would otherwise
  // find this window inactive and activate it again.
  g_active = wnd;
  if (w->visible) {
    PlaceOnTop(*w);
    if (IsGuiThread()) Backend().RaiseTopLevel(wnd);
  }
  SendMessage(wnd, WM_NCACTIVATE, 1);
  SendMessage(wnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(wnd) ? 1 : 0),
              static_cast<LPARAM>(old));
  return old;
}

HWND GetActiveWindow() { return IsWindow(g_active) ? g_active : 0; }
bool SetForegroundWindow(HWND wnd) {
  // The activation may be refused or undone by a handler, so success is judged by which window is
  // active afterwards.
  return SetActiveWindow(wnd), g_active == GetAncestorRoot(wnd);
}
HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND WindowFromPoint(TPoint pt) {
  for (HWND h : GetTopLevelWindows()) {
    Wnd* w = Find(h);
    if (!w || !w->visible || w->minimized || w->messageOnly || !w->rect.Contains(pt.X, pt.Y))
      continue;
    TPoint local{pt.X - w->rect.Left, pt.Y - w->rect.Top};
    // Points that the shape cuts out fall through to the window below.
    if (w->shape && !w->shape->Contains(local.X, local.Y)) continue;
    if (w->client.Contains(local.X, local.Y)) {
      HWND c = ChildAt(*w, {local.X - w->client.Left, local.Y - w->client.Top});
      if (c) return c;
    }
    return h;
  }
  return 0;
}

std::int16_t GetKeyState(int vk) {
  vk &= 0xFF;
  // The high bit makes the result negative while the key is down, so callers test for less than
  // zero. A key held after its first press gives 0x8001.
  return static_cast<std::int16_t>((g_keyDown[vk] ? 0x8000 : 0) | (g_keyToggled[vk] ? 1 : 0));
}

std::int16_t GetAsyncKeyState(int vk) {
  return static_cast<std::int16_t>(g_asyncDown[vk & 0xFF] ? 0x8000 : 0);
}

TPoint GetCursorPos() { return g_cursorPos; }

// --- Input -----------------------------------------------------------------------------------

void InputMouse(TPoint pt, UINT msg) {
  g_cursorPos = pt;
  int button = 0;
  bool down = false;
  switch (msg) {
    case WM_LBUTTONDOWN:
      button = VK_LBUTTON;
      down = true;
      break;
    case WM_LBUTTONUP:
      button = VK_LBUTTON;
      break;
    case WM_RBUTTONDOWN:
      button = VK_RBUTTON;
      down = true;
      break;
    case WM_RBUTTONUP:
      button = VK_RBUTTON;
      break;
    case WM_MBUTTONDOWN:
      button = VK_MBUTTON;
      down = true;
      break;
    case WM_MBUTTONUP:
      button = VK_MBUTTON;
      break;
    default:
      break;
  }
  // Recorded even if the event reaches no window, so that a release outside the program's windows
  // does not leave the button down.
  if (button) g_asyncDown[button] = down;
  if (g_moving) {
    if (!IsWindow(g_moving) || (button == VK_LBUTTON && !down)) {
      g_moving = 0;
    } else if (msg == WM_MOUSEMOVE) {
      // The grip keeps the pointer at the same spot of the caption. With a grip of (15,8) and the
      // pointer at (215,108), the window goes to (200,100).
      SetWindowPos(g_moving, 0, pt.X - g_moveGrip.X, pt.Y - g_moveGrip.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Mouse events are swallowed during a move. The left release has ended it above, so that event
    // goes on to a window as usual.
    if (g_moving) return;
  }
  // A window holding the capture gets the event without a hit test and as a client event, so its
  // coordinates can be negative or beyond its size.
  HWND target = GetCapture();
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = WindowFromPoint(pt);
    if (!target) return;
    hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(pt.X, pt.Y));
    if (hit == HTNOWHERE || hit == HTTRANSPARENT) return;
  }
  // Input goes nowhere while the window or its top-level window is disabled
  // (a modal form disables the others).
  HWND root = GetAncestorRoot(target);
  if (!IsWindowEnabled(target) || !IsWindowEnabled(root)) {
    if (down) MessageBeep(0);
    return;
  }
  // Activation comes before the press is posted, so the window is already active when it handles
  // the press.
  if (down && root != g_active) SetActiveWindow(root);
  if (!IsWindow(target)) return;
  if (msg == WM_MOUSEMOVE && !GetCapture())
    SendMessage(target, WM_SETCURSOR, target,
                MAKELPARAM(static_cast<int>(hit), static_cast<int>(msg)));
  if (hit == HTCLIENT) {
    TPoint c = ScreenToClient(target, pt);
    PostInput(target, msg, MouseKeyFlags(), MAKELPARAM(c.X, c.Y));
  } else {
    // The non-client messages follow the same order as the client ones, so the same distance from
    // the first gives the match, as WM_LBUTTONDOWN becomes WM_NCLBUTTONDOWN. These carry the hit
    // code and screen coordinates.
    PostInput(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
              MAKELPARAM(pt.X, pt.Y));
  }
}

void InputKey(int vk, bool down, char ch) {
  vk &= 0xFF;
  g_asyncDown[vk] = down;
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) return;
  // Control together with Alt does not count as Alt, since keyboards use that pair, as AltGr, to
  // type characters.
  bool alt = g_asyncDown[VK_MENU] && !g_asyncDown[VK_CONTROL];
  // The test for VK_MENU itself is needed on release: by then its state is already up and alt is
  // false.
  UINT msg = down ? (alt || vk == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN)
                  : (alt || vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP);
  // The character the key types travels in bits 16..23 of lParam (where a
  // keyboard scan code would be), for TranslateMessage.
  LPARAM lp = 1 | (static_cast<LPARAM>(static_cast<unsigned char>(down ? ch : 0)) << 16) |
              (alt ? (1 << 29) : 0) | (down ? 0 : static_cast<LPARAM>(0xC0000000u));
  // Pressing a plain A with the character A gives 1 | 0x41 << 16 = 0x410001. A release carries no
  // character, so it cannot type one.
  PostInput(target, msg, static_cast<WPARAM>(vk), lp);
}

void InputExpose(HWND wnd, const TRect& rect) {
  Wnd* w = Find(wnd);
  if (!w || !w->surface) return;
  // The pixels are kept, so an exposed part only needs to be shown again.
  w->dirty =
      UnionRect(w->dirty, IntersectRect(rect, Bounds(0, 0, w->rect.Width(), w->rect.Height())));
}

void InputBounds(HWND wnd, const TRect& bounds) {
  Wnd* w = Find(wnd);
  // Bounds that match are ignored. SetWindowPos reports moves to the backend, and a backend that
  // echoes them back would otherwise start a loop.
  if (!w || w->IsChild() || w->rect == bounds) return;
  SetWindowPos(wnd, 0, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void InputClose(HWND wnd) {
  // Posted as a system command and not destroyed here, so the window gets WM_CLOSE through
  // DefWindowProc and can refuse to close.
  if (IsWindow(wnd)) PostMessage(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// --- Cursors, clipboard --------------------------------------------------------------------

int SetCursor(int cursor) {
  int old = g_cursor;
  // The backend is told only on a change, as the cursor is set again on nearly every mouse move.
  if (cursor != g_cursor) {
    g_cursor = cursor;
    if (g_backend && IsGuiThread()) g_backend->SetCursorShape(cursor);
  }
  return old;
}

int GetCursor() { return g_cursor; }

bool OpenClipboard(HWND) {
  // Open and closed is one flag without a count: a second open fails until CloseClipboard. The
  // functions that read, set or empty the clipboard refuse to work while it is closed.
  if (g_clipboardOpen) return false;
  g_clipboardOpen = true;
  return true;
}

bool CloseClipboard() {
  bool was = g_clipboardOpen;
  g_clipboardOpen = false;
  return was;
}

bool EmptyClipboard() {
  if (!g_clipboardOpen) return false;
  Backend().SetClipboardText(std::string());
  return true;
}

bool SetClipboardText(const std::string& text) {
  if (!g_clipboardOpen) return false;
  Backend().SetClipboardText(text);
  return true;
}

std::optional<std::string> GetClipboardText() {
  if (!g_clipboardOpen) return std::nullopt;
  return Backend().ClipboardText();
}

bool MessageBeep(UINT) { return true; }
