// The caret: a blinking block drawn by inverting the owner's pixels.

#include "platform/gui/desktop.h"

namespace desktop {

namespace {

UINT g_blinkMs = 530;

// Inverts the caret's pixels on its top-level window's bitmap.
void Invert(Caret& c, bool on) {
  Window* w = Find(c.wnd);
  if (!w) return;
  if (on) {
    TPoint org = OriginInRoot(*w);
    TRegion clip = VisibleRegion(*w, true);
    TRect r = IntersectRect(Bounds(org.X + w->client.Left + c.pos.X,
                                   org.Y + w->client.Top + c.pos.Y, c.size.cx, c.size.cy),
                            clip.GetBounds());
    // Kept in the root window's coordinates, so that taking the block off hits the same pixels
    // even if the caret position has changed since.
    c.drawnAt = r;
  }
  HWND root = 0;
  OriginInRoot(*w, &root);
  Window& rw = Get(root);
  if (!rw.surface || rw.surface->IsIndexed()) return;
  TRect r = IntersectRect(c.drawnAt, Bounds(0, 0, rw.surface->GetWidth(), rw.surface->GetHeight()));
  std::uint32_t* px = rw.surface->Pixels32();
  // Inverting twice gives the old pixels back, so no copy is saved; the top byte stays as it is.
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      px[static_cast<std::size_t>(y) * rw.surface->GetWidth() + x] ^= 0x00FFFFFFu;
  MarkDirty(rw, r);
  c.drawn = on;
}

bool ShouldShow(const Caret& c) {
  Window* w = Find(c.wnd);
  return w && c.hideLevel == 0 && ShownChain(*w);
}

}  // namespace

// Code that changes pixels under the caret has to call this first, or the next inversion would not
// restore them.
void HideCaretPixels() {
  Caret& c = Desk().caret;
  if (c.drawn) Invert(c, false);
}

void ShowCaretPixels() {
  Caret& c = Desk().caret;
  if (!c.drawn && ShouldShow(c)) {
    Invert(c, true);
    c.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_blinkMs);
  }
}

// Returns the time of the next toggle; time_point::max() means there is none to wait for.
std::chrono::steady_clock::time_point BlinkCaret() {
  Caret& c = Desk().caret;
  if (!c.wnd) return std::chrono::steady_clock::time_point::max();
  auto now = std::chrono::steady_clock::now();
  if (!ShouldShow(c)) {
    HideCaretPixels();
    return std::chrono::steady_clock::time_point::max();
  }
  if (now >= c.due) {
    Invert(c, !c.drawn);
    // Counted from now, not from the old due time, so a late call toggles once instead of catching
    // up.
    c.due = now + std::chrono::milliseconds(g_blinkMs);
  }
  return c.due;
}

}  // namespace desktop

using namespace desktop;

bool CreateCaret(HWND wnd, int width, int height) {
  Window* w = Find(wnd);
  if (!w) return false;
  DestroyCaret();
  Caret& c = Desk().caret;
  c.wnd = wnd;
  c.size = {std::max(width, 1), std::max(height, 1)};
  c.pos = {0, 0};
  // Starts hidden: one ShowCaret call brings the count to 0 and draws it.
  c.hideLevel = 1;
  c.drawn = false;
  return true;
}

bool DestroyCaret() {
  Caret& c = Desk().caret;
  if (!c.wnd) return false;
  // Must come before the reset, which clears drawnAt and would leave the inverted block behind.
  HideCaretPixels();
  c = Caret{};
  return true;
}

bool SetCaretPos(int x, int y) {
  Caret& c = Desk().caret;
  if (!c.wnd) return false;
  bool was = c.drawn;
  HideCaretPixels();
  c.pos = {x, y};
  if (was) ShowCaretPixels();
  return true;
}

TPoint GetCaretPos() { return Desk().caret.pos; }

bool ShowCaret(HWND wnd) {
  Caret& c = Desk().caret;
  if (!c.wnd || (wnd && wnd != c.wnd)) return false;
  // Hiding nests: after two HideCaret calls on a shown caret, only the second ShowCaret draws it
  // again.
  if (c.hideLevel > 0 && --c.hideLevel == 0) ShowCaretPixels();
  return true;
}

bool HideCaret(HWND wnd) {
  Caret& c = Desk().caret;
  if (!c.wnd || (wnd && wnd != c.wnd)) return false;
  ++c.hideLevel;
  HideCaretPixels();
  return true;
}

UINT GetCaretBlinkTime() { return g_blinkMs; }

bool SetCaretBlinkTime(UINT milliseconds) {
  g_blinkMs = std::max<UINT>(milliseconds, 1);
  return true;
}
