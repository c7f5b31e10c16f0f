/*
 * Keeps a tree of keys and values in a flat ini file. A key name passes through Absolute(), which
 * resolves it against the open key, and SectionOf(), which puts the root's name in front; the
 * result is the section used in store_. No entry links a key to its subkeys, so existence,
 * deletion and listing compare the beginnings of section names. Value methods need a key opened by
 * OpenKey() first. TRegIniFile keeps one key open and does its reads and writes through
 * short-lived TRegistry objects opened at or below it.
 */
#include "platform/os/registry.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

std::string RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
      return "HKEY_USERS";
    case HKEY_CURRENT_CONFIG:
      return "HKEY_CURRENT_CONFIG";
    case HKEY_DYN_DATA:
      return "HKEY_DYN_DATA";
    default:
      return "HKEY_" + IntToHex(static_cast<int64_t>(root), 8);
  }
}

// "a\\b\c\" -> "a\b\c": blanks trimmed, empty parts dropped, "/" taken as
// "\".
std::string NormalPath(std::string_view path) {
  std::string out;
  std::string part;
  auto flush = [&] {
    std::string t = Trim(part);
    if (!t.empty()) out += (out.empty() ? "" : "\\") + t;
    part.clear();
  };
  for (char c : path) {
    if (c == '\\' || c == '/')
      flush();
    else
      part += c;
  }
  // Ends the last part, which no separator follows: "Software //Tervan" gives Software\Tervan.
  flush();
  return out;
}

// Extension -> MIME type from /etc/mime.types, read once.
const std::map<std::string, std::string>& MimeTypes() {
  static std::map<std::string, std::string> types;
  static std::once_flag once;
  std::call_once(once, [] {
    std::ifstream in("/etc/mime.types");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string type, ext;
      // The first word is the type, the rest are its extensions: "application/pdf pdf" adds .PDF.
      // When an extension comes up twice, emplace keeps the first type.
      if (!(words >> type)) continue;
      while (words >> ext) types.emplace(AnsiUpperCase("." + ext), type);
    }
  });
  return types;
}

// The MIME type the system names for a HKEY_CLASSES_ROOT key such as
// ".pdf", or "".
std::string SystemContentType(HKEY root, const std::string& path) {
  // Only a path of one part is looked up: .pdf is, but .pdf\shell and a lone dot are not.
  if (root != HKEY_CLASSES_ROOT || path.size() < 2 || path[0] != '.' ||
      path.find('\\') != std::string::npos)
    return {};
  auto it = MimeTypes().find(AnsiUpperCase(path));
  return it == MimeTypes().end() ? std::string() : it->second;
}

// Makes the folder of the registry file (owner only) before a write.
void EnsureStoreFolder() {
  std::string dir = ExtractFilePath(RegistryFileName());
  // The parents are made separately so that mode 0700 is asked for the last folder alone: with
  // only HOME=/home/u set, that is /home/u/.config/tervan. If the folder exists, mkdir fails, its
  // mode stays and the result is ignored.
  std::string parent = ExtractFilePath(ExcludeTrailingPathDelimiter(dir));
  ForceDirectories(SystemPath(parent));
  mkdir(dir.c_str(), 0700);
}

}  // namespace

std::string RegistryFileName() {
  std::string base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    base = config;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.config";
  else
    base = "/tmp";
  return base + "/tervan/registry.ini";
}

// --- TRegistry -------------------------------------------------------------------------

TRegistry::TRegistry(std::uint32_t access)
    : access_(access), store_(SystemPath(RegistryFileName())) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root) {
  // path_ counts from the root, so a key left open would point to another key under the new root.
  CloseKey();
  root_ = root;
}

std::string TRegistry::Absolute(const std::string& key) const {
  // Looked at before NormalPath() drops the leading separator. With Software\Tervan open, Grid
  // gives Software\Tervan\Grid, \Grid gives Grid, and an empty key gives the open key itself.
  bool fromRoot = !key.empty() && (key[0] == '\\' || key[0] == '/');
  std::string rel = NormalPath(key);
  if (fromRoot || !open_ || path_.empty()) return rel;
  return rel.empty() ? path_ : path_ + "\\" + rel;
}

std::string TRegistry::SectionOf(const std::string& path) const {
  return path.empty() ? RootName(root_) : RootName(root_) + "\\" + path;
}

bool TRegistry::Exists(const std::string& path) {
  if (path.empty()) return true;  // a root always exists
  // An extension the system knows counts as a key although the file may hold no section for it, so
  // it can be opened to read its type.
  if (!SystemContentType(root_, path).empty()) return true;
  std::string section = AnsiUpperCase(SectionOf(path));
  TStringList sections;
  store_.ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i) {
    std::string s = AnsiUpperCase(sections[i]);
    // The added backslash keeps siblings apart: A\B exists when A\B\C is stored, but not because
    // of A\BC.
    if (s == section || s.compare(0, section.size() + 1, section + "\\") == 0) return true;
  }
  return false;
}

bool TRegistry::CreateKey(const std::string& key) {
  std::string path = Absolute(key);
  // An existing key gives true even with read-only access. Missing parents get no section of their
  // own, since Exists() finds them through the new one.
  if (path.empty() || Exists(path)) return true;
  if (!Writable()) return false;
  // An empty section: written with a value that is deleted again.
  std::string section = SectionOf(path);
  EnsureStoreFolder();
  store_.WriteString(section, "@", "");
  store_.DeleteKey(section, "@");
  return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string path = Absolute(key);
  if (!Exists(path)) {
    // path is already absolute; without the leading backslash CreateKey() would resolve it against
    // the open key again. On failure the key that was open before stays open.
    if (!canCreate || !CreateKey("\\" + path)) return false;
  }
  open_ = true;
  path_ = path;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  // The object stays read-only after this, even when the open fails, until SetAccess() changes it.
  access_ = KEY_READ;
  return OpenKey(key, false);
}

void TRegistry::CloseKey() {
  open_ = false;
  path_.clear();
}

bool TRegistry::KeyExists(const std::string& key) { return Exists(Absolute(key)); }

bool TRegistry::DeleteKey(const std::string& key) {
  std::string path = Absolute(key);
  if (path.empty() || !Writable() || !Exists(path)) return false;
  std::string section = AnsiUpperCase(SectionOf(path));
  TStringList sections;
  store_.ReadSections(&sections);
  // sections holds a copy of the names, so erasing from the store does not disturb the loop.
  for (int i = 0; i < sections.Count(); ++i) {
    std::string s = AnsiUpperCase(sections[i]);
    if (s == section || s.compare(0, section.size() + 1, section + "\\") == 0)
      store_.EraseSection(sections[i]);
  }
  if (open_ && AnsiUpperCase(SectionOf(path_)).compare(0, section.size(), section) == 0) CloseKey();
  return true;
}

bool TRegistry::ValueExists(const std::string& name) {
  if (!open_) return false;
  if (SameText(name, "Content Type") && !SystemContentType(root_, path_).empty()) return true;
  return store_.ValueExists(SectionOf(path_), name);
}

bool TRegistry::DeleteValue(const std::string& name) {
  // Looks only in the store: a Content Type that comes from the system list alone cannot be
  // deleted and gives false.
  if (!open_ || !Writable() || !store_.ValueExists(SectionOf(path_), name)) return false;
  store_.DeleteKey(SectionOf(path_), name);
  return true;
}

std::string TRegistry::ReadString(const std::string& name) {
  if (!open_) return {};
  std::string section = SectionOf(path_);
  // Asked first so that a stored value, even an empty one, wins over the system's type.
  if (store_.ValueExists(section, name)) return store_.ReadString(section, name, "");
  if (SameText(name, "Content Type")) return SystemContentType(root_, path_);
  return {};
}

void TRegistry::CheckWritable(const std::string& name) const {
  if (!open_ || !Writable()) throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  CheckWritable(name);
  EnsureStoreFolder();
  // The store trims values and strips a pair of quotes when reading them;
  // a registry value comes back exactly as it was written.
  store_.WriteString(SectionOf(path_), name, IniQuotedValue(value));
}

int TRegistry::ReadInteger(const std::string& name) {
  int value = 0;
  if (!open_ || !ValueExists(name) || !TryStrToInt(ReadString(name), value))
    throw ERegistryException("Invalid data type for '" + name + "'");
  return value;
}

void TRegistry::WriteInteger(const std::string& name, int value) {
  WriteString(name, IntToStr(value));
}

void TRegistry::GetKeyNames(TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  // Without an open key the subkeys of the root are listed.
  std::string prefix = AnsiUpperCase(SectionOf(open_ ? path_ : std::string())) + "\\";
  TStringList sections;
  store_.ReadSections(&sections);
  std::set<std::string> seen;
  for (int i = 0; i < sections.Count(); ++i) {
    std::string s = sections[i];
    if (AnsiUpperCase(s).compare(0, prefix.size(), prefix) != 0) continue;
    std::string child = s.substr(prefix.size());
    // Cuts off deeper levels: below Software, the sections Software\Tervan and
    // Software\Tervan\Grid both give Tervan, which is added once, in the spelling met first.
    child = child.substr(0, child.find('\\'));
    if (!child.empty() && seen.insert(AnsiUpperCase(child)).second) strings->Add(child);
  }
  strings->EndUpdate();
}

void TRegistry::GetValueNames(TStrings* strings) {
  if (!open_) {
    strings->Clear();
    return;
  }
  store_.ReadSection(SectionOf(path_), strings);
  if (!SystemContentType(root_, path_).empty() && strings->IndexOf("Content Type") < 0)
    strings->Add("Content Type");
}

// --- TRegIniFile -----------------------------------------------------------------------

TRegIniFile::TRegIniFile(const std::string& key, std::uint32_t access)
    : TCustomIniFile(key), registry_(access) {
  // The result is not kept: while no key is open, ReadString returns its default and WriteString
  // throws.
  registry_.OpenKey(key, (access & 0x0006) != 0);
}

bool TRegIniFile::OpenSection(TRegistry& reg, const std::string& section, bool canCreate) {
  if (!registry_.HasCurrentKey()) return false;
  reg.SetRootKey(registry_.RootKey());
  reg.SetAccess(registry_.Access());
  // The leading backslash makes the path count from the root. Doubled separators do no harm: with
  // the root itself open, section Grid becomes \\Grid and resolves to Grid.
  std::string path = "\\" + registry_.CurrentPath();
  if (!NormalPath(section).empty()) path += "\\" + section;
  return reg.OpenKey(path, canCreate);
}

std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
  TRegistry reg(registry_.Access());
  if (!OpenSection(reg, Section, false) || !reg.ValueExists(Ident)) return Default;
  return reg.ReadString(Ident);
}

void TRegIniFile::WriteString(const std::string& Section, const std::string& Ident,
                              const std::string& Value) {
  TRegistry reg(registry_.Access());
  if (!OpenSection(reg, Section, true))
    throw ERegistryException("Failed to create key " + registry_.CurrentPath() + "\\" + Section);
  reg.WriteString(Ident, Value);
}

void TRegIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
  TRegistry reg(registry_.Access());
  if (OpenSection(reg, Section, false))
    reg.GetValueNames(Strings);
  else
    Strings->Clear();
}

void TRegIniFile::ReadSections(TStrings* Strings) {
  TRegistry reg(registry_.Access());
  if (OpenSection(reg, "", false))
    reg.GetKeyNames(Strings);
  else
    Strings->Clear();
}

void TRegIniFile::EraseSection(const std::string& Section) {
  TRegistry reg(registry_.Access());
  // An empty name would resolve to the open key, and DeleteKey() would then remove that key with
  // all its subkeys.
  if (OpenSection(reg, "", false) && !NormalPath(Section).empty()) reg.DeleteKey(Section);
}

void TRegIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  TRegistry reg(registry_.Access());
  // Removes one value, not a key; a missing section is not created for it.
  if (OpenSection(reg, Section, false)) reg.DeleteValue(Ident);
}
