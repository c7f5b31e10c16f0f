#pragma once
// The registry, kept in one ini-format file per user:
// $XDG_CONFIG_HOME/tervan/registry.ini (else ~/.config/tervan/registry.ini).
//
// A key is a section named by its root and path
// ("[HKEY_CURRENT_USER\Software\Tervan\Grid]"); its values are the
// section's keys, all stored as text (integers in decimal). Key and value
// names ignore case, as on the original platform. A key exists when its
// section does or when one of its subkeys does. Writes go through TIniFile,
// so each is in the file, whole, when it returns.
//
// HKEY_CLASSES_ROOT also answers the "Content Type" of a file-extension key
// (".pdf") from the system's MIME type list (/etc/mime.types) when the file
// holds no such value.
//
// Thread rule: an object is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/ini_file.h"

class TStrings;

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr HKEY HKEY_USERS = 0x80000003;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;
constexpr HKEY HKEY_DYN_DATA = 0x80000006;

constexpr std::uint32_t KEY_READ = 0x20019;
constexpr std::uint32_t KEY_WRITE = 0x20006;
constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

MX_DECLARE_EXCEPTION(ERegistryException, Exception);

// The file that holds the registry (a platform path).
std::string RegistryFileName();

class TRegistry : public TObject {
 public:
  explicit TRegistry(std::uint32_t access = KEY_ALL_ACCESS);
  ~TRegistry() override;

  HKEY RootKey() const { return root_; }
  // Closes the open key.
  void SetRootKey(HKEY root);
  std::uint32_t Access() const { return access_; }
  void SetAccess(std::uint32_t access) { access_ = access; }
  // The open key's path below the root, without leading "\"; "" for none or
  // the root itself.
  const std::string& CurrentPath() const { return path_; }
  bool HasCurrentKey() const { return open_; }

  // Opens a key: a path starting with "\" counts from the root, any other
  // from the open key. A missing key is made when `canCreate` (and the
  // access allows writing); otherwise the result is false.
  bool OpenKey(const std::string& key, bool canCreate);
  // Opens with KEY_READ access.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key);
  bool CreateKey(const std::string& key);
  // Removes the key with its values and subkeys.
  bool DeleteKey(const std::string& key);

  // Values of the open key.
  bool ValueExists(const std::string& name);
  bool DeleteValue(const std::string& name);
  // "" for a missing value.
  std::string ReadString(const std::string& name);
  // ERegistryException "Failed to set data for '<name>'" without an open key
  // or with read-only access.
  void WriteString(const std::string& name, const std::string& value);
  // ERegistryException "Invalid data type for '<name>'" for a missing or
  // non-integer value.
  int ReadInteger(const std::string& name);
  void WriteInteger(const std::string& name, int value);
  bool ReadBool(const std::string& name) { return ReadInteger(name) != 0; }
  void WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  void GetKeyNames(TStrings* strings);
  void GetValueNames(TStrings* strings);

 private:
  // The section of a key path (already made absolute), or of the open key.
  std::string SectionOf(const std::string& path) const;
  std::string Absolute(const std::string& key) const;
  bool Exists(const std::string& path);
  bool Writable() const { return (access_ & 0x0006) != 0; }  // set value, create subkey
  void CheckWritable(const std::string& name) const;

  HKEY root_ = HKEY_CURRENT_USER;
  std::uint32_t access_;
  bool open_ = false;
  std::string path_;
  TIniFile store_;
};

// Ini-file access to the registry: a section is a subkey of the key given
// to the constructor (the empty section: the key itself), an ident a value
// name.
class TRegIniFile : public TCustomIniFile {
 public:
  // Opens (and makes, when the access allows writing) `key` below
  // HKEY_CURRENT_USER.
  explicit TRegIniFile(const std::string& key, std::uint32_t access = KEY_ALL_ACCESS);

  TRegistry& Registry() { return registry_; }
  // Changing the root or the access keeps the path; call OpenKey to open the
  // key again under them.
  void SetRootKey(HKEY root) { registry_.SetRootKey(root); }
  void SetAccess(std::uint32_t access) { registry_.SetAccess(access); }
  bool OpenKey(const std::string& key, bool canCreate) { return registry_.OpenKey(key, canCreate); }
  // Writes are never deferred here; accepted for the original's interface.
  void SetLazyWrite(bool) {}

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  void ReadSection(const std::string& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;

 private:
  // Opens the section's key in a second registry object on the same root.
  bool OpenSection(TRegistry& reg, const std::string& section, bool canCreate);
  TRegistry registry_;
};
