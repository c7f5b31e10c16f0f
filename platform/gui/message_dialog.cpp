/*
 * Lays out small modal forms and turns the pressed button into a number. CreateMessageDialog does
 * the layout for every path: MessageDlg (which ShowMessage uses), MessageBox and the error hook
 * each take the unshown form from it and run it with ShowModal. MessageBox and the hook change the
 * caption, and MessageBox the default button, before that call. The const table kButtons ties a
 * button to its caption and its result, which goes into the button and comes back from ShowModal.
 */
#include "platform/gui/message_dialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/control_text.h"
#include "platform/gui/dialog_form.h"
#include "platform/gui/image.h"
#include "platform/gui/label.h"

namespace {

constexpr int kIconSize = 32;
// Used at the form's edges, between icon and text, and above the button row.
constexpr int kMargin = 16;
constexpr int kTextWidth = 340;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;

struct ButtonInfo {
  TMsgDlgBtn button;
  const char* caption;
  TModalResult result;
};

// Rows must stay in the order of TMsgDlgBtn, because MessageBox indexes the table with the enum
// value. The same order is the left-to-right order of the buttons on the form.
const ButtonInfo kButtons[] = {
    {mbYes, "&Ano", mrYes},
    {mbNo, "&Ne", mrNo},
    {mbOK, "OK", mrOk},
    {mbCancel, "Storno", mrCancel},
    {mbAbort, "&Přerušit", mrAbort},
    {mbRetry, "&Opakovat", mrRetry},
    {mbIgnore, "&Ignorovat", mrIgnore},
    {mbAll, "&Vše", mrAll},
    {mbNoToAll, "N&e všem", mrNoToAll},
    {mbYesToAll, "Ano &všem", mrYesToAll},
    {mbHelp, "&Nápověda", mrNone},
};

// Null (for mtCustom) tells the caller to fall back to the application's title.
const char* TypeCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return "Upozornění";
    case mtError:
      return "Chyba";
    case mtInformation:
      return "Informace";
    case mtConfirmation:
      return "Potvrzení";
    default:
      return nullptr;
  }
}

// The icon of a message type: a triangle with "!" for a warning, a red disc
// with a cross for an error, blue discs with "i" and "?" for information
// and questions. Magenta is transparent.
TBitmap MakeIcon(TMsgDlgType type) {
  TBitmap b(kIconSize, kIconSize, pf24bit);
  TCanvas& c = b.GetCanvas();
  const TColor key = clFuchsia;
  c.GetBrush().SetColor(key);
  // The key colour fills the whole square first, so whatever the shape leaves uncovered becomes
  // transparent.
  c.FillRect(Bounds(0, 0, kIconSize, kIconSize));
  c.GetPen().SetColor(clBlack);
  TFont f;
  f.SetName("Arial");
  f.SetHeight(-22);
  f.SetStyle(fsBold);
  // Holds `f` by reference, so a height set just before the call, as for the warning, takes
  // effect. The clear brush keeps the text from painting a box over the shape.
  auto glyph = [&](const char* text, TColor ink) {
    c.SetFont(f);
    c.GetFont().SetColor(ink);
    c.GetBrush().SetStyle(bsClear);
    TRect r = Bounds(0, 2, kIconSize, kIconSize - 2);
    c.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c.GetBrush().SetStyle(bsSolid);
  };
  switch (type) {
    case mtWarning:
      c.GetBrush().SetColor(clYellow);
      c.Polygon({{16, 1}, {31, 30}, {1, 30}});
      f.SetHeight(-19);
      glyph("!", clBlack);
      break;
    case mtError:
      c.GetBrush().SetColor(clRed);
      c.Ellipse(1, 1, 31, 31);
      // Changed only after the disc is drawn, so its outline stays thin and black while the cross
      // is thick and white.
      c.GetPen().SetColor(clWhite);
      c.GetPen().SetWidth(3);
      c.MoveTo(10, 10);
      c.LineTo(22, 22);
      c.MoveTo(22, 10);
      c.LineTo(10, 22);
      break;
    case mtInformation:
      c.GetBrush().SetColor(clWhite);
      c.Ellipse(1, 1, 31, 31);
      glyph("i", clBlue);
      break;
    case mtConfirmation:
      c.GetBrush().SetColor(clWhite);
      c.Ellipse(1, 1, 31, 31);
      glyph("?", clBlue);
      break;
    default:
      break;
  }
  b.SetTransparentColor(key);
  b.SetTransparent(true);
  return b;
}

// The button Enter presses and the one Esc presses.
TMsgDlgBtn DefaultOf(TMsgDlgButtons buttons) {
  // OK wins over Yes; otherwise the first row of kButtons in the set is taken, so Abort, Retry and
  // Ignore give Abort.
  if (buttons.Contains(mbOK)) return mbOK;
  if (buttons.Contains(mbYes)) return mbYes;
  for (const ButtonInfo& b : kButtons)
    if (buttons.Contains(b.button)) return b.button;
  return mbOK;
}

TMsgDlgBtn CancelOf(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbCancel)) return mbCancel;
  if (buttons.Contains(mbNo)) return mbNo;
  // When the set has no OK either, this matches no button shown and none is marked as cancel.
  return mbOK;
}

}  // namespace

TForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  // An empty set would give a form without buttons and a negative row width.
  if (Buttons.Empty()) Buttons = TMsgDlgButtons{mbOK};
  // Held by the smart pointer so that an exception during the layout frees the half-built form;
  // release() hands it to the caller.
  std::unique_ptr<TForm> form = std::make_unique<TDialogForm>(Application);
  const char* typeCaption = TypeCaption(DlgType);
  form->SetCaption(typeCaption                                    ? typeCaption
                   : Application && !Application->Title().empty() ? Application->Title()
                                                                  : "Zpráva");
  int textLeft = kMargin;
  int contentBottom = kMargin;
  if (DlgType != mtCustom) {
    auto* icon = new TImage(form.get());
    icon->SetName("Image");
    icon->SetParent(form.get());
    icon->SetBounds(kMargin, kMargin, kIconSize, kIconSize);
    icon->SetTransparent(true);
    icon->Picture()->Assign(MakeIcon(DlgType));
    textLeft = kMargin + kIconSize + kMargin;
    contentBottom = kMargin + kIconSize;
  }
  auto* text = new TLabel(form.get());
  text->SetName("Message");
  text->SetParent(form.get());
  // An "&" in the message is shown as typed; DT_NOPREFIX below makes the measured width agree.
  text->SetShowAccelChar(false);
  // As wide as the text needs, up to a limit where it wraps.
  TSize one = MeasureControlText(form->GetFont(), Msg, DT_NOPREFIX | DT_EXPANDTABS);
  int width = std::min(std::max(one.cx, 1), kTextWidth);
  // The height is only a start value: it is read back below, once wrapping and caption are set.
  text->SetBounds(textLeft, kMargin, width, 13);
  text->SetWordWrap(true);
  text->SetCaption(Msg);
  int textBottom = text->Top() + text->Height();
  // Centres a short text on the icon: a height of 13 gives a top of 16 + (32 - 13) / 2 = 25.
  // textBottom keeps its old value, which does no harm as the icon reaches lower.
  if (DlgType != mtCustom && text->Height() < kIconSize)
    text->SetTop(kMargin + (kIconSize - text->Height()) / 2);
  contentBottom = std::max(contentBottom, textBottom);

  std::vector<const ButtonInfo*> shown;
  for (const ButtonInfo& b : kButtons)
    if (Buttons.Contains(b.button)) shown.push_back(&b);
  // The last button has no gap after it: two buttons take 2 * 83 - 8 = 158.
  int rowWidth = static_cast<int>(shown.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  // The widest of text, button row and a minimum of 160. With two buttons and a short text it is
  // 158 + 32 = 190, and the row starts at x = 16.
  int clientWidth = std::max({text->Left() + text->Width() + kMargin, rowWidth + 2 * kMargin, 160});
  int top = contentBottom + kMargin;
  int x = (clientWidth - rowWidth) / 2;
  TMsgDlgBtn def = DefaultOf(Buttons), cancel = CancelOf(Buttons);
  for (const ButtonInfo* info : shown) {
    auto* b = new TButton(form.get());
    b->SetParent(form.get());
    b->SetBounds(x, top, kButtonWidth, kButtonHeight);
    b->SetCaption(info->caption);
    b->SetModalResult(info->result);
    // A lone OK passes both this test and the cancel test, so it answers Enter and Esc.
    if (info->button == def) {
      b->SetDefault(true);
      form->SetActiveControl(b);
    }
    if (info->button == cancel) b->SetCancel(true);
    x += kButtonWidth + kButtonGap;
  }
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(top + kButtonHeight + kMargin);
  return form.release();
}

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  std::unique_ptr<TForm> form(CreateMessageDialog(Msg, DlgType, Buttons));
  return form->ShowModal();
}

// mtCustom means no icon, and the application's title as caption.
void ShowMessage(const std::string& Msg) { MessageDlg(Msg, mtCustom, TMsgDlgButtons{mbOK}); }

int MessageBox(HWND, const std::string& Text, const std::string& Caption, UINT Flags) {
  TMsgDlgButtons buttons;
  std::vector<TMsgDlgBtn> order;
  // The low four bits are one number, not separate flags; an unknown value gives a lone OK.
  switch (Flags & 0xF) {
    case MB_OKCANCEL:
      order = {mbOK, mbCancel};
      break;
    case MB_ABORTRETRYIGNORE:
      order = {mbAbort, mbRetry, mbIgnore};
      break;
    case MB_YESNOCANCEL:
      order = {mbYes, mbNo, mbCancel};
      break;
    case MB_YESNO:
      order = {mbYes, mbNo};
      break;
    case MB_RETRYCANCEL:
      order = {mbRetry, mbCancel};
      break;
    default:
      order = {mbOK};
      break;
  }
  for (TMsgDlgBtn b : order) buttons.Include(b);
  TMsgDlgType type = mtCustom;
  // Compared as a whole too: MB_ICONEXCLAMATION (0x30) contains the bits of both MB_ICONHAND and
  // MB_ICONQUESTION.
  switch (Flags & 0xF0) {
    case MB_ICONHAND:
      type = mtError;
      break;
    case MB_ICONQUESTION:
      type = mtConfirmation;
      break;
    case MB_ICONEXCLAMATION:
      type = mtWarning;
      break;
    case MB_ICONASTERISK:
      type = mtInformation;
      break;
    default:
      break;
  }
  std::unique_ptr<TForm> form(CreateMessageDialog(Text, type, buttons));
  // An empty caption keeps the one CreateMessageDialog chose.
  if (!Caption.empty()) form->SetCaption(Caption);
  // The default button by its place in the row.
  std::size_t wanted = (Flags & 0xF00) >> 8;
  // MB_YESNO with MB_DEFBUTTON2 gives 1, so order[1], mbNo, is wanted. A number past the end
  // leaves the default set by CreateMessageDialog.
  if (wanted < order.size()) {
    TModalResult result = kButtons[static_cast<int>(order[wanted])].result;
    // The form's components include the label and perhaps the icon, which the cast skips. Buttons
    // are recognised by their modal result, which differs between the buttons of any set built
    // above.
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<TButton*>(form->Components(i))) {
        // Also clears the mark on the button that CreateMessageDialog had made the default, so
        // just one keeps it.
        b->SetDefault(b->ModalResult() == result);
        if (b->ModalResult() == result) form->SetActiveControl(b);
      }
  }
  return form->ShowModal();
}

void UseMessageBoxForErrors() {
  SetShowErrorProc([](const std::string& Title, const std::string& Message) {
    std::unique_ptr<TForm> form(CreateMessageDialog(Message, mtError, TMsgDlgButtons{mbOK}));
    // Replaces the "Chyba" caption even when Title is empty, unlike MessageBox.
    form->SetCaption(Title);
    form->ShowModal();
  });
}
