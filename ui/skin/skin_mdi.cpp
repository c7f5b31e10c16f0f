#include "ui/skin/skin_mdi.h"

#include <cmath>

std::vector<TRect> TileChildren(const std::vector<bool>& Minimized, int ClientWidth,
                                int FreeHeight, TscTileMode Mode) {
  std::vector<TRect> out(Minimized.size());
  int n = 0;
  bool anyMinimized = false;
  for (bool m : Minimized) {
    if (m)
      anyMinimized = true;
    else
      ++n;
  }
  if (n == 0) return out;
  const int height = FreeHeight - (anyMinimized ? 25 : 0);
  if (Mode == tbVertical) {
    const int w = ClientWidth / n;
    int x = 0;
    for (int i = static_cast<int>(Minimized.size()) - 1; i >= 0; --i) {
      if (Minimized[i]) continue;
      out[i] = Bounds(x, 0, w - 2, height - 4);
      x += w - 2;
    }
  } else {
    const int h = height / n;
    int y = 0;
    for (int i = static_cast<int>(Minimized.size()) - 1; i >= 0; --i) {
      if (Minimized[i]) continue;
      out[i] = Bounds(0, y, ClientWidth - 4, h - 2);
      y += h - 2;
    }
  }
  return out;
}

std::vector<TRect> CascadeChildren(const std::vector<bool>& Minimized, int ClientWidth,
                                   int ClientHeight) {
  std::vector<TRect> out(Minimized.size());
  const int w = static_cast<int>(std::nearbyint(0.8 * ClientWidth));
  const int h = static_cast<int>(std::nearbyint(0.6 * ClientHeight));
  int at = 0;
  for (int i = static_cast<int>(Minimized.size()) - 1; i >= 0; --i) {
    if (Minimized[i]) continue;
    out[i] = Bounds(at, at, w, h);
    at += 22;
  }
  return out;
}
