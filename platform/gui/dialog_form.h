#pragma once
// `TDialogForm`: the form of the platform's dialogs (message boxes, file,
// folder and printer dialogs): a dialog frame with only the system menu,
// centred on the screen, in the dialogs' font, and a helper that places
// the controls the dialog builds by code.

#include "platform/gui/form.h"

class TDialogForm : public TForm {
 public:
  explicit TDialogForm(TComponent* AOwner);

 protected:
  // A control of class T owned by the form, on `Parent` (the form when
  // null), at the given bounds.
  template <class T>
  T* Make(int X, int Y, int Width, int Height, TWinControl* Parent = nullptr) {
    auto* c = new T(this);
    c->SetParent(Parent ? Parent : this);
    c->SetBounds(X, Y, Width, Height);
    return c;
  }
};
