/*
 * Sets frame, position and font before a derived form's constructor adds its controls.
 */
#include "platform/gui/dialog_form.h"

TDialogForm::TDialogForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetPosition(poScreenCenter);
  Font()->SetName("Tahoma");
  Font()->SetHeight(-11);
  FontChanged();
}
