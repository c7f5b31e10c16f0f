/*
 * Shows the print settings in a modal form and takes them over only once they are valid. Execute
 * makes sure there are printers, asking the installed provider if the list is empty, then builds
 * the form. The form copies the dialog's values into its fields when constructed, and Confirm
 * writes them back on OK. Cancelling therefore leaves the settings as they were, except for a
 * printer list and default index filled in by the provider.
 */
#include "platform/gui/print_dialog.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/button.h"
#include "platform/gui/check_box.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/dialog_form.h"
#include "platform/gui/form.h"
#include "platform/gui/group_box.h"
#include "platform/gui/label.h"
#include "platform/gui/message_dialog.h"
#include "platform/gui/radio_button.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

namespace {

TPrintDialog::TPrinterListProvider& Provider() {
  // Shared by all dialogs. Being local to the function, it is created on first use, so it exists
  // even if a provider is installed during static initialisation.
  static TPrintDialog::TPrinterListProvider provider;
  return provider;
}

// A field that takes digits only.
void DigitsOnly(TEdit* e) {
  e->OnKeyPress = [](TObject*, char& key) {
    // Codes below 32 pass, so Backspace (8) still works; a letter is swallowed by setting the key
    // to 0.
    if (key >= 32 && (key < '0' || key > '9')) {
      MessageBeep(0);
      key = 0;
    }
  };
}

}  // namespace

void TPrintDialog::SetPrinterListProvider(TPrinterListProvider P) { Provider() = std::move(P); }

TPrintDialog::TPrintDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), printers_(std::make_unique<TStringList>()) {}

TPrintDialog::~TPrintDialog() = default;

// Lives only within Execute, so its reference to the dialog stays valid.
class TPrintDialog::TPrintForm : public TDialogForm {
 public:
  explicit TPrintForm(TPrintDialog& d) : TDialogForm(Application), dialog_(d) {
    SetCaption(!d.Title().empty() ? d.Title() : "Tisk");
    SetClientWidth(380);
    SetClientHeight(206);
    auto* pl = Make<TLabel>(12, 16, 70, 13);
    pl->SetCaption("&Tiskárna:");
    printer_ = Make<TComboBox>(90, 12, 278, 21);
    printer_->SetName("Printer");
    printer_->SetStyle(csDropDownList);
    pl->SetFocusControl(printer_);
    printer_->Items()->Assign(d.Printers());
    // An unset index of -1 selects the first printer, and 7 among three printers selects the last.
    // The clamp needs at least one printer, which Execute ensures beforehand.
    printer_->SetItemIndex(std::clamp(d.PrinterIndex(), 0, printer_->Items()->Count() - 1));

    auto* pages = Make<TGroupBox>(12, 44, 220, 112);
    pages->SetCaption("Rozsah stránek");
    all_ = Make<TRadioButton>(10, 20, 200, 17, pages);
    all_->SetCaption("&Vše");
    some_ = Make<TRadioButton>(10, 46, 80, 17, pages);
    some_->SetCaption("&Stránky od:");
    from_ = Make<TEdit>(92, 44, 40, 21, pages);
    from_->SetName("FromPage");
    auto* tl = Make<TLabel>(138, 48, 20, 13, pages);
    tl->SetCaption("do:");
    to_ = Make<TEdit>(162, 44, 40, 21, pages);
    to_->SetName("ToPage");
    DigitsOnly(from_);
    DigitsOnly(to_);
    bool pageChoice = d.MaxPage() > 0;
    some_->SetEnabled(pageChoice);
    from_->SetEnabled(pageChoice);
    to_->SetEnabled(pageChoice);
    // A remembered page range falls back to all pages when no page choice is offered.
    if (d.PrintRange() == prPageNums && pageChoice)
      some_->SetChecked(true);
    else
      all_->SetChecked(true);
    // Unset values show the full range: FromPage 0 with MinPage 1 gives 1, ToPage 0 with MaxPage
    // 12 gives 12.
    from_->SetText(IntToStr(std::max(d.FromPage(), d.MinPage())));
    to_->SetText(IntToStr(d.ToPage() > 0 ? d.ToPage() : d.MaxPage()));
    from_->OnChange = [this](TObject*) {
      // Typing a start page selects the range option; the focus test keeps text set by code from
      // doing so.
      if (from_->Focused()) some_->SetChecked(true);
    };

    auto* cl = Make<TLabel>(244, 64, 70, 13);
    cl->SetCaption("Počet &kopií:");
    copies_ = Make<TEdit>(318, 60, 50, 21);
    copies_->SetName("Copies");
    cl->SetFocusControl(copies_);
    DigitsOnly(copies_);
    copies_->SetText(IntToStr(d.Copies()));
    collate_ = Make<TCheckBox>(244, 92, 124, 17);
    collate_->SetCaption("&Kompletovat");
    collate_->SetChecked(d.Collate());

    auto* ok = Make<TButton>(212, 168, 75, 25);
    ok->SetCaption("OK");
    ok->SetDefault(true);
    // OK has no modal result of its own, so the form stays open until Confirm accepts the numbers.
    ok->OnClick = [this](TObject*) { Confirm(); };
    auto* cancel = Make<TButton>(293, 168, 75, 25);
    cancel->SetCaption("Storno");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    SetActiveControl(printer_);
  }

 private:
  // Checks the numbers and hands them to the dialog.
  void Confirm() {
    // Empty or unreadable text becomes 0 and fails the range check below.
    int copies = StrToIntDef(Trim(copies_->GetText()), 0);
    if (copies < 1 || copies > 999) {
      MessageDlg("Zadejte počet kopií od 1 do 999.", mtWarning, TMsgDlgButtons{mbOK});
      copies_->SetFocus();
      return;
    }
    int from = 0, to = 0;
    if (some_->Checked()) {
      // Unreadable text becomes -1, which the check rejects: as a start it is below lo, which is
      // at least 1, and as an end it is below any valid start. With pages 1 to 12, 5 to 3 is
      // refused too.
      from = StrToIntDef(Trim(from_->GetText()), -1);
      to = StrToIntDef(Trim(to_->GetText()), -1);
      int lo = std::max(1, dialog_.MinPage()), hi = dialog_.MaxPage();
      if (from < lo || to > hi || from > to) {
        MessageDlg(Format("Zadejte stránky od %d do %d.", lo, hi), mtWarning, TMsgDlgButtons{mbOK});
        from_->SetFocus();
        return;
      }
    }
    // Reached only after the checks have passed, so a refused entry changes nothing in the dialog.
    dialog_.SetPrinterIndex(printer_->ItemIndex());
    dialog_.SetCopies(copies);
    dialog_.SetCollate(collate_->Checked());
    dialog_.SetPrintRange(some_->Checked() ? prPageNums : prAllPages);
    // When all pages are chosen, the earlier FromPage and ToPage are kept.
    if (some_->Checked()) {
      dialog_.SetFromPage(from);
      dialog_.SetToPage(to);
    }
    SetModalResult(mrOk);
  }

  TPrintDialog& dialog_;
  TComboBox* printer_ = nullptr;
  TRadioButton *all_ = nullptr, *some_ = nullptr;
  TEdit *from_ = nullptr, *to_ = nullptr, *copies_ = nullptr;
  TCheckBox* collate_ = nullptr;
};

bool TPrintDialog::Execute() {
  // The provider fills the list only while it is empty; later calls reuse it. An index already set
  // by the caller takes precedence over the provider's default.
  if (printers_->Count() == 0 && Provider()) {
    int def = -1;
    Provider()(*printers_, def);
    if (printerIndex_ < 0) printerIndex_ = def;
  }
  if (printers_->Count() == 0) {
    MessageDlg("Není nainstalována žádná tiskárna.", mtError, TMsgDlgButtons{mbOK});
    return false;
  }
  std::unique_ptr<TPrintForm> form(new TPrintForm(*this));
  return ShowDialogForm(*form) == mrOk;
}
