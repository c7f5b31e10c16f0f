/*
 * Keeps an edit's text lined up with a parsed mask: one entry in places_ stands for one shown
 * character, so an index into the text is also an index into places_. Setting text runs through
 * WM_SETTEXT and Spread, keys and pastes through TypeMasked and BlankRange, and both of these end
 * in Show, which replaces the whole text. GetText goes the other way and takes the value out of
 * what is shown. An empty places_ means no mask, and messages then go straight to the base edit.
 */
#include "platform/gui/mask_edit.h"

#include <cctype>

#include "platform/rtl/text.h"

namespace {

bool IsLetter(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u < 0x80) return std::isalpha(u) != 0;
  // cp1250 letters are the bytes with two cases, plus the few without one.
  return AnsiUpperChar(c) != AnsiLowerChar(c) || c == '\xDF';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const std::string& Value) {
  if (Value == editMask_) return;
  // Read before ParseMask, because GetText needs the old places to interpret the text still shown.
  std::string value = GetText();
  editMask_ = Value;
  ParseMask();
  TCustomEdit::SetText(value);  // spread over the new places (WM_SETTEXT)
}

// Reads the pattern up to the first unescaped ";". For "00-00;0;*" it makes five places, the third
// a literal "-", then turns saveLiterals_ off and sets blank_ to "*". A backslash that ends the
// mask has nothing to escape and becomes a literal itself.
void TCustomMaskEdit::ParseMask() {
  places_.clear();
  saveLiterals_ = true;
  blank_ = '_';
  const std::string& m = editMask_;
  std::size_t i = 0;
  int caseMode = 0;
  for (; i < m.size() && m[i] != ';'; ++i) {
    char c = m[i];
    Place p;
    if (c == '\\' && i + 1 < m.size()) {
      p.literal = m[++i];
    } else if (c == '>') {
      if (i + 1 < m.size() && m[i + 1] == '<') {
        // "<>" can't be read from "<" alone; here the pair "><" is taken as one sign and puts the
        // case back to as typed.
        ++i;
        caseMode = 0;
      } else {
        caseMode = 1;
      }
      continue;
    } else if (c == '<') {
      caseMode = -1;
      continue;
    } else if (c == '!') {
      continue;
    } else if (std::string_view("09#LlAaCc").find(c) != std::string_view::npos) {
      p.kind = c;
      p.caseMode = caseMode;
    } else {
      p.literal = c;
    }
    places_.push_back(p);
  }
  if (i < m.size()) {  // the sections after the pattern
    std::size_t next = m.find(';', i + 1);
    std::string save =
        m.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
    saveLiterals_ = Trim(save) != "0";
    if (next != std::string::npos && next + 1 < m.size()) blank_ = m[next + 1];
  }
  bool anyPlace = false;
  for (const Place& p : places_) anyPlace = anyPlace || !p.literal;
  if (!anyPlace) places_.clear();  // nothing to fill: a plain edit
}

bool TCustomMaskEdit::Accepts(const Place& p, char c) const {
  if (static_cast<unsigned char>(c) < 32) return false;
  switch (p.kind) {
    case '0':
    case '9':
      return IsDigit(c);
    case '#':
      return IsDigit(c) || c == '+' || c == '-';
    case 'L':
    case 'l':
      return IsLetter(c);
    case 'A':
    case 'a':
      return IsLetter(c) || IsDigit(c);
    default:
      return true;
  }
}

bool TCustomMaskEdit::Required(const Place& p) const {
  return p.kind == '0' || p.kind == 'L' || p.kind == 'A' || p.kind == 'C';
}

char TCustomMaskEdit::Cased(const Place& p, char c) const {
  if (p.caseMode > 0) return AnsiUpperChar(c);
  if (p.caseMode < 0) return AnsiLowerChar(c);
  return c;
}

// Clamps a negative Pos to 0 and gives -1 when no place to fill follows.
int TCustomMaskEdit::NextPlace(int Pos) const {
  for (int i = std::max(Pos, 0); i < static_cast<int>(places_.size()); ++i)
    if (!places_[static_cast<std::size_t>(i)].literal) return i;
  return -1;
}

// Looks strictly before Pos, so a caret standing on a place finds the one to its left.
int TCustomMaskEdit::PrevPlace(int Pos) const {
  for (int i = std::min(Pos, static_cast<int>(places_.size())) - 1; i >= 0; --i)
    if (!places_[static_cast<std::size_t>(i)].literal) return i;
  return -1;
}

// Lays a value out over the places. With the mask "00-00" both "1234" and "12-34" give "12-34": a
// literal uses up a character of the value just when it matches. A blank, or a character the place
// refuses, is used up too and leaves its place empty, so the later characters keep their
// positions.
std::string TCustomMaskEdit::Spread(const std::string& Value) const {
  const std::size_t n = places_.size();
  std::string out(n, blank_);
  bool whole = Value.size() == n;
  for (std::size_t i = 0; i < n && whole; ++i)
    if (places_[i].literal && Value[i] != places_[i].literal) whole = false;
  std::size_t j = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Place& p = places_[i];
    if (p.literal) {
      out[i] = p.literal;
      if (whole || (j < Value.size() && Value[j] == p.literal)) ++j;
      continue;
    }
    if (j >= Value.size()) continue;
    char c = Value[j++];
    if (c != blank_ && c != ' ' && Accepts(p, c)) out[i] = Cased(p, c);
  }
  return out;
}

std::string TCustomMaskEdit::GetText() const {
  std::string shown = TCustomEdit::GetText();
  // A text whose length differs from the mask can't be matched place by place, so it is returned
  // as it is.
  if (!IsMasked() || shown.size() != places_.size()) return shown;
  std::string out;
  bool filled = false;
  std::size_t end = 0;  // the value's length up to its last filled place
  for (std::size_t i = 0; i < places_.size(); ++i) {
    const Place& p = places_[i];
    if (p.literal) {
      if (saveLiterals_) out += p.literal;
      continue;
    }
    if (shown[i] == blank_) {
      out += ' ';
    } else {
      out += shown[i];
      filled = true;
      // With "00-00" and literals saved, "1_-3_" gives "1 -3" and "12-__" gives "12".
      end = out.size();
    }
  }
  // Cut after the last filled place: trailing blanks and literals go.
  return filled ? out.substr(0, end) : std::string();
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked()) return;
  std::string shown = EditText();
  for (std::size_t i = 0; i < places_.size() && i < shown.size(); ++i)
    if (!places_[i].literal && Required(places_[i]) && shown[i] == blank_) {
      // The caret needs a window; the exception is raised with or without one.
      if (HandleAllocated()) SetSelStart(static_cast<int>(i));
      throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
    }
}

void TCustomMaskEdit::Show(const std::string& Shown, int Caret) {
  if (Shown != EditText()) {
    // Selects everything, so that the replacement below is one step to undo.
    Perform(EM_SETSEL, 0, static_cast<LPARAM>(EditText().size()));
    Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(Shown.c_str()));
    SetModified(true);
  }
  SetSelStart(Caret);
}

void TCustomMaskEdit::BlankRange(int From, int To) {
  std::string shown = EditText();
  for (int i = std::max(From, 0); i < To && i < static_cast<int>(shown.size()); ++i)
    if (!places_[static_cast<std::size_t>(i)].literal) shown[static_cast<std::size_t>(i)] = blank_;
  Show(shown, From);
}

// Works on a copy of the text, so a refused character leaves even the selected characters as they
// were. With "00/00" and the caret at 2, "/" moves to 3, while "5" skips the literal, fills place
// 3 and leaves the caret at 4.
bool TCustomMaskEdit::TypeMasked(char Ch) {
  std::string shown = EditText();
  int pos = SelStart();
  const int end = pos + SelLength();
  for (int i = pos; i < end && i < static_cast<int>(shown.size()); ++i)
    if (!places_[static_cast<std::size_t>(i)].literal) shown[static_cast<std::size_t>(i)] = blank_;
  // A literal typed where it stands steps over it.
  if (pos < static_cast<int>(places_.size()) &&
      places_[static_cast<std::size_t>(pos)].literal == Ch) {
    int next = NextPlace(pos + 1);
    Show(shown, next < 0 ? pos + 1 : next);
    return true;
  }
  int at = NextPlace(pos);
  if (at < 0 || !Accepts(places_[static_cast<std::size_t>(at)], Ch)) {
    MessageBeep(0);
    return false;
  }
  shown[static_cast<std::size_t>(at)] = Cased(places_[static_cast<std::size_t>(at)], Ch);
  int next = NextPlace(at + 1);
  Show(shown, next < 0 ? static_cast<int>(shown.size()) : next);
  return true;
}

void TCustomMaskEdit::DefaultHandler(TMessage& Message) {
  if (!IsMasked()) {
    TCustomEdit::DefaultHandler(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_SETTEXT: {
      const char* s = reinterpret_cast<const char*>(Message.LParam);
      std::string spread = Spread(s ? std::string(s) : std::string());
      Message.LParam = reinterpret_cast<LPARAM>(spread.c_str());
      TCustomEdit::DefaultHandler(Message);
      return;
    }
    case WM_CHAR: {
      char c = static_cast<char>(Message.WParam);
      if (ReadOnly() || (static_cast<unsigned char>(c) < 32 && c != 8)) break;
      if (c == 8) {
        if (SelLength() > 0) {
          BlankRange(SelStart(), SelStart() + SelLength());
        } else {
          // Literals are skipped: in "12-34" with the caret at 3, Backspace empties the "2" and
          // the caret goes to 1.
          int p = PrevPlace(SelStart());
          if (p >= 0) BlankRange(p, p + 1);
        }
      } else {
        TypeMasked(c);
      }
      return;
    }
    case WM_KEYDOWN:
      // With Shift held, Delete is left to the base handler.
      if (Message.WParam == VK_DELETE && !ReadOnly() && GetKeyState(VK_SHIFT) >= 0) {
        int from = SelStart();
        if (SelLength() > 0) {
          BlankRange(from, from + SelLength());
        } else if (int p = NextPlace(from); p >= 0) {
          BlankRange(p, p + 1);
          // BlankRange has put the caret on the emptied place, which may lie past a literal; it
          // goes back where it was.
          SetSelStart(from);
        }
        return;
      }
      break;
    case WM_CUT:
    case WM_CLEAR:
      if (ReadOnly() || SelLength() == 0) break;
      // The copy comes first, while the selection still holds its characters.
      if (Message.Msg == WM_CUT) Perform(WM_COPY);
      BlankRange(SelStart(), SelStart() + SelLength());
      return;
    case WM_PASTE: {
      if (ReadOnly()) break;
      std::optional<std::string> clip;
      if (OpenClipboard(HandleAllocated() ? Handle() : 0)) {
        clip = GetClipboardText();
        CloseClipboard();
      }
      // The clipboard is closed again before typing starts. Control characters such as line breaks
      // are skipped, and the first refused character ends the paste.
      if (!clip) return;
      for (char c : *clip)
        if (static_cast<unsigned char>(c) >= 32 && !TypeMasked(c)) break;
      return;
    }
    default:
      break;
  }
  TCustomEdit::DefaultHandler(Message);
}
