// The scroll bars of the non-client area (WS_HSCROLL, WS_VSCROLL): their
// information, drawing, hit testing and the scroll messages of a press.

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/desktop.h"

namespace desktop {

namespace {

DWORD StyleOf(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// The largest position: nMax - (nPage - 1) when there is a page.
int MaxPos(const SCROLLINFO& s) {
  // With a page, the last position puts the page's end on nMax: range 0..99 and page 25 give 99 -
  // 24 = 75. The outer max keeps the result from falling below nMin, which std::clamp in
  // SetScrollInfo relies on.
  return std::max(s.nMin, s.nMax - std::max(static_cast<int>(s.nPage) - 1, 0));
}

bool Scrollable(const SCROLLINFO& s) { return MaxPos(s) > s.nMin; }

// The parts of a bar along its length (from the bar's start): the arrow
// size and the thumb's start and end.
struct Parts {
  int arrow = 0;
  int thumbTop = 0;
  int thumbBottom = 0;
};

// Drawing, pressing and GetScrollBarInfo share this layout, so they agree on where the thumb is.
// With nothing to scroll, or no room between the arrows, thumbTop and thumbBottom both stay 0,
// meaning no thumb.
Parts PartsOf(const Window& w, int bar) {
  TRect r = ScrollBarRect(w, bar);
  int length = bar == SB_HORZ ? r.Width() : r.Height();
  int thickness = bar == SB_HORZ ? r.Height() : r.Width();
  const SCROLLINFO& s = w.scroll[bar];
  Parts p;
  p.arrow = std::min(thickness, length / 2);
  int track = length - 2 * p.arrow;
  if (!Scrollable(s) || track <= 0) return p;
  int range = s.nMax - s.nMin + 1;
  // The thumb takes the page's share of the track, at least 8 pixels. With a track of 200, range
  // 0..99, page 25 and position 30, the thumb is 200 * 25 / 100 = 50 long and its offset is 150 *
  // 30 / 75 = 60. The products are long long because they can overflow an int.
  int thumb = s.nPage
                  ? std::max(8, static_cast<int>(static_cast<long long>(track) * s.nPage / range))
                  : std::min(thickness, track);
  thumb = std::min(thumb, track);
  // A drag position in scrollTrack takes precedence over nPos, so the thumb follows the pointer
  // even if the window has not stored the new position.
  int pos = w.scrollTrack[bar] >= 0 ? w.scrollTrack[bar] : s.nPos;
  int span = MaxPos(s) - s.nMin;
  int offset = span > 0
                   ? static_cast<int>(static_cast<long long>(track - thumb) * (pos - s.nMin) / span)
                   : 0;
  p.thumbTop = p.arrow + offset;
  p.thumbBottom = p.thumbTop + thumb;
  return p;
}

// The message is sent, not posted, so its handler has run, and may have destroyed the window, by
// the time this returns. The high word holds just 16 bits of pos; during SB_THUMBTRACK a handler
// can read the whole value as nTrackPos from GetScrollInfo.
void SendScroll(HWND wnd, int bar, unsigned code, int pos = 0) {
  SendMessage(wnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL,
              MAKEWPARAM(code, static_cast<unsigned>(pos)), 0);
}

}  // namespace

void InitScrollBars(Window& w) {
  for (SCROLLINFO& s : w.scroll) {
    s = SCROLLINFO{};
    s.nMax = 100;
  }
}

// The bars lie just outside the client rectangle, so where both are shown the corner between them
// belongs to neither. A bar whose style bit is off has an empty rectangle.
TRect ScrollBarRect(const Window& w, int bar) {
  if (!(w.style & StyleOf(bar))) return TRect{};
  int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  const TRect& c = w.client;
  if (bar == SB_VERT) return Rect(c.Right, c.Top, c.Right + cx, c.Bottom);
  return Rect(c.Left, c.Bottom, c.Right, c.Bottom + cy);
}

void DrawScrollBars(Window& w, TCanvas& c) {
  for (int bar : {SB_HORZ, SB_VERT}) {
    TRect r = ScrollBarRect(w, bar);
    if (r.IsEmpty()) continue;
    c.GetBrush().SetColor(clScrollBar);
    c.FillRect(r);
    Parts p = PartsOf(w, bar);
    bool enabled = Scrollable(w.scroll[bar]);
    auto button = [&](const TRect& b) {
      c.GetBrush().SetColor(clBtnFace);
      c.FillRect(b);
      c.GetBrush().SetColor(clBtnShadow);
      c.FrameRect(b);
    };
    auto arrow = [&](const TRect& b, int dir) {  // 0 up, 1 down, 2 left, 3 right
      button(b);
      int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
      std::vector<TPoint> tri;
      switch (dir) {
        case 0:
          tri = {{cx - 3, cy + 1}, {cx + 3, cy + 1}, {cx, cy - 2}};
          break;
        case 1:
          tri = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
          break;
        case 2:
          tri = {{cx + 1, cy - 3}, {cx + 1, cy + 3}, {cx - 2, cy}};
          break;
        default:
          tri = {{cx - 1, cy - 3}, {cx - 1, cy + 3}, {cx + 2, cy}};
          break;
      }
      TColor ink = enabled ? clBtnText : clGrayText;
      c.GetBrush().SetColor(ink);
      c.GetPen().SetColor(ink);
      c.Polygon(tri);
    };
    if (bar == SB_VERT) {
      arrow(Rect(r.Left, r.Top, r.Right, r.Top + p.arrow), 0);
      arrow(Rect(r.Left, r.Bottom - p.arrow, r.Right, r.Bottom), 1);
      if (p.thumbBottom > p.thumbTop)
        button(Rect(r.Left, r.Top + p.thumbTop, r.Right, r.Top + p.thumbBottom));
    } else {
      arrow(Rect(r.Left, r.Top, r.Left + p.arrow, r.Bottom), 2);
      arrow(Rect(r.Right - p.arrow, r.Top, r.Right, r.Bottom), 3);
      if (p.thumbBottom > p.thumbTop)
        button(Rect(r.Left + p.thumbTop, r.Top, r.Left + p.thumbBottom, r.Bottom));
    }
  }
}

LRESULT HitScrollBars(const Window& w, TPoint local) {
  if (ScrollBarRect(w, SB_VERT).Contains(local.X, local.Y)) return HTVSCROLL;
  if (ScrollBarRect(w, SB_HORZ).Contains(local.X, local.Y)) return HTHSCROLL;
  return 0;
}

// Only reports the press: nPos changes when the window answers with SetScrollInfo or SetScrollPos.
// A press on the thumb runs its own message loop here and returns after the drag.
void PressScrollBar(HWND wnd, int bar, TPoint local) {
  Window* w = Find(wnd);
  if (!w || !Scrollable(w->scroll[bar])) return;
  TRect r = ScrollBarRect(*w, bar);
  int at = bar == SB_HORZ ? local.X - r.Left : local.Y - r.Top;
  int length = bar == SB_HORZ ? r.Width() : r.Height();
  Parts p = PartsOf(*w, bar);
  if (at < p.arrow) {
    SendScroll(wnd, bar, SB_LINEUP);
  } else if (at >= length - p.arrow) {
    SendScroll(wnd, bar, SB_LINEDOWN);
  } else if (at < p.thumbTop) {
    SendScroll(wnd, bar, SB_PAGEUP);
  } else if (at >= p.thumbBottom) {
    SendScroll(wnd, bar, SB_PAGEDOWN);
  } else {
    // Dragging the thumb: follows the pointer until the button is let go.
    int grip = at - p.thumbTop;
    int pos = w->scroll[bar].nPos;
    // A copy, because handlers run during the drag may change the range or free the window, and
    // the pointer must keep mapping to the same scale.
    const SCROLLINFO s = w->scroll[bar];
    // The thumb's free travel, not the whole track: a length of 232 with arrows of 16 and a thumb
    // of 50 leaves 150.
    int track = length - 2 * p.arrow - (p.thumbBottom - p.thumbTop);
    MSG msg;
    for (int i = 0; i < 1000000 && GetAsyncKeyState(VK_LBUTTON) < 0; ++i) {
      // GetMessage fails on WM_QUIT; posting it again with the same exit code lets the outer loop
      // end too.
      if (!GetMessage(msg)) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        // Dispatched messages and scroll handlers may destroy the window, so it is looked up again
        // after each wait.
        if (!(w = Find(wnd))) return;
        TPoint o = OriginOnScreen(*w);
        TPoint pt = CursorPoint();
        // Subtracting the grip keeps the grabbed point under the pointer. With 150 pixels of
        // travel and a span of 75, 61 pixels along gives position 61 * 75 / 150 = 30.
        int along = (bar == SB_HORZ ? pt.X - o.X - r.Left : pt.Y - o.Y - r.Top) - p.arrow - grip;
        int span = MaxPos(s) - s.nMin;
        int now =
            track > 0
                ? s.nMin + static_cast<int>(static_cast<long long>(std::clamp(along, 0, track)) *
                                            span / track)
                : s.nMin;
        if (now != pos) {
          pos = now;
          w->scrollTrack[bar] = pos;
          w->ncInvalid = true;
          SendScroll(wnd, bar, SB_THUMBTRACK, pos);
        }
        continue;
      }
      if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) break;
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
    if (!(w = Find(wnd))) return;
    // Cleared before SB_THUMBPOSITION, so the layout goes back to nPos: a window that ignores the
    // message keeps its old position.
    w->scrollTrack[bar] = -1;
    SendScroll(wnd, bar, SB_THUMBPOSITION, pos);
  }
  SendScroll(wnd, bar, SB_ENDSCROLL);
}

}  // namespace desktop

using namespace desktop;

int SetScrollInfo(HWND wnd, int bar, const SCROLLINFO& info, bool redraw) {
  Window* w = Find(wnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  SCROLLINFO& s = w->scroll[bar];
  // Range, page and position are applied in this order, as each limits the next. A reversed range
  // shrinks to the single value nMin.
  if (info.fMask & SIF_RANGE) {
    s.nMin = info.nMin;
    s.nMax = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE)
    s.nPage = std::min<UINT>(info.nPage, static_cast<UINT>(s.nMax - s.nMin + 1));
  if (info.fMask & SIF_POS) s.nPos = info.nPos;
  // Runs whatever fMask says, since a new range or page can strand the old position: 0..99 at 90
  // with a new page of 40 moves to 60.
  s.nPos = std::clamp(s.nPos, s.nMin, MaxPos(s));
  if (redraw && w->visible && (w->style & StyleOf(bar))) {
    w->ncInvalid = true;
    MarkDirty(*w, OffsetRect(ScrollBarRect(*w, bar), OriginInRoot(*w).X, OriginInRoot(*w).Y));
  }
  return s.nPos;
}

bool GetScrollInfo(HWND wnd, int bar, SCROLLINFO& info) {
  Window* w = Find(wnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return false;
  const SCROLLINFO& s = w->scroll[bar];
  if (info.fMask & SIF_RANGE) {
    info.nMin = s.nMin;
    info.nMax = s.nMax;
  }
  if (info.fMask & SIF_PAGE) info.nPage = s.nPage;
  if (info.fMask & SIF_POS) info.nPos = s.nPos;
  if (info.fMask & SIF_TRACKPOS)
    info.nTrackPos = w->scrollTrack[bar] >= 0 ? w->scrollTrack[bar] : s.nPos;
  return true;
}

int SetScrollPos(HWND wnd, int bar, int pos, bool redraw) {
  int old = GetScrollPos(wnd, bar);
  SCROLLINFO s;
  s.fMask = SIF_POS;
  s.nPos = pos;
  SetScrollInfo(wnd, bar, s, redraw);
  return old;
}

int GetScrollPos(HWND wnd, int bar) {
  SCROLLINFO s;
  s.fMask = SIF_POS;
  return GetScrollInfo(wnd, bar, s) ? s.nPos : 0;
}

bool SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, bool redraw) {
  SCROLLINFO s;
  s.fMask = SIF_RANGE;
  s.nMin = minPos;
  s.nMax = maxPos;
  return IsWindow(wnd) && (SetScrollInfo(wnd, bar, s, redraw), true);
}

bool ShowScrollBar(HWND wnd, int bar, bool show) {
  Window* w = Find(wnd);
  if (!w) return false;
  DWORD bits = bar == SB_BOTH   ? (WS_HSCROLL | WS_VSCROLL)
               : bar == SB_HORZ ? WS_HSCROLL
                                : WS_VSCROLL;
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style) return true;
  w->style = style;
  // SWP_FRAMECHANGED has the client area worked out again, to make or reclaim the bar's room; the
  // zeros are ignored.
  SetWindowPos(wnd, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return true;
}

bool GetScrollBarInfo(HWND wnd, long idObject, SCROLLBARINFO& info) {
  Window* w = Find(wnd);
  if (!w || info.cbSize != 60 || (idObject != OBJID_HSCROLL && idObject != OBJID_VSCROLL))
    return false;
  int bar = idObject == OBJID_HSCROLL ? SB_HORZ : SB_VERT;
  info = SCROLLBARINFO{};
  TRect r = ScrollBarRect(*w, bar);
  if (r.IsEmpty()) {
    // A missing bar is still a successful answer, reported through its state.
    info.rgstate[0] = STATE_SYSTEM_INVISIBLE;
    return true;
  }
  TPoint o = OriginOnScreen(*w);
  info.rcScrollBar = OffsetRect(r, o.X, o.Y);
  Parts p = PartsOf(*w, bar);
  info.dxyLineButton = p.arrow;
  info.xyThumbTop = p.thumbTop;
  info.xyThumbBottom = p.thumbBottom;
  if (!Scrollable(w->scroll[bar])) {
    for (UINT& s : info.rgstate) s = STATE_SYSTEM_UNAVAILABLE;
  }
  // Entry 3 is the thumb, pressed while a drag runs.
  if (w->scrollTrack[bar] >= 0) info.rgstate[3] |= STATE_SYSTEM_PRESSED;
  return true;
}
