#pragma once
// `TPrintDialog`: a modal form choosing the printer, the number of copies
// and the pages to print. The printers are the lines of Printers (filled by
// the caller, or by the provider the printing layer installs), the chosen
// one PrinterIndex. OK checks the numbers; without any printer the dialog
// says so and Execute gives false.

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/common_dialog.h"
#include "platform/rtl/string_list.h"

enum TPrintRange { prAllPages, prSelection, prPageNums };

class TPrintDialog : public TCommonDialog {
 public:
  explicit TPrintDialog(TComponent* AOwner);
  ~TPrintDialog() override;

  TStrings* Printers() const { return printers_.get(); }
  int PrinterIndex() const { return printerIndex_; }
  void SetPrinterIndex(int Value) { printerIndex_ = Value; }
  int Copies() const { return copies_; }
  void SetCopies(int Value) { copies_ = Value < 1 ? 1 : Value; }
  bool Collate() const { return collate_; }
  void SetCollate(bool Value) { collate_ = Value; }
  TPrintRange PrintRange() const { return printRange_; }
  void SetPrintRange(TPrintRange Value) { printRange_ = Value; }
  int FromPage() const { return fromPage_; }
  void SetFromPage(int Value) { fromPage_ = Value; }
  int ToPage() const { return toPage_; }
  void SetToPage(int Value) { toPage_ = Value; }
  // The pages that may be asked for; MaxPage 0: no page choice.
  int MinPage() const { return minPage_; }
  void SetMinPage(int Value) { minPage_ = Value; }
  int MaxPage() const { return maxPage_; }
  void SetMaxPage(int Value) { maxPage_ = Value; }

  bool Execute() override;

  // Fills the list of printers and tells the default one (its index, -1 for
  // none); used when Printers is empty at Execute.
  using TPrinterListProvider = std::function<void(TStrings& Printers, int& DefaultIndex)>;
  static void SetPrinterListProvider(TPrinterListProvider Provider);

 private:
  class TPrintForm;
  std::unique_ptr<TStringList> printers_;
  int printerIndex_ = -1;
  int copies_ = 1;
  bool collate_ = false;
  TPrintRange printRange_ = prAllPages;
  int fromPage_ = 0, toPage_ = 0, minPage_ = 0, maxPage_ = 0;
};
