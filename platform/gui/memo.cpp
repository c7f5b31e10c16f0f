#include "platform/gui/memo.h"

#include <vector>

namespace {

// The text split at CR LF; a final line break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines joined with CR LF. An empty last line needs a final line break
// of its own, or splitting would lose it.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  if (!lines.empty() && lines.back().empty()) text += "\r\n";
  return text;
}

// Each line followed by CR LF.
std::string LinesText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

// The memo's text seen as lines: reading splits the text (once, until the
// text changes), changing it rebuilds it (through WM_SETTEXT); a line added
// at the end is added to the text as it is. Between
// BeginUpdate and EndUpdate changes go to the split lines only and the text
// is rebuilt once at the end, so that adding many lines takes time linear
// in their number.
class TCustomMemo::TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
  int Count() const override { return static_cast<int>(View().size()); }
  std::string Strings(int Index) const override {
    const auto& lines = View();
    Check(Index, static_cast<int>(lines.size()));
    return lines[static_cast<std::size_t>(Index)];
  }
  void SetStrings(int Index, const std::string& S) override {
    auto& lines = View();
    Check(Index, static_cast<int>(lines.size()));
    lines[static_cast<std::size_t>(Index)] = S;
    Store();
  }
  void Insert(int Index, const std::string& S) override {
    auto& lines = View();
    if (Index < 0 || Index > static_cast<int>(lines.size()))
      Error("List index out of bounds (%d)", Index);
    const bool atEnd = Index == static_cast<int>(lines.size());
    lines.insert(lines.begin() + Index, S);
    if (atEnd && !updating_)
      StoreAdded(S);
    else
      Store();
  }
  void Delete(int Index) override {
    auto& lines = View();
    Check(Index, static_cast<int>(lines.size()));
    lines.erase(lines.begin() + Index);
    Store();
  }
  void Clear() override {
    if (updating_) {
      View().clear();
      dirty_ = true;
      return;
    }
    memo_->SetText(std::string());
  }
  std::string Text() const override {
    if (updating_ && dirty_) return LinesText(cache_);
    std::string t = memo_->GetText();
    if (!t.empty() && (t.size() < 2 || t.compare(t.size() - 2, 2, "\r\n") != 0)) t += "\r\n";
    return t;
  }
  void SetText(std::string_view Value) override {
    TStringList parsed;
    parsed.SetText(Value);
    auto& lines = View();
    lines.clear();
    for (int i = 0; i < parsed.Count(); ++i) lines.push_back(parsed.Strings(i));
    Store();
  }

 protected:
  void SetUpdateState(bool Updating) override {
    if (Updating) {
      updating_ = true;
      return;
    }
    updating_ = false;
    if (dirty_) Store();
  }

 private:
  void Check(int Index, int n) const {
    if (Index < 0 || Index >= n) Error("List index out of bounds (%d)", Index);
  }
  // The split lines of the memo's text; while updating, the lines with the
  // changes not yet stored.
  std::vector<std::string>& View() const {
    if (updating_ && dirty_) return cache_;
    if (!valid_ || memo_->TextVersion() != version_) {
      cache_ = SplitLines(memo_->TextRef());
      version_ = memo_->TextVersion();
      valid_ = true;
    }
    return cache_;
  }
  void Store() {
    if (updating_) {
      dirty_ = true;
      return;
    }
    dirty_ = false;
    const std::string joined = JoinLines(cache_);
    memo_->SetText(joined);
    // The split lines stay valid unless the memo changed the text (its
    // character case).
    version_ = memo_->TextVersion();
    valid_ = joined == memo_->TextRef();
  }

  // Stores a line added at the end: the text grows by it (after a line
  // break unless the text is empty or ends with one; an empty line brings
  // its final break), which is what joining the lines gives, without
  // joining them all again.
  void StoreAdded(const std::string& S) {
    dirty_ = false;
    const std::string& old = memo_->TextRef();
    const std::size_t before = old.size();
    const bool breakFirst =
        !old.empty() && (old.size() < 2 || old.compare(old.size() - 2, 2, "\r\n") != 0);
    std::string tail = breakFirst ? "\r\n" + S : S;
    if (S.empty()) tail += "\r\n";
    memo_->AddText(tail);
    version_ = memo_->TextVersion();
    // The split lines stay valid unless the memo changed the added text
    // (its character case).
    const std::string& now = memo_->TextRef();
    valid_ = now.size() == before + tail.size() &&
             now.compare(now.size() - tail.size(), tail.size(), tail) == 0;
  }

  TCustomMemo* memo_;
  mutable std::vector<std::string> cache_;
  mutable unsigned version_ = 0;
  mutable bool valid_ = false;
  bool updating_ = false;
  bool dirty_ = false;
};

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), lines_(std::make_unique<TMemoStrings>(this)) {
  SetAutoSize(false);
  SetMultiLine(true);
  SetBounds(Left(), Top(), 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (scrollBars_ == Value) return;
  scrollBars_ = Value;
  if (!HandleAllocated()) return;
  ShowScrollBar(Handle(), SB_VERT, Value == ssVertical || Value == ssBoth);
  ShowScrollBar(Handle(), SB_HORZ, Value == ssHorizontal || Value == ssBoth);
  TextLayoutChanged();
}

DWORD TCustomMemo::ScrollBarStyles() const {
  DWORD style = 0;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) style |= WS_HSCROLL;
  return style;
}
