/*
 * Builds the skinned form that lies on a dialog form and dresses it before use.
 * CreateDialogSkinForm sets the fixed design, and DressDialogSkinForm later puts in the caption,
 * theme, look and title font of the dialog at hand. DialogCaptionColor picks a title colour from
 * the same look and theme, which a caller can put into that font.
 */
#include "ui/skin/skin_dialogs_form.h"

#include "platform/gui/font.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_form.h"

namespace {
constexpr TColor kDialogColor = 15263976;  // red = green = blue = 232
constexpr int kSkinTitleFont = 1;          // "SKIN2_TITLEFONTCOLOR"
}  // namespace

TColor DialogCaptionColor(TscUIStyle Style, TscFileTheme* FileTheme) {
  // Needed for the call only: the fallback below goes by the requested Style.
  TscUIStyle effective = DeepBlue;
  if (TscFileTheme::UsesFileTheme(FileTheme, Style, effective))
    return FileTheme->GetColor(kSkinTitleFont);
  return Style == MacOS ? clBlack : clWhite;
}

TscForm* CreateDialogSkinForm(TForm* Form) {
  auto* f = new TscForm(Form);
  f->SetName("scForm1");
  f->SetUIStyle(DeepBlue);
  f->SetUIStyleAutoUpdateSub(true);
  // The look's own values come first; the dialogs' design overrides them.
  f->SetBorderColor(clBlack);
  f->SetFrameBorderWidth(1);
  f->SetColor(kDialogColor);
  f->SetMenuBarColor(kDialogColor);
  f->SetMenuBarToColor(kDialogColor);
  f->SetMenuBarHeight(22);
  f->SetRoundCorner(0);
  f->SetRoundCornerBottom(0);
  f->SetTitleBarDrawAppIcon(false);
  TFont title;
  title.SetName("Tahoma");
  title.SetHeight(-11);
  title.SetStyle(fsBold);
  title.SetColor(clWhite);
  f->TitleBar()->SetFont(title);
  f->TitleBar()->ClearButtons();
  f->TitleBar()->AddButton(scClose);
  return f;
}

TWinControl* DialogSkinHost(TscForm* SkinForm) { return SkinForm; }

void DressDialogSkinForm(TscForm* SkinForm, const std::string& Caption, TscUIStyle Style,
                         TscFileTheme* FileTheme, const TFont& CaptionFont) {
  SkinForm->RemoveCaptionStyle();
  SkinForm->SetSkinCaption(Caption);
  // The theme goes in before the look, and the font last, so it stands whatever the look does to
  // the title bar.
  SkinForm->SetFileTheme(FileTheme);
  SkinForm->SetUIStyle(Style);
  SkinForm->TitleBar()->SetFont(CaptionFont);
}
