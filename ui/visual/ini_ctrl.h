#pragma once
// `TVcIniCtrl`: where the controls of the set keep their settings: string
// values by section and ident, in an ini file or in the registry,
// optionally in per-user sections and optionally scrambled. Each call opens
// its store, does its one access and closes it again; only the last
// section asked for is remembered, so that a blank section repeats it.
//
// Where: the ini file is IniFile (the program's name with ".INI" when
// empty) in the folder of IniPrefix; the registry key is RegPath under
// RegRoot, or the application's registry path (vc_application.h) when
// RegPath is blank. Target itAuto, the default, means the registry.
//
// Errors of the ini file and the registry (a key that cannot be made for
// writing, a file that cannot be written) pass to the caller.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/registry.h"
#include "ui/visual/vc_component.h"
#include "ui/visual/vc_utils.h"

// Where a control takes its ini control from: one it is linked to, the
// application's, or none (only its own events).
enum TVcIniUse : std::uint8_t { ioUseLink, ioUseGlobal, ioNone };
enum TVcRegRootKey : std::uint8_t {
  rpClassesRoot,
  rpCurrentUser,
  rpLocalMachine,
  rpUsers,
  rpCurrentConfig,
  rpDynData
};
enum TVcIniTarget : std::uint8_t { itIniFile, itRegistry, itAuto };
enum TVcIniCryptMode : std::uint8_t { icmKey, icmTextKey, icmCustom };
using TVcIniCryptEvent = std::function<void(TObject* Sender, std::string& Data)>;

const std::vector<std::string>& RegRootKeyNames();
const std::vector<std::string>& IniTargetNames();
const std::vector<std::string>& IniCryptModeNames();
HKEY RegRootKeyHandle(TVcRegRootKey Root);

class TVcIniCtrl : public TVcCustomComponent {
 public:
  static constexpr std::uint16_t kDefaultEncKey = 60917;

  explicit TVcIniCtrl(TComponent* AOwner);

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default);
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void DeleteKey(const std::string& Section, const std::string& Ident);

  // The ini file's path, the registry key's path (with its trailing "\"),
  // and the store's name for a section (which becomes the last one used).
  std::string GetIniFileName() const;
  std::string GetRegistryKey() const;
  std::string GetSectionName(const std::string& Section);
  // The registry for itRegistry and itAuto.
  bool UsesRegistry() const { return target_ != itIniFile; }

  virtual std::string GetNetUserName();
  virtual std::string EncodeString(const std::string& Value);
  virtual std::string DecodeString(const std::string& Stored);

  bool AlphaCounter() const { return alphaCounter_; }
  // Switching on lowers MaxEntries to 26.
  void SetAlphaCounter(bool Value);
  bool Common() const { return common_; }
  void SetCommon(bool Value) { SetField(common_, Value); }
  const std::string& IniFile() const { return iniFile_; }
  // A name without an extension gets ".INI".
  void SetIniFile(const std::string& Value);
  TVcPathPrefix IniPrefix() const { return iniPrefix_; }
  void SetIniPrefix(TVcPathPrefix Value) { SetField(iniPrefix_, Value); }
  std::uint8_t MaxEntries() const { return maxEntries_; }
  // Above 26 is refused while AlphaCounter is on.
  void SetMaxEntries(std::uint8_t Value);
  bool NetUser() const { return netUser_; }
  // Switching on takes the login name as User.
  void SetNetUser(bool Value);
  const std::string& User() const { return user_; }
  void SetUser(const std::string& Value) { SetField(user_, Value); }
  const std::string& RegPath() const { return regPath_; }
  void SetRegPath(const std::string& Value) { SetField(regPath_, Value); }
  TVcRegRootKey RegRoot() const { return regRoot_; }
  void SetRegRoot(TVcRegRootKey Value) { SetField(regRoot_, Value); }
  TVcIniTarget Target() const { return target_; }
  void SetTarget(TVcIniTarget Value) { SetField(target_, Value); }
  std::uint16_t EncKey() const { return encKey_; }
  void SetEncKey(std::uint16_t Value) { SetField(encKey_, Value); }
  bool Encoded() const { return encoded_; }
  void SetEncoded(bool Value) { SetField(encoded_, Value); }
  TVcIniCryptMode CryptMode() const { return cryptMode_; }
  void SetCryptMode(TVcIniCryptMode Value) { SetField(cryptMode_, Value); }
  const std::string& LastSection() const { return lastSection_; }

  TVcIniCryptEvent OnEncodeString;
  TVcIniCryptEvent OnDecodeString;

 private:
  // The section as the store names it; does not remember it.
  std::string StoreSection(const std::string& Section);

  bool alphaCounter_ = false;
  bool common_ = true;
  std::string iniFile_;
  TVcPathPrefix iniPrefix_ = ppWindows;
  std::uint8_t maxEntries_ = 16;
  bool netUser_ = false;
  std::string user_;
  std::string regPath_;
  TVcRegRootKey regRoot_ = rpCurrentUser;
  TVcIniTarget target_ = itAuto;
  std::uint16_t encKey_ = kDefaultEncKey;
  bool encoded_ = false;
  TVcIniCryptMode cryptMode_ = icmKey;
  std::string lastSection_;
};
