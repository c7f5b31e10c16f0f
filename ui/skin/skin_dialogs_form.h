#pragma once
// The skinned form under the two dialog forms. It lives in a unit of its
// own because the title bar's button types and the dialogs' icon types
// share a name (scHelp): no source sees both the skinned form's header and
// the dialogs' header. The dialogs hold the skinned form through these
// functions only.

#include <string>

#include "platform/gui/colors.h"
#include "ui/skin/theme.h"

class TForm;
class TFont;
class TscFileTheme;
class TscForm;
class TWinControl;

// Puts the skinned form `scForm1` on a dialog form, filling it, as the
// dialogs are designed: the DeepBlue look passed on to the controls put on
// it, a black one-pixel border, light grey behind the controls and the
// menu bar, square corners, a title bar in the look with no application
// icon, a bold white title font and a close button only.
TscForm* CreateDialogSkinForm(TForm* Form);
// The skinned form as the parent of the dialog's controls.
TWinControl* DialogSkinHost(TscForm* SkinForm);
// What a dialog gives its skinned form before it is shown: the window
// without its native caption, the title, the look (passed on to every
// skinned control on it) and the title font.
void DressDialogSkinForm(TscForm* SkinForm, const std::string& Caption, TscUIStyle Style,
                         TscFileTheme* FileTheme, const TFont& CaptionFont);
// The colour of a dialog's title in a look: the skin file's title colour
// where the file theme is used, else black on the light title bar of MacOS
// and white on every other look's.
TColor DialogCaptionColor(TscUIStyle Style, TscFileTheme* FileTheme);
