/*
 * Turns a WM_PAINT whose WParam carries a canvas into a Paint call, with Canvas() set only for
 * that call and the saved canvas state restored even when Paint throws.
 */
#include "platform/gui/graphic_control.h"

#include "platform/gui/canvas.h"

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

void TGraphicControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT && Message.WParam) {
    TCanvas& c = *reinterpret_cast<TCanvas*>(Message.WParam);
    int level = c.SaveDC();
    c.SetFont(GetFont());
    c.GetBrush().SetColor(Color());
    canvas_ = &c;
    try {
      Paint();
    } catch (...) {
      canvas_ = nullptr;
      c.RestoreDC(level);
      throw;
    }
    canvas_ = nullptr;
    c.RestoreDC(level);
    return;
  }
  TControl::WndProc(Message);
}
