/*
 * Gives drawing code a canvas on the pixels of a window's top-level window, shifted and clipped to
 * that window. Binding sets origin and clip, unbinding marks the bound area for showing, and a
 * context whose window or surface is gone becomes an orphan for good.
 */
#include "platform/gui/device_context.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/desktop.h"

using namespace desktop;

TDeviceContext::TDeviceContext(HWND wnd, TDCKind kind, const TRegion* paintArea)
    : wnd_(wnd), kind_(kind) {
  desktop::Window& w = Get(wnd);
  HWND root = 0;
  OriginInRoot(w, &root);
  surface_ = Get(root).surface;
  if (!surface_) throw EWindowError("The window has no pixels");
  if (paintArea) paintArea_ = *paintArea;
  canvas_ = std::make_unique<TCanvas>(*surface_);
  Desk().dcs[canvas_.get()] = this;
  Bind();
}

TDeviceContext::~TDeviceContext() {
  Unbind();
  Desk().dcs.erase(canvas_.get());
}

TCanvas& TDeviceContext::Canvas() {
  // A paint context keeps its clip when windows move; the other kinds bind again once the geometry
  // count differs.
  if (!orphan_ && (!bound_ || (kind_ != TDCKind::Paint && serial_ != Desk().geometrySerial)))
    Bind();
  return *canvas_;
}

TRect TDeviceContext::BoundArea() const { return bound_ ? area_ : TRect{}; }

void TDeviceContext::Bind() {
  desktop::Window* w = Find(wnd_);
  if (!w) {
    Orphan();
    return;
  }
  HWND root = 0;
  TPoint org = OriginInRoot(*w, &root);
  // The surface was replaced, or the window now sits under another top-level window.
  if (Get(root).surface != surface_) {
    Orphan();
    return;
  }
  // Marks the old area before `area_` is overwritten.
  if (bound_) Unbind();
  bool client = kind_ != TDCKind::Window;
  TRegion clip = VisibleRegion(*w, client);
  if (paintArea_) clip = clip.Combined(*paintArea_, RGN_AND);
  if (client)
    canvas_->SetViewportOrg(org.X + w->client.Left, org.Y + w->client.Top);
  else
    canvas_->SetViewportOrg(org.X, org.Y);
  canvas_->SelectClipRgn(&clip);
  area_ = clip.GetBounds();
  serial_ = Desk().geometrySerial;
  bound_ = true;
  if (loose_) Desk().loose.push_back(this);
}

void TDeviceContext::Unbind() {
  if (!bound_) return;
  bound_ = false;
  std::erase(Desk().loose, this);
  if (orphan_ || area_.IsEmpty()) return;
  if (desktop::Window* w = Find(wnd_)) {
    HWND root = 0;
    OriginInRoot(*w, &root);
    desktop::Window& r = Get(root);
    if (r.surface == surface_) MarkDirty(r, area_);
  }
}

void TDeviceContext::Orphan() {
  // Unbind comes first, because it skips the marking once `orphan_` is set.
  Unbind();
  orphan_ = true;
  // Drawing goes on harmlessly into the bitmap it had, shown nowhere.
  TRegion none;
  canvas_->SelectClipRgn(&none);
}
