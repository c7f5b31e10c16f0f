#pragma once
// File names and paths. Inside the system a path is cp1250 text in the
// platform's spelling: "\" or "/" separators, perhaps a drive ("C:\x"),
// perhaps relative ("..\obj05\", relative to the current directory).
// MapFilePath turns such a path into this machine's path (UTF-8, "/"), and
// every file access goes through it. Where no file or folder has the exact
// name, an existing one whose name differs only in case is used, so
// "cennab.PDF" and "cennab.pdf" reach the same file.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char PathDelim = '/';

// The platform path for a system path: "\" becomes "/", a drive letter
// ("C:") is dropped (the path counts from the root), names are converted from
// cp1250 to UTF-8, and each name is looked up case-insensitively (cp1250
// case table) in its folder when the exact name does not exist. Names that
// do not exist at all are kept as written. A trailing separator is kept.
std::string MapFilePath(std::string_view path);
// A platform path (UTF-8) as a system path (cp1250; "?" for characters
// cp1250 lacks). Separators stay "/".
std::string SystemPath(std::string_view platformPath);

// The executable (from /proc/self/exe) and its folder with a trailing "/",
// as system paths.
std::string ProgramFileName();
std::string ProgramDirectory();
// $TMPDIR, or "/tmp", with a trailing "/".
std::string GetTempDir();
// The current directory with no trailing separator.
std::string GetCurrentDir();

// Path texts; "\", "/" and ":" all end a folder part.
// "a/b/c.txt" -> "a/b/"
std::string ExtractFilePath(std::string_view fileName);
// "a/b/c.txt" -> "c.txt"
std::string ExtractFileName(std::string_view fileName);
// "a/b/c.txt" -> ".txt"; "" when the name has no "."
std::string ExtractFileExt(std::string_view fileName);
// Replaces (or adds) the extension; `ext` includes the ".".
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
// Adds "/" unless the path ends with "/" or "\" ("" gives "/").
std::string IncludeTrailingPathDelimiter(std::string_view path);
// Removes one trailing "/" or "\".
std::string ExcludeTrailingPathDelimiter(std::string_view path);
// An absolute, normalized platform-style system path ("/" separators, no
// "." or ".." parts); relative paths count from the current directory.
std::string ExpandFileName(std::string_view fileName);

// File system operations on system paths (each maps the path first).
bool FileExists(std::string_view fileName);  // a file, not a folder
bool DirectoryExists(std::string_view dirName);
// Creates the folder and any missing parents; true when it exists after.
bool ForceDirectories(std::string_view dirName);
bool CreateDir(std::string_view dirName);
bool RemoveDir(std::string_view dirName);
bool DeleteFile(std::string_view fileName);
// Fails (false) when another file already has the new name in any case; a
// change of case only is allowed.
bool RenameFile(std::string_view oldName, std::string_view newName);
// Size in bytes, or -1 when the file does not exist.
int64_t FileSize(std::string_view fileName);
// 0 when `dirName` is a folder in which this process may make files; else
// the system's reason as an error number: ENOENT (no such folder), ENOTDIR
// (a file of that name), EACCES or EROFS (no right to write).
int DirectoryWriteError(std::string_view dirName);
