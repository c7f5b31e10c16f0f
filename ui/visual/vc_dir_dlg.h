#pragma once
// `TVcDirDlg`: the dialog that lets the user choose a folder. Each Execute
// builds a small form: the folder tree, the drive box, the path captions,
// OK and Cancel, the optional extra button and, with AllowNewDir, a button
// that makes a new sub-folder of the folder shown (its name asked for in
// an input dialog; a blank name does nothing; a folder that cannot be made
// shows "IO-Error!" + CR + "Could not create folder." or fires
// OnFolderError, and the dialog stays open). OK returns the folder shown in
// Path (in the case CharCase asks for); anything else leaves Path as it
// was.
//
// Thread rule: user-interface thread only.

#include <string>

#include "ui/visual/vc_dialog.h"

class TDirectoryListBox;
class TDriveComboBox;

enum TVcCharCase { ccNormal, ccLowerCase, ccUpperCase };

class TVcDirDlg : public TVcBaseDialog {
 public:
  explicit TVcDirDlg(TComponent* AOwner) : TVcBaseDialog(AOwner) {}

  bool AllowNewDir = false;
  TVcCharCase CharCase = ccNormal;
  std::string InitialDir;
  std::string Path;
  bool ShowLabelDir = false;
  TNotifyEvent OnFolderError;
  // While OnFolderError runs: the name typed for the new folder and the
  // system's error number of the failure (EINVAL for a name with "/").
  std::string FolderErrorName;
  int FolderErrorCode = 0;
  // The texts of the form, for a program in another language: the path and
  // drive captions, the new-folder button (its name dialog is captioned with
  // it, "&" left out) and the name dialog's prompt before the folder.
  std::string PathCaption = "&Path:";
  std::string DriveCaption = "&Drive:";
  std::string NewFolderCaption = "&New Folder";
  std::string NamePrompt = "Name:";

  bool Execute() override;

  // While a form is shown: its folder list and drive box (else null).
  TDirectoryListBox* DirList() const { return dirList_; }
  TDriveComboBox* DriveBox() const { return driveBox_; }
  // The new-folder button's action.
  void NewFolderClick(TObject* Sender);

 private:
  TDirectoryListBox* dirList_ = nullptr;
  TDriveComboBox* driveBox_ = nullptr;
};
