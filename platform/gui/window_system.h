#pragma once
// The window system: windows with replaceable procedures, a message queue per
// thread with send and post, timers, the paint cycle, client and non-client
// areas, window shapes, focus, capture, keyboard and mouse input, activation,
// z-order, placement, the caret, scroll bars, dialog navigation, menu loops,
// cursors and the clipboard. The functions carry the classic names of the
// window API.
//
// Thread rule: windows belong to the thread that creates them; their
// procedures run on that thread, and every function here that takes a
// window is for that thread, except PostMessage, SendMessage, IsWindow and
// GetWindowThreadId, which any thread may call. PostThreadCall,
// PostQuitMessage (own queue) and the loop's descriptor watch are per
// thread. SendMessage from another thread waits until the window's thread
// has handled the message, and while it waits it handles the messages and
// calls other threads send to it, so two threads that send to each other do
// not lock up. Focus, capture, activation, the caret, the clipboard and the
// screen belong to the user-interface thread (the one that installed the
// screen backend, else the first that used them).
//
// The pixels of a top-level window live in a bitmap of the window's size;
// child windows paint into their top-level window's bitmap, clipped to
// their visible part. What is painted is shown by the screen backend (the
// headless one unless another is installed) when the loop next waits.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/messages.h"
#include "platform/gui/region.h"
#include "platform/gui/screen_backend.h"
#include "platform/rtl/exceptions.h"

class TBitmap;
class TCanvas;

// Raised for invalid window handles and failed window operations.
MX_DECLARE_EXCEPTION(EWindowError, Exception);
// Raised when no more timers can be made.
MX_DECLARE_EXCEPTION(EOutOfResources, Exception);

using HDC = TCanvas*;

// --- Backend -------------------------------------------------------------------

// Installs the screen backend (the window system owns it). Call before the
// first window is created; without a call the headless backend is used.
void SetScreenBackend(std::unique_ptr<TScreenBackend> backend);
TScreenBackend& GetScreenBackend();

// --- Windows -------------------------------------------------------------------

// Creates a window. A window with WS_CHILD is placed in its parent's client
// area (x, y relative to it); any other window is top-level, placed on the
// screen, and `parent` is its owner. The procedure receives WM_NCCREATE,
// WM_NCCALCSIZE and WM_CREATE (an answer of -1 to WM_CREATE destroys the
// window and raises EWindowError). WS_VISIBLE shows it at once.
HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName,
                    DWORD style, int x, int y, int width, int height, HWND parent, WNDPROC proc,
                    void* createParam = nullptr);
// Destroys the window and its children (children first get WM_DESTROY after
// their parent, then WM_NCDESTROY); its timers and queued messages go.
bool DestroyWindow(HWND wnd);
bool IsWindow(HWND wnd);
// The create parameter given to CreateWindowEx (during WM_NCCREATE and
// WM_CREATE, and afterwards).
void* GetCreateParam(HWND wnd);

// The procedure of a window, and its replacement (subclassing): returns the
// previous procedure, which the new one usually calls with CallWindowProc.
WNDPROC GetWindowProc(HWND wnd);
WNDPROC SetWindowProc(HWND wnd, WNDPROC proc);
LRESULT CallWindowProc(const WNDPROC& proc, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The default handling of every message.
LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

std::intptr_t GetWindowLongPtr(HWND wnd, int index);
// Returns the previous value. Style changes take effect on the frame after
// SetWindowPos with SWP_FRAMECHANGED.
std::intptr_t SetWindowLongPtr(HWND wnd, int index, std::intptr_t value);
std::string GetClassName(HWND wnd);

HWND GetParent(HWND wnd);  // the parent of a child, the owner of a top-level window
HWND SetParent(HWND wnd, HWND newParent);
// The top-level window that contains `wnd` (itself when top-level).
HWND GetAncestorRoot(HWND wnd);
// Child windows in z-order, the topmost first.
std::vector<HWND> GetChildWindows(HWND wnd);
// Top-level windows of all threads, the topmost first.
std::vector<HWND> GetTopLevelWindows();
bool IsChild(HWND parent, HWND wnd);
// A top-level window by class name and/or title ("" matches any).
HWND FindWindow(const std::string& className, const std::string& windowName);

// A hidden window that only receives messages, for objects that need
// messages delivered by the loop (sockets, timers, hook lists).
HWND AllocateHWnd(TWndProcFn proc);
void DeallocateHWnd(HWND wnd);

// --- Text, geometry ----------------------------------------------------------------

bool SetWindowText(HWND wnd, const std::string& text);
std::string GetWindowText(HWND wnd);

// The window's rectangle in screen coordinates, its client rectangle in
// client coordinates (0, 0 at the top left), and conversions.
TRect GetWindowRect(HWND wnd);
TRect GetClientRect(HWND wnd);
TPoint ClientToScreen(HWND wnd, TPoint pt);
TPoint ScreenToClient(HWND wnd, TPoint pt);
// Moves and sizes the window (x, y in the parent's client coordinates, or
// on the screen for a top-level window) and/or changes its z-order and
// visibility by the SWP_ flags. WM_WINDOWPOSCHANGING, WM_NCCALCSIZE,
// WM_MOVE and WM_SIZE follow as the classic system sends them.
bool SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(HWND wnd, int x, int y, int width, int height, bool repaint = true);
bool BringWindowToTop(HWND wnd);

bool ShowWindow(HWND wnd, int cmd);
bool IsWindowVisible(HWND wnd);  // the window and all its ancestors visible
bool EnableWindow(HWND wnd, bool enable);
bool IsWindowEnabled(HWND wnd);
bool IsIconic(HWND wnd);
bool IsZoomed(HWND wnd);

// Window shape: the window shows and receives input only inside the region
// (window coordinates); the window owns its copy. nullopt removes the shape.
int SetWindowRgn(HWND wnd, std::optional<TRegion> region, bool redraw);
std::optional<TRegion> GetWindowRgn(HWND wnd);

// The width of the window manager's frame around a top-level window on
// each side (Left, Top, Right, Bottom), as the backend reported it; all 0
// for an unframed window, a child window and the headless screen.
TRect GetWindowFrameExtents(HWND wnd);

struct WINDOWPLACEMENT {
  UINT length = 44;
  UINT flags = 0;
  UINT showCmd = SW_SHOWNORMAL;
  TPoint ptMinPosition;
  TPoint ptMaxPosition;
  TRect rcNormalPosition;
};
constexpr UINT WPF_SETMINPOSITION = 1;
bool GetWindowPlacement(HWND wnd, WINDOWPLACEMENT& placement);
bool SetWindowPlacement(HWND wnd, const WINDOWPLACEMENT& placement);

struct MINMAXINFO {
  TPoint ptReserved;
  TPoint ptMaxSize;
  TPoint ptMaxPosition;
  TPoint ptMinTrackSize;
  TPoint ptMaxTrackSize;
};
struct WINDOWPOS {
  HWND hwnd = 0;
  HWND hwndInsertAfter = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};
// WM_NCCALCSIZE with wParam true: rgrc[0] is the proposed window rectangle
// (parent coordinates) and becomes the client rectangle.
struct NCCALCSIZE_PARAMS {
  TRect rgrc[3];
  WINDOWPOS* lppos = nullptr;
};

// System metrics (the classic indices; sizes of the classic look at 96
// pixels per inch).
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
constexpr int SM_SERVERR2 = 89;
int GetSystemMetrics(int index);
// Milliseconds within which a second press is a double click.
UINT GetDoubleClickTime();
TRect GetWorkArea();

// --- Scroll bars of the non-client area -----------------------------------------------
// A window with WS_HSCROLL or WS_VSCROLL has the bar at its bottom or right
// edge, outside its client area. Pressing its arrows and its track sends
// WM_HSCROLL/WM_VSCROLL (SB_LINEUP, SB_PAGEDOWN, ...); dragging the thumb
// sends SB_THUMBTRACK with the position in the high word of wParam, and
// SB_THUMBPOSITION when it is let go, then SB_ENDSCROLL.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_DISABLENOSCROLL = 0x8;
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
  UINT cbSize = 28;
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};
// Sets the parts named by fMask (the position kept within nMin ..
// nMax - max(nPage - 1, 0)); returns the new position.
int SetScrollInfo(HWND wnd, int bar, const SCROLLINFO& info, bool redraw);
bool GetScrollInfo(HWND wnd, int bar, SCROLLINFO& info);
int SetScrollPos(HWND wnd, int bar, int pos, bool redraw);
int GetScrollPos(HWND wnd, int bar);
bool SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, bool redraw);
// Shows or hides the bar (sets or clears WS_HSCROLL / WS_VSCROLL).
bool ShowScrollBar(HWND wnd, int bar, bool show);
// Object ids of the non-client scroll bars and the client area (the 32-bit
// values 0xFFFFFFFA, 0xFFFFFFFB and 0xFFFFFFFC read as signed numbers).
constexpr long OBJID_HSCROLL = -6;
constexpr long OBJID_VSCROLL = -5;
constexpr long OBJID_CLIENT = -4;
constexpr UINT STATE_SYSTEM_UNAVAILABLE = 0x0001;
constexpr UINT STATE_SYSTEM_PRESSED = 0x0008;
constexpr UINT STATE_SYSTEM_INVISIBLE = 0x8000;
struct SCROLLBARINFO {
  UINT cbSize = 60;
  TRect rcScrollBar;  // screen coordinates
  int dxyLineButton = 0;
  int xyThumbTop = 0;  // from the bar's start
  int xyThumbBottom = 0;
  int reserved = 0;
  UINT rgstate[6] = {};  // the bar, top arrow, page up, thumb, page down, bottom arrow
};
// The bar's rectangle, arrows, thumb and states; rgstate[0] has
// STATE_SYSTEM_INVISIBLE when the window has no such bar and
// STATE_SYSTEM_UNAVAILABLE when there is nothing to scroll.
bool GetScrollBarInfo(HWND wnd, long idObject, SCROLLBARINFO& info);

// --- Caret ----------------------------------------------------------------------------
// One blinking text caret for the desktop, owned by a window (drawn by
// inverting its pixels; hidden while the owner paints). CreateCaret makes
// it hidden: ShowCaret shows it.
bool CreateCaret(HWND wnd, int width, int height);
bool DestroyCaret();
bool SetCaretPos(int x, int y);  // client coordinates of the owner
TPoint GetCaretPos();
bool ShowCaret(HWND wnd);
bool HideCaret(HWND wnd);
UINT GetCaretBlinkTime();
bool SetCaretBlinkTime(UINT milliseconds);

// --- Dialog navigation ------------------------------------------------------------------
// The next (or previous) child of `dlg` after `ctl` that is visible, enabled
// and has WS_TABSTOP, in z-order from the top, wrapping round; `ctl` itself
// when there is no other; 0 when there is none.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, bool previous);
// Handles the keys of a dialog box for `msg` when it is meant for `dlg` or
// one of its children: Tab and Shift+Tab move the focus (unless the focus
// answers WM_GETDLGCODE with DLGC_WANTTAB or DLGC_WANTALLKEYS), Enter sends
// WM_COMMAND IDOK (or the default button's id, DM_GETDEFID), Esc
// WM_COMMAND IDCANCEL. Returns true when the message was used.
bool IsDialogMessage(HWND dlg, const MSG& msg);

// --- Accelerators and menu loops --------------------------------------------------------------
constexpr std::uint8_t FVIRTKEY = 0x01;
constexpr std::uint8_t FSHIFT = 0x04;
constexpr std::uint8_t FCONTROL = 0x08;
constexpr std::uint8_t FALT = 0x10;
struct ACCEL {
  std::uint8_t fVirt = FVIRTKEY;
  std::uint16_t key = 0;  // a virtual key (FVIRTKEY) or a character
  std::uint16_t cmd = 0;
};
// When `msg` is a key press that an entry of `table` names (with exactly
// its Shift, Ctrl and Alt), sends WM_COMMAND (HIWORD 1, the entry's id) to
// `wnd` and returns true.
bool TranslateAccelerator(HWND wnd, const std::vector<ACCEL>& table, const MSG& msg);
// Runs a menu loop for the popup window `menu` (shown by the caller) on
// behalf of `owner`: `owner` gets WM_ENTERMENULOOP, then messages are
// handled until EndMenu is called, the user presses outside `menu` (and its
// owned popups), the owner loses the activation, or WM_QUIT arrives (put
// back for the outer loop). Meanwhile all pointer input goes to the menu's
// windows (screen coordinates outside them arrive as WM_LBUTTONDOWN with a
// negative client point first ending the loop), and keys go to `menu`.
// `owner` gets WM_EXITMENULOOP at the end.
void RunMenuLoop(HWND menu, HWND owner);
// Ends the running menu loop when control returns to it.
void EndMenu();

// --- Messages -----------------------------------------------------------------------

// Calls the window's procedure and returns its answer; 0 for an invalid
// window. From another thread, waits until the window's thread handled it.
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message for the window's thread; false for an invalid window.
// A null window posts to the calling thread's queue (a thread message).
bool PostMessage(HWND wnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues WM_QUIT with the exit code for the calling thread.
void PostQuitMessage(int exitCode);

// Takes the next message of the calling thread's queue: posted and input
// messages first, then WM_PAINT for windows with an invalid area, then
// WM_TIMER for timers that are due. Messages sent from other threads are
// handled while looking. GetMessage waits until there is a message and
// returns false for WM_QUIT; PeekMessage returns false when there is none.
bool GetMessage(MSG& msg);
bool PeekMessage(MSG& msg, UINT remove);
// The first queued (posted or input) message for `wnd` or one of its child
// windows (0: any window) whose number lies in first..last (0, 0: any
// number); later messages keep their order. Painting and timer messages
// are not looked at.
bool PeekMessage(MSG& msg, HWND wnd, UINT first, UINT last, UINT remove);
// Turns key-down messages into character messages (posted).
bool TranslateMessage(const MSG& msg);
LRESULT DispatchMessage(const MSG& msg);
// Waits until a message may be there, at most `timeoutMs` (-1: no limit).
void WaitMessage(int timeoutMs = -1);
// Queues a call for the thread with that id; it runs on that thread the
// next time it looks for messages (GetMessage, PeekMessage), before any
// queued message. Returns false when that thread has no message queue.
bool PostThreadCall(std::uint64_t threadId, std::function<void()> call);
// Gives the calling thread its message queue now (it is otherwise made by
// the first window or message of the thread).
void EnsureMessageQueue();
// Identifies the calling thread (never 0).
std::uint64_t GetCurrentThreadId();
// The thread that owns the window (0 for an invalid one).
std::uint64_t GetWindowThreadId(HWND wnd);
// Milliseconds since an arbitrary start, wrapping at 32 bits.
std::uint32_t GetTickCount();

// File descriptors watched by the calling thread's loop. When the
// descriptor is ready for the events asked (poll bits), `handler` runs on the
// loop with the events seen. Handlers run from GetMessage/PeekMessage.
int AddLoopFd(int fd, short events, std::function<void(short revents)> handler);
void RemoveLoopFd(int id);

// --- Timers -------------------------------------------------------------------------

// Starts (or restarts, for the same window and id) a timer that posts
// WM_TIMER (wParam = id) every `elapseMs` milliseconds; returns the id, 0 on
// failure. A timer never has more than one tick waiting, and does not catch
// up after a delay. Timers due at the same time fire in the order they were
// started.
UINT SetTimer(HWND wnd, UINT id, UINT elapseMs);
bool KillTimer(HWND wnd, UINT id);

// --- Painting -------------------------------------------------------------------------

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  bool fErase = false;
  TRect rcPaint;
};
// Adds the rectangle (client coordinates; null: the whole client area) to
// the window's invalid area, and the same area of its visible children.
bool InvalidateRect(HWND wnd, const TRect* rect, bool erase);
bool InvalidateRgn(HWND wnd, const TRegion* region, bool erase);
bool ValidateRect(HWND wnd, const TRect* rect);
bool GetUpdateRect(HWND wnd, TRect& rect);
// Sends WM_PAINT to the window and its children now when they have an
// invalid area, and shows the result.
bool UpdateWindow(HWND wnd);
// Starts painting: the canvas draws in client coordinates clipped to the
// invalid area and the visible part of the window; WM_ERASEBKGND is sent
// when the area was invalidated with erase. The area becomes valid.
HDC BeginPaint(HWND wnd, PAINTSTRUCT& ps);
bool EndPaint(HWND wnd, const PAINTSTRUCT& ps);
// A canvas on the client area (GetDC) or on the whole window (GetWindowDC,
// window coordinates), clipped to the visible part; give it back with
// ReleaseDC.
HDC GetDC(HWND wnd);
HDC GetWindowDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);
// The window a device context of GetDC, GetWindowDC or BeginPaint draws on
// (0 for any other canvas).
HWND WindowFromDC(HDC dc);
// The pixels of a top-level window (its bitmap); null for a child window.
const TBitmap* GetWindowSurface(HWND wnd);
// Shows everything painted so far through the backend.
void FlushWindows();
// For a wait that keeps the user-interface thread from its message loop (a
// statement blocking it): shows again, from the top-level windows' pixels,
// the parts the display says were uncovered, and sends out what is queued
// for the display (a cursor just set). Runs no window procedure and takes
// no input: every other event of the display waits, in its order, for the
// loop. Nothing on other threads or without a display.
void ShowUncoveredParts();
// The descriptor that becomes readable when the display sends something
// (-1: none, or not called on the user-interface thread).
int DisplayDescriptor();

// --- Focus, capture, activation -------------------------------------------------------

HWND SetFocus(HWND wnd);  // returns the window that had the focus
HWND GetFocus();
HWND SetCapture(HWND wnd);
bool ReleaseCapture();
HWND GetCapture();
HWND SetActiveWindow(HWND wnd);
HWND GetActiveWindow();
bool SetForegroundWindow(HWND wnd);
HWND GetForegroundWindow();
// The deepest visible window under the screen point (window shapes taken
// into account), 0 when none.
HWND WindowFromPoint(TPoint screenPt);

// The key state: bit 15 set while the key is down, bit 0 toggles with each
// press. Mouse buttons are VK_LBUTTON, VK_RBUTTON, VK_MBUTTON. GetKeyState
// gives the state as of the input messages taken from the queue so far (what
// the message being handled saw); GetAsyncKeyState the state of the input
// now.
std::int16_t GetKeyState(int virtualKey);
std::int16_t GetAsyncKeyState(int virtualKey);
// Whether a lock key (VK_NUMLOCK, VK_CAPITAL, VK_SCROLL) is on: as the
// display's keyboard lights say, else as the program saw it toggled.
bool GetLockKeyState(int virtualKey);
// Switches the lock on or off where the display lets a program do so;
// false when nothing changed.
bool SetLockKeyState(int virtualKey, bool on);
// Settings of the desktop: the screen's colour depth, the screen saver's
// time-out and the keyboard's repeat.
TDesktopSettings GetDesktopSettings();
TPoint GetCursorPos();

// --- Input (from the backend, and from tests through the headless one) -------------

// A mouse button or move at a screen point: the window under it (or the
// capture window) gets the client or non-client message, posted to its
// queue; a button press activates its top-level window. `msg` is
// WM_MOUSEMOVE, WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP, WM_MBUTTONDOWN/UP.
// A second press of the same button on the same window within the
// double-click time and distance arrives as WM_xBUTTONDBLCLK when the
// window's class style (GCL_STYLE) has CS_DBLCLKS. After DefWindowProc handled WM_NCLBUTTONDOWN
// with HTCAPTION while the left button is down, moves drag that top-level window until the button
// is released.
void InputMouse(TPoint screenPt, UINT msg);
// A key pressed or released (virtual key); the focus window gets
// WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP while Alt is down). `ch` is the
// cp1250 character the key types (0 for none); it travels in bits 16..23 of
// the key-down lParam, and TranslateMessage queues it as WM_CHAR so that it
// is the next message taken, before any later key.
void InputKey(int virtualKey, bool down, char ch = 0);
// A character typed by an input method for the focus window (after the
// key messages of the keys that made it): posts WM_CHAR.
void InputChar(char ch);
// The wheel turned by `delta` (120 per notch, positive away from the user)
// with the pointer at the screen point: WM_MOUSEWHEEL to the focus window.
void InputWheel(TPoint screenPt, int delta);
// The pointer left every window of the program.
void InputMouseLeave();
// The backend's top-level window was exposed (window coordinates).
void InputExpose(HWND wnd, const TRect& rect);
// The backend's top-level window was moved or resized by the user or the
// window manager (never sent back to the backend).
void InputBounds(HWND wnd, const TRect& bounds);
// The window manager minimised, maximised or restored the window.
void InputShowState(HWND wnd, TWindowShowState state);
// The window manager gave the window the focus, or took it away.
void InputActivate(HWND wnd, bool active);
// The widths of the window manager's frame around the window.
void InputFrameExtents(HWND wnd, const TRect& extents);
// The user asked to close the top-level window (WM_SYSCOMMAND SC_CLOSE).
void InputClose(HWND wnd);

// A registered hot key was pressed (from the backend; tests inject it
// through the headless one).
void InputHotKey(UINT modifiers, UINT virtualKey);

// WM_MOUSELEAVE is posted to the window when the mouse next leaves it
// (TME_LEAVE); once per request.
constexpr DWORD TME_LEAVE = 0x2;
constexpr DWORD TME_CANCEL = 0x80000000;
bool TrackMouseEvent(HWND wnd, DWORD flags);

// --- System-wide hot keys ------------------------------------------------------------------

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
// Registers a key combination for the whole desktop: when it is pressed,
// whichever program has the focus, the window gets WM_HOTKEY (wParam `id`,
// lParam MAKELPARAM(modifiers, virtualKey)) through its thread's queue.
// Registering the window's id again replaces its combination (the old one
// stays when the new one cannot be had). False, with nothing changed, for
// an invalid window, no key, or a combination another registration of this
// program or another program holds. A window's hot keys go with it.
bool RegisterHotKey(HWND wnd, int id, UINT modifiers, UINT virtualKey);
// False when the window has no hot key of that id.
bool UnregisterHotKey(HWND wnd, int id);

// --- Other programs of the desktop ---------------------------------------------------------

// The title under which other programs of the desktop find this one (the
// application object gives its title here; "" hides the program). Every
// top-level window of the program carries it.
void PublishApplicationTitle(const std::string& title);
// The program's icon (a square picture, 16 to 256 pixels), which the
// window manager shows for every top-level window of the program; an
// empty picture removes it.
void SetApplicationIcon(const TBitmap& icon);
// A top-level window of another program (0: none).
using HOTHERWND = std::uint64_t;
// The window of another program whose application title is `title`: its
// topmost shown (or minimised) normal window, never a hidden one, a dialog
// or a popup; 0 when there is none or the display shows no other programs.
HOTHERWND FindOtherApplicationWindow(const std::string& title);
bool IsOtherWindowIconic(HOTHERWND wnd);
// Restores the minimised window and gives it the focus, through the
// window manager where one runs.
bool RestoreOtherWindow(HOTHERWND wnd);
// Raises the window and gives it the focus.
bool ActivateOtherWindow(HOTHERWND wnd);

// --- Cursors ----------------------------------------------------------------------------

constexpr int crDefault = 0;
constexpr int crNone = -1;
constexpr int crArrow = -2;
constexpr int crCross = -3;
constexpr int crIBeam = -4;
constexpr int crSizeNESW = -6;
constexpr int crSizeNS = -7;
constexpr int crSizeNWSE = -8;
constexpr int crSizeWE = -9;
constexpr int crHourGlass = -11;
constexpr int crNo = -18;
constexpr int crHandPoint = -21;
// Sets the shape of the mouse cursor; returns the previous one.
int SetCursor(int cursor);
int GetCursor();
// A cursor every window of the program shows whatever its own (the
// hour-glass of a wait); crDefault gives the windows their own back.
// Returns the previous one.
int SetScreenCursor(int cursor);
int GetScreenCursor();

// --- Clipboard ------------------------------------------------------------------------------

bool OpenClipboard(HWND owner);
bool CloseClipboard();
bool EmptyClipboard();
// Text (cp1250) on the clipboard; the clipboard must be open.
bool SetClipboardText(const std::string& text);
std::optional<std::string> GetClipboardText();

// Sounds: nothing on this platform but a bell on the display.
bool MessageBeep(UINT type);
