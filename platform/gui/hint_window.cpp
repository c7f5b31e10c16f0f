// The hint window.
#include "platform/gui/hint_window.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"

THintWindow::THintWindow(TComponent* AOwner, TWinControl* Control) : TCustomControl(AOwner), control_(Control) {
  SetVisible(false);
  SetColor(clInfoBk);
  Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TRANSPARENT;
  // Climbs to the outermost parent, whose window becomes the owner of the hint window; without a
  // control there is no owner.
  TWinControl* top = control_;
  while (top && top->Parent()) top = top->Parent();
  Params.WndParent = top ? top->Handle() : 0;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& Text) {
  // The bitmap serves only to get a canvas for measuring: DT_CALCRECT sizes the rectangle and
  // draws nothing. Text measured at 100 by 13 gives 106 by 15 with the margins.
  TBitmap scratch(1, 1);
  TCanvas& c = scratch.GetCanvas();
  c.SetFont(GetFont());
  TRect r{0, 0, MaxWidth, 0};
  c.DrawText(Text, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& Text) {
  // Text and place are set before the window is shown, so it does not appear with the previous
  // hint's.
  SetCaption(Text);
  SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  // A window without a parent control is shown by its window alone.
  const HWND active = GetActiveWindow(), focus = ::GetFocus();
  if (!Visible()) SetVisible(true);
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  KeepActivation(active, focus);
  Invalidate();
}

// The activation is restored first, because activating a window can itself move the focus. Null
// handles are skipped.
void THintWindow::KeepActivation(HWND Active, HWND Focus) {
  // Showing or hiding a hint never moves the activation or the focus.
  if (Active && GetActiveWindow() != Active) SetActiveWindow(Active);
  if (Focus && ::GetFocus() != Focus) ::SetFocus(Focus);
}

void THintWindow::ReleaseHint() {
  if (!Visible()) return;
  const HWND active = GetActiveWindow(), focus = ::GetFocus();
  SetVisible(false);
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  KeepActivation(active, focus);
}

void THintWindow::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(Color());
  c.FillRect(r);
  c.GetBrush().SetStyle(bsClear);
  c.GetFont().SetColor(GetFont().GetColor());
  TRect t{r.Left + 2, r.Top, r.Right - 2, r.Bottom};
  // Uses the same wrapping flags as CalcHintRect, so the lines break as they were measured.
  c.DrawText(Caption(), t, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}
