/*
 * Moves file times between stat/utimensat and local date-times, down to the millisecond, and
 * answers version queries from a string fixed at build time. GetFileVersion never reads a version
 * out of the named file. It only decides whether the name leads to the running program and then
 * hands out ProgramVersion.
 */
#include "platform/os/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>

#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

#ifndef MX_VERSION
#define MX_VERSION "0.0.0"
#endif

namespace {

TDateTime LocalDateTime(const timespec& t) {
  std::tm local{};
  localtime_r(&t.tv_sec, &local);
  // The division truncates, so 999999999 ns gives 999 ms and never carries into the next second.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec,
                    static_cast<int>(t.tv_nsec / 1000000));
}

}  // namespace

bool FileAge(std::string_view fileName, TDateTime& dateTime) {
  struct stat st {};
  std::string path = MapFilePath(fileName);
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  dateTime = LocalDateTime(st.st_mtim);
  return true;
}

bool FileSetDate(std::string_view fileName, TDateTime dateTime) {
  std::string path = MapFilePath(fileName);
  int year, month, day, hour, min, sec, msec;
  DecodeDateTime(dateTime, year, month, day, hour, min, sec, msec);
  if (year == 0) return false;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = min;
  local.tm_sec = sec;
  // With -1, mktime works out itself whether daylight saving applies on that date; a fixed 0 would
  // shift summer times.
  local.tm_isdst = -1;
  std::time_t t = mktime(&local);
  if (t == static_cast<std::time_t>(-1)) return false;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = t;
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(msec) * 1000000;
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

TFileVersion ProgramVersion() {
  TFileVersion v;
  int* parts[] = {&v.Major, &v.Minor, &v.Release, &v.Build};
  std::string_view text = MX_VERSION;
  for (int* part : parts) {
    // "1.2" sets Major 1 and Minor 2, then finds no further dot and stops, leaving Release and
    // Build 0.
    std::size_t dot = text.find('.');
    *part = StrToIntDef(text.substr(0, dot), 0);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return v;
}

bool GetFileVersion(std::string_view fileName, TFileVersion& version) {
  version = TFileVersion{};
  std::string name = Trim(fileName.substr(0, fileName.find('\0')));
  if (!name.empty()) {
    struct stat mine {
    }, other{};
    // Device and inode are compared instead of path text, so a link to the program also matches.
    if (stat(MapFilePath(ProgramFileName()).c_str(), &mine) != 0 ||
        stat(MapFilePath(name).c_str(), &other) != 0 || mine.st_dev != other.st_dev ||
        mine.st_ino != other.st_ino)
      return false;
  }
  version = ProgramVersion();
  return true;
}
