/*
 * Maps a file name to a content type in steps: the extension is cut off and lower-cased, the table
 * file is scanned for it line by line, and the built-in list is tried when the scan yields
 * nothing. Both public overloads end in the one that takes a table path. The table therefore
 * overrides the built-in entries.
 */
#include "net/mime_types.h"

#include <fstream>

#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

namespace {

constexpr const char* kDefaultType = "application/octet-stream";

// Used where the system has no table or it lacks the extension.
struct BuiltIn {
  const char* ext;
  const char* type;
};
constexpr BuiltIn kBuiltIn[] = {
    {"pdf", "application/pdf"},
    {"txt", "text/plain"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"xml", "text/xml"},
    {"csv", "text/csv"},
    {"rtf", "application/rtf"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"png", "image/png"},
    {"bmp", "image/bmp"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"zip", "application/zip"},
    {"gz", "application/gzip"},
    {"xls", "application/vnd.ms-excel"},
    {"doc", "application/msword"},
    {"eml", "message/rfc822"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The type the table file gives for `ext` (lower case, without dot), or "".
std::string LookUp(const std::string& tableFile, const std::string& ext) {
  // When the table cannot be opened, the first getline fails and the result is "", which sends the
  // caller on to kBuiltIn.
  std::ifstream in(MapFilePath(tableFile));
  std::string line;
  while (std::getline(in, line)) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') continue;
    size_t j = i;
    while (j < line.size() && !IsBlank(line[j])) ++j;
    const std::string type = line.substr(i, j - i);
    // For "text/html html htm" the type is "text/html", and then "html" and "htm" are compared in
    // turn. The first matching line wins; a line with a type alone never matches.
    while (j < line.size()) {
      while (j < line.size() && IsBlank(line[j])) ++j;
      size_t k = j;
      while (k < line.size() && !IsBlank(line[k])) ++k;
      if (k > j && LowerCase(std::string_view(line).substr(j, k - j)) == ext) return type;
      j = k;
    }
  }
  return std::string();
}

}  // namespace

std::string MimeTypeOfFile(std::string_view FileName) {
  return MimeTypeOfFile(FileName, kSystemMimeTable);
}

std::string MimeTypeOfFile(std::string_view FileName, const std::string& TableFile) {
  const std::string ext = ExtractFileExt(FileName);
  // The extension still has its dot here, so a lone "." counts as none.
  if (ext.size() < 2) return kDefaultType;
  // The table holds ASCII extensions; a name with other characters cannot match.
  const std::string key = LowerCase(std::string_view(ext).substr(1));
  std::string type = LookUp(TableFile, key);
  if (!type.empty()) return type;
  for (const BuiltIn& b : kBuiltIn)
    if (key == b.ext) return b.type;
  return kDefaultType;
}
