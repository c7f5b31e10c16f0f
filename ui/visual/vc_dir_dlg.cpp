// The folder-selection dialog.
#include "ui/visual/vc_dir_dlg.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

#include "platform/gui/directory_list_box.h"
#include "platform/gui/input_query.h"
#include "platform/gui/label.h"
#include "platform/gui/message_dialog.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "ui/visual/vc_button.h"
#include "ui/visual/vc_form_fill.h"
#include "ui/visual/vc_label.h"
#include "ui/visual/vc_string_utils.h"
#include "ui/visual/vc_utils.h"

namespace {

// The form owns the control through the constructor argument and destroys it with itself, so the
// returned pointer must not be deleted or used after the form is gone.
template <class T>
T* Place(TForm* form, int x, int y, int w, int h) {
  auto* c = new T(form);
  c->SetParent(form);
  c->SetBounds(x, y, w, h);
  return c;
}

}  // namespace

// The unique_ptr owns the form and the form owns everything placed on it, so all the raw pointers
// below end with this call. True is returned for mrOk alone, and Path is written only then.
bool TVcDirDlg::Execute() {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetBorderStyle(bsDialog);
  form->Font()->SetName("MS Sans Serif");
  form->Font()->SetHeight(-12);
  form->Font()->SetColor(clWindowText);
  form->FontChanged();

  auto* ok = Place<TVcButton>(form.get(), 302, 20, 86, 24);
  ok->SetName("OKButton");
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = Place<TVcButton>(form.get(), 302, 47, 86, 24);
  cancel->SetName("CancelButton");
  cancel->SetCaption("Storno");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  auto* extra = Place<TVcButton>(form.get(), 302, 81, 86, 24);
  extra->SetName("CustomButton");
  extra->SetVisible(false);
  auto* newDir = Place<TVcButton>(form.get(), 302, 225, 86, 24);
  newDir->SetName("NewFolderButton");
  newDir->SetVisible(false);
  if (AllowNewDir) {
    newDir->SetCaption(NewFolderCaption);
    newDir->SetVisible(true);
    newDir->OnClick = [this](TObject* s) { NewFolderClick(s); };
  }
  auto* folderLabel = Place<TLabel>(form.get(), 35, 5, 186, 13);
  folderLabel->SetName("FolderLabel");
  folderLabel->SetAutoSize(false);
  folderLabel->Font()->SetColor(0x800000);
  folderLabel->FontChanged();
  folderLabel->SetTransparent(true);
  folderLabel->SetVisible(ShowLabelDir);
  auto* drive = Place<TDriveComboBox>(form.get(), 6, 267, 290, 19);
  drive->SetName("DriveBox");
  auto* driveCaption = Place<TLabel>(form.get(), 8, 253, 3, 10);
  driveCaption->SetCaption(DriveCaption);
  driveCaption->SetTransparent(true);
  driveCaption->SetFocusControl(drive);
  auto* list = Place<TDirectoryListBox>(form.get(), 6, 20, 290, 229);
  list->SetName("DirList");
  list->SetItemHeight(17);
  list->SetDirLabel(folderLabel);
  drive->DirList = list;
  auto* pathCaption = Place<TVcSimpleLabel>(form.get(), 6, 5, 3, 10);
  pathCaption->SetCaption(PathCaption);
  pathCaption->SetFocusControl(list);
  // The styler and the background both start disabled. ShowDialogForm enables the styler when
  // CaptionFill is set and the background when an image list is set.
  auto* styler = new TVcFormStyler(form.get());
  styler->SetEnabled(false);
  styler->SetOptions(TVcFormStyleOptions{fsAdjustRect, fsUseDefaultFont, fsUseFormCaption});
  auto* back = new TVcBack(form.get());
  back->SetEnabled(false);
  // Tab order: the list, the drive box, OK, Cancel, the extra button, the
  // new-folder button.
  list->SetTabOrder(0);
  drive->SetTabOrder(1);
  ok->SetTabOrder(2);
  cancel->SetTabOrder(3);
  extra->SetTabOrder(4);
  newDir->SetTabOrder(5);
  // The client size follows from the outermost controls: with the bounds given above, 302 + 86 + 7
  // = 395 wide and 267 + 19 + 6 = 292 high.
  form->SetClientWidth(ok->Left() + ok->Width() + 7);
  form->SetClientHeight(drive->Top() + drive->Height() + 6);
  drive->OnChange = [drive, list](TObject*) {
    try {
      list->SetDrive(drive->Drive());
    } catch (const Exception&) {
      // The list keeps its folder.
    }
  };
  if (ShowHints && Hints()->Count() > 0) {
    form->SetShowHint(true);
    // Hints are matched by position in this order, which is not the tab order. With fewer than six
    // hints the remaining controls get none; further ones are ignored.
    TControl* byPlace[] = {ok, extra, cancel, list, drive, newDir};
    for (int i = 0; i < 6 && i < Hints()->Count(); ++i) {
      byPlace[i]->SetHint(Hints()->Strings(i));
      byPlace[i]->SetShowHint(true);
    }
  }
  // InitialDir wins over Path, and with both empty the current folder is used. A folder the list
  // refuses also falls back to the current one.
  std::string start = !InitialDir.empty() ? InitialDir : Path;
  try {
    list->SetDirectory(start.empty() ? GetCurrentDir() : start);
  } catch (const Exception&) {
    list->SetDirectory(GetCurrentDir());
  }
  // The drive box follows only a path with something after the colon: "C:\Temp" selects C, while
  // "C:" alone, two characters long, does not.
  if (start.size() > 2 && start[1] == ':') drive->SetDrive(start[0]);
  form->SetActiveControl(list);
  // Set just before showing and reset on both ways out, because NewFolderClick does nothing while
  // they are null and they would dangle once the form is destroyed.
  dirList_ = list;
  driveBox_ = drive;
  TModalResult result = mrNone;
  try {
    result = ShowDialogForm(form.get(), nullptr, "Select Path...", back, styler, extra);
  } catch (...) {
    dirList_ = nullptr;
    driveBox_ = nullptr;
    throw;
  }
  if (result == mrOk) {
    // The folder is read while the form still exists. The conversions take unsigned char because
    // tolower and toupper are undefined for negative values, which a plain char above 127 can
    // have.
    std::string p = list->Directory();
    if (CharCase == ccLowerCase)
      std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::tolower(c); });
    if (CharCase == ccUpperCase)
      std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::toupper(c); });
    Path = p;
  }
  dirList_ = nullptr;
  driveBox_ = nullptr;
  return result == mrOk;
}

void TVcDirDlg::NewFolderClick(TObject*) {
  if (!dirList_ || !driveBox_ || dirList_->ItemIndex() < 0) return;
  std::string highlighted;
  try {
    // The highlighted item serves the prompt only, shortened by ShortenPath with a limit of 36.
    // The new folder itself is made under Directory().
    highlighted = dirList_->GetItemPath(dirList_->ItemIndex());
  } catch (const Exception&) {
    return;
  }
  const std::string prompt = NamePrompt + " (" + ShortenPath(highlighted, 36) + ")";
  // The default "&New Folder" becomes " New Folder" and, trimmed, "New Folder".
  const std::string caption = TrimText(ReplaceChar(NewFolderCaption, '&', ' '));
  std::string name;
  if (!InputQuery(caption, prompt, name) || IsBlank(name)) return;
  const std::string folder = AppendBackslash(dirList_->Directory()) + name;
  // A name is one folder: a separator in it would reach into another one.
  const bool separator = name.find('/') != std::string::npos;
  // A name with a separator never reaches CreateDir, so errno would say nothing about it and
  // EINVAL is reported in its place.
  const bool made = !separator && CreateDir(folder);
  if (!made) {
    FolderErrorName = name;
    FolderErrorCode = separator ? EINVAL : errno;
    if (OnFolderError) OnFolderError(this);
    else MessageBox(0, "IO-Error!\rCould not create folder.", "", MB_OK | MB_ICONWARNING);
    return;
  }
  // Moving the list into the new folder makes it the one that OK returns.
  dirList_->SetDirectory(folder);
  dirList_->Rescan();
}
