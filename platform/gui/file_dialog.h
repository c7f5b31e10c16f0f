#pragma once
// File dialogs: `TOpenDialog` and `TSaveDialog` show a modal form with the
// folder, its sub-folders and the files that match the chosen filter, a
// file name field and the filter list. Folders open with a double click or
// Enter ("[..]" goes up); a typed name may be a file (relative to the folder
// shown, or a whole path), a folder to go to, or a mask ("*.pdf") to list.
// Names are system paths (cp1250, "/" separators; "\" is taken too).

#include <string>
#include <vector>

#include "platform/gui/common_dialog.h"

enum TOpenOption {
  ofOverwritePrompt,  // saving over an existing file asks first
  ofFileMustExist,    // opening refuses a file that does not exist
  ofPathMustExist,    // the file's folder must exist
  ofNoChangeDir,      // kept for form descriptions: the current folder never changes
  ofHideReadOnly,
};
using TOpenOptions = TSet<TOpenOption>;

// Whether a file name matches a mask of "*" and "?" (regardless of case);
// several masks may be given, separated by ";".
bool MatchesMask(const std::string& FileName, const std::string& Masks);

class TOpenDialog : public TCommonDialog {
 public:
  explicit TOpenDialog(TComponent* AOwner);

  // The chosen file (a whole path after Execute); its folder is where the
  // dialog starts when InitialDir is empty.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& Value) { fileName_ = Value; }
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& Value) { initialDir_ = Value; }
  // "PDF (*.pdf)|*.pdf|All files|*.*": descriptions and masks by pairs.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& Value) { filter_ = Value; }
  // The filter chosen (1 for the first).
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int Value) { filterIndex_ = Value; }
  // Added to a name typed without an extension (without the ".").
  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& Value) { defaultExt_ = Value; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions Value) { options_ = Value; }

  bool Execute() override;

 protected:
  // Saving (TSaveDialog) or opening.
  virtual bool Saving() const { return false; }

 private:
  class TFileForm;
  std::string fileName_;
  std::string initialDir_;
  std::string filter_;
  int filterIndex_ = 1;
  std::string defaultExt_;
  TOpenOptions options_{ofHideReadOnly};
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

 protected:
  bool Saving() const override { return true; }
};
