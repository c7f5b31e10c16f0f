#include "app/text_prompt.h"

#include <algorithm>

#include "app/program_skin.h"
#include "platform/gui/label.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_dialogs.h"
#include "ui/skin/skin_edit.h"

namespace {

// A prompt longer than the dialog is wide, or of more lines than one,
// widens the dialog and moves the field and the buttons below it, so that
// the whole prompt shows.
void FitPrompt(TForm* Form) {
  auto* input = dynamic_cast<TfrmInput*>(Form);
  if (!input) return;
  TLabel* prompt = input->lbl_prompt;
  const int wide = prompt->Left() + prompt->Width() + prompt->Left();
  if (wide > input->ClientWidth()) input->SetClientWidth(wide);
  const int lower = prompt->Top() + prompt->Height() + 9 - input->edt_value->Top();
  if (lower <= 0) return;
  input->SetClientHeight(input->ClientHeight() + lower);
  for (TControl* c : std::initializer_list<TControl*>{input->edt_value, input->btn1, input->btn2})
    c->SetTop(c->Top() + lower);
}

}  // namespace

bool PromptForText(const std::string& Prompt, std::string& Value, const std::string& OkCaption) {
  TscInputDialog dialog(nullptr);
  dialog.SetCaption("Tervan05 - mixolvar");
  dialog.SetUIStyle(static_cast<TscUIStyle>(ProgramUIStyle()));
  dialog.SetPromptText(Prompt);
  dialog.SetValueText(Value);
  dialog.SetButtonOKCaption(OkCaption);
  dialog.SetButtonCancelCaption("storno");
  dialog.OnFormBuilt = FitPrompt;
  if (dialog.Execute() != mrOk) return false;
  Value = dialog.ValueText();
  return true;
}
