/*
 * Gives a control one canvas for drawing at any time: while PaintWindow runs it is the canvas
 * passed in, otherwise a client device context that is made on first use and replaced when the
 * window handle differs.
 */
#include "platform/gui/custom_control.h"

#include "platform/gui/canvas.h"

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

TCustomControl::~TCustomControl() { canvasDC_.reset(); }

TCanvas* TCustomControl::Canvas() {
  if (paintCanvas_) return paintCanvas_;
  HWND h = Handle();
  if (!canvasDC_ || canvasDC_->Window() != h) {
    canvasDC_ = std::make_unique<TDeviceContext>(h, TDCKind::Client);
    canvasDC_->SetLoose(true);
    canvasDC_->Canvas().SetFont(GetFont());
    canvasDC_->Canvas().GetBrush().SetColor(Color());
  }
  return &canvasDC_->Canvas();
}

void TCustomControl::PaintWindow(TCanvas& Canvas) {
  int level = Canvas.SaveDC();
  paintCanvas_ = &Canvas;
  Canvas.SetFont(GetFont());
  Canvas.GetBrush().SetColor(Color());
  try {
    Paint();
  } catch (...) {
    paintCanvas_ = nullptr;
    Canvas.RestoreDC(level);
    throw;
  }
  paintCanvas_ = nullptr;
  Canvas.RestoreDC(level);
}

void TCustomControl::DestroyWnd() {
  // Released first, while the window it was made for still exists.
  canvasDC_.reset();
  TWinControl::DestroyWnd();
}
