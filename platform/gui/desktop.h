#pragma once
// The desktop: the state of the window system, private to its sources
// (window_tree.cpp, message_queue.cpp, painting.cpp, input.cpp,
// desktop_services.cpp, device_context.cpp, shell_tray.cpp). Everything else uses
// window_system.h.
//
// Thread rule: the handle table, the top-level z-order and the table of
// message queues are guarded by `Lock`. A window's fields belong to the
// thread that created it; the input state (focus, capture, activation, key
// state, caret, mouse tracking), the clipboard, the device contexts, the
// backend and the drivers belong to the user-interface thread. Another
// thread reaches a window only through its handle, under the lock, and
// reads only what never changes (its thread) or is written under the lock
// (`destroying`); no raw window pointer leaves the lock on another thread.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/screen_backend.h"
#include "platform/gui/window_system.h"

class TDeviceContext;

namespace desktop {

struct Window {
  HWND handle = 0;
  std::string cls;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD classStyle = 0;  // CS_ bits
  HWND parent = 0;       // child windows
  HWND owner = 0;        // top-level windows
  TRect rect;            // parent client coordinates, or screen for top-level
  TRect client;          // window coordinates
  WNDPROC proc;
  std::intptr_t userData = 0;
  std::intptr_t id = 0;
  void* createParam = nullptr;
  std::vector<HWND> children;  // topmost first
  std::optional<TRegion> shape;
  TRegion invalid;  // client coordinates
  bool erase = false;
  bool ncInvalid = false;
  bool visible = false;
  bool messageOnly = false;
  bool destroying = false;  // written under the lock
  bool minimized = false;
  bool maximized = false;
  TRect normalRect;
  TPoint minPos{-1, -1}, maxPos{-1, -1};
  std::shared_ptr<TBitmap> surface;  // top-level windows
  TRect dirty;                       // top-level: painted, not yet presented
  std::uint64_t thread = 0;
  std::unique_ptr<TWindowDriver> driver;  // shown top-level windows of the UI thread
  std::optional<TWindowTraits> traitsSent;
  // A size below the smallest the window takes that the display gave it
  // and that was given back at the smallest size; the same size given
  // again (a window manager that insists) is taken.
  std::optional<TSize> refusedSize;
  TRect frameExtents;             // the window manager's frame: widths left, top, right, bottom
  SCROLLINFO scroll[2];           // SB_HORZ, SB_VERT
  int scrollTrack[2] = {-1, -1};  // the thumb position while it is dragged
  bool taskbarHidden = false;     // ShowTaskbarEntry asked its task-bar button away

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

class Queue;

// A message sent from another thread, waiting for its answer.
struct SentItem {
  HWND wnd = 0;
  UINT msg = 0;
  WPARAM w = 0;
  LPARAM l = 0;
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's queue lock
  std::shared_ptr<Queue> sender;
};

struct Timer {
  HWND wnd;
  UINT id;
  UINT interval;
  std::chrono::steady_clock::time_point due;
  std::uint64_t seq;
};

struct LoopFd {
  int id;
  int fd;
  short events;
  std::function<void(short)> handler;
};

// The window of a key message queued from the display: the one that has
// the keyboard (the open menu, the focus, else the active window) when the
// message is taken, not when the key was read. A click read before the key
// has then been handled and has moved the focus where it puts it.
constexpr HWND kKeyboardTarget = ~static_cast<HWND>(0);
// The window kKeyboardTarget stands for now; 0: none.
HWND KeyboardTarget();

// The message queue of one thread. The deques, `closed` and the `done`
// flags of items this thread sent are guarded by `lock`; the rest belongs
// to the queue's thread.
class Queue {
 public:
  Queue();
  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  // Wakes the thread from poll (and from a wait in SendMessage).
  void Wake();

  std::uint64_t thread = 0;
  std::mutex lock;
  std::condition_variable cv;  // a sent message or an answer arrived
  std::deque<MSG> translated;  // characters of the key taken last: before anything else
  std::deque<MSG> posted;
  std::deque<SentItem*> sent;
  std::deque<std::function<void()>> calls;
  bool closed = false;  // the thread ended: nothing more is accepted
  int wakeFd = -1;
  // The queue's thread only.
  std::vector<Timer> timers;
  std::uint64_t timerSeq = 0;
  bool quit = false;
  int quitCode = 0;
  std::vector<LoopFd> fds;
  int nextFdId = 1;
};

// The caret: one per desktop, owned by a window.
struct Caret {
  HWND wnd = 0;
  TSize size;
  TPoint pos;
  int hideLevel = 1;   // shown while 0
  bool drawn = false;  // its pixels are inverted on the surface now
  TRect drawnAt;       // root coordinates of the inverted pixels
  std::chrono::steady_clock::time_point due;
};

class Desktop {
 public:
  // The handle table: a handle is a slot number and that slot's generation,
  // so the handle of a destroyed window never finds its successor.
  HWND Insert(std::unique_ptr<Window> w);
  std::unique_ptr<Window> Remove(HWND h);
  Window* Find(HWND h);

  std::recursive_mutex Lock;
  std::vector<HWND> topLevels;  // topmost first
  std::map<std::uint64_t, std::shared_ptr<Queue>> queues;

  std::unique_ptr<TScreenBackend> backend;
  std::atomic<std::uint64_t> guiThread{0};

  // User-interface thread.
  HWND focus = 0, capture = 0, active = 0;
  // A top-level window being moved with the mouse (a press on its caption),
  // and where the pointer holds it.
  HWND moving = 0;
  TPoint moveGrip;
  // A top-level window being sized with the mouse (a press on its frame):
  // the edge held (HTLEFT .. HTBOTTOMRIGHT), its rectangle and the pointer
  // when the press began.
  HWND sizing = 0;
  LRESULT sizeEdge = 0;
  TRect sizeStart;
  TPoint sizeGrip;
  // The key state as of the input messages taken from the queue so far, and
  // as of the input that arrived.
  std::array<std::uint8_t, 256> keyDown{}, keyToggled{}, asyncDown{};
  std::atomic<std::uint64_t> cursorPos{0};  // packed x, y; read by posting threads
  int cursor = 0;
  int screenCursor = 0;  // crDefault, or the cursor every window shows
  bool clipboardOpen = false;
  // Live device contexts by their canvas.
  std::map<TCanvas*, TDeviceContext*> dcs;
  // Device contexts that give up their binding when the loop takes the
  // next message (the canvases of controls used outside painting).
  std::vector<TDeviceContext*> loose;
  // Counts every change of window geometry, visibility or shape: a device
  // context bound at another count may be out of date.
  std::uint64_t geometrySerial = 1;
  // Double clicks: the last button press.
  UINT lastClickMsg = 0;
  HWND lastClickWnd = 0;
  TPoint lastClickPt;
  std::uint32_t lastClickTime = 0;
  // WM_MOUSELEAVE is owed to this window when the mouse leaves it.
  HWND trackLeave = 0;
  HWND lastMouseWnd = 0;
  Caret caret;
  // The running menu loop's window and whether it should end.
  HWND menuWindow = 0;
  bool menuEnd = false;
  // The registered hot keys.
  struct HotKey {
    HWND wnd;
    int id;
    UINT modifiers;
    UINT vk;
  };
  std::vector<HotKey> hotKeys;
  // The title other programs find this one by.
  std::string applicationTitle;
  std::shared_ptr<TBitmap> applicationIcon;

 private:
  struct Slot {
    std::uint64_t generation = 0;
    std::unique_ptr<Window> wnd;
  };
  std::vector<Slot> slots_{1};  // slot 0 is never used
  std::vector<std::uint32_t> free_;
};

Desktop& Desk();

Window* Find(HWND h);
// The calling thread's top-level windows, the topmost first (their
// pointers stay valid on this thread: only it destroys them).
std::vector<Window*> OwnTopLevels();
// Raises EWindowError for an invalid handle.
Window& Get(HWND h);
Queue& MyQueue();
std::shared_ptr<Queue> MyQueueShared();
std::shared_ptr<Queue> QueueOf(std::uint64_t thread);
TScreenBackend& Backend();
// Whether the calling thread is the user-interface thread (the one that
// installed the backend, else the first that asked).
bool IsGuiThread();
TPoint CursorPoint();
void SetCursorPoint(TPoint pt);
std::uint32_t NowMs();

// --- Window tree (window_tree.cpp) ---
// The origin of the window (its top left) in its top-level window's
// coordinates, and that top-level window.
TPoint OriginInRoot(const Window& w, HWND* root = nullptr);
TPoint OriginOnScreen(const Window& w);
// The window and all its ancestors shown (and not minimised).
bool ShownChain(const Window& w);
LRESULT Call(Window& w, UINT msg, WPARAM wp, LPARAM lp);
std::vector<Window*> ThreadWindowsPreorder(std::uint64_t thread);
void PlaceOnTop(Window& w);
// Activates the next window when `gone` was the active one.
void ActivateNextAfter(HWND gone);
// The traits a top-level window's styles and relations ask for.
TWindowTraits TraitsOf(const Window& w);
// Sends the traits to the driver when they changed.
void SyncTraits(Window& w);
bool SetWindowPosFrom(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                      bool fromBackend);
bool ShowWindowFrom(HWND wnd, int cmd, bool fromBackend);
HWND SetActiveWindowFrom(HWND wnd, bool fromBackend);

// --- Painting (painting.cpp) ---
// The pixels of the window a canvas may reach, in root coordinates.
TRegion VisibleRegion(const Window& w, bool clientOnly);
void MarkDirty(const Window& w, const TRect& rootRect);
void CalcClient(Window& w);
void InvalidateTree(Window& w, const TRegion& rootRegion, bool erase);
// Invalidates the area the window covers in its parent, so what lies under
// a moved or hidden window is repainted.
void InvalidateCovered(const Window& w, const TRect& rectInParent);
void DrawNonClient(Window& w);
bool NeedsPaint(const Window& w);
// Unbinds the loose device contexts (their drawing is marked for showing).
void UnbindLooseDCs();
// Device contexts of windows that go away stop drawing on them.
void ForgetDCsOf(const std::vector<HWND>& windows);
// The caret (input.cpp draws it, painting hides it around BeginPaint).
void HideCaretPixels();
void ShowCaretPixels();
// Runs the caret's blinking; the next time it is due (or max when none).
std::chrono::steady_clock::time_point BlinkCaret();

// --- Input (input.cpp) ---
// Input messages move the key state the program sees as they are taken.
void TrackKeyState(const MSG& msg);
void ForgetInputOf(const std::vector<HWND>& windows);

// --- Hot keys (desktop_services.cpp) ---
// The hot keys of windows that go away are given up.
void ForgetHotKeysOf(const std::vector<HWND>& windows);

// --- Non-client scroll bars (scroll_bars.cpp) ---
void InitScrollBars(Window& w);
// The bars' rectangles in window coordinates (empty when not shown).
TRect ScrollBarRect(const Window& w, int bar);
void DrawScrollBars(Window& w, TCanvas& c);
// Hit test of a window point on the bars (HTHSCROLL, HTVSCROLL, else 0).
LRESULT HitScrollBars(const Window& w, TPoint local);
// A press on a bar: the scroll message it sends; dragging the thumb.
void PressScrollBar(HWND wnd, int bar, TPoint local);

// --- Notification area (shell_tray.cpp) ---
// Whether the tray host shows an icon of the program now (any thread).
bool TrayIconShown();
// The icons of windows that go away are taken out.
void ForgetTrayIconsOf(const std::vector<HWND>& windows);
// The screen backend is about to be replaced: the icons leave its tray
// host, and go to the new backend's when the loop next looks for messages.
void TrayBackendChanging();

}  // namespace desktop
