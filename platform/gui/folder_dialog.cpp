/*
 * Lets the user choose a folder, and create one if that is allowed. Execute shows a form built
 * from the dialog's properties and takes over its path after an OK; SelectDirectory wraps this in
 * a single call. In the form, Open and Create move the folder list, whose change handler updates
 * the path label, and Confirm turns the list's state into the result.
 */
#include "platform/gui/folder_dialog.h"

#include <memory>

#include "platform/gui/application.h"
#include "platform/gui/button.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/dialog_form.h"
#include "platform/gui/folder_list_box.h"
#include "platform/gui/form.h"
#include "platform/gui/label.h"
#include "platform/gui/message_dialog.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

class TFolderDialog::TFolderForm : public TDialogForm {
 public:
  explicit TFolderForm(TFolderDialog& dialog) : TDialogForm(Application) {
    SetCaption(!dialog.Title().empty() ? dialog.Title() : "Vybrat složku");
    // Without this option name_ stays null; Create, which uses it, is reached just from the button
    // made in the same branch.
    const bool makeNew = dialog.AllowNewDir();
    SetClientWidth(360);
    SetClientHeight(makeNew ? 330 : 296);
    path_ = Make<TLabel>(12, 12, 336, 13);
    path_->SetAutoSize(false);
    // An "&" in a folder name is shown as it is instead of underlining the next letter.
    path_->SetShowAccelChar(false);
    list_ = Make<TFolderListBox>(12, 32, 336, 222);
    list_->SetName("Folders");
    list_->OnFolderChange = [this](TObject*) { path_->SetCaption(list_->Folder()); };
    list_->OnDblClick = [this](TObject*) { Open(); };
    int y = 264;
    if (makeNew) {
      auto* label = Make<TLabel>(12, y + 4, 80, 13);
      label->SetCaption("&Nová složka:");
      name_ = Make<TEdit>(96, y, 166, 21);
      name_->SetName("NewFolder");
      label->SetFocusControl(name_);
      auto* create = Make<TButton>(270, y - 2, 78, 25);
      create->SetCaption("&Vytvořit");
      create->OnClick = [this](TObject*) { Create(); };
      // Moves the buttons below the extra row: they end at 298 + 25 = 323 of 330, or without the
      // row at 264 + 25 = 289 of 296, a margin of 7 both times.
      y += 34;
    }
    auto* ok = Make<TButton>(192, y, 75, 25);
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->OnClick = [this](TObject*) { Confirm(); };
    auto* cancel = Make<TButton>(273, y, 75, 25);
    cancel->SetCaption("Storno");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    // InitialDir comes before the last Path; a missing folder falls back to the current one.
    std::string start = dialog.InitialDir().empty() ? dialog.Path() : dialog.InitialDir();
    if (start.empty() || !DirectoryExists(start)) start = GetCurrentDir();
    list_->SetFolder(start);
    SetActiveControl(list_);
  }

  std::string Chosen() const { return chosen_; }

 private:
  void Open() {
    int i = list_->ItemIndex();
    if (list_->IsFolderLine(i)) list_->SetFolder(list_->FolderOf(i));
  }
  // Enter in the list opens the folder chosen there; OK elsewhere takes it.
  void Confirm() {
    int i = list_->ItemIndex();
    // Only "[..]" is opened from here. Another folder line is taken as the result even when the
    // list has the focus; a double click opens it.
    if (list_->Focused() && i >= 0 && list_->Items()->Strings(i) == "[..]") {
      Open();
      return;
    }
    // In "/home/" with "docs" chosen the result is FolderOf that line; with "[..]" or no folder
    // line chosen it is the folder shown.
    chosen_ = list_->IsFolderLine(i) && list_->Items()->Strings(i) != "[..]" ? list_->FolderOf(i)
                                                                             : list_->Folder();
    SetModalResult(mrOk);
  }
  void Create() {
    std::string name = Trim(name_->GetText());
    // Refusing separators keeps the new folder directly inside the one shown.
    if (name.empty() || name.find_first_of("/\\:*?\"<>|") != std::string::npos) {
      MessageDlg("Zadejte název složky bez znaků / \\ : * ? \" < > |.", mtWarning,
                 TMsgDlgButtons{mbOK});
      return;
    }
    std::string path = list_->Folder() + name;
    // A folder that already exists is no error; it is simply entered.
    if (!DirectoryExists(path) && !CreateDir(path)) {
      MessageDlg("Složku " + path + " nelze vytvořit.", mtError, TMsgDlgButtons{mbOK});
      return;
    }
    name_->SetText("");
    // Enters the folder, so that OK can take it without choosing a line.
    list_->SetFolder(path);
  }

  TLabel* path_ = nullptr;
  TFolderListBox* list_ = nullptr;
  TEdit* name_ = nullptr;
  std::string chosen_;
};

bool TFolderDialog::Execute() {
  std::unique_ptr<TFolderForm> form(new TFolderForm(*this));
  if (ShowDialogForm(*form) != mrOk) return false;
  path_ = form->Chosen();
  return true;
}

// `Directory` is both the starting folder and the result, and keeps its value when the user
// cancels.
bool SelectDirectory(const std::string& Caption, std::string& Directory, bool AllowNewDir) {
  TFolderDialog dialog(nullptr);
  dialog.SetTitle(Caption);
  dialog.SetInitialDir(Directory);
  dialog.SetAllowNewDir(AllowNewDir);
  if (!dialog.Execute()) return false;
  Directory = dialog.Path();
  return true;
}
