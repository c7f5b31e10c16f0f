/*
 * Runs a form modally between two optional events and returns its modal result.
 */
#include "platform/gui/common_dialog.h"

#include "platform/gui/form.h"

int TCommonDialog::ShowDialogForm(TForm& Form) {
  if (OnShow) OnShow(this);
  int result = Form.ShowModal();
  if (OnClose) OnClose(this);
  return result;
}
