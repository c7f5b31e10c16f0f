#include "platform/gui/headless_backend.h"

#include <algorithm>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/gui/window_system.h"

THeadlessBackend::THeadlessBackend(TSize screenSize, TColor background)
    : size_(screenSize), background_(background) {}

void THeadlessBackend::CreateTopLevel(HWND wnd, const TRect& bounds, bool) {
  Shown& s = windows_[wnd];
  s.bounds = bounds;
  s.order = nextOrder_++;
  s.pixels =
      std::make_unique<TBitmap>(std::max(bounds.Width(), 1), std::max(bounds.Height(), 1), pf24bit);
}

void THeadlessBackend::DestroyTopLevel(HWND wnd) { windows_.erase(wnd); }

void THeadlessBackend::MoveTopLevel(HWND wnd, const TRect& bounds) {
  auto it = windows_.find(wnd);
  if (it == windows_.end()) return;
  it->second.bounds = bounds;
  it->second.pixels->SetSize(std::max(bounds.Width(), 1), std::max(bounds.Height(), 1));
}

void THeadlessBackend::ShowTopLevel(HWND wnd, bool visible) {
  auto it = windows_.find(wnd);
  if (it != windows_.end()) it->second.visible = visible;
}

void THeadlessBackend::RaiseTopLevel(HWND wnd) {
  auto it = windows_.find(wnd);
  if (it != windows_.end()) it->second.order = nextOrder_++;
}

void THeadlessBackend::SetTopLevelShape(HWND wnd, const std::optional<TRegion>& shape) {
  auto it = windows_.find(wnd);
  if (it != windows_.end()) it->second.shape = shape;
}

void THeadlessBackend::SetTopLevelTitle(HWND wnd, const std::string& title) {
  auto it = windows_.find(wnd);
  if (it != windows_.end()) it->second.title = title;
}

void THeadlessBackend::Present(HWND wnd, const TBitmap& surface, const TRect& dirty) {
  auto it = windows_.find(wnd);
  if (it == windows_.end()) return;
  TBitmap& dst = *it->second.pixels;
  if (dst.GetWidth() != surface.GetWidth() || dst.GetHeight() != surface.GetHeight())
    dst.SetSize(surface.GetWidth(), surface.GetHeight());
  TRect r = IntersectRect(dirty, Bounds(0, 0, surface.GetWidth(), surface.GetHeight()));
  for (int y = r.Top; y < r.Bottom; ++y)
    std::copy(surface.Pixels32() + static_cast<std::size_t>(y) * surface.GetWidth() + r.Left,
              surface.Pixels32() + static_cast<std::size_t>(y) * surface.GetWidth() + r.Right,
              dst.Pixels32() + static_cast<std::size_t>(y) * dst.GetWidth() + r.Left);
}

TPoint THeadlessBackend::CursorPos() const { return GetCursorPos(); }

std::optional<std::string> THeadlessBackend::ClipboardText() {
  if (clipboard_ && clipboard_->empty()) return std::nullopt;
  return clipboard_;
}

TBitmap THeadlessBackend::Capture() const {
  TBitmap screen(size_.cx, size_.cy, pf24bit);
  screen.GetCanvas().GetBrush().SetColor(background_);
  screen.GetCanvas().FillRect(Bounds(0, 0, size_.cx, size_.cy));
  std::vector<const Shown*> order;
  for (const auto& [h, s] : windows_)
    if (s.visible) order.push_back(&s);
  std::sort(order.begin(), order.end(),
            [](const Shown* a, const Shown* b) { return a->order < b->order; });
  for (const Shown* s : order) {
    const TBitmap& src = *s->pixels;
    for (int y = 0; y < src.GetHeight(); ++y) {
      int sy = s->bounds.Top + y;
      if (sy < 0 || sy >= size_.cy) continue;
      for (int x = 0; x < src.GetWidth(); ++x) {
        int sx = s->bounds.Left + x;
        if (sx < 0 || sx >= size_.cx) continue;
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
