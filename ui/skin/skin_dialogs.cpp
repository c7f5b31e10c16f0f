/*
 * Builds a modal form for each Execute, fills it from the component's properties, shows it and
 * returns its modal result. The form constructors create the fixed controls at designed positions;
 * Execute then sets font and texts, places the parts, dresses the form with the look and calls
 * OnFormBuilt just before ShowModal. The order matters: the message layout measures the finished
 * text, and dressing reaches the controls already on the form. Frame width is added last, when the
 * form is shown. Layout and clipboard text are computed by free functions that touch no window.
 */
#include "ui/skin/skin_dialogs.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/image.h"
#include "platform/gui/label.h"
#include "platform/gui/messages.h"
#include "platform/gui/window_system.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_classes.h"
#include "ui/skin/skin_dialogs_form.h"
#include "ui/skin/skin_edit.h"

namespace {

constexpr int kSkinControlFont = 23;  // "SKIN2_CONTROLFONTCOLOR"
const char* const kHyphens = "---------------------------";

// What both dialog forms share: a dialog frame, the button face, a
// smallest size, the dialogs' font, and the skinned form that fills it.
TscForm* PrepareDialogForm(TForm* Form, int ClientWidth, int ClientHeight) {
  Form->SetBorderStyle(bsDialog);
  Form->SetColor(clBtnFace);
  Form->Constraints().MinWidth = 130;
  Form->Constraints().MinHeight = 54;
  TFont font;
  font.SetName("MS Sans Serif");
  font.SetHeight(-11);
  Form->SetFont(font);
  Form->SetClientWidth(ClientWidth);
  Form->SetClientHeight(ClientHeight);
  // Callers put their controls on the host of the returned skin form, not directly on the dialog
  // form.
  return CreateDialogSkinForm(Form);
}

// A skinned form widens the dialog by its frame on both sides, when the
// frame is wider than the dialog frame.
void CorrectFrame(TForm* Form) {
  const auto frame = static_cast<int>(Form->Perform(SCM_GETFRAMEWIDTH, 0, 0));
  // A frame of 8 widens the form by 16 pixels; one of 6 or less, or no answer (0), leaves it as it
  // is.
  if (frame > 6) Form->SetWidth(Form->Width() + 2 * frame);
}

// The dialog form's name, or the next free one ("frmMsg_1", ...) when a
// dialog of the same kind is up already (asked for from inside its loop):
// two components of one owner cannot share a name.
std::string FreeFormName(TComponent* Owner, const std::string& Name) {
  // Without an owner there are no sibling names to clash with.
  if (!Owner || !Owner->FindComponent(Name)) return Name;
  for (int i = 1;; ++i)
    if (std::string next = Name + "_" + std::to_string(i); !Owner->FindComponent(next)) return next;
}

TscButton* MakeButton(TForm* Form, TWinControl* Parent, const std::string& Caption, int Left,
                      int Top) {
  // The form owns the button although the skin host is its parent. Ctrl+C and the tab order loop
  // find the buttons through the form's component list, so another owner would hide them from
  // both.
  auto* b = new TscButton(Form);
  b->SetParent(Parent);
  // MessageDialogLayout counts on this size: its 97 is the width 73 plus the margin 24, its 93 is
  // 73 plus the gap 20, and its form height allows for the 25.
  b->SetBounds(Left, Top, 73, 25);
  b->SetCaption(Caption);
  b->SetTabStop(true);
  return b;
}

}  // namespace

TscMessageLayout MessageDialogLayout(int DesignedWidth, int LabelBottom, int ImageBottom,
                                     TscIconType Icon, int ButtonCount) {
  TscMessageLayout l;
  // ButtonLeft has three slots, so the count is limited before it is used as an index.
  const int count = std::clamp(ButtonCount, 1, 3);
  // The image's bottom counts even without an icon, which keeps a short text from shrinking the
  // dialog: bottoms of 77 and 104 give 104, the buttons at 124 and a height of 179.
  l.ContentBottom = std::max(LabelBottom, ImageBottom);
  l.FormWidth = DesignedWidth;
  if (Icon != scNone) {
    l.LabelLeft = 88;
    l.ImageVisible = true;
  } else {
    l.LabelLeft = 24;
    l.ImageVisible = false;
    // The label moves 64 pixels left when there is no icon, and the form narrows by the same
    // amount. Three buttons need the full width: at 336 they start at 53, 146 and 239, but at 272
    // the first would start at -11.
    if (count < 3) l.FormWidth -= 64;
  }
  l.ButtonTop = l.ContentBottom + 20;
  // Right to left: a right margin of 24 pixels, 20 between buttons.
  for (int k = count, i = 0; k >= 1; --k, ++i) l.ButtonLeft[k - 1] = l.FormWidth - 97 - 93 * i;
  // 75 is the gap of 20 above the buttons, their height of 25 and 30 below them.
  l.FormHeight = l.ContentBottom + 75;
  return l;
}

std::string MessageDialogClipboardText(const std::string& Caption, const std::string& Text,
                                       const std::vector<std::string>& ButtonCaptions) {
  const std::string crlf = "\r\n";
  std::string buttons;
  // The separator goes before every caption but the first: "OK" and "Cancel" become "OK   Cancel".
  for (std::size_t i = 0; i < ButtonCaptions.size(); ++i)
    buttons += (i ? "   " : "") + ButtonCaptions[i];
  return kHyphens + crlf + Caption + crlf + kHyphens + crlf + Text + crlf + kHyphens + crlf +
         buttons + crlf + kHyphens;
}

// --- TscDialog ------------------------------------------------------------------

TscDialog::TscDialog(TComponent* AOwner) : TComponent(AOwner) {
  // A dialog may be the first component made, before any form: the whole
  // class tree is registered, the platform's classes first.
  RegisterSkinClasses();
  captionFont_.SetName("Tahoma");
  captionFont_.SetColor(clWhite);
  captionFont_.SetStyle(fsBold);
  // Comes last because it sets the colours of both fonts, replacing the white above.
  SetUIStyle(GetFormUIStyle(AOwner));
}

TscDialog::~TscDialog() {
  // Ends the registration with a theme that may outlive this dialog, so it does not notify a
  // destroyed component.
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

// Overwrites the colours of both fonts, so a colour of the caller's own must be set after the look
// and the theme, not before.
void TscDialog::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  captionFont_.SetColor(DialogCaptionColor(Value, fileTheme_));
  TscUIStyle effective = DeepBlue;
  // The theme is read only when UsesFileTheme accepts it for this look; otherwise the text is
  // black.
  font_.SetColor(TscFileTheme::UsesFileTheme(fileTheme_, Value, effective)
                     ? fileTheme_->GetColor(kSkinControlFont)
                     : clBlack);
}

void TscDialog::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  // Setting the same look again takes the font colours from the new theme.
  SetUIStyle(uiStyle_);
}

void TscDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    fileTheme_ = nullptr;
    // The pointer is cleared first, so the recolouring in SetUIStyle does not read the theme being
    // destroyed.
    SetUIStyle(DeepBlue);
  }
}

void TscDialog::DressForm(TForm* Form, TscForm* SkinForm) const {
  Form->SetPosition(position_);
  // The skinned form takes the form's caption and passes the look on to
  // every skinned control on it.
  DressDialogSkinForm(SkinForm, caption_, uiStyle_, fileTheme_, captionFont_);
}

// --- TfrmMsg ----------------------------------------------------------------------

TfrmMsg::TfrmMsg(TComponent* AOwner) : TForm(AOwner) {
  SetName(FreeFormName(AOwner, "frmMsg"));
  scForm1 = PrepareDialogForm(this, 336, 140);
  // Lets the form see Ctrl+C before the focused button gets the key.
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
  // Waits until the form is shown, because Execute sets the look only after this constructor and
  // the frame width is asked from the skinned form.
  OnShow = [this](TObject*) { CorrectFrame(this); };
  lbl = new TLabel(this);
  lbl->SetName("lbl");
  lbl->SetParent(DialogSkinHost(scForm1));
  lbl->SetTransparent(true);
  lbl->SetWordWrap(true);
  // The text shows data (a customer "Dvořák & syn"): "&" is a character.
  lbl->SetShowAccelChar(false);
  lbl->SetBounds(88, 64, 225, 13);
  Image1 = new TImage(this);
  Image1->SetName("Image1");
  Image1->SetParent(DialogSkinHost(scForm1));
  Image1->SetBounds(24, 64, 40, 40);
  Image1->SetAutoSize(true);
}

void TfrmMsg::FormKeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Key is a virtual key code, which is the capital letter whether or not Shift is down.
  if (Key != 'C' || !Shift.Contains(ssCtrl)) return;
  std::vector<std::string> captions;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TscButton*>(Components(i))) captions.push_back(b->Caption());
  const std::string text = MessageDialogClipboardText(Caption(), lbl->Caption(), captions);
  // Opening fails while another program holds the clipboard; the key press then copies nothing and
  // leaves the old contents alone.
  if (OpenClipboard(Handle())) {
    EmptyClipboard();
    SetClipboardText(text);
    CloseClipboard();
  }
}

// --- TfrmInput ----------------------------------------------------------------------

TfrmInput::TfrmInput(TComponent* AOwner) : TForm(AOwner) {
  SetName(FreeFormName(AOwner, "frmInput"));
  scForm1 = PrepareDialogForm(this, 254, 178);
  OnShow = [this](TObject*) { FormShow(); };
  lbl_prompt = new TLabel(this);
  lbl_prompt->SetName("lbl_prompt");
  lbl_prompt->SetParent(DialogSkinHost(scForm1));
  lbl_prompt->SetTransparent(true);
  lbl_prompt->SetShowAccelChar(false);
  lbl_prompt->SetBounds(24, 56, 54, 13);
  edt_value = new TscEdit(this);
  edt_value->SetName("edt_value");
  edt_value->SetParent(DialogSkinHost(scForm1));
  edt_value->SetBounds(24, 78, 201, 19);
  edt_value->SetUIStyle(DeepBlue);
  edt_value->SetBorderColor(clBlack);
  edt_value->SetTabOrder(0);
  TFont buttonFont;
  buttonFont.SetName("MS Sans Serif");
  buttonFont.SetHeight(-11);
  buttonFont.SetColor(clBlack);
  // The captions stay empty here; Execute fills them in and also moves both buttons.
  btn1 = MakeButton(this, DialogSkinHost(scForm1), "", 40, 128);
  btn1->SetName("btn1");
  btn1->SetDefault(true);
  btn1->SetModalResult(mrOk);
  btn2 = MakeButton(this, DialogSkinHost(scForm1), "", 129, 128);
  btn2->SetName("btn2");
  btn2->SetCancel(true);
  btn2->SetModalResult(mrCancel);
  for (TscButton* b : {btn1, btn2}) {
    // Keeps the font Execute gives the form from spreading to the buttons, which have their own.
    b->SetParentFont(false);
    b->SetFont(buttonFont);
    b->SetUIStyle(DeepBlue);
  }
  btn1->SetTabOrder(1);
  btn2->SetTabOrder(2);
  SetActiveControl(edt_value);
}

void TfrmInput::FormShow() {
  const int w = Width();
  // Acts only when the form is wider than designed, leaving more than 50 pixels to the right of
  // the field. At a width of 400 the field grows to 326 and the buttons go to 119 and 208, centred
  // with 16 between them.
  if (w - edt_value->Left() - edt_value->Width() > 50) {
    edt_value->SetWidth(w - edt_value->Left() - 50);
    btn1->SetLeft((w - btn1->Width() - btn2->Width() - 16) / 2);
    btn2->SetLeft(btn1->Left() + btn1->Width() + 16);
  }
  // Must follow the placing above, which works with the width before the frame is added.
  CorrectFrame(this);
}

// --- TscMessageDialog -------------------------------------------------------------

TscMessageDialog::TscMessageDialog(TComponent* AOwner) : TscDialog(AOwner) {}

// The captions and modal results are arrays of three, and Execute indexes them with this count.
void TscMessageDialog::SetButtonCount(int Value) { buttonCount_ = std::clamp(Value, 1, 3); }

TModalResult TscMessageDialog::Execute() {
  // The pointer destroys the form on every way out, including an exception, which also frees its
  // name for the next dialog.
  std::unique_ptr<TfrmMsg> form(new TfrmMsg(Application));
  TFont font = GetFont();
  form->SetFont(font);
  // Font and text go in before the layout is computed, since the height of the wrapped label
  // depends on both.
  form->lbl->SetCaption(Text());
  const TscMessageLayout l =
      MessageDialogLayout(form->Width(), form->lbl->Top() + form->lbl->Height(),
                          form->Image1->Top() + form->Image1->Height(), iconType_, buttonCount_);
  form->lbl->SetLeft(l.LabelLeft);
  if (l.ImageVisible) {
    TBitmap strip, piece;
    LoadBitmapResource(strip, "MSGDLG");
    // The icon's enum value is its piece number in a strip of four, from scWarning = 1 to scHelp =
    // 4, so the enum order must match the picture. scNone (0) takes the other branch.
    GetSubBitmap(&strip, &piece, 4, static_cast<int>(iconType_));
    form->Image1->Picture()->Assign(piece);
  } else {
    form->Image1->SetVisible(false);
  }
  form->SetWidth(l.FormWidth);
  TscButton* chosen[3] = {nullptr, nullptr, nullptr};
  // Runs from the last button to the first, and later steps rely on it: button 1 is the last to be
  // made active and so has the focus, and the tab order loop, meeting three buttons as 3, 2, 1,
  // numbers them 2, 1, 0.
  for (int k = buttonCount_; k >= 1; --k) {
    TscButton* b =
        MakeButton(form.get(), DialogSkinHost(form->scForm1), captions_[k - 1], l.ButtonLeft[k - 1], l.ButtonTop);
    b->SetCursor(ButtonCursor());
    b->SetModalResult(results_[k - 1]);
    b->SetCancel(results_[k - 1] == mrCancel);
    b->SetDefault(results_[k - 1] == mrOk);
    form->SetActiveControl(b);
    chosen[k - 1] = b;
  }
  // A chosen default button is the only default one and has the focus, so
  // that Enter (which presses the focused button) gives its answer.
  if (defaultButton_ >= 1 && defaultButton_ <= buttonCount_) {
    // A number outside 1 to ButtonCount, such as 3 with two buttons, does not get here, and the
    // modal results decide. Slots of unused buttons are null.
    for (TscButton* b : chosen)
      if (b) b->SetDefault(b == chosen[defaultButton_ - 1]);
    form->SetActiveControl(chosen[defaultButton_ - 1]);
  }
  // Tab runs from button 1 on the left to the rightmost.
  for (int i = 0, n = form->ComponentCount(), k = buttonCount_; i < n; ++i)
    if (auto* b = dynamic_cast<TscButton*>(form->Components(i))) b->SetTabOrder(--k);
  form->SetHeight(l.FormHeight);
  // Done once all buttons exist, because the look is passed on to the controls already on the
  // form.
  DressForm(form.get(), form->scForm1);
  if (OnFormBuilt) OnFormBuilt(form.get());
  return form->ShowModal();
}

// --- TscInputDialog ---------------------------------------------------------------

TscInputDialog::TscInputDialog(TComponent* AOwner) : TscDialog(AOwner) {}

TModalResult TscInputDialog::Execute() {
  std::unique_ptr<TfrmInput> form(new TfrmInput(Application));
  TFont font = GetFont();
  form->SetFont(font);
  form->lbl_prompt->SetCaption(promptText_);
  form->edt_value->SetText(valueText_);
  form->edt_value->SetPasswordChar(passwordChar_);
  form->btn1->SetCaption(okCaption_);
  form->btn1->SetDefault(true);
  form->btn2->SetCaption(cancelCaption_);
  form->btn2->SetCancel(true);
  const int w = form->Width();
  // Places the pair around the middle with 16 pixels between: a width of 260 gives 49 and 138.
  // FormShow places them again only if the form is much wider than the field.
  form->btn1->SetLeft(w / 2 - 8 - form->btn1->Width());
  form->btn2->SetLeft(w / 2 + 8);
  form->btn1->SetCursor(ButtonCursor());
  form->btn2->SetCursor(ButtonCursor());
  DressForm(form.get(), form->scForm1);
  if (OnFormBuilt) OnFormBuilt(form.get());
  const TModalResult result = form->ShowModal();
  // The text is fetched while the form still exists; any other result leaves the earlier value for
  // the next Execute.
  if (result == mrOk) valueText_ = form->edt_value->GetText();
  return result;
}
