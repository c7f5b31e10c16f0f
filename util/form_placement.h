#pragma once
// `TFormPlacement`: a component dropped on a form that keeps the form's
// window placement (normal rectangle, minimised and maximised positions,
// show state, active control) in one section of an ini file (or one key of
// the registry), writes it when the form closes and reads it back when the
// form is shown. It also reads and writes single values in its section,
// which makes it the programs' general ini reader (point IniFileName and
// IniSection at any file and section for a few reads, then set both back
// to empty). Through a window hook on its form it can lock the form's size
// and hold the form within size limits.
//
// Keys of a section: "FormVersion" (every save), then with fpState or
// fpPosition "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos(WxH)",
// "MinMaxPos", "NormPos(WxH)", "NormPos" (WxH: the screen size, so a section
// keeps the last placement per screen size and the last of any size) and
// "Visible", and with fpActiveControl "ActiveControl".
//
// Values written to an ini file come back exactly as written, whatever the
// user typed (see IniQuotedValue). A save goes to an ini file in one update
// block of the platform's TIniFile: the file is replaced once, whole, with
// all the keys of the save, and a save that fails leaves it as it was.
//
// Thread rule: user-interface thread only.

#include <memory>
#include <string>

#include "platform/gui/form.h"
#include "platform/rtl/classes.h"

class TCustomIniFile;
class TFormPlacement;
class TWindowHook;

enum TPlacementOption { fpState, fpPosition, fpActiveControl };
using TPlacementOptions = TSet<TPlacementOption>;
enum TPlacementRegRoot {
  prCurrentUser,
  prLocalMachine,
  prCurrentConfig,
  prClassesRoot,
  prUsers,
  prDynData
};

// The size limits applied to the form through the window hook: each
// non-zero value overrides its field of the form's MINMAXINFO.
class TWinMinMaxInfo : public TPersistent {
 public:
  explicit TWinMinMaxInfo(TFormPlacement* Owner) : owner_(Owner) {}

  int MaxPosLeft() const { return maxPosLeft_; }
  int MaxPosTop() const { return maxPosTop_; }
  int MaxSizeWidth() const { return maxSizeWidth_; }
  int MaxSizeHeight() const { return maxSizeHeight_; }
  int MaxTrackWidth() const { return maxTrackWidth_; }
  int MaxTrackHeight() const { return maxTrackHeight_; }
  int MinTrackWidth() const { return minTrackWidth_; }
  int MinTrackHeight() const { return minTrackHeight_; }
  void SetMaxPosLeft(int Value) { Set(maxPosLeft_, Value); }
  void SetMaxPosTop(int Value) { Set(maxPosTop_, Value); }
  void SetMaxSizeWidth(int Value) { Set(maxSizeWidth_, Value); }
  void SetMaxSizeHeight(int Value) { Set(maxSizeHeight_, Value); }
  void SetMaxTrackWidth(int Value) { Set(maxTrackWidth_, Value); }
  void SetMaxTrackHeight(int Value) { Set(maxTrackHeight_, Value); }
  void SetMinTrackWidth(int Value) { Set(minTrackWidth_, Value); }
  void SetMinTrackHeight(int Value) { Set(minTrackHeight_, Value); }

  // All eight values are 0.
  bool DefaultMinMaxInfo() const;
  // Copies another TWinMinMaxInfo (other sources go to TPersistent).
  void Assign(TPersistent* Source) override;

 private:
  void Set(int& Field, int Value);
  TFormPlacement* owner_;
  int maxPosLeft_ = 0, maxPosTop_ = 0, maxSizeWidth_ = 0, maxSizeHeight_ = 0;
  int maxTrackWidth_ = 0, maxTrackHeight_ = 0, minTrackWidth_ = 0, minTrackHeight_ = 0;
};

class TFormPlacement : public TComponent {
 public:
  // Options start as [fpState, fpPosition] on a form, else empty.
  explicit TFormPlacement(TComponent* AOwner);
  // Closes the storage, detaches the hook and gives the form its own
  // OnShow, OnCloseQuery and OnDestroy handlers back.
  ~TFormPlacement() override;

  // When false, showing, closing and destroying the form neither restore
  // nor save.
  bool Active() const { return active_; }
  void SetActive(bool Value) { active_ = Value; }
  // The file (or registry key) as set; "" means the default.
  const std::string& IniFileName() const { return iniFileName_; }
  void SetIniFileName(const std::string& Value) { iniFileName_ = Value; }
  // The section as set; "" means the default.
  const std::string& IniSection() const { return iniSection_; }
  void SetIniSection(const std::string& Value) { iniSection_ = Value; }
  TWinMinMaxInfo* MinMaxInfo() const { return minMaxInfo_.get(); }
  void SetMinMaxInfo(TWinMinMaxInfo* Value) { minMaxInfo_->Assign(Value); }
  TPlacementOptions Options() const { return options_; }
  void SetOptions(TPlacementOptions Value) { options_ = Value; }
  // Locks the form's size: no resizing, no maximising.
  bool PreventResize() const { return preventResize_; }
  void SetPreventResize(bool Value);
  TPlacementRegRoot RegistryRoot() const { return registryRoot_; }
  void SetRegistryRoot(TPlacementRegRoot Value) { registryRoot_ = Value; }
  bool UseRegistry() const { return useRegistry_; }
  void SetUseRegistry(bool Value) { useRegistry_ = Value; }
  // Stored data is restored only when its "FormVersion" is at least this.
  int Version() const { return version_; }
  void SetVersion(int Value) { version_ = Value; }

  TNotifyEvent OnSavePlacement;
  TNotifyEvent OnRestorePlacement;

  // The file (or registry key) and the section in use now.
  std::string CurrentFileName() const;
  std::string CurrentSection() const;

  // Single values of the current section. Outside a save or restore each
  // call opens the storage (read-only for reads), does its one read or
  // write and closes it again. Writes raise EIniFileException (or
  // ERegistryException) when they cannot be done.
  std::string ReadString(const std::string& Ident, const std::string& Default);
  void WriteString(const std::string& Ident, const std::string& Value);
  int ReadInteger(const std::string& Ident, int Default);
  void WriteInteger(const std::string& Ident, int Value);

  // The whole save: only after a restore (or while not Active), so a form
  // that was never shown never overwrites its stored data.
  void SaveToStorage();
  // The whole restore, when the stored "FormVersion" is at least Version.
  void RestoreFromStorage();

  virtual void WritePlacement();
  virtual void ReadPlacement();
  virtual std::string ReadSectionValue(const std::string& Section, const std::string& Ident,
                                       const std::string& Default);
  virtual void WriteSectionValue(const std::string& Section, const std::string& Ident,
                                 const std::string& Value);

 protected:
  // Takes over the form's OnShow, OnCloseQuery and OnDestroy when the
  // placement was read with its form.
  void Loaded() override;
  // The owner as a form, or null.
  TForm* Form() const;
  // The open storage object (between OpenStorage and CloseStorage), or null.
  TCustomIniFile* Storage() const { return storage_.get(); }
  void OpenStorage(bool ReadOnly);
  void CloseStorage();
  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  void SetRestored() { restored_ = true; }

 private:
  friend class TWinMinMaxInfo;
  // Runs `Work` with the storage open: the open one, or one opened for it.
  template <class Work>
  auto WithStorage(bool ReadOnly, Work&& work);
  void MinMaxInfoModified();
  void UpdatePlacement();
  void UpdateHook();
  void UpdateBorderIcons();
  void HandleFormMessage(TMessage& Msg);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormDestroy(TObject* Sender);

  bool active_ = true;
  std::string iniFileName_;
  std::string iniSection_;
  std::unique_ptr<TWinMinMaxInfo> minMaxInfo_;
  TPlacementOptions options_;
  bool preventResize_ = false;
  TPlacementRegRoot registryRoot_ = prCurrentUser;
  bool useRegistry_ = false;
  int version_ = 0;

  std::unique_ptr<TCustomIniFile> storage_;
  std::unique_ptr<TWindowHook> hook_;
  bool eventsTaken_ = false;
  std::string ownerSection_;
  TNotifyEvent savedShow_;
  TCloseQueryEvent savedCloseQuery_;
  TNotifyEvent savedDestroy_;
  bool restored_ = false;
  bool saved_ = false;
  bool destroying_ = false;
  bool defMaximize_ = false;
};

// The default section of a component: "" for none; a form's class name; for
// a control, its parent form's class name followed by its name (without a
// parent form, its parent's name and its name); for another component of a
// form "<form class>.<name>"; otherwise the component's name.
std::string DefaultSectionName(TComponent* Component);
// The program file's name with the extension ".INI".
std::string DefaultIniFileName();
// "Software\" and the program file's name without extension.
std::string DefaultRegistryKey();

// Reads and writes of an open storage object: the registry's own for a
// registry ini object, the ini file's otherwise; with no object a read gives
// the default and a write does nothing. On an ini file a string is written
// so that it reads back exactly (IniQuotedValue).
std::string StorageReadString(TCustomIniFile* Storage, const std::string& Section,
                              const std::string& Ident, const std::string& Default);
void StorageWriteString(TCustomIniFile* Storage, const std::string& Section,
                        const std::string& Ident, const std::string& Value);
int StorageReadInteger(TCustomIniFile* Storage, const std::string& Section,
                       const std::string& Ident, int Default);
void StorageWriteInteger(TCustomIniFile* Storage, const std::string& Section,
                         const std::string& Ident, int Value);

// Writes the form's placement keys into the section.
void WriteWindowPlacement(TForm* Form, TCustomIniFile* Storage, const std::string& Section);
// Applies the stored position (LoadPosition) and show state (LoadState) to
// the form. The position is taken only when it was stored at the screen's
// present pixels per inch; a form whose border cannot be sized keeps its
// size and takes only the stored left and top. A stored rectangle is made
// no larger than the screen with its frame and is moved onto the screen
// when it lies wholly off it; coordinates beyond a million pixels are taken
// for a damaged file and ignored.
void ReadWindowPlacement(TForm* Form, TCustomIniFile* Storage, const std::string& Section,
                         bool LoadPosition, bool LoadState);
