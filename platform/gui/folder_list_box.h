#pragma once
// `TFolderListBox`: the list of the file and folder dialogs: "[..]" (up),
// the sub-folders of a folder in brackets, then (with a mask) its files
// that match, each group in the system's order. Hidden names (".x") are
// left out. Folders are system paths with a trailing "/".

#include <string>

#include "platform/gui/list_box.h"

class TFolderListBox : public TCustomListBox {
 public:
  explicit TFolderListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

  const std::string& Folder() const { return folder_; }
  // Lists `Value` (made absolute); OnFolderChange follows.
  void SetFolder(const std::string& Value);
  // Files shown: "" for none, else masks as MatchesMask takes them.
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& Value);
  // Whether line `Index` is a folder ("[..]" included), and its path.
  bool IsFolderLine(int Index) const;
  std::string FolderOf(int Index) const;

  TNotifyEvent OnFolderChange;

 private:
  std::string folder_;
  std::string mask_;
};
