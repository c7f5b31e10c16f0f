/*
 * Fills a skinned message dialog from plain arguments, runs it modally and returns the result it
 * closed with. The program's own icon values are translated here into the dialog's constants, so
 * callers need not include the skin's headers.
 */
#include "app/program_dialogs.h"

#include "app/program_skin.h"
#include "ui/skin/skin_dialogs.h"

TModalResult ProgramMessageDialog(const std::string& Caption, const std::string& Text,
                                  TProgramIcon Icon,
                                  const std::vector<std::pair<std::string, TModalResult>>& Buttons,
                                  int DefaultButton) {
  TscMessageDialog dialog(nullptr);
  dialog.SetCaption(Caption);
  dialog.SetUIStyle(static_cast<TscUIStyle>(ProgramUIStyle()));
  dialog.SetText(Text);
  switch (Icon) {
    case TProgramIcon::None: dialog.SetIconType(scNone); break;
    case TProgramIcon::Warning: dialog.SetIconType(scWarning); break;
    case TProgramIcon::Stop: dialog.SetIconType(scStop); break;
    case TProgramIcon::Information: dialog.SetIconType(scInformation); break;
    case TProgramIcon::Question: dialog.SetIconType(scHelp); break;
  }
  // Clamped to 1 to 3: an empty list still gives one button, which keeps the dialog's own caption
  // and result because the loop below has nothing to copy. A list of five uses the first three.
  const std::size_t count = std::min<std::size_t>(std::max<std::size_t>(Buttons.size(), 1), 3);
  dialog.SetButtonCount(static_cast<int>(count));
  for (std::size_t i = 0; i < count && i < Buttons.size(); ++i) {
    const auto& [caption, result] = Buttons[i];
    if (i == 0) dialog.SetButton1Caption(caption), dialog.SetButton1ModalResult(result);
    if (i == 1) dialog.SetButton2Caption(caption), dialog.SetButton2ModalResult(result);
    if (i == 2) dialog.SetButton3Caption(caption), dialog.SetButton3ModalResult(result);
  }
  // A number outside 1 to count, such as the declared default 0, leaves the dialog's own choice of
  // default button.
  if (DefaultButton >= 1 && DefaultButton <= static_cast<int>(count))
    dialog.SetDefaultButton(DefaultButton);
  return dialog.Execute();
}
