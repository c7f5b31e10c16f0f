// The folder tree list and the drive box.
#include "platform/gui/directory_list_box.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/label.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

namespace {

// The size test keeps the root: "/" stays "/", while "/home/" becomes "/home". ReadDirectory and
// the comparisons with directory_ count on this form.
std::string Normalize(const std::string& path) {
  std::string p = ExpandFileName(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p.empty() ? "/" : p;
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  SetStyle(lbOwnerDrawFixed);
  SetItemHeight(17);
  SetTabStop(true);
}

// The check comes before any change, so a missing folder raises and leaves the old one shown. The
// label and OnChange follow once the lines are rebuilt, so a handler sees the new list.
void TDirectoryListBox::SetDirectory(const std::string& Value) {
  const std::string p = Normalize(Value);
  if (!DirectoryExists(p)) throw EInOutError(Format("Folder not found: %s", p));
  directory_ = p;
  ReadDirectory();
  if (dirLabel_) dirLabel_->SetCaption(directory_);
  if (OnChange) OnChange(this);
}

// Does not call OnChange, and the selection goes back to the current folder's line. Before the
// first SetDirectory there is nothing to read.
void TDirectoryListBox::Rescan() {
  if (!directory_.empty()) ReadDirectory();
  Invalidate();
}

// Moves to the root just when no folder was set yet; otherwise the current folder is kept.
void TDirectoryListBox::SetDrive(char Value) {
  if (Value != '/') throw EInOutError(Format("Folder not found: %s", std::string(1, Value) + ":"));
  if (directory_.empty()) SetDirectory("/");
}

void TDirectoryListBox::SetDirLabel(TLabel* Value) {
  dirLabel_ = Value;
  if (Value) {
    // Asks to be told when the label is destroyed; Notification then drops the pointer, which
    // SetDirectory would otherwise still write through.
    Value->FreeNotification(this);
    Value->SetCaption(directory_);
  }
}

void TDirectoryListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dirLabel_) dirLabel_ = nullptr;
}

// Fills paths_, levels_ and the items in step, so that one index serves all three. Anything added
// to one must be added to the others.
void TDirectoryListBox::ReadDirectory() {
  paths_.clear();
  levels_.clear();
  Items()->BeginUpdate();
  Items()->Clear();
  // The path from the root down.
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from < directory_.size()) {
    // Cuts the path at the slashes and skips empty pieces: "/home/user" gives "home" and "user",
    // and "/" gives none.
    std::size_t to = directory_.find('/', from);
    if (to == std::string::npos) to = directory_.size();
    if (to > from) parts.push_back(directory_.substr(from, to - from));
    from = to + 1;
  }
  std::string path = "/";
  paths_.push_back("/");
  levels_.push_back(0);
  Items()->Add("/");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The root already ends in a slash, so joining to it as to other folders would give "//home".
    path = path == "/" ? "/" + parts[i] : path + "/" + parts[i];
    paths_.push_back(path);
    levels_.push_back(static_cast<int>(i) + 1);
    Items()->Add(parts[i]);
  }
  // Taken before the sub-folders are added, so it is the line of the current folder: 0 for "/", 2
  // for "/home/user".
  const int current = static_cast<int>(paths_.size()) - 1;
  // Its sub-folders.
  std::vector<std::string> subs;
  // `here` is the name used for disk access; the stored paths are built from directory_ and names
  // turned back by SystemPath.
  const std::string here = MapFilePath(directory_);
  // A folder that cannot be opened still shows its path lines, without sub-folders.
  if (DIR* d = opendir(here.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      const std::string full = (here == "/" ? "" : here) + "/" + name;
      struct stat st;
      // stat follows symbolic links, so a link to a folder is listed; an entry that cannot be
      // examined is left out.
      if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subs.push_back(SystemPath(name));
    }
    closedir(d);
  }
  std::sort(subs.begin(), subs.end());
  for (const std::string& name : subs) {
    paths_.push_back((directory_ == "/" ? "" : directory_) + "/" + name);
    // One level deeper than the current folder, whose level is parts.size().
    levels_.push_back(static_cast<int>(parts.size()) + 1);
    Items()->Add(name);
  }
  Items()->EndUpdate();
  SetItemIndex(current);
}

std::string TDirectoryListBox::GetItemPath(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(paths_.size())) return std::string();
  return paths_[static_cast<std::size_t>(Index)];
}

void TDirectoryListBox::DblClick() {
  TCustomListBox::DblClick();
  const std::string p = GetItemPath(ItemIndex());
  if (!p.empty()) SetDirectory(p);
}

// Enter on the current folder's own line is left to the base class, as there is nothing to open.
// When a folder is opened, Key is set to 0 to tell the caller it was used.
void TDirectoryListBox::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_RETURN && ItemIndex() >= 0 && GetItemPath(ItemIndex()) != directory_) {
    SetDirectory(GetItemPath(ItemIndex()));
    Key = 0;
    return;
  }
  TCustomListBox::KeyDown(Key, Shift);
}

void TDirectoryListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas& c = *Canvas();
  const bool chosen = State.Contains(odSelected);
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(chosen ? clHighlight : Color());
  c.FillRect(Rect);
  const int level = Index < static_cast<int>(levels_.size()) ? levels_[static_cast<std::size_t>(Index)] : 0;
  // A line is open when its path begins directory_. With "/home/user" current, "/" and "/home" are
  // open, while "/home/user/docs" is longer and so closed.
  const bool open = Index < static_cast<int>(paths_.size()) &&
                    paths_[static_cast<std::size_t>(Index)].size() <= directory_.size() &&
                    directory_.compare(0, paths_[static_cast<std::size_t>(Index)].size(),
                                       paths_[static_cast<std::size_t>(Index)]) == 0;
  // A small folder sign: open folders drawn hollow, closed ones filled.
  const int x = Rect.Left + 4 + level * 10, y = Rect.Top + (Rect.Height() - 10) / 2;
  c.GetPen().SetColor(0x008080);
  c.GetBrush().SetColor(open ? (chosen ? clHighlight : Color()) : 0x80FFFF);
  c.Rectangle(x, y + 2, x + 13, y + 11);
  c.Rectangle(x, y, x + 6, y + 3);
  c.GetBrush().SetStyle(bsClear);
  c.GetFont().SetColor(!Enabled() ? clGrayText : chosen ? clHighlightText : GetFont().GetColor());
  // The sign is 13 pixels wide and the text starts 17 after its left side, a gap of 4. At level 2
  // the sign begins at 24 and the text at 41 from the line's left.
  TRect t{x + 17, Rect.Top, Rect.Right, Rect.Bottom};
  c.DrawText(Items()->Strings(Index), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (State.Contains(odFocused)) c.DrawFocusRect(Rect);
}

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  SetStyle(csDropDownList);
  Items()->Add("/");
  SetItemIndex(0);
}

// Other letters are ignored here, whereas the list's own SetDrive raises for them.
void TDriveComboBox::SetDrive(char Value) {
  if (Value != '/') return;
  drive_ = Value;
  SetItemIndex(0);
  if (DirList) DirList->SetDrive(Value);
}
