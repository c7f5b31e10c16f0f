/*
 * Runs the open and save dialogs and matches file names against masks. Execute builds a form from
 * the dialog's properties, shows it modally and copies the file and filter back after an OK.
 * Inside the form, the folder list, the name field and the filter list meet in Confirm, which
 * either moves to another folder or mask, refuses with a message, or stores the path and closes.
 * The form holds a reference to the dialog, which must outlive it.
 */
#include "platform/gui/file_dialog.h"

#include <algorithm>
#include <memory>

#include "platform/gui/application.h"
#include "platform/gui/button.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/dialog_form.h"
#include "platform/gui/folder_list_box.h"
#include "platform/gui/form.h"
#include "platform/gui/label.h"
#include "platform/gui/message_dialog.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

namespace {

// "*" matches any run of characters, "?" one; case is not looked at.
bool Match(const std::string& name, std::size_t n, const std::string& mask, std::size_t m) {
  // A star tries each possible tail, the empty one included, and recurses for the rest of the
  // mask. For "*.pdf" and "a.pdf", taking nothing fails at "a" against ".", and taking "a" lets
  // the rest match.
  while (m < mask.size()) {
    char c = mask[m];
    if (c == '*') {
      for (std::size_t k = n; k <= name.size(); ++k)
        if (Match(name, k, mask, m + 1)) return true;
      return false;
    }
    if (n >= name.size()) return false;
    if (c != '?' && AnsiUpperChar(c) != AnsiUpperChar(name[n])) return false;
    ++n;
    ++m;
  }
  // The mask is used up, so the name must be too: "a.pdf" does not match "a.p".
  return n == name.size();
}

std::string WithSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A colon in second place counts as a drive, so "C:x" is not joined to the folder shown.
bool IsAbsolute(const std::string& path) {
  return !path.empty() &&
         (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

}  // namespace

// Tries the masks in turn, trimmed, so "*.pdf; *.txt" works. Empty ones are skipped, which means
// an empty list matches nothing.
bool MatchesMask(const std::string& FileName, const std::string& Masks) {
  std::size_t start = 0;
  while (start <= Masks.size()) {
    std::size_t end = Masks.find(';', start);
    if (end == std::string::npos) end = Masks.size();
    std::string mask = Trim(Masks.substr(start, end - start));
    // "*.*" is every file, also one without a ".".
    if (mask == "*.*" || (!mask.empty() && Match(FileName, 0, mask, 0))) return true;
    start = end + 1;
  }
  return false;
}

// The dialog's form: made for one Execute.
class TOpenDialog::TFileForm : public TDialogForm {
 public:
  TFileForm(TOpenDialog& dialog) : TDialogForm(Application), dialog_(dialog) {
    SetCaption(!dialog.Title().empty() ? dialog.Title()
               : dialog.Saving()       ? "Uložit jako"
                                       : "Otevřít");
    SetClientWidth(420);
    SetClientHeight(330);
    folderLabel_ = Make<TLabel>(12, 12, 396, 13);
    folderLabel_->SetAutoSize(false);
    list_ = Make<TFolderListBox>(12, 32, 396, 196);
    // Set before the first Enter below, so that the starting folder can reach the label too.
    list_->OnFolderChange = [this](TObject*) { folderLabel_->SetCaption(list_->Folder()); };
    list_->SetName("Files");
    auto* nameLabel = Make<TLabel>(12, 240, 90, 13);
    nameLabel->SetCaption("&Název souboru:");
    name_ = Make<TEdit>(110, 236, 298, 21);
    name_->SetName("FileName");
    nameLabel->SetFocusControl(name_);
    auto* typeLabel = Make<TLabel>(12, 268, 90, 13);
    typeLabel->SetCaption("&Typ souborů:");
    types_ = Make<TComboBox>(110, 264, 298, 21);
    types_->SetStyle(csDropDownList);
    typeLabel->SetFocusControl(types_);
    ok_ = Make<TButton>(252, 296, 75, 25);
    ok_->SetCaption(dialog.Saving() ? "&Uložit" : "&Otevřít");
    ok_->SetDefault(true);
    auto* cancel = Make<TButton>(333, 296, 75, 25);
    cancel->SetCaption("Storno");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);

    // The filters by pairs of description and masks.
    std::vector<std::string> parts;
    std::string f = dialog.Filter();
    // Empty pieces are kept, because dropping one would shift descriptions against masks. An empty
    // filter gives a single empty piece.
    for (std::size_t start = 0; start <= f.size();) {
      std::size_t end = f.find('|', start);
      if (end == std::string::npos) end = f.size();
      parts.push_back(f.substr(start, end - start));
      start = end + 1;
    }
    // Takes whole pairs; a last description without a mask is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
      types_->Items()->Add(parts[i]);
      masks_.push_back(parts[i + 1]);
    }
    // Keeps masks_ from being empty, which the clamp and the indexing below need.
    if (masks_.empty()) {
      types_->Items()->Add("Všechny soubory (*.*)");
      masks_.push_back("*.*");
    }
    types_->SetItemIndex(
        std::clamp(dialog.FilterIndex() - 1, 0, static_cast<int>(masks_.size()) - 1));
    mask_ = masks_[static_cast<std::size_t>(types_->ItemIndex())];

    std::string start = dialog.InitialDir();
    std::string file = WithSlashes(dialog.FileName());
    // The start folder is InitialDir, else the folder of FileName, else the current one, which
    // also replaces a folder that does not exist.
    if (start.empty() && !ExtractFilePath(file).empty()) start = ExtractFilePath(file);
    if (start.empty() || !DirectoryExists(start)) start = GetCurrentDir();
    name_->SetText(ExtractFileName(file));
    Enter(ExpandFileName(start));

    // These handlers are attached after the first filter and folder are in place, so the setup
    // cannot run them.
    list_->OnClick = [this](TObject*) { Picked(); };
    list_->OnDblClick = [this](TObject*) { Confirm(true); };
    types_->OnChange = [this](TObject*) {
      mask_ = masks_[static_cast<std::size_t>(std::max(0, types_->ItemIndex()))];
      Enter(Folder());
    };
    // With the focus in the list, OK acts on the chosen line as a double click does; otherwise the
    // name field decides.
    ok_->OnClick = [this](TObject*) { Confirm(list_->Focused()); };
    SetActiveControl(name_);
  }

  // The chosen file and filter, after an OK.
  std::string Chosen() const { return chosen_; }
  int ChosenFilter() const { return types_->ItemIndex() + 1; }

 private:
  void Enter(const std::string& folder) {
    // The mask goes in before the folder, so that the folder is set with the new mask already in
    // place.
    list_->SetMask(mask_);
    list_->SetFolder(folder);
  }
  std::string Folder() const { return list_->Folder(); }

  void Picked() {
    int i = list_->ItemIndex();
    // Folder lines leave the name field alone, so a name typed for saving survives while browsing.
    if (i >= 0 && !list_->IsFolderLine(i)) name_->SetText(list_->Items()->Strings(i));
  }

  // OK, Enter or a double click: a folder in the list opens; the typed
  // name is looked at.
  void Confirm(bool fromList) {
    int i = list_->ItemIndex();
    if (fromList && list_->IsFolderLine(i)) {
      Enter(list_->FolderOf(i));
      return;
    }
    std::string typed = WithSlashes(Trim(name_->GetText()));
    // With no name typed, a chosen file line stands in for it when the action came from the list.
    // Otherwise nothing happens and the dialog stays open.
    if (typed.empty()) {
      if (fromList && i >= 0) typed = list_->Items()->Strings(i);
      if (typed.empty()) return;
    }
    // The plain join relies on Folder() ending in a slash.
    std::string path = IsAbsolute(typed) ? typed : Folder() + typed;
    if (typed.find_first_of("*?") != std::string::npos) {
      // A mask: list what matches it.
      mask_ = ExtractFileName(typed);
      Enter(ExtractFilePath(ExpandFileName(path)));
      return;
    }
    path = ExpandFileName(path);
    // Tested before the default extension is added, so that "docs" opens the folder instead of
    // becoming "docs.pdf".
    if (DirectoryExists(path)) {
      Enter(path);
      name_->SetText("");
      return;
    }
    // Added before the checks below, so they look at the final name: "report" with "pdf" is tested
    // as "report.pdf", while "report.txt" stays as typed.
    if (ExtractFileExt(path).empty() && !dialog_.DefaultExt().empty())
      path += "." + dialog_.DefaultExt();
    const TOpenOptions options = dialog_.Options();
    std::string dir = ExtractFilePath(path);
    // Saving needs an existing folder whatever the options say; opening asks for it just with
    // ofPathMustExist.
    if ((options.Contains(ofPathMustExist) || dialog_.Saving()) && !DirectoryExists(dir)) {
      MessageDlg(Format("Složka %s neexistuje.", dir), mtWarning, TMsgDlgButtons{mbOK});
      return;
    }
    if (!dialog_.Saving() && options.Contains(ofFileMustExist) && !FileExists(path)) {
      MessageDlg(Format("Soubor %s nebyl nalezen.", path), mtWarning, TMsgDlgButtons{mbOK});
      return;
    }
    // The question is asked only if the earlier tests hold, and an answer other than Yes returns
    // to the dialog with the name still there.
    if (dialog_.Saving() && options.Contains(ofOverwritePrompt) && FileExists(path) &&
        MessageDlg(Format("Soubor %s již existuje.\nChcete jej nahradit?", path), mtConfirmation,
                   TMsgDlgButtons{mbYes, mbNo}) != mrYes)
      return;
    // Stored before the modal result is set, as Execute reads it once the form has closed with
    // mrOk.
    chosen_ = path;
    SetModalResult(mrOk);
  }

  TOpenDialog& dialog_;
  TLabel* folderLabel_ = nullptr;
  TFolderListBox* list_ = nullptr;
  TEdit* name_ = nullptr;
  TComboBox* types_ = nullptr;
  TButton* ok_ = nullptr;
  // Same order as the lines of types_, so the line index finds the mask.
  std::vector<std::string> masks_;
  // The mask in force: from the chosen filter, or typed by the user.
  std::string mask_;
  std::string chosen_;
};

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

// After a cancel the file name and filter index keep their earlier values.
bool TOpenDialog::Execute() {
  std::unique_ptr<TFileForm> form(new TFileForm(*this));
  if (ShowDialogForm(*form) != mrOk) return false;
  fileName_ = form->Chosen();
  filterIndex_ = form->ChosenFilter();
  return true;
}
