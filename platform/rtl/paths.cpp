/*
 * Turns file names in the system code page, with either slash and an optional drive letter, into
 * platform paths, and builds the file operations on them. Names headed for the disk pass through
 * Map, which converts them to UTF-8 and matches existing entries without regard to case; names
 * reported by the platform come back through SystemPath. The functions that split or join names
 * work on text alone, so they accept paths that do not exist.
 */
#include "platform/rtl/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/rtl/code_page.h"
#include "platform/rtl/text.h"

namespace {

bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

// Follows symbolic links, so a link whose target is gone counts as absent.
bool StatPath(const std::string& platformPath, struct stat& st) {
  return !platformPath.empty() && ::stat(platformPath.c_str(), &st) == 0;
}

// The entry of `dir` (a platform path, "" for the current directory) whose
// name equals `name` (UTF-8) ignoring case by the cp1250 table; "" when there
// is none. Of several such entries the smallest name is taken, so the choice
// does not depend on the order of the directory.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::string();
  const std::string wanted = AnsiUpperCase(Utf8ToCp1250(name));
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    // With README and Readme both present, README wins because E sorts before e.
    if (AnsiUpperCase(Utf8ToCp1250(entry)) == wanted && (found.empty() || entry < found)) {
      found = entry;
    }
  }
  ::closedir(d);
  return found;
}

// Maps a system path; with `lookUpLast` false the last name is kept as
// written (the target of a rename may differ from an existing file in case
// only).
std::string Map(std::string_view path, bool lookUpLast) {
  // Walks the path from the top, correcting the case of one name at a time, because each folder
  // must be spelled right before the next name can be looked up in it. With only /data on disk,
  // "C:\Data\New\x.txt" gives "/data/New/x.txt".
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    // The drive letter is dropped and the rest is taken from the root, so "C:data" also becomes
    // "/data".
    p.erase(0, 2);
    if (p.empty() || p[0] != '/') p.insert(0, "/");
  }
  p = Cp1250ToUtf8(p);
  if (p.empty()) return p;

  std::vector<std::string> names;
  size_t start = 0;
  while (start <= p.size()) {
    const size_t end = p.find('/', start);
    const size_t stop = end == std::string::npos ? p.size() : end;
    // Skipping empty names folds repeated slashes: "a//b" becomes "a/b".
    if (stop > start) names.push_back(p.substr(start, stop - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string out = p[0] == '/' ? "/" : "";
  bool lookUp = true;  // no use looking inside a folder that does not exist
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    std::string chosen = name;
    const bool last = i + 1 == names.size();
    if (lookUp && name != "." && name != ".." && (lookUpLast || !last)) {
      struct stat st;
      // The exact spelling is tried first: it wins over entries differing in case and saves
      // reading the folder.
      if (!StatPath(out + name, st)) {
        const std::string other = FindNoCase(out, name);
        if (!other.empty()) {
          chosen = other;
        } else {
          lookUp = false;
        }
      }
    }
    out += chosen;
    if (!last) out += '/';
  }
  // A trailing slash is kept; a path of slashes alone has no names and is already "/".
  if (!names.empty() && p.back() == '/') out += '/';
  return out;
}

}  // namespace

std::string MapFilePath(std::string_view path) { return Map(path, true); }

std::string SystemPath(std::string_view platformPath) { return Utf8ToCp1250(platformPath); }

std::string ProgramFileName() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return std::string();
  // readlink writes no terminator, so its return value is the only source of the length.
  buf.resize(static_cast<size_t>(n));
  return SystemPath(buf);
}

std::string ProgramDirectory() { return ExtractFilePath(ProgramFileName()); }

std::string GetTempDir() {
  const char* dir = std::getenv("TMPDIR");
  return IncludeTrailingPathDelimiter(SystemPath(dir && *dir ? dir : "/tmp"));
}

std::string GetCurrentDir() {
  std::string buf(4096, '\0');
  if (!::getcwd(buf.data(), buf.size())) return std::string();
  // getcwd ends the path with a null; the unused rest of the buffer is cut off there.
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return SystemPath(buf);
}

namespace {

// The index of the last character of `s` that is one of `chars`, or npos.
size_t LastOf(std::string_view s, std::string_view chars) { return s.find_last_of(chars); }

}  // namespace

// Keeps the delimiter, so this part followed by ExtractFileName gives the input back; "C:a.txt"
// splits into "C:" and "a.txt".
std::string ExtractFilePath(std::string_view fileName) {
  const size_t i = LastOf(fileName, "\\/:");
  return i == std::string_view::npos ? std::string() : std::string(fileName.substr(0, i + 1));
}

std::string ExtractFileName(std::string_view fileName) {
  const size_t i = LastOf(fileName, "\\/:");
  return std::string(i == std::string_view::npos ? fileName : fileName.substr(i + 1));
}

std::string ExtractFileExt(std::string_view fileName) {
  // Searching for delimiters together with the dot keeps a dot in a folder name from counting:
  // "a.b/c" has no extension.
  const size_t i = LastOf(fileName, ".\\/:");
  if (i == std::string_view::npos || fileName[i] != '.') return std::string();
  return std::string(fileName.substr(i));
}

// The new extension must bring its own dot; an empty one strips the old.
std::string ChangeFileExt(std::string_view fileName, std::string_view ext) {
  const size_t i = LastOf(fileName, ".\\/:");
  const size_t stem = i == std::string_view::npos || fileName[i] != '.' ? fileName.size() : i;
  return std::string(fileName.substr(0, stem)) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  if (out.empty() || !IsDelimiter(out.back())) out += PathDelim;
  return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  if (!out.empty() && IsDelimiter(out.back())) out.pop_back();
  return out;
}

// Resolves "." and ".." purely as text, without following links or correcting case: "/a/b/../c/"
// gives "/a/c/".
std::string ExpandFileName(std::string_view fileName) {
  std::string p(fileName);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.size() >= 2 && p[1] == ':') p.erase(0, 2);
  if (p.empty() || p[0] != '/') p = IncludeTrailingPathDelimiter(GetCurrentDir()) + p;
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= p.size()) {
    const size_t end = p.find('/', start);
    const size_t stop = end == std::string::npos ? p.size() : end;
    const std::string name = p.substr(start, stop - start);
    if (name == "..") {
      // At the root there is nothing to drop, so a surplus ".." is ignored.
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string out;
  for (const std::string& name : names) out += "/" + name;
  if (out.empty() || p.back() == '/') out += '/';
  return out;
}

bool FileExists(std::string_view fileName) {
  struct stat st;
  return StatPath(MapFilePath(fileName), st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view dirName) {
  struct stat st;
  return StatPath(MapFilePath(dirName), st) && S_ISDIR(st.st_mode);
}

bool CreateDir(std::string_view dirName) {
  // The new folder keeps the case the caller wrote; its parents are matched to existing ones.
  const std::string p = Map(dirName, false);
  return !p.empty() && ::mkdir(p.c_str(), 0777) == 0;
}

bool ForceDirectories(std::string_view dirName) {
  const std::string p = ExcludeTrailingPathDelimiter(MapFilePath(dirName));
  if (p.empty()) return false;
  // Create each missing folder from the top down.
  for (size_t i = 1; i <= p.size(); ++i) {
    // Starting at 1 skips a leading slash; "/a/b" is tried as "/a", then "/a/b".
    if (i == p.size() || p[i] == '/') {
      const std::string part = p.substr(0, i);
      struct stat st;
      if (!StatPath(part, st) && ::mkdir(part.c_str(), 0777) != 0) return false;
    }
  }
  // An existing plain file passes the loop without mkdir, so the result must still be proved a
  // folder.
  struct stat st;
  return StatPath(p, st) && S_ISDIR(st.st_mode);
}

bool RemoveDir(std::string_view dirName) {
  const std::string p = MapFilePath(dirName);
  return !p.empty() && ::rmdir(p.c_str()) == 0;
}

bool DeleteFile(std::string_view fileName) {
  const std::string p = MapFilePath(fileName);
  struct stat st;
  return StatPath(p, st) && !S_ISDIR(st.st_mode) && ::unlink(p.c_str()) == 0;
}

bool RenameFile(std::string_view oldName, std::string_view newName) {
  const std::string from = MapFilePath(oldName);
  // Looking up the last name here would turn a change of case back into the old spelling.
  const std::string to = Map(newName, false);
  struct stat source, target;
  if (!StatPath(from, source)) return false;
  // Never replace another existing file; a change of case only is allowed.
  if (StatPath(to, target) && (target.st_ino != source.st_ino || target.st_dev != source.st_dev)) {
    return false;
  }
  if (!StatPath(to, target)) {
    // The target may exist under another case (the look-up finds it).
    const std::string existing = MapFilePath(newName);
    // Renaming a.txt to A.TXT finds a.txt itself, with equal inode and device, and goes on; a
    // different file stops the rename.
    if (StatPath(existing, target) &&
        (target.st_ino != source.st_ino || target.st_dev != source.st_dev)) {
      return false;
    }
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// An empty file gives 0, so -1 is left for a missing path or a folder.
int64_t FileSize(std::string_view fileName) {
  struct stat st;
  if (!StatPath(MapFilePath(fileName), st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

int DirectoryWriteError(std::string_view dirName) {
  const std::string p = MapFilePath(dirName.empty() ? std::string_view(".") : dirName);
  struct stat st;
  if (!StatPath(p, st)) return errno ? errno : ENOENT;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // Creating an entry in a folder needs both write and search permission.
  return ::access(p.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}
