/*
 * Reads, writes and deletes string settings by section and ident, in the registry or an ini file
 * as the target says. ReadString, WriteString and DeleteKey first pass the section through
 * GetSectionName, which remembers it and returns the store's name for it, then open a store object
 * that lives for that call. With encoding on, values pass through EncodeString on the way in and
 * DecodeString on the way out, so the mode and key must be those the value was written with.
 */
#include "ui/visual/ini_ctrl.h"

#include <memory>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/paths.h"
#include "ui/visual/reg_ini_file.h"
#include "ui/visual/sys_info.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_classes.h"
#include "ui/visual/vc_string_utils.h"

const std::vector<std::string>& RegRootKeyNames() {
  static const std::vector<std::string> names = {"rpClassesRoot",   "rpCurrentUser",
                                                 "rpLocalMachine",  "rpUsers",
                                                 "rpCurrentConfig", "rpDynData"};
  return names;
}

const std::vector<std::string>& IniTargetNames() {
  static const std::vector<std::string> names = {"itIniFile", "itRegistry", "itAuto"};
  return names;
}

const std::vector<std::string>& IniCryptModeNames() {
  static const std::vector<std::string> names = {"icmKey", "icmTextKey", "icmCustom"};
  return names;
}

// The table follows the order of TVcRegRootKey and must change with it. A value past rpDynData
// gives HKEY_CURRENT_USER instead of an index beyond the table.
HKEY RegRootKeyHandle(TVcRegRootKey Root) {
  static const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,   HKEY_LOCAL_MACHINE,
                               HKEY_USERS,        HKEY_CURRENT_CONFIG, HKEY_DYN_DATA};
  return Root <= rpDynData ? roots[Root] : HKEY_CURRENT_USER;
}

TVcIniCtrl::TVcIniCtrl(TComponent* AOwner) : TVcCustomComponent(AOwner) { RegisterVcClasses(); }

void TVcIniCtrl::SetAlphaCounter(bool Value) {
  if (Value == alphaCounter_) return;
  alphaCounter_ = Value;
  // With a limit of 40, switching on leaves 26, and switching off later does not bring 40 back.
  // The field is set before NotifyChange, so listeners find both values settled.
  if (Value && maxEntries_ > 26) maxEntries_ = 26;
  NotifyChange();
}

void TVcIniCtrl::SetIniFile(const std::string& Value) {
  std::string name = Value;
  if (!name.empty() && ExtractFileExt(name).empty()) name += ".INI";
  SetField(iniFile_, name);
}

void TVcIniCtrl::SetMaxEntries(std::uint8_t Value) {
  // A refused value is dropped silently: the old limit stays and nothing is raised.
  if (alphaCounter_ && Value > 26) return;
  SetField(maxEntries_, Value);
}

void TVcIniCtrl::SetNetUser(bool Value) {
  if (Value == netUser_) return;
  netUser_ = Value;
  // The name stays in user_ after switching off. While the flag is on, StoreSection asks for the
  // login name anew and ignores user_.
  if (Value) user_ = GetNetUserName();
  NotifyChange();
}

std::string TVcIniCtrl::GetNetUserName() { return SysUserName(); }

std::string TVcIniCtrl::EncodeString(const std::string& Value) {
  switch (cryptMode_) {
    case icmKey:
      return ScrambleString(Value, encKey_);
    case icmTextKey:
      // Scrambling comes first and the text form second; DecodeString has to undo them in the
      // reverse order.
      return EncodeText6(ScrambleString(Value, encKey_));
    case icmCustom:
      break;
  }
  std::string data = Value;
  // The handler changes data in place; without a handler the value is stored as it came.
  if (OnEncodeString) OnEncodeString(this, data);
  return data;
}

std::string TVcIniCtrl::DecodeString(const std::string& Stored) {
  switch (cryptMode_) {
    case icmKey:
      return UnscrambleString(Stored, encKey_);
    case icmTextKey:
      return UnscrambleString(DecodeText6(Stored), encKey_);
    case icmCustom:
      break;
  }
  std::string data = Stored;
  if (OnDecodeString) OnDecodeString(this, data);
  return data;
}

std::string TVcIniCtrl::GetIniFileName() const {
  std::string name = iniFile_.empty() ? ChangeFileExt(ProgramFileName(), ".INI") : iniFile_;
  if (iniPrefix_ == ppFixed) return name;
  // Any folder given in IniFile is dropped here, since the prefix supplies the folder; only
  // ppFixed uses the name as it stands.
  return PathPrefix(iniPrefix_, true) + ExtractFileName(name);
}

std::string TVcIniCtrl::GetRegistryKey() const {
  return IsBlank(regPath_) ? VcApplication()->GetRegistryPath() : AppendBackslash(regPath_);
}

// The section asked for is what is remembered (not the store's name for
// it), so that a blank section repeats it exactly, and a per-user prefix
// is never put on twice.
std::string TVcIniCtrl::GetSectionName(const std::string& Section) {
  // After a request for "Forms", a blank section means "Forms" again. Before any named request it
  // means "Common", which is not itself remembered.
  std::string section = Section;
  if (IsBlank(section)) {
    section = IsBlank(lastSection_) ? std::string("Common") : lastSection_;
  } else {
    lastSection_ = section;
  }
  return StoreSection(section);
}

// For user "ann", section "Forms" becomes "ann.Forms" in an ini file unless Common is on. Registry
// sections get no user prefix, and there "#ROOT" becomes the empty section name.
std::string TVcIniCtrl::StoreSection(const std::string& Section) {
  if (UsesRegistry()) return Section == "#ROOT" ? std::string() : Section;
  if (common_) return Section;
  return (netUser_ ? GetNetUserName() : user_) + "." + Section;
}

std::string TVcIniCtrl::ReadString(const std::string& Section, const std::string& Ident,
                                   const std::string& Default) {
  const std::string section = GetSectionName(Section);
  // The result is decoded whether it came from the store or from the default, so the default must
  // be encoded too. In icmCustom it comes back unchanged only if the two handlers undo each other.
  const std::string def = encoded_ ? EncodeString(Default) : Default;
  std::string stored;
  if (UsesRegistry()) {
    TVcRegIniFile reg(RegRootKeyHandle(regRoot_), GetRegistryKey(), true);
    stored = reg.ReadString(section, Ident, def);
  } else {
    TIniFile ini(GetIniFileName());
    stored = ini.ReadString(section, Ident, def);
  }
  return encoded_ ? DecodeString(stored) : stored;
}

namespace {

// A scrambled value is any bytes. Both stores trim blanks and control
// characters at the ends of a value and take off one pair of enclosing
// quotes; the ini file keeps such a value whole when it gets one more pair
// (the registry quotes for itself). Neither can keep a line break or a
// zero byte, so such a value is refused rather than stored damaged.
std::string StorableScrambled(const std::string& value, const std::string& ident, bool registry) {
  // The length 3 is given because the zero byte would otherwise end the literal and not be
  // searched for.
  if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    std::string message = "The scrambled value of '" + ident +
                          "' holds a line break or a zero byte and cannot be stored; the "
                          "printable mode (icmTextKey) can store it";
    if (registry) throw ERegistryException(message);
    throw EIniFileException(message);
  }
  if (registry || value.empty()) return value;
  // The cast matters where char is signed: bytes from 128 up would be negative and pass for
  // control characters.
  auto edge = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  // A value 'ab' in single quotes is stored as "'ab'", so the store takes off the outer pair and
  // the inner one survives; plain ab is left alone.
  return edge(value.front()) || edge(value.back()) || quoted ? '"' + value + '"' : value;
}

}  // namespace

void TVcIniCtrl::WriteString(const std::string& Section, const std::string& Ident,
                             const std::string& Value) {
  const std::string section = GetSectionName(Section);
  // The value is encoded and checked before a store is opened, so a refusal leaves the stored
  // value untouched, though the section is already remembered.
  const std::string value =
      encoded_ ? StorableScrambled(EncodeString(Value), Ident, UsesRegistry()) : Value;
  if (UsesRegistry()) {
    TVcRegIniFile reg(RegRootKeyHandle(regRoot_), GetRegistryKey(), false);
    reg.WriteString(section, Ident, value);
  } else {
    TIniFile ini(GetIniFileName());
    ini.WriteString(section, Ident, value);
  }
}

void TVcIniCtrl::DeleteKey(const std::string& Section, const std::string& Ident) {
  const std::string section = GetSectionName(Section);
  if (UsesRegistry()) {
    TVcRegIniFile reg(RegRootKeyHandle(regRoot_), GetRegistryKey(), false);
    reg.DeleteKey(section, Ident);
  } else {
    TIniFile ini(GetIniFileName());
    ini.DeleteKey(section, Ident);
  }
}
