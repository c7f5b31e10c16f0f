#pragma once
// The folder tree of the folder-selection dialogs:
// - `TDirectoryListBox` shows the path of the current folder from the root
//   down, one folder a line, each indented by its depth, and below it the
//   sub-folders of the current folder (hidden ones left out, in the
//   system's order). A double click or Enter on a line opens that folder;
//   the chosen (highlighted) line's folder is GetItemPath(ItemIndex()).
//   DirLabel, when set, shows the current folder. Folders are system paths
//   without a trailing "/" (the root is "/").
// - `TDriveComboBox` chooses the drive of a directory list; this system
//   has one, "/", whose drive letter is '/'.
//
// Thread rule: user-interface thread only. SetDirectory raises
// EInOutError "Folder not found: %s" for a folder that does not exist.

#include <string>
#include <vector>

#include "platform/gui/combo_box.h"
#include "platform/gui/list_box.h"

class TLabel;

class TDirectoryListBox : public TCustomListBox {
 public:
  explicit TDirectoryListBox(TComponent* AOwner);

  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& Value);
  // The folder of a line ("" outside the list).
  std::string GetItemPath(int Index) const;
  // Reads the current folder again.
  void Rescan();
  // The drive of the current folder.
  char Drive() const { return '/'; }
  // Only this system's one drive is accepted.
  void SetDrive(char Value);
  TLabel* DirLabel() const { return dirLabel_; }
  void SetDirLabel(TLabel* Value);

  TNotifyEvent OnChange;

 protected:
  void DblClick() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ReadDirectory();

  std::string directory_;
  std::vector<std::string> paths_;  // the folder of each line
  std::vector<int> levels_;         // the indent of each line
  TLabel* dirLabel_ = nullptr;
};

class TDriveComboBox : public TCustomComboBox {
 public:
  explicit TDriveComboBox(TComponent* AOwner);
  char Drive() const { return drive_; }
  // Only the drives listed are taken.
  void SetDrive(char Value);
  TDirectoryListBox* DirList = nullptr;

 private:
  char drive_ = '/';
};
