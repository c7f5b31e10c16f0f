// The set's scroll box: the bevel frame, transparency and scrolling.
#include "ui/visual/vc_scroll_box.h"

#include "platform/gui/canvas.h"
#include "platform/gui/window_system.h"
#include "ui/visual/vc_application.h"

TVcCustomScrollBox::TVcCustomScrollBox(TComponent* AOwner) : TScrollBox(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks,
                                csReplicatable});
  // A change to the bevel's settings reaches the box through this handler; the destructor removes
  // it so that the bevel cannot call back into a box being destroyed.
  bevel_.OnChange = [this](TObject* s) { BevelChanged(s); };
  SetBounds(Left(), Top(), 185, 41);
}

TVcCustomScrollBox::~TVcCustomScrollBox() { bevel_.OnChange = nullptr; }

bool TVcCustomScrollBox::UseXPBorder() {
  return ctlXP_ && ThemedBorderCapable() && VcApplication()->XPThemesActive() &&
         bevel_.Mode() == bmWindows;
}

void TVcCustomScrollBox::SetTransparent(bool Value) {
  if (transparent_ == Value) return;
  transparent_ = Value;
  // The message goes out after the new value is stored, so a derived control can read
  // Transparent() in its WndProc and pass it on to its children.
  Perform(CM_VCTRANSPARENTCHANGED);
  Invalidate();
}

void TVcCustomScrollBox::SetCtlXP(bool Value) {
  if (ctlXP_ == Value) return;
  ctlXP_ = Value;
  ThemeChanged();
}

void TVcCustomScrollBox::SetCtl3D(bool Value) {
  if (ctl3D_ == Value) return;
  ctl3D_ = Value;
  // The flag matters to the window styles set in CreateParams, and just for a bmWindows bevel.
  // Before a handle exists nothing is needed, as CreateParams reads the flag later.
  if (bevel_.Mode() == bmWindows && HandleAllocated()) RecreateWnd();
}

void TVcCustomScrollBox::BevelChanged(TObject*) {
  if (HandleAllocated()) RecreateWnd();
  Invalidate();
}

void TVcCustomScrollBox::ThemeChanged() {
  if (HandleAllocated()) RecreateWnd();
}

void TVcCustomScrollBox::CreateParams(TCreateParams& Params) {
  TScrollBox::CreateParams(Params);
  // Keeps the box's own painting from drawing over its child windows.
  Params.Style |= WS_CLIPCHILDREN;
  if (bevel_.Mode() == bmWindows) {
    if (ctl3D_) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

bool TVcCustomScrollBox::DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) {
  if (TBitmap* b = BackgroundBitmap()) CopyFromBackground(Canvas, Rect, *b, MapToBackground(Offset));
  return true;
}

TPoint TVcCustomScrollBox::MapToBackground(TPoint P) {
  if (!HasBackground()) return P;
  TPoint m = MapToParentBackground(this, P);
  // The parent's mapping is shifted by the frame, because client coordinates start inside it. A
  // bmWindows bevel without an extent counts as 1 pixel, or 2 with the 3D edge: a point mapped to
  // (10, 20) then becomes (12, 22).
  int d = bevel_.ExtentLeftTop();
  if (d <= 0 && bevel_.Mode() == bmWindows) d = UseXPBorder() || !ctl3D_ ? 1 : 2;
  return {m.X + d, m.Y + d};
}

void TVcCustomScrollBox::UpdateBackground() {
  Repaint();
  NotifyBackgroundClients(this, this);
}

TControl* TVcCustomScrollBox::BackgroundClient(int Index) {
  return Index >= 0 && Index < ControlCount() ? Controls(Index) : nullptr;
}

void TVcCustomScrollBox::DrawFrame(TCanvas& Canvas) {
  const TComponentState s = ComponentState();
  if (s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDestroying)) return;
  Canvas.GetBrush().SetColor(Color());
  // The rectangle starts at 0, 0 of the whole window, so the canvas must be a window DC, as
  // WM_NCPAINT supplies.
  bevel_.PaintBevel(Canvas, Bounds(0, 0, Width(), Height()), false);
}

void TVcCustomScrollBox::PaintWindow(TCanvas& Canvas) {
  if (ComponentState().Contains(csLoading)) return;
  if (transparent_ && HasBackground()) {
    DrawBackground(Canvas, ClientRect(), {0, 0});
    PaintControls(Canvas);
    return;
  }
  TScrollBox::PaintWindow(Canvas);
}

// Creates handles for the window children in view and destroys those of the children scrolled out,
// to save window resources. A child that merely touches the client edge has an empty intersection
// and counts as out of view.
void TVcCustomScrollBox::UpdateChildHandles() {
  const int h = Position(SB_HORZ), v = Position(SB_VERT);
  const TRect client = ClientRect();
  for (int i = 0; i < ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(Controls(i));
    if (!w) continue;
    const bool inView = IntersectRect(client, w->BoundsRect()).Width() > 0 &&
                        IntersectRect(client, w->BoundsRect()).Height() > 0;
    if (inView && !w->HandleAllocated()) w->HandleNeeded();
    else if (!inView && w->HandleAllocated()) w->DestroyHandle();
  }
  // Creating or destroying child windows may move the scroll bars, so the positions saved at the
  // start are put back.
  if (Position(SB_HORZ) != h) SetPosition(SB_HORZ, h);
  if (Position(SB_VERT) != v) SetPosition(SB_VERT, v);
}

void TVcCustomScrollBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      TScrollBox::WndProc(Message);
      // With a nonzero WParam, LParam points to NCCALCSIZE_PARAMS, whose first rectangle becomes
      // the client area. It is reduced by the bevel, which is painted in the space gained.
      if (Message.WParam && bevel_.Mode() != bmWindows) {
        TRect& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
        r.Left += bevel_.ExtentLeftTop();
        r.Top += bevel_.ExtentLeftTop();
        // Keeps a tiny box from getting a negative client size: with left 0, right 3 and extents
        // of 2, left becomes 2 and right stays at 2 instead of 1.
        r.Right = std::max(r.Left, r.Right - bevel_.ExtentRightBottom());
        r.Bottom = std::max(r.Top, r.Bottom - bevel_.ExtentRightBottom());
      }
      return;
    case WM_NCPAINT:
      TScrollBox::WndProc(Message);
      if (bevel_.Mode() != bmWindows && HandleAllocated() &&
          !ComponentState().Contains(csDestroying)) {
        HDC dc = GetWindowDC(Handle());
        TPoint c = ::ClientToScreen(Handle(), {0, 0});
        TRect w = GetWindowRect(Handle());
        // The client area is cut out of the clip region so that the frame does not paint over the
        // contents. A client origin at (102, 202) in a window at (100, 200) moves the rectangle by
        // (2, 2).
        dc->ExcludeClipRect(OffsetRect(GetClientRect(Handle()), c.X - w.Left, c.Y - w.Top));
        DrawFrame(*dc);
        ReleaseDC(Handle(), dc);
      }
      return;
    case WM_ERASEBKGND:
      // Erasing first would flicker, as PaintWindow draws the parent's background itself.
      if (transparent_ && HasBackground()) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_PAINT:
      TScrollBox::WndProc(Message);
      if (!paintedOnce_) {
        paintedOnce_ = true;
        if (SaveResources) UpdateChildHandles();
      }
      return;
    case WM_SIZE:
      TScrollBox::WndProc(Message);
      if (FullRepaint) Invalidate();
      // The bevel lies outside the client area, which Invalidate does not reach; a WParam of 1
      // asks for the whole frame.
      if (HandleAllocated()) SendMessage(Handle(), WM_NCPAINT, 1);
      return;
    case WM_MOVE:
      TScrollBox::WndProc(Message);
      // A moved box lies over another part of its parent's background, so it and its background
      // clients must be drawn anew.
      if (transparent_ && HasBackground()) UpdateBackground();
      return;
    case CM_COLORCHANGED:
    case CM_PARENTCOLORCHANGED:
      TScrollBox::WndProc(Message);
      if (!transparent_ && !ComponentState().Contains(csLoading)) Invalidate();
      return;
    case CM_VCTHEMECHANGED:
    case WM_THEMECHANGED:
      ThemeChanged();
      return;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const int bar = Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
      // Taken before the inherited scrolling, so that OnScroll fires just when the position really
      // changed.
      const int before = Position(bar);
      TScrollBox::WndProc(Message);
      if (transparent_ && HasBackground()) {
        // The background stays in place while the contents scroll, so moved pixels would be wrong.
        // The box is repainted, and the children are told that their background has shifted.
        Invalidate();
        TMessage moved{CM_VCBACKGROUNDMOVED, 0, 0, 0};
        Broadcast(moved);
      }
      if (SaveResources) UpdateChildHandles();
      if (OnScroll && Position(bar) != before) OnScroll(this);
      return;
    }
    default:
      break;
  }
  TScrollBox::WndProc(Message);
}
