/*
 * Works out a window's caption rectangles from its style bits and the system metrics.
 * SysCaptionMetrics places the bar inside the frame, lets SysCaptionTextRect cut the icon and
 * buttons out of it, then adjusts both rectangles by the flags. Bits are only added to Flags, so
 * output bits left from an earlier call still count.
 */
#include "ui/visual/caption_metrics.h"

#include "platform/gui/window_system.h"
#include "ui/visual/vc_utils.h"

namespace {

DWORD Style(HWND wnd) { return static_cast<DWORD>(GetWindowLongPtr(wnd, GWL_STYLE)); }
DWORD ExStyle(HWND wnd) { return static_cast<DWORD>(GetWindowLongPtr(wnd, GWL_EXSTYLE)); }

}  // namespace

void SysCaptionMetrics(HWND Wnd, TRect& CaptionBar, TRect& TextRect, std::uint16_t& Flags) {
  const DWORD style = Style(Wnd), ex = ExStyle(Wnd);
  const int w = GetWindowRect(Wnd).Width();
  const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  int h = GetSystemMetrics(SM_CYCAPTION);
  if (ex & WS_EX_TOOLWINDOW) {
    h = GetSystemMetrics(SM_CYSMCAPTION);
    Flags |= 4;
  }
  if (style & WS_THICKFRAME) {
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    CaptionBar = Rect(fx, fy, w - fx, fy + h - by);
  } else if (ex & WS_EX_DLGMODALFRAME) {
    const int dx = GetSystemMetrics(SM_CXDLGFRAME), dy = GetSystemMetrics(SM_CYDLGFRAME);
    CaptionBar = Rect(dx, dy, w - dx, dy + h - by);
  } else {
    // The height is h - by, as in the other branches: with by 1 and h 23, top 3 and bottom 25 give
    // 22.
    CaptionBar = Rect(3 * bx, 3 * by, w - 3 * bx, 2 * by + h);
  }
  SysCaptionTextRect(Wnd, CaptionBar, TextRect, Flags);
  if (Flags & 16) CaptionBar.Bottom -= by;
  TextRect.Bottom = CaptionBar.Bottom;
  if (Flags & 1) CaptionBar.Right = TextRect.Right;
  // With the bar at 4, icon 16, frame 4 and border 1, the text starts at 25; the bar then moves to
  // 25 and the text to 27.
  if ((Flags & 8) && (Flags & 2)) {
    CaptionBar.Left = TextRect.Left;
    TextRect.Left += 2 * bx;
  }
}

void SysCaptionTextRect(HWND Wnd, const TRect& CaptionBar, TRect& TextRect, std::uint16_t& Flags) {
  // A visible window by its style: a minimised one counts.
  const DWORD style = Style(Wnd), ex = ExStyle(Wnd);
  if (!(style & WS_VISIBLE)) return;
  const bool tool = (ex & WS_EX_TOOLWINDOW) != 0, minimized = (style & WS_MINIMIZE) != 0;
  const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  const int c = (Flags & 4) ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE);
  TextRect = CaptionBar;
  if (style & WS_SYSMENU) {
    if (!minimized) TextRect.Right -= c + 3 * bx;
    if (((style & WS_THICKFRAME) && !tool) || (Flags & 32)) {
      Flags |= 8;
      TextRect.Left += GetSystemMetrics(SM_CXSMICON) + GetSystemMetrics(SM_CXFRAME);
      if (minimized)
        Flags |= 16;
      else
        TextRect.Left += bx;
    }
    // Either box alone takes the room of two buttons; the help button counts only when neither is
    // there.
    if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
      TextRect.Right -= 2 * c;
    else if (ex & WS_EX_CONTEXTHELP)
      TextRect.Right -= c + bx;
    if (tool) OffsetSides(TextRect, 4 * bx, 3 * by, -2 * bx, 0);
  } else {
    TextRect.Left += 2 * bx;
  }
  // A left edge not moved so far, as with a system menu but no icon area, still gets its gap.
  if (TextRect.Left == CaptionBar.Left) TextRect.Left += 2 * bx;
}
