// Painting: invalid areas, the paint cycle, device contexts, the non-client
// area and presenting top-level pixels through the window drivers.

#include <algorithm>
#include <utility>

#include "platform/gui/canvas.h"
#include "platform/gui/desktop.h"
#include "platform/gui/device_context.h"

namespace desktop {

namespace {

// An empty rectangle counts as nothing here, not as a point to stretch to: joining {0,0,0,0} with
// {10,10,20,20} gives {10,10,20,20}.
TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

}  // namespace

// Works in root coordinates: the window's client or whole area is cut down by its own shape and by
// the client area and shape of each ancestor found.
TRegion VisibleRegion(const Window& w, bool clientOnly) {
  TPoint org = OriginInRoot(w);
  TRect area = clientOnly ? OffsetRect(w.client, org.X, org.Y)
                          : Bounds(org.X, org.Y, w.rect.Width(), w.rect.Height());
  TRegion region(area);
  // A shape is stored relative to its window's corner, so a copy is moved to root coordinates
  // before it is combined.
  if (w.shape) {
    TRegion s = *w.shape;
    s.Offset(org.X, org.Y);
    region = region.Combined(s, RGN_AND);
  }
  const Window* cur = &w;
  while (cur->IsChild()) {
    const Window* parent = Find(cur->parent);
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
  // Visible children are cut out by their whole rectangles, frames included, so drawing in the
  // parent leaves their pixels alone.
  if (clientOnly && (w.style & WS_CLIPCHILDREN)) {
    for (HWND c : w.children) {
      const Window* cw = Find(c);
      if (!cw || !cw->visible) continue;
      TPoint co = OriginInRoot(*cw);
      region = region.Combined(TRegion(Bounds(co.X, co.Y, cw->rect.Width(), cw->rect.Height())),
                               RGN_DIFF);
    }
  }
  return region;
}

// Takes root coordinates and collects damage on the root window, whose surface is what gets
// presented. The damage is one bounding rectangle: {0,0,10,10} followed by {90,90,100,100} makes
// {0,0,100,100} dirty.
void MarkDirty(const Window& w, const TRect& rootRect) {
  HWND root = 0;
  OriginInRoot(w, &root);
  Window& r = Get(root);
  if (!r.surface) return;
  TRect clipped = IntersectRect(rootRect, Bounds(0, 0, r.rect.Width(), r.rect.Height()));
  r.dirty = UnionRect(r.dirty, clipped);
}

// The window procedure shrinks rgrc[0], which starts as the window rectangle, to the client area;
// the result is then stored relative to the window's corner. A window at {100,50,300,200} answered
// with {102,52,298,198} gets the client {2,2,198,148}.
void CalcClient(Window& w) {
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = w.rect;
  p.rgrc[1] = w.rect;
  p.rgrc[2] = w.rect;
  SendMessage(w.handle, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p));
  // The message handler may destroy the window, so it is looked up by handle before anything is
  // written.
  Window* again = Find(w.handle);
  if (!again) return;
  TRect c = OffsetRect(p.rgrc[0], -w.rect.Left, -w.rect.Top);
  // A frame larger than the window would turn the client inside out; it becomes empty instead.
  c.Right = std::max(c.Left, c.Right);
  c.Bottom = std::max(c.Top, c.Bottom);
  if (again->client != c) ++Desk().geometrySerial;
  again->client = c;
  again->ncInvalid = true;
}

// Spreads a region in root coordinates over a window and its descendants. A hidden window ends the
// descent, so its children are not marked either.
void InvalidateTree(Window& w, const TRegion& rootRegion, bool erase) {
  if (!w.visible || w.messageOnly) return;
  TPoint org = OriginInRoot(w);
  TRegion clientArea(OffsetRect(w.client, org.X, org.Y));
  TRegion part = rootRegion.Combined(clientArea, RGN_AND);
  if (!part.IsEmpty()) {
    // The invalid area is kept in client coordinates: with the window at x 10 and its client at 2,
    // root x 15 is stored as 3.
    part.Offset(-org.X - w.client.Left, -org.Y - w.client.Top);
    w.invalid = w.invalid.Combined(part, RGN_OR);
    w.erase = w.erase || erase;
  }
  TRegion whole(Bounds(org.X, org.Y, w.rect.Width(), w.rect.Height()));
  // The frame needs redrawing only when the region touches the window outside its client area.
  if (!rootRegion.Combined(whole, RGN_AND).Combined(clientArea, RGN_DIFF).IsEmpty())
    w.ncInvalid = true;
  for (HWND c : w.children)
    if (Window* cw = Find(c)) InvalidateTree(*cw, rootRegion, erase);
}

// Takes a rectangle in the parent's client coordinates and starts from the parent, so siblings
// under the rectangle are repainted as well.
void InvalidateCovered(const Window& w, const TRect& rectInParent) {
  if (!w.IsChild()) return;
  Window* parent = Find(w.parent);
  if (!parent) return;
  TPoint po = OriginInRoot(*parent);
  TRegion r(OffsetRect(rectInParent, po.X + parent->client.Left, po.Y + parent->client.Top));
  InvalidateTree(*parent, r, true);
}

// A pending frame is reason enough on its own, because WM_NCPAINT is sent from BeginPaint.
bool NeedsPaint(const Window& w) {
  return w.visible && (!w.invalid.IsEmpty() || w.ncInvalid) && ShownChain(w);
}

// A client area that fills the window leaves no frame to draw. Otherwise the parts go from the
// outside in, r shrinking by a pixel after the border so that the sunken edge lies inside it.
void DrawNonClient(Window& w) {
  if (w.client == Bounds(0, 0, w.rect.Width(), w.rect.Height())) return;
  TDeviceContext dc(w.handle, TDCKind::Window);
  TCanvas& c = dc.Canvas();
  TRect r = Bounds(0, 0, w.rect.Width(), w.rect.Height());
  if (w.IsChild() && (w.style & WS_BORDER)) {
    c.GetBrush().SetColor(clWindowFrame);
    c.FrameRect(r);
    r = InflateRect(r, -1, -1);
  }
  if (w.IsChild() && (w.exStyle & WS_EX_CLIENTEDGE)) {
    // A sunken edge: shadow above and left, highlight below and right,
    // twice (outer and inner line).
    auto edge = [&](TColor topLeft, TColor bottomRight) {
      c.GetPen().SetColor(topLeft);
      c.MoveTo(r.Left, r.Bottom - 1);
      c.LineTo(r.Left, r.Top);
      c.LineTo(r.Right, r.Top);
      c.GetPen().SetColor(bottomRight);
      c.MoveTo(r.Right - 1, r.Top);
      c.LineTo(r.Right - 1, r.Bottom - 1);
      c.LineTo(r.Left - 1, r.Bottom - 1);
    };
    edge(clBtnShadow, clBtnHighlight);
    r = InflateRect(r, -1, -1);
    edge(cl3DDkShadow, cl3DLight);
  }
  DrawScrollBars(w, c);
}

void UnbindLooseDCs() {
  std::vector<TDeviceContext*> loose;
  // The list is emptied before the loop, so changes to Desk().loose during Unbind cannot disturb
  // the iteration.
  loose.swap(Desk().loose);
  for (TDeviceContext* dc : loose) dc->Unbind();
}

void ForgetDCsOf(const std::vector<HWND>& windows) {
  for (auto& [canvas, dc] : Desk().dcs)
    if (std::find(windows.begin(), windows.end(), dc->Window()) != windows.end()) dc->Orphan();
}

}  // namespace desktop

using namespace desktop;

// The rectangle is in client coordinates; null means the whole client area. Children under it are
// invalidated too, through InvalidateTree.
bool InvalidateRect(HWND wnd, const TRect* rect, bool erase) {
  Window* w = Find(wnd);
  if (!w) return false;
  TPoint org = OriginInRoot(*w);
  TRect r = rect ? OffsetRect(*rect, org.X + w->client.Left, org.Y + w->client.Top)
                 : OffsetRect(w->client, org.X, org.Y);
  InvalidateTree(*w, TRegion(r), erase);
  return true;
}

bool InvalidateRgn(HWND wnd, const TRegion* region, bool erase) {
  Window* w = Find(wnd);
  if (!w) return false;
  if (!region) return InvalidateRect(wnd, nullptr, erase);
  TPoint org = OriginInRoot(*w);
  TRegion r = *region;
  r.Offset(org.X + w->client.Left, org.Y + w->client.Top);
  InvalidateTree(*w, r, erase);
  return true;
}

// Takes the area off this window alone: children, a pending erase and a pending frame stay as they
// were.
bool ValidateRect(HWND wnd, const TRect* rect) {
  Window* w = Find(wnd);
  if (!w) return false;
  if (!rect)
    w->invalid = TRegion();
  else
    w->invalid = w->invalid.Combined(TRegion(*rect), RGN_DIFF);
  return true;
}

// Gives the bounds in client coordinates and leaves the invalid area in place.
bool GetUpdateRect(HWND wnd, TRect& rect) {
  Window* w = Find(wnd);
  if (!w) return false;
  rect = w->invalid.GetBounds();
  return !w->invalid.IsEmpty();
}

bool UpdateWindow(HWND wnd) {
  Window* w = Find(wnd);
  if (!w) return false;
  // Handles are collected before painting because a WM_PAINT handler may destroy windows. A parent
  // is recorded before its children, so it paints first.
  std::vector<HWND> order;
  std::vector<Window*> stack{w};
  while (!stack.empty()) {
    Window* x = stack.back();
    stack.pop_back();
    order.push_back(x->handle);
    for (HWND c : x->children)
      if (Window* cw = Find(c)) stack.push_back(cw);
  }
  for (HWND h : order) {
    // The check is made just before each dispatch, so it also sees what earlier paint handlers
    // invalidated.
    Window* x = Find(h);
    if (x && NeedsPaint(*x)) DispatchMessage(MSG{h, WM_PAINT, 0, 0, GetTickCount(), CursorPoint()});
  }
  FlushWindows();
  return true;
}

// Starts a paint cycle that EndPaint must close: it hides the caret and allocates a context that
// lives until ReleaseDC.
HDC BeginPaint(HWND wnd, PAINTSTRUCT& ps) {
  Window& w = Get(wnd);
  if (w.ncInvalid) {
    // The flag is cleared before the message, so a handler that invalidates the frame again is not
    // overruled.
    w.ncInvalid = false;
    SendMessage(wnd, WM_NCPAINT, 1);
  }
  TPoint org = OriginInRoot(w);
  // The invalid area is taken and cleared before any client drawing. What is invalidated while
  // painting therefore waits for the next cycle instead of being lost.
  TRegion inv = w.invalid;
  inv.Offset(org.X + w.client.Left, org.Y + w.client.Top);
  bool erase = w.erase;
  w.invalid = TRegion();
  w.erase = false;
  HideCaretPixels();
  auto* dc = new TDeviceContext(wnd, TDCKind::Paint, &inv);
  TCanvas* canvas = &dc->Canvas();
  ps.hdc = canvas;
  TRect b = dc->BoundArea();
  // The context's bounds are in root coordinates and are moved back to client coordinates for the
  // caller.
  ps.rcPaint =
      b.IsEmpty() ? TRect{} : OffsetRect(b, -(org.X + w.client.Left), -(org.Y + w.client.Top));
  ps.fErase = false;
  // A result of 0 from WM_ERASEBKGND means the background was not erased; fErase then leaves that
  // to the caller.
  if (erase) ps.fErase = SendMessage(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas)) == 0;
  return canvas;
}

bool EndPaint(HWND wnd, const PAINTSTRUCT& ps) {
  // The context goes first and the caret comes back afterwards, over the finished pixels.
  bool released = ReleaseDC(wnd, ps.hdc) != 0;
  ShowCaretPixels();
  return released;
}

// The handle is the address of the canvas belonging to a newly allocated context, so each call
// needs a matching ReleaseDC.
HDC GetDC(HWND wnd) { return &(new TDeviceContext(wnd, TDCKind::Client))->Canvas(); }

HDC GetWindowDC(HWND wnd) { return &(new TDeviceContext(wnd, TDCKind::Window))->Canvas(); }

// The window argument is ignored. A handle that is not registered gives 0 and nothing is deleted.
int ReleaseDC(HWND, HDC dc) {
  auto it = Desk().dcs.find(dc);
  if (it == Desk().dcs.end()) return 0;
  delete it->second;
  return 1;
}

HWND WindowFromDC(HDC dc) {
  auto it = Desk().dcs.find(dc);
  return it == Desk().dcs.end() ? 0 : it->second->Window();
}

// The surface stays owned by the window; the result is null when it has none.
const TBitmap* GetWindowSurface(HWND wnd) {
  Window& w = Get(wnd);
  return w.surface.get();
}

// Handles exposures before reading the dirty areas. Unlike FlushWindows it leaves loose contexts
// bound. Without a backend, or on another thread than the GUI one, it does nothing.
void ShowUncoveredParts() {
  Desktop& d = Desk();
  if (!d.backend || d.guiThread.load() != GetCurrentThreadId()) return;
  d.backend->ProcessExposures();
  bool any = false;
  for (Window* w : OwnTopLevels()) {
    if (!w->driver || !w->surface || w->dirty.IsEmpty()) continue;
    w->driver->Present(*w->surface, std::exchange(w->dirty, TRect{}));
    any = true;
  }
  if (any) d.backend->Flush();
}

// Gives -1 without a backend or when called from another thread than the GUI one.
int DisplayDescriptor() {
  Desktop& d = Desk();
  if (!d.backend || d.guiThread.load() != GetCurrentThreadId()) return -1;
  return d.backend->EventFd();
}

void FlushWindows() {
  Desktop& d = Desk();
  if (!d.backend || d.guiThread.load() != GetCurrentThreadId()) return;
  UnbindLooseDCs();
  bool any = false;
  for (Window* w : OwnTopLevels()) {
    if (!w->driver || !w->surface || w->dirty.IsEmpty()) continue;
    // The area is copied and cleared before presenting, so anything marked dirty meanwhile is kept
    // for the next flush.
    TRect dirty = w->dirty;
    w->dirty = TRect{};
    w->driver->Present(*w->surface, dirty);
    any = true;
  }
  if (any) d.backend->Flush();
}
