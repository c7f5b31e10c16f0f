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

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace

// The memo's text seen as lines: reading splits the text, changing it
// rebuilds it (through WM_SETTEXT).
class TCustomMemo::TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
  int Count() const override { return static_cast<int>(SplitLines(memo_->GetText()).size()); }
  std::string Strings(int Index) const override {
    auto lines = SplitLines(memo_->GetText());
    Check(Index, static_cast<int>(lines.size()));
    return lines[static_cast<std::size_t>(Index)];
  }
  void SetStrings(int Index, const std::string& S) override {
    auto lines = SplitLines(memo_->GetText());
    Check(Index, static_cast<int>(lines.size()));
    lines[static_cast<std::size_t>(Index)] = S;
    Store(lines);
  }
  void Insert(int Index, const std::string& S) override {
    auto lines = SplitLines(memo_->GetText());
    if (Index < 0 || Index > static_cast<int>(lines.size()))
      Error("List index out of bounds (%d)", Index);
    lines.insert(lines.begin() + Index, S);
    Store(lines);
  }
  void Delete(int Index) override {
    auto lines = SplitLines(memo_->GetText());
    Check(Index, static_cast<int>(lines.size()));
    lines.erase(lines.begin() + Index);
    Store(lines);
  }
  void Clear() override { memo_->SetText(std::string()); }
  std::string Text() const override {
    std::string t = memo_->GetText();
    if (!t.empty() && (t.size() < 2 || t.compare(t.size() - 2, 2, "\r\n") != 0)) t += "\r\n";
    return t;
  }
  void SetText(std::string_view Value) override {
    TStringList parsed;
    parsed.SetText(Value);
    std::vector<std::string> lines;
    for (int i = 0; i < parsed.Count(); ++i) lines.push_back(parsed.Strings(i));
    Store(lines);
  }

 private:
  void Check(int Index, int n) const {
    if (Index < 0 || Index >= n) Error("List index out of bounds (%d)", Index);
  }
  void Store(const std::vector<std::string>& lines) { memo_->SetText(JoinLines(lines)); }

  TCustomMemo* memo_;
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
