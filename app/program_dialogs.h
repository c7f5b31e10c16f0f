#pragma once
// The program's message and question dialogs, skinned in the program's
// look. They live in a unit of their own: the dialogs' icon types share
// names with the skinned title bar's buttons and with the platform's short
// cuts, and the forms that use them see only this function.
//
// User-interface thread only; it runs a nested modal loop.

#include <string>
#include <utility>
#include <vector>

#include "platform/gui/form.h"

enum class TProgramIcon { None, Warning, Stop, Information, Question };

// Shows `Text` with the icon and one to three buttons (caption and modal
// result, laid out from left to right); Enter and Esc go to the buttons
// whose results are OK and Cancel; with DefaultButton k (1 to 3) Enter
// goes to button k instead, which has the focus when the dialog opens. The
// modal result of the button that closed it.
TModalResult ProgramMessageDialog(const std::string& Caption, const std::string& Text,
                                  TProgramIcon Icon,
                                  const std::vector<std::pair<std::string, TModalResult>>& Buttons,
                                  int DefaultButton = 0);
