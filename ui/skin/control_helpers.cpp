/*
 * Paints, measures and tests on behalf of the skinned controls. The functions keep no state of
 * their own; IsFormActive alone reads the global Application. Transparency works by having the
 * parent paint itself into the child's canvas, and looks are handed on through published
 * properties found by name, so no control class has to be known here.
 */
#include "ui/skin/control_helpers.h"

#include "platform/gui/application.h"
#include "platform/gui/win_control.h"
#include "ui/skin/file_theme.h"

void DrawParentBackground(TCanvas& Canvas, const TControl* Control) {
  if (!Control || !Control->Parent()) return;
  TWinControl* parent = Control->Parent();
  const int level = Canvas.SaveDC();
  const TPoint origin = Canvas.GetViewportOrg();
  // Moves from the current origin, not from zero, so nested calls add up when the parent paints
  // its own parent the same way. For a control at (30, 20) and origin (0, 0), the new origin is
  // (-30, -20), and the parent's point (30, 20) lands on the control's corner.
  Canvas.SetViewportOrg(origin.X - Control->Left(), origin.Y - Control->Top());
  const TRect client = parent->ClientRect();
  // Given in the parent's coordinates, so it must follow the move of the origin.
  Canvas.IntersectClipRect({0, 0, client.Width(), client.Height()});
  try {
    // WParam carries the canvas's address, which handlers must cast back. Erasing comes first, as
    // painting goes on top of it.
    parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&Canvas));
    parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(&Canvas));
  } catch (...) {
    Canvas.RestoreDC(level);
    throw;
  }
  Canvas.RestoreDC(level);
}

void DrawControlBorder(TWinControl* Control, TColor OuterColor, TColor InnerColor, bool DrawInner) {
  if (!Control) return;
  HWND wnd = Control->Handle();
  HDC dc = GetWindowDC(wnd);
  if (!dc) return;
  const TRect window = GetWindowRect(wnd);
  // The window rectangle is in screen coordinates, but the window's device context starts at (0,
  // 0).
  const TRect frame{0, 0, window.Width(), window.Height()};
  TBrush brush;
  brush.SetColor(ColorToRGB(OuterColor));
  dc->SetBrush(brush);
  dc->FrameRect(frame);
  if (DrawInner) {
    brush.SetColor(ColorToRGB(InnerColor));
    dc->SetBrush(brush);
    dc->FrameRect(InflateRect(frame, -1, -1));
  }
  ReleaseDC(wnd, dc);
}

TRect GetWorkAreaRect() { return GetWorkArea(); }

void PlaceControl(TControl* Control, TPoint Point) {
  Control->SetLeft(Point.X);
  Control->SetTop(Point.Y);
}

// Control must not be null. Each setter acts on its own, so the control passes through mixed
// bounds on the way.
void SetControlRect(TControl* Control, const TRect& Rect) {
  Control->SetLeft(Rect.Left);
  Control->SetTop(Rect.Top);
  Control->SetWidth(Rect.Right - Rect.Left);
  Control->SetHeight(Rect.Bottom - Rect.Top);
}

bool IsInRect(int X, int Y, const TRect& Rect) {
  return Rect.Left <= X && X <= Rect.Right && Rect.Top <= Y && Y <= Rect.Bottom;
}

bool IsPointInRect(TPoint Point, const TRect& Rect) { return IsInRect(Point.X, Point.Y, Rect); }

bool IsFormActive(const TForm* Form) {
  const TForm* main = Application ? Application->MainForm() : nullptr;
  if (!main) return Form && Form->Active();
  // Comes before the test of the application, so an MDI main form stays active even in the
  // background.
  if (main->FormStyle() == fsMDIForm && Form == main) return true;
  if (!Application->Active()) return false;
  if (!Form || Form == main) return true;
  // HandleAllocated is asked before Handle, so a form without a window is not asked for one.
  if (main->FormStyle() == fsMDIForm && main->ClientHandle() && Form->HandleAllocated() &&
      SendMessage(main->ClientHandle(), WM_MDIGETACTIVE) ==
          static_cast<LRESULT>(const_cast<TForm*>(Form)->Handle()))
    return true;
  return Form->Active();
}

std::string EllipsizeText(TCanvas& Canvas, const std::string& Text, int Width) {
  if (Canvas.TextWidth(Text) <= Width) return Text;
  // Widths grow with the prefix, so the longest fitting one is found by
  // halving the range of lengths.
  std::size_t fits = 0, tooLong = Text.size();
  // Every length from tooLong up is taken as too wide, and fits is 0 or a length measured to fit.
  // With 8 characters, 10 pixels per character or dot and Width 60, the tries are 4 (70, too
  // wide), 2 (50, fits) and 3 (60, fits), which leaves three characters and the dots.
  while (tooLong - fits > 1) {
    const std::size_t n = (fits + tooLong) / 2;
    if (Canvas.TextWidth(Text.substr(0, n) + "...") <= Width)
      fits = n;
    else
      tooLong = n;
  }
  return Text.substr(0, fits) + "...";
}

bool HasProperty(const TObject* Component, std::string_view Name) {
  return Component && GetPropInfo(Component, Name) != nullptr;
}

void SpreadUIStyle(TWinControl* Container, TscUIStyle Style, TscFileTheme* FileTheme) {
  if (!Container) return;
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* child = Container->Controls(i);
    if (!HasProperty(child, "FileTheme") || !HasProperty(child, "UIStyle")) continue;
    // The theme goes first, so that a child switched to FromThemeFile already has the theme to
    // read from.
    SetFileThemeProperty(child, FileTheme);
    SetUIStyleProperty(child, Style);
  }
}

std::string PCharToString(const char* Buffer) {
  return Buffer ? std::string(Buffer) : std::string();
}
