#pragma once
// The folder dialog: `TFolderDialog` shows a modal form with a folder's
// sub-folders ("[..]" goes up; a double click or Enter opens one), the
// path of the folder chosen, and, with AllowNewDir, a field and a button
// that make a new folder there. OK takes the folder chosen in the list, or
// the one shown. Paths are system paths.

#include <string>

#include "platform/gui/common_dialog.h"

class TFolderDialog : public TCommonDialog {
 public:
  explicit TFolderDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

  // Where the dialog starts (the current folder when empty or missing).
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& Value) { initialDir_ = Value; }
  // The folder confirmed last (with a trailing "/").
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& Value) { path_ = Value; }
  bool AllowNewDir() const { return allowNewDir_; }
  void SetAllowNewDir(bool Value) { allowNewDir_ = Value; }

  bool Execute() override;

 private:
  class TFolderForm;
  std::string initialDir_;
  std::string path_;
  bool allowNewDir_ = false;
};

// Asks for a folder starting at `Directory`; true and the folder in
// `Directory` when one was confirmed.
bool SelectDirectory(const std::string& Caption, std::string& Directory, bool AllowNewDir = false);
