#include "platform/gui/custom_control.h"

#include "platform/gui/canvas.h"

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

TCustomControl::~TCustomControl() { ReleaseOwnCanvas(); }

TCanvas* TCustomControl::Canvas() {
  if (paintCanvas_) return paintCanvas_;
  if (!ownDC_) ownDC_ = GetDC(Handle());
  return ownDC_;
}

void TCustomControl::ReleaseOwnCanvas() {
  if (ownDC_ && HandleAllocated()) ReleaseDC(Handle(), ownDC_);
  ownDC_ = nullptr;
}

void TCustomControl::PaintWindow(TCanvas& Canvas) {
  ReleaseOwnCanvas();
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
  ReleaseOwnCanvas();
  TWinControl::DestroyWnd();
}
