/*
 * Holds a scroll bar's range, page and position and mirrors them into the window's own bar. Scroll
 * messages and keys become a scroll code for DoScroll, which computes a position, lets OnScroll
 * alter it and then sets it. SetParams clamps the values, passes them on through UpdateInfo and
 * raises OnChange if the position moved. Without a window handle the values just wait in the
 * fields until CreateWnd sends them.
 */
#include "platform/gui/scroll_bar.h"

#include <algorithm>

#include "platform/gui/canvas.h"

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle(TControlStyle{csFramed, csDoubleClicks, csOpaque});
  SetTabStop(true);
  SetBounds(Left(), Top(), 121, GetSystemMetrics(SM_CYHSCROLL));
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (kind_ == Value) return;
  kind_ = Value;
  // Height and width change places. The window must be made anew because CreateParams picks the
  // style from kind_, which is therefore set first.
  SetBounds(Left(), Top(), Height(), Width());
  RecreateWnd();
}

void TScrollBar::SetPageSize(int Value) {
  if (Value < 0 || Value > max_ - min_ + 1) return;
  pageSize_ = Value;
  // A larger page lowers LastPosition, so the position is clamped again, with pageSize_ already
  // stored.
  SetParams(position_, min_, max_);
}

// The position at which the last page is in view: range 0 to 100 with page 10 gives 91, and page 0
// or 1 gives 100. The outer max keeps the result from falling below min_, which std::clamp needs.
int TScrollBar::LastPosition() const { return std::max(min_, max_ - std::max(pageSize_ - 1, 0)); }

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  if (AMax < AMin) AMax = AMin;
  bool moved = false;
  min_ = AMin;
  max_ = AMax;
  int pos = std::clamp(APosition, min_, LastPosition());
  if (pos != position_) {
    position_ = pos;
    moved = true;
  }
  UpdateInfo();
  // Raised last, so a handler finds the fields and the window's bar already up to date.
  if (moved) Change();
}

void TScrollBar::UpdateInfo() {
  if (!HandleAllocated()) return;
  SCROLLINFO si;
  // SIF_DISABLENOSCROLL greys the bar when there is nothing to scroll, where it would otherwise
  // vanish.
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  si.nMin = min_;
  si.nMax = max_;
  si.nPage = static_cast<UINT>(pageSize_);
  si.nPos = position_;
  SetScrollInfo(Handle(), Bar(), si, true);
}

void TScrollBar::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= kind_ == sbHorizontal ? WS_HSCROLL : WS_VSCROLL;
}

void TScrollBar::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateInfo();
}

void TScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
  if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::DoScroll(TScrollCode Code, int Thumb) {
  int pos = position_;
  switch (Code) {
    case scLineUp:
      pos -= smallChange_;
      break;
    case scLineDown:
      pos += smallChange_;
      break;
    case scPageUp:
      pos -= largeChange_;
      break;
    case scPageDown:
      pos += largeChange_;
      break;
    case scPosition:
    case scTrack:
      pos = Thumb;
      break;
    case scTop:
      pos = min_;
      break;
    case scBottom:
      pos = max_;
      break;
    default:
      break;
  }
  // Clamped before OnScroll sees it: from 85 with page 10, a large change of 10 and range 0 to
  // 100, 95 becomes 91. scBottom likewise ends at LastPosition, and scEndScroll still reaches the
  // handler with the position unchanged.
  pos = std::clamp(pos, min_, LastPosition());
  Scroll(Code, pos);
  SetPosition(pos);
}

void TScrollBar::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      // The bar fills the window: the client area is what is left beside
      // it (nothing at the usual thickness).
      TWinControl::WndProc(Message);
      if (Message.WParam) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
        TRect& r = p->rgrc[0];
        // A horizontal bar 20 high with a metric of 16 leaves a client strip 4 high; the max calls
        // stop a thinner window from giving a negative size.
        int thick =
            kind_ == sbHorizontal ? GetSystemMetrics(SM_CYHSCROLL) : GetSystemMetrics(SM_CXVSCROLL);
        TRect w = p->rgrc[1];
        if (kind_ == sbHorizontal)
          r = Rect(w.Left, w.Top, w.Right, std::max(w.Top, w.Bottom - thick));
        else
          r = Rect(w.Left, w.Top, std::max(w.Left, w.Right - thick), w.Bottom);
      }
      return;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // Indexed by the SB_ code, so the order must follow SB_LINEUP (0) to SB_ENDSCROLL (8).
      static const TScrollCode codes[] = {scLineUp, scLineDown, scPageUp, scPageDown, scPosition,
                                          scTrack,  scTop,      scBottom, scEndScroll};
      unsigned code = LOWORD(Message.WParam);
      // The signed cast keeps negative thumb positions: 0xFFFF reads as -1.
      if (code <= SB_ENDSCROLL)
        DoScroll(codes[code], static_cast<std::int16_t>(HIWORD(Message.WParam)));
      return;
    }
    case WM_KEYDOWN: {
      TWinControl::WndProc(Message);  // the key events first
      switch (Message.WParam) {
        case VK_LEFT:
        case VK_UP:
          DoScroll(scLineUp, 0);
          break;
        case VK_RIGHT:
        case VK_DOWN:
          DoScroll(scLineDown, 0);
          break;
        case VK_PRIOR:
          DoScroll(scPageUp, 0);
          break;
        case VK_NEXT:
          DoScroll(scPageDown, 0);
          break;
        case VK_HOME:
          DoScroll(scTop, 0);
          break;
        case VK_END:
          DoScroll(scBottom, 0);
          break;
        default:
          break;
      }
      return;
    }
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus, so they arrive as WM_KEYDOWN
      // above.
      Message.Result = DLGC_WANTARROWS;
      return;
    case WM_LBUTTONDOWN:
    // The bar itself lies outside the client area, so presses on it come as this message. After
    // taking the focus, the press still goes to the base class.
    case WM_NCLBUTTONDOWN:
      if (CanFocus() && !Focused()) SetFocus();
      break;
    default:
      break;
  }
  TWinControl::WndProc(Message);
}

void TScrollBar::PaintWindow(TCanvas& Canvas) {
  Canvas.GetBrush().SetColor(Color());
  Canvas.FillRect(ClientRect());
}
