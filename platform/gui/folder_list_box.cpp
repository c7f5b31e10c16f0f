/*
 * Reads one folder from disk into list lines and turns a line back into a path. SetFolder rebuilds
 * the whole list and fires OnFolderChange last; SetMask runs it again on the current folder.
 * Brackets mark a folder line, so IsFolderLine and FolderOf work from the text alone.
 */
#include "platform/gui/folder_list_box.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/gui/file_dialog.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/paths.h"

namespace {
constexpr const char* kUp = "[..]";
}

void TFolderListBox::SetMask(const std::string& Value) {
  mask_ = Value;
  if (!folder_.empty()) SetFolder(folder_);
}

void TFolderListBox::SetFolder(const std::string& Value) {
  folder_ = IncludeTrailingPathDelimiter(ExpandFileName(Value));
  std::vector<std::string> dirs, files;
  std::error_code ec;
  // With the error_code forms, a folder that can't be opened or read further ends the loop, and
  // the list shows what was read so far.
  for (std::filesystem::directory_iterator it(MapFilePath(folder_), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = SystemPath(it->path().filename().string());
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind;
    if (it->is_directory(kind))
      dirs.push_back(name);
    else if (!mask_.empty() && MatchesMask(name, mask_))
      files.push_back(name);
  }
  auto order = [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; };
  std::sort(dirs.begin(), dirs.end(), order);
  std::sort(files.begin(), files.end(), order);
  Clear();
  if (folder_ != "/") Items()->Add(kUp);
  for (const std::string& d : dirs) Items()->Add("[" + d + "]");
  for (const std::string& f : files) Items()->Add(f);
  if (OnFolderChange) OnFolderChange(this);
}

bool TFolderListBox::IsFolderLine(int Index) const {
  if (Index < 0 || Index >= Count()) return false;
  std::string t = Items()->Strings(Index);
  return t.size() > 2 && t.front() == '[' && t.back() == ']';
}

// Index must be a folder line. In "/a/b/", "[..]" gives "/a/" and "[c]" gives "/a/b/c/".
std::string TFolderListBox::FolderOf(int Index) const {
  std::string t = Items()->Strings(Index);
  if (t == kUp) return ExtractFilePath(ExcludeTrailingPathDelimiter(folder_));
  return folder_ + t.substr(1, t.size() - 2) + "/";
}
