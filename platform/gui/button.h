#pragma once
// `TButton`: a push button. Default makes Enter click it (while no other
// push button has the focus; a focused push button is the one Enter
// clicks), Cancel makes Esc click it, and a click sets the form's
// ModalResult to the button's. Drawn in DrawButton, which descendants may
// replace.

#include "platform/gui/button_control.h"
#include "platform/gui/form.h"

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* AOwner);

  bool Default() const { return default_; }
  void SetDefault(bool Value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool Value) { cancel_ = Value; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value) { modalResult_ = Value; }
  // Whether Enter clicks this button now.
  bool ActiveDefault() const { return activeDefault_; }

  void Click() override;

 protected:
  void WndProc(TMessage& Message) override;
  void CreateWnd() override;
  LRESULT DialogCode() const override;
  // A push button's accelerator clicks it where the focus is.
  void AcceleratorClick() override { Click(); }
  void Paint() override;
  // Draws the whole button on the canvas: face, edges, caption, focus.
  virtual void DrawButton(TCanvas& Canvas);

 private:
  bool default_ = false;
  bool cancel_ = false;
  bool activeDefault_ = false;
  TModalResult modalResult_ = mrNone;
};
