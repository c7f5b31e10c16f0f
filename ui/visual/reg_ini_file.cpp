#include "ui/visual/reg_ini_file.h"

// The base opens its key below HKEY_CURRENT_USER; asking it with read
// access only keeps it from making a key there before the real root is
// set.
TVcRegIniFile::TVcRegIniFile(HKEY RootKey, const std::string& KeyPath, bool ReadOnly)
    : TRegIniFile(KeyPath, KEY_READ) {
  SetLazyWrite(true);
  SetRootKey(RootKey);
  SetAccess(ReadOnly ? KEY_READ : KEY_ALL_ACCESS);
  OpenKey("\\" + KeyPath, !ReadOnly);
}
