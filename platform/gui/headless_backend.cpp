/*
 * Keeps one record per top-level window in a map keyed by handle, and composes a picture of the
 * screen from these records when asked. CreateWindowDriver fills the record and hands out a
 * driver, through which the window system then changes it; destroying the driver removes it.
 * Stacking is a rising number: creating, raising or activating a window takes the next one, and
 * Capture paints in that order. The drivers refer directly to the backend, so it must outlive
 * them.
 */
#include "platform/gui/headless_backend.h"

#include <algorithm>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/gui/window_system.h"

class THeadlessBackend::Driver : public TWindowDriver {
 public:
  Driver(THeadlessBackend& screen, HWND wnd) : screen_(screen), wnd_(wnd) {}
  ~Driver() override { screen_.windows_.erase(wnd_); }

  void SetTraits(const TWindowTraits& traits) override { Me().traits = traits; }
  void SetBounds(const TRect& bounds) override {
    // Width and height are kept at 1 or more, so a window with empty bounds still has a bitmap.
    Me().bounds = bounds;
    Me().pixels->SetSize(std::max(bounds.Width(), 1), std::max(bounds.Height(), 1));
  }
  void Show() override {
    Me().visible = true;
    Me().minimized = false;
  }
  void Hide() override { Me().visible = false; }
  void Minimize() override { Me().minimized = true; }
  void SetMaximized(bool) override {}
  void Raise() override { Me().order = screen_.nextOrder_++; }
  void Activate() override { Raise(); }
  void SetTitle(const std::string& title) override { Me().title = title; }
  void SetShape(const std::optional<TRegion>& shape) override { Me().shape = shape; }
  void Present(const TBitmap& surface, const TRect& dirty) override {
    TBitmap& dst = *Me().pixels;
    if (dst.GetWidth() != surface.GetWidth() || dst.GetHeight() != surface.GetHeight())
      dst.SetSize(surface.GetWidth(), surface.GetHeight());
    // The dirty area is cut to the surface before the rows are copied, so no index leaves either
    // bitmap: on a surface 100 wide, columns -5 to 20 become 0 to 20, the end excluded.
    TRect r = IntersectRect(dirty, Bounds(0, 0, surface.GetWidth(), surface.GetHeight()));
    for (int y = r.Top; y < r.Bottom; ++y)
      std::copy(surface.Pixels32() + static_cast<std::size_t>(y) * surface.GetWidth() + r.Left,
                surface.Pixels32() + static_cast<std::size_t>(y) * surface.GetWidth() + r.Right,
                dst.Pixels32() + static_cast<std::size_t>(y) * dst.GetWidth() + r.Left);
  }

 private:
  // The map's [] would add an empty record without pixels for an unknown handle, so the record has
  // to exist before a driver is used.
  THeadlessBackend::Placed& Me() { return screen_.windows_[wnd_]; }
  THeadlessBackend& screen_;
  HWND wnd_;
};

THeadlessBackend::THeadlessBackend(TSize screenSize, TColor background)
    : size_(screenSize), background_(background) {}

std::unique_ptr<TWindowDriver> THeadlessBackend::CreateWindowDriver(HWND wnd, const TRect& bounds,
                                                                    const TWindowTraits& traits) {
  Placed& s = windows_[wnd];
  s.bounds = bounds;
  s.traits = traits;
  s.order = nextOrder_++;
  // The bitmap must be there before the driver is returned, since SetBounds and Present use it
  // unchecked. The window stays off the screen until Show.
  s.pixels =
      std::make_unique<TBitmap>(std::max(bounds.Width(), 1), std::max(bounds.Height(), 1), pf24bit);
  return std::make_unique<Driver>(*this, wnd);
}

TPoint THeadlessBackend::CursorPos() const { return GetCursorPos(); }

std::optional<std::string> THeadlessBackend::ClipboardText() {
  // An empty string is reported as no text at all.
  if (clipboard_ && clipboard_->empty()) return std::nullopt;
  return clipboard_;
}

TBitmap THeadlessBackend::Capture() const {
  TBitmap screen(size_.cx, size_.cy, pf24bit);
  screen.GetCanvas().GetBrush().SetColor(background_);
  screen.GetCanvas().FillRect(Bounds(0, 0, size_.cx, size_.cy));
  std::vector<const Placed*> order;
  for (const auto& [h, s] : windows_)
    if (s.visible && !s.minimized) order.push_back(&s);
  // The map runs in handle order, so the windows are sorted by stacking number; later ones
  // overwrite those below.
  std::sort(order.begin(), order.end(),
            [](const Placed* a, const Placed* b) { return a->order < b->order; });
  for (const Placed* s : order) {
    const TBitmap& src = *s->pixels;
    for (int y = 0; y < src.GetHeight(); ++y) {
      int sy = s->bounds.Top + y;
      if (sy < 0 || sy >= size_.cy) continue;
      for (int x = 0; x < src.GetWidth(); ++x) {
        int sx = s->bounds.Left + x;
        if (sx < 0 || sx >= size_.cx) continue;
        // The shape is tested in the window's own coordinates, the screen limits in screen ones.
        // With Left at -10, window column 10 lands in screen column 0.
        if (s->shape && !s->shape->Contains(x, y)) continue;
        screen.Pixels32()[static_cast<std::size_t>(sy) * size_.cx + sx] =
            src.Pixels32()[static_cast<std::size_t>(y) * src.GetWidth() + x];
      }
    }
  }
  return screen;
}

std::string THeadlessBackend::Title(HWND wnd) const {
  auto it = windows_.find(wnd);
  return it == windows_.end() ? std::string() : it->second.title;
}

TWindowTraits THeadlessBackend::Traits(HWND wnd) const {
  auto it = windows_.find(wnd);
  return it == windows_.end() ? TWindowTraits{} : it->second.traits;
}

bool THeadlessBackend::Shown(HWND wnd) const {
  auto it = windows_.find(wnd);
  return it != windows_.end() && it->second.visible && !it->second.minimized;
}

bool THeadlessBackend::Minimized(HWND wnd) const {
  auto it = windows_.find(wnd);
  return it != windows_.end() && it->second.minimized;
}
