#pragma once
// Unique names: GUIDs in the platform's text form, and temporary files that
// nobody else can take or replace.

#include <string>
#include <string_view>

// TGUID and GUIDToString ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with
// upper-case hexadecimal digits) are the runtime's.
#include "platform/rtl/interfaces.h"

// A random (version 4) GUID from the kernel's random source.
TGUID CreateGuid();

// Creates a new empty file in the temporary folder, named `prefix`, a random
// part and `extension`, readable and writable by the owner only, and
// returns its system path. A name that exists already is never reused, so
// another user cannot slip a file or a link in its place. Raises
// EInOutError when no file can be made.
std::string CreateTempFile(std::string_view prefix, std::string_view extension);
