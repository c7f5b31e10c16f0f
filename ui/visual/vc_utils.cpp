/*
 * Most routines here are single calculations on rectangles, lists or folder names. ShortenPath has
 * the only longer flow: it splits a path into drive, folder part and file name, then lets
 * ShortenDirectory remove one level at a time until the whole fits or nothing but the name is
 * left. The folder part keeps its trailing separator between steps, so the three pieces can simply
 * be joined.
 */
#include "ui/visual/vc_utils.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/os/system_info.h"
#include "platform/rtl/paths.h"
#include "ui/visual/vc_string_utils.h"

const std::vector<std::string>& PathPrefixNames() {
  // The position of a name is the numeric value of its TVcPathPrefix member, so a new prefix needs
  // its name at the same place.
  static const std::vector<std::string> names = {"ppWindows", "ppSystem", "ppProgram", "ppFixed"};
  return names;
}

void OffsetSides(TRect& R, int dLeft, int dTop, int dRight, int dBottom) {
  R.Left += dLeft;
  R.Top += dTop;
  R.Right += dRight;
  R.Bottom += dBottom;
}

void FitRect(const TRect& Source, const TRect& Dest, TRect& R) {
  // R is overwritten before Source and Dest are read further, so it must not be the same object as
  // either. The early returns below leave this empty rectangle.
  R = Rect(Dest.Left, Dest.Top, Dest.Left, Dest.Top);
  if (Source.Width() <= 0 || Source.Height() <= 0) return;
  // The smaller ratio wins, so both sides fit: 200x100 into 100x100 gives 0.5 and 100x50. A small
  // Source is enlarged, 50x20 becoming 100x40.
  double f = std::min(static_cast<double>(Dest.Width()) / Source.Width(),
                      static_cast<double>(Dest.Height()) / Source.Height());
  if (f <= 0) return;
  R.Right = Dest.Left + static_cast<int>(std::trunc(Source.Width() * f));
  R.Bottom = Dest.Top + static_cast<int>(std::trunc(Source.Height() * f));
}

void RectSize(const TRect& R, int& Width, int& Height) {
  Width = R.Width();
  Height = R.Height();
}

void RotatedBounds(TRect& R, double Angle) {
  if (Angle == 0) return;
  const double a = Angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const double cx = (R.Left + R.Right) / 2.0, cy = (R.Top + R.Bottom) / 2.0;
  const TPoint corners[4] = {R.TopLeft(), {R.Right, R.Top}, R.BottomRight(), {R.Left, R.Bottom}};
  long minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    double dx = corners[i].X - cx, dy = corners[i].Y - cy;
    // Example: a 100x50 rectangle at (0, 0) turned by 90 degrees has corners with x from 25 to 75
    // and y from -25 to 75, so the result is 50x100.
    long x = std::lround(cx + dx * c - dy * s), y = std::lround(cy + dx * s + dy * c);
    // The first corner seeds all four limits; otherwise their initial zeros would count as a
    // point.
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  R = Rect(0, 0, static_cast<int>(maxX - minX), static_cast<int>(maxY - minY));
}

int MaxOf(std::initializer_list<int> Values) { return Values.size() ? std::max(Values) : 0; }

int MinOf(std::initializer_list<int> Values) { return Values.size() ? std::min(Values) : 0; }

double MinOfFloat(std::initializer_list<double> Values) {
  return Values.size() ? std::min(Values) : 0.0;
}

std::string SysWindowsDirectory() { return GetWindowsDirectory(); }

std::string SysSystemDirectory() { return GetSystemDirectory(); }

std::string PathPrefix(TVcPathPrefix Prefix, bool WithBackslash) {
  std::string dir;
  switch (Prefix) {
    case ppWindows:
      dir = SysWindowsDirectory();
      break;
    case ppSystem:
      dir = SysSystemDirectory();
      break;
    case ppProgram:
      dir = ProgramDirectory();
      break;
    case ppFixed:
      // Returning here keeps the empty folder away from AppendBackslash, which would turn it into
      // a lone "\".
      return std::string();
  }
  return WithBackslash ? AppendBackslash(dir) : RemoveBackslash(dir);
}

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// One step of shortening the folder part; false when nothing was left to
// take away there.
bool ShortenDirectory(std::string& dir, char sep) {
  if (dir.empty()) return false;
  if (dir.size() == 1 && IsSep(dir[0])) {
    dir.clear();
    return true;
  }
  const bool lead = IsSep(dir[0]);
  std::vector<std::string> levels;
  std::string level;
  for (std::size_t i = lead ? 1 : 0; i < dir.size(); ++i) {
    if (IsSep(dir[i])) {
      levels.push_back(level);
      level.clear();
    } else {
      level += dir[i];
    }
  }
  // A folder part that ends with a separator leaves level empty here, so no extra level is added.
  if (!level.empty()) levels.push_back(level);
  // An "..." left by the previous step is dropped first, so the next real level gives way:
  // "\...\b\c\" becomes "\...\c\". If "..." was the only level, the folder part is emptied.
  if (!levels.empty() && levels.front() == "...") levels.erase(levels.begin());
  if (levels.empty()) {
    dir.clear();
    return true;
  }
  levels.front() = "...";
  dir = lead ? std::string(1, sep) : std::string();
  for (const std::string& l : levels) dir += l + sep;
  return true;
}

}  // namespace

std::string ShortenPath(std::string_view Path, int MaxLen) {
  const char sep = PathSeparatorOf(Path);
  std::size_t cut = Path.find_last_of("\\/");
  std::string dir(cut == Path.npos ? std::string_view() : Path.substr(0, cut + 1));
  std::string name(cut == Path.npos ? Path : Path.substr(cut + 1));
  std::string drive;
  if (dir.size() >= 2 && dir[1] == ':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  } else if (cut == Path.npos && Path.size() >= 2 && Path[1] == ':') {
    // A path such as "C:file.txt" has a drive but no separator, so the drive is taken off the name
    // instead.
    drive = std::string(Path.substr(0, 2));
    name.erase(0, 2);
  }
  const std::string ellipsisDir = std::string(1, sep) + "..." + sep;
  auto length = [&] { return static_cast<int>(drive.size() + dir.size() + name.size()); };
  // A step can lengthen the text at first: "C:\a\b\c\file.txt" with MaxLen 12 goes from 17
  // characters to 19, 17, 15 and then 12 as "...\file.txt".
  while (length() > MaxLen) {
    if (dir == ellipsisDir) {
      drive.clear();
      dir = std::string("...") + sep;
    } else if (!ShortenDirectory(dir, sep)) {
      // With folder and drive both gone only the name remains, and the loop must stop even if that
      // is still too long.
      if (drive.empty()) break;
      drive.clear();
    }
  }
  return drive + dir + name;
}
