#pragma once
// `TVcRegIniFile`: ini-style access (sections are subkeys, idents are
// value names, the empty section is the key itself) to one registry key
// under any root. Opened read-only it never makes a key; opened for
// writing it makes the key when it is missing.

#include <string>

#include "platform/os/registry.h"

class TVcRegIniFile : public TRegIniFile {
 public:
  TVcRegIniFile(HKEY RootKey, const std::string& KeyPath, bool ReadOnly);
};
