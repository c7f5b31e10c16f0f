#include "app/text_prompt.h"

#include "app/program_skin.h"
#include "ui/skin/skin_dialogs.h"

bool PromptForText(const std::string& Prompt, std::string& Value, const std::string& OkCaption) {
  TscInputDialog dialog(nullptr);
  dialog.SetCaption("Tervan05 - mixolvar");
  dialog.SetUIStyle(static_cast<TscUIStyle>(ProgramUIStyle()));
  dialog.SetPromptText(Prompt);
  dialog.SetValueText(Value);
  dialog.SetButtonOKCaption(OkCaption);
  dialog.SetButtonCancelCaption("storno");
  if (dialog.Execute() != mrOk) return false;
  Value = dialog.ValueText();
  return true;
}
