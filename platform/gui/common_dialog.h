#pragma once
// `TCommonDialog`: the base of the system's dialogs (file, folder,
// printer): a component whose Execute shows a modal form and tells whether
// the user confirmed it. The forms are made by code at each Execute and
// freed before it returns.

#include <string>

#include "platform/rtl/classes.h"

class TForm;

class TCommonDialog : public TComponent {
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

  // The caption of the dialog's window ("" for the dialog's own).
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& Value) { title_ = Value; }
  // Shows the dialog modally; true when the user confirmed it.
  virtual bool Execute() = 0;

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 protected:
  // Runs the dialog's form modally with OnShow and OnClose around it.
  int ShowDialogForm(TForm& Form);

 private:
  std::string title_;
};
