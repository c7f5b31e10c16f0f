#pragma once
// File dates and program versions.
//
// The program's version is compiled in (the project version); it answers
// where the original read the version resource of the program file. Other
// files carry no version here.

#include <string_view>

#include "platform/rtl/datetime.h"

// The local modification date-time of the file (a system path); false when
// there is no such file.
bool FileAge(std::string_view fileName, TDateTime& dateTime);
// Sets the file's modification (and access) time to the local date-time;
// false when the file does not exist or cannot be changed.
bool FileSetDate(std::string_view fileName, TDateTime dateTime);

struct TFileVersion {
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
};
// The compiled-in version of this program (missing parts are 0).
TFileVersion ProgramVersion();
// The version of a file: this program's own file (or an empty name) has
// ProgramVersion; every other file has none (false).
bool GetFileVersion(std::string_view fileName, TFileVersion& version);
