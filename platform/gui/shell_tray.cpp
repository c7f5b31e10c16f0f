// The notification-area icons and the task-bar buttons: the icons the
// program added, which of them the tray host shows, the mouse actions on
// them turned into callback messages, the tip shown beside an icon, and
// the task-bar buttons asked hidden.

#include "platform/gui/shell_tray.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/desktop.h"
#include "platform/gui/headless_tray.h"
#include "platform/gui/icon.h"
#include "platform/gui/tray_host.h"

using namespace desktop;

namespace {

// An icon the program added. `driver` is set while the host shows it.
struct Record {
  HWND owner = 0;
  UINT id = 0;
  bool hasCallback = false;
  UINT callback = 0;
  TIcon icon;
  std::string tip;
  std::unique_ptr<TTrayIconDriver> driver;
};

// The pointer rests on an icon for this long before its tip shows.
constexpr UINT kTipDelayMs = 500;
constexpr UINT kTipTimer = 1;

struct Tray {
  std::unique_ptr<TTrayHost> host;
  std::vector<std::unique_ptr<Record>> records;  // in the order they were added
  // The last button press, for double clicks.
  HWND pressOwner = 0;
  UINT pressId = 0;
  UINT pressMsg = 0;
  std::uint32_t pressTime = 0;
  TPoint pressPt;
  // The tip: the icon the pointer is on, where, and the tip's window when
  // it shows; `timerWnd` runs the delay.
  HWND timerWnd = 0;
  HWND tipWnd = 0;
  HWND tipOwner = 0;
  UINT tipId = 0;
  TPoint tipAt;
  bool tipPending = false;
};

// Made at the first use, on the user-interface thread, and never freed:
// windows destroyed while the program ends still ask it.
Tray* g_tray = nullptr;
// Whether the host shows an icon now; read by TraitsOf on any thread.
std::atomic<bool> g_iconShown{false};

Tray& TheTray() {
  if (!g_tray) g_tray = new Tray;
  return *g_tray;
}

TTrayHost& Host(Tray& t) {
  if (!t.host) {
    t.host = Backend().CreateTrayHost();
    if (!t.host) t.host = std::make_unique<THeadlessTray>();
  }
  return *t.host;
}

Record* FindRecord(Tray& t, HWND owner, UINT id) {
  for (auto& r : t.records)
    if (r->owner == owner && r->id == id) return r.get();
  return nullptr;
}

bool Dock(Tray& t, Record& r) {
  if (!r.driver) r.driver = Host(t).Dock(r.owner, r.id, r.icon, r.tip);
  return r.driver != nullptr;
}

// Task-bar buttons asked hidden go while an icon is shown, and come back
// when none is.
void SyncTaskbarEntries(Tray& t) {
  bool shown = std::any_of(t.records.begin(), t.records.end(),
                           [](const auto& r) { return r->driver != nullptr; });
  if (shown == g_iconShown.load()) return;
  g_iconShown = shown;
  for (Window* w : OwnTopLevels())
    if (w->taskbarHidden) SyncTraits(*w);
}

void HideTip(Tray& t) {
  t.tipPending = false;
  t.tipOwner = 0;
  if (t.timerWnd) KillTimer(t.timerWnd, kTipTimer);
  if (HWND w = t.tipWnd) {
    t.tipWnd = 0;
    DestroyWindow(w);
  }
}

void HideTipOf(Tray& t, HWND owner, UINT id) {
  if (t.tipOwner == owner && t.tipId == id) HideTip(t);
}

void SetTipFont(TCanvas& c) {
  c.GetFont().SetName("Tahoma");
  c.GetFont().SetHeight(-11);
  c.GetFont().SetColor(clInfoText);
}

LRESULT TipProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    TCanvas& c = *BeginPaint(wnd, ps);
    TRect r = GetClientRect(wnd);
    c.GetPen().SetColor(clBlack);
    c.GetBrush().SetColor(clInfoBk);
    c.Rectangle(r);
    SetTipFont(c);
    c.GetBrush().SetStyle(bsClear);
    c.TextOut(4, 2, GetWindowText(wnd));
    EndPaint(wnd, ps);
    return 0;
  }
  return DefWindowProc(wnd, msg, wp, lp);
}

// Shows the tip below the pointer, or above it where the screen ends (the
// notification area is usually at the bottom).
void ShowTip(Tray& t, const std::string& text) {
  TBitmap measure(1, 1, pf24bit);
  SetTipFont(measure.GetCanvas());
  int w = measure.GetCanvas().TextWidth(text) + 9;
  int h = measure.GetCanvas().TextHeight(text) + 5;
  TRect work = GetWorkArea();
  int x = std::clamp(t.tipAt.X, work.Left, std::max(work.Left, work.Right - w));
  int y = t.tipAt.Y + 20;
  if (y + h > work.Bottom) y = std::max(work.Top, t.tipAt.Y - h - 4);
  t.tipWnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "TTrayTip", text,
                            WS_POPUP, x, y, w, h, 0, MakeWndProc(TipProc));
  ShowWindow(t.tipWnd, SW_SHOWNOACTIVATE);
}

LRESULT TimerProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == kTipTimer && g_tray) {
    Tray& t = *g_tray;
    KillTimer(wnd, kTipTimer);
    if (!t.tipPending) return 0;
    t.tipPending = false;
    Record* r = FindRecord(t, t.tipOwner, t.tipId);
    if (r && r->driver && !r->tip.empty() && !t.tipWnd) ShowTip(t, r->tip);
    return 0;
  }
  return DefWindowProc(wnd, msg, wp, lp);
}

void PointerOn(Tray& t, HWND owner, UINT id, TPoint pt) {
  if (t.tipOwner == owner && t.tipId == id && (t.tipWnd || t.tipPending)) {
    t.tipAt = pt;
    return;
  }
  HideTip(t);
  if (!t.timerWnd) t.timerWnd = AllocateHWnd(TimerProc);
  t.tipOwner = owner;
  t.tipId = id;
  t.tipAt = pt;
  t.tipPending = true;
  SetTimer(t.timerWnd, kTipTimer, kTipDelayMs);
}

// A second press of the same button on the same icon, soon enough and near
// enough, is a double click.
UINT ClickOf(Tray& t, HWND owner, UINT id, UINT msg, TPoint pt) {
  std::uint32_t now = GetTickCount();
  int slack = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  if (t.pressMsg == msg && t.pressOwner == owner && t.pressId == id &&
      now - t.pressTime <= GetDoubleClickTime() && std::abs(pt.X - t.pressPt.X) <= slack &&
      std::abs(pt.Y - t.pressPt.Y) <= slack) {
    t.pressMsg = 0;
    return msg + 2;  // WM_xBUTTONDOWN + 2 is WM_xBUTTONDBLCLK
  }
  t.pressMsg = msg;
  t.pressOwner = owner;
  t.pressId = id;
  t.pressTime = now;
  t.pressPt = pt;
  return msg;
}

void Apply(Record& r, const NOTIFYICONDATA& data) {
  if (data.uFlags & NIF_MESSAGE) {
    r.hasCallback = true;
    r.callback = data.uCallbackMessage;
  }
  if (data.uFlags & NIF_ICON) r.icon = data.hIcon ? *data.hIcon : TIcon();
  if (data.uFlags & NIF_TIP) r.tip.assign(data.szTip, strnlen(data.szTip, sizeof data.szTip - 1));
}

}  // namespace

bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data) {
  if (!IsGuiThread()) return false;
  Tray& t = TheTray();
  Record* r = FindRecord(t, data.hWnd, data.uID);
  switch (message) {
    case NIM_ADD: {
      if (r || !IsWindow(data.hWnd)) return false;
      auto made = std::make_unique<Record>();
      made->owner = data.hWnd;
      made->id = data.uID;
      Apply(*made, data);
      t.records.push_back(std::move(made));
      bool shown = Dock(t, *t.records.back());
      SyncTaskbarEntries(t);
      return shown;
    }
    case NIM_MODIFY:
      if (!r) return false;
      Apply(*r, data);
      if (data.uFlags & NIF_TIP) HideTipOf(t, r->owner, r->id);
      if (r->driver) {
        if (data.uFlags & NIF_ICON) r->driver->SetIcon(r->icon);
        if (data.uFlags & NIF_TIP) r->driver->SetTip(r->tip);
      }
      return r->driver != nullptr;
    case NIM_DELETE:
      if (!r) return false;
      HideTipOf(t, r->owner, r->id);
      std::erase_if(t.records, [&](const auto& x) { return x.get() == r; });
      SyncTaskbarEntries(t);
      return true;
    default:
      return false;
  }
}

bool ShowTaskbarEntry(HWND wnd, bool show) {
  Window* w = Find(wnd);
  if (!w || w->IsChild() || w->messageOnly || w->thread != GetCurrentThreadId()) return false;
  w->taskbarHidden = !show;
  SyncTraits(*w);
  return true;
}

void SetTrayHost(std::unique_ptr<TTrayHost> host) {
  if (!IsGuiThread()) return;
  Tray& t = TheTray();
  HideTip(t);
  for (auto& r : t.records) r->driver.reset();
  t.host = std::move(host);
  InputTrayAvailable();
}

TTrayHost& GetTrayHost() { return Host(TheTray()); }

void InputTrayMouse(HWND owner, UINT id, UINT msg, TPoint screenPt) {
  if (!g_tray) return;
  Tray& t = *g_tray;
  Record* r = FindRecord(t, owner, id);
  if (!r || !r->driver) return;
  SetCursorPoint(screenPt);
  switch (msg) {
    case WM_MOUSEMOVE:
      PointerOn(t, owner, id, screenPt);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      HideTip(t);
      msg = ClickOf(t, owner, id, msg, screenPt);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      break;
    default:
      return;
  }
  if (r->hasCallback) PostMessage(owner, r->callback, id, static_cast<LPARAM>(msg));
}

void InputTrayMouseLeave(HWND owner, UINT id) {
  if (g_tray) HideTipOf(*g_tray, owner, id);
}

void InputTrayIconLost(HWND owner, UINT id) {
  if (!g_tray) return;
  Tray& t = *g_tray;
  Record* r = FindRecord(t, owner, id);
  if (!r || !r->driver) return;
  HideTipOf(t, owner, id);
  r->driver.reset();
  SyncTaskbarEntries(t);
}

void InputTrayAvailable() {
  if (!g_tray) return;
  Tray& t = *g_tray;
  for (std::size_t i = 0; i < t.records.size(); ++i) Dock(t, *t.records[i]);
  SyncTaskbarEntries(t);
}

namespace desktop {

bool TrayIconShown() { return g_iconShown.load(); }

void ForgetTrayIconsOf(const std::vector<HWND>& windows) {
  if (!g_tray) return;
  if (!IsGuiThread()) {
    // The icons belong to the user-interface thread: it lets them go.
    PostThreadCall(Desk().guiThread.load(), [windows] { ForgetTrayIconsOf(windows); });
    return;
  }
  Tray& t = *g_tray;
  auto gone = [&](HWND h) { return std::find(windows.begin(), windows.end(), h) != windows.end(); };
  if (t.tipOwner && gone(t.tipOwner)) HideTip(t);
  std::size_t before = t.records.size();
  std::erase_if(t.records, [&](const auto& r) { return gone(r->owner); });
  if (t.records.size() != before) SyncTaskbarEntries(t);
}

void TrayBackendChanging() {
  if (!g_tray) return;
  Tray& t = *g_tray;
  HideTip(t);
  for (auto& r : t.records) r->driver.reset();
  t.host.reset();
  g_iconShown = false;
  // The icons go to the new backend's tray once it is installed.
  EnsureMessageQueue();
  PostThreadCall(GetCurrentThreadId(), [] { InputTrayAvailable(); });
}

}  // namespace desktop
