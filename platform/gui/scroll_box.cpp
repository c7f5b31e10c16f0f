// The scroll box: ranges, positions and the native bars.
#include "platform/gui/scroll_box.h"

#include <algorithm>

TScrollBox::TScrollBox(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle s = ControlStyle();
  s.Include(csAcceptsControls);
  SetControlStyle(s);
  SetBounds(0, 0, 185, 41);
}

int TScrollBox::Extent(int Bar) const { return Bar == SB_HORZ ? ClientWidth() : ClientHeight(); }

void TScrollBox::SetRange(int Bar, int Value) {
  range_[Bar] = std::max(0, Value);
  UpdateScrollBars();
}

// Children move opposite to the position: with range 300 and extent 100, going from 50 to 80 gives
// delta -30, and a Value of 500 is cut to the limit 200.
void TScrollBox::SetPosition(int Bar, int Value) {
  const int limit = std::max(0, range_[Bar] - Extent(Bar));
  const int p = std::clamp(Value, 0, limit);
  const int delta = position_[Bar] - p;
  if (delta == 0) return;
  position_[Bar] = p;
  if (Bar == SB_HORZ) ScrollContent(delta, 0);
  else ScrollContent(0, delta);
  if (HandleAllocated()) SetScrollPos(Handle(), Bar, p, true);
}

void TScrollBox::ScrollContent(int Dx, int Dy) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left() + Dx, c->Top() + Dy, c->Width(), c->Height());
  }
  Invalidate();
}

void TScrollBox::UpdateScrollBars() {
  // Showing a bar changes the client size, which can bring WM_SIZE back here; updating_ stops that
  // nested run.
  if (!HandleAllocated() || updating_) return;
  updating_ = true;
  for (int bar : {SB_HORZ, SB_VERT}) {
    const bool needed = range_[bar] > Extent(bar);
    ShowScrollBar(Handle(), bar, needed);
    if (needed) {
      SCROLLINFO info;
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      info.nMin = 0;
      // nMax is inclusive: range 300 and extent 100 give 299 - 99 = 200 as the last position, the
      // same limit SetPosition uses.
      info.nMax = range_[bar] - 1;
      info.nPage = static_cast<UINT>(Extent(bar));
      info.nPos = position_[bar];
      SetScrollInfo(Handle(), bar, info, true);
    } else {
      // Content that fits has limit 0, so this brings scrolled children back to their places.
      SetPosition(bar, 0);
    }
  }
  updating_ = false;
}

void TScrollBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const int bar = Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
      const unsigned code = LOWORD(Message.WParam);
      int p = position_[bar];
      // Paging keeps 10 pixels of the old view in sight, and still moves 1 pixel in a tiny box.
      const int page = std::max(1, Extent(bar) - 10);
      switch (code) {
        case SB_LINEUP: p -= 10; break;
        case SB_LINEDOWN: p += 10; break;
        case SB_PAGEUP: p -= page; break;
        case SB_PAGEDOWN: p += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: p = static_cast<short>(HIWORD(Message.WParam)); break;
        case SB_TOP: p = 0; break;
        // SetPosition cuts this down to range minus extent.
        case SB_BOTTOM: p = range_[bar]; break;
        default: break;
      }
      SetPosition(bar, p);
      Message.Result = 0;
      return;
    }
    case WM_SIZE:
      // The base class goes first, so that the extents are read after it has handled the new size.
      TCustomControl::WndProc(Message);
      UpdateScrollBars();
      return;
    default:
      TCustomControl::WndProc(Message);
  }
}
