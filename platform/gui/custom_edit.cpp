/*
 * Edits a text of one or many lines, kept as a single string in which a line break is the pair CR
 * LF. Messages reach EditMessage through DefaultHandler, and many public methods just send such
 * messages, so code and user input share one path. Edits of a part go through ReplaceRange and
 * whole new texts through TextWasSet; both end in TextLayoutChanged, which rebuilds the line
 * table, scrolls and asks for a repaint. Painting, hit tests and caret placement read that table
 * through VisualLines. anchor_ and caret_ are offsets into the string, and the selection lies
 * between them.
 */
#include "platform/gui/custom_edit.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/gui/canvas.h"
#include "platform/gui/font_engine.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/text.h"

namespace {

// A tab reaches to the next multiple of this column: after 3 characters it takes 5 blanks, after 8
// it takes 8.
constexpr int kTabColumns = 8;
constexpr int kWheelLines = 3;

// Decides where words end for double clicks and Ctrl with the arrows. The unsigned copy matters:
// as a signed char, a byte such as 0xE1 would be negative, pass the ASCII test and reach isalnum
// with a value it does not accept.
bool IsWordChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u < 0x80) return std::isalnum(u) || c == '_';
  // cp1250 letters are the bytes with two cases, plus the few without one.
  return AnsiUpperChar(c) != AnsiLowerChar(c) || c == '\xDF';
}

// GetKeyState sets the top bit of its 16-bit result while the key is held, so a held key reads as
// a negative number.
bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }
bool AltDown() { return GetKeyState(VK_MENU) < 0; }

}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle(TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csCaptureMouse,
                                csOpaque, csFixedHeight});
  SetColor(clWindow);
  SetTabStop(true);
  // The height given here is a starting value; with autoSize_ on, AdjustHeight replaces it by one
  // taken from the font.
  SetBounds(Left(), Top(), 121, 21);
  AdjustHeight();
}

TCustomEdit::~TCustomEdit() {
  // The system caret is shared by the windows of a message queue, so it is destroyed only if this
  // control has the focus.
  if (HandleAllocated() && Focused()) DestroyCaret();
}

// --- Properties ---------------------------------------------------------------------

void TCustomEdit::SetText(const std::string& Value) {
  // Sent as a message so that case conversion, the reset of selection and undo, and the
  // notifications happen in one place. Passed as a C string, the text ends at its first NUL.
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

// Zero means no limit, and a negative value becomes zero. Text already in the field is not cut;
// typing and pasting check the limit.
void TCustomEdit::SetMaxLength(int Value) { maxLength_ = std::max(0, Value); }

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (charCase_ == Value) return;
  charCase_ = Value;
  std::string converted = ApplyCase(text_);
  if (converted != text_) {
    text_ = converted;
    ++textVersion_;
    TextLayoutChanged();
    Change();
  }
}

void TCustomEdit::SetPasswordChar(char Value) {
  if (passwordChar_ == Value) return;
  passwordChar_ = Value;
  TextLayoutChanged();
}

void TCustomEdit::SetReadOnly(bool Value) { readOnly_ = Value; }

void TCustomEdit::SetAutoSize(bool Value) {
  autoSize_ = Value;
  AdjustHeight();
}

void TCustomEdit::SetHideSelection(bool Value) {
  hideSelection_ = Value;
  Invalidate();
}

void TCustomEdit::SetBorderStyle(TFormBorderStyle Value) {
  // Any style other than bsNone counts as the single border.
  if (Value != bsNone) Value = bsSingle;
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  AdjustHeight();
  // The border is an extended style that CreateParams sets, so the window has to be made anew to
  // show it.
  RecreateWnd();
}

void TCustomEdit::SetMultiLine(bool Value) {
  if (multiLine_ == Value) return;
  multiLine_ = Value;
  TextLayoutChanged();
}

void TCustomEdit::SetWordWrap(bool Value) {
  if (wordWrap_ == Value) return;
  wordWrap_ = Value;
  // ScrollCaretIntoView leaves the horizontal offset alone in wrapped multi-line text, so an old
  // offset would otherwise stay and shift the lines.
  scrollX_ = 0;
  TextLayoutChanged();
}

void TCustomEdit::SetEditAlignment(TAlignment Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  TextLayoutChanged();
}

// --- Selection and editing ----------------------------------------------------------

int TCustomEdit::SelStart() const { return std::min(anchor_, caret_); }

// The anchor stays where selecting began while the caret moves, so either can be the lower one:
// anchor 7 and caret 3 give start 3 and length 4.
int TCustomEdit::SelLength() const { return std::abs(caret_ - anchor_); }

std::string TCustomEdit::SelText() const {
  return text_.substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength()));
}

// Both ends get the same value, so this also drops the selection; set the start first and the
// length after it.
void TCustomEdit::SetSelStart(int Value) { Perform(EM_SETSEL, Value, Value); }

void TCustomEdit::SetSelLength(int Value) {
  int start = SelStart();
  // The start becomes the anchor and the caret goes to the far end; a negative length counts as
  // zero.
  Perform(EM_SETSEL, start, start + std::max(0, Value));
}

void TCustomEdit::SetSelText(const std::string& Value) {
  Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TCustomEdit::SelectAll() { Perform(EM_SETSEL, 0, static_cast<LPARAM>(text_.size())); }

void TCustomEdit::ClearSelection() { Perform(WM_CLEAR); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE); }
void TCustomEdit::Undo() { Perform(WM_UNDO); }

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::AddText(const std::string& Tail) {
  // Must be worked out before the text grows. With "ab\r\ncd" the last break is at 2, so
  // layoutKeep_ becomes 4: the line before offset 4 is kept and layout resumes there, because the
  // tail may lengthen "cd".
  layoutKeep_ = -1;
  if (layoutValid_ && multiLine_ && !text_.empty()) {
    const std::size_t brk = text_.rfind("\r\n");
    layoutKeep_ = brk == std::string::npos ? 0 : static_cast<int>(brk + 2);
  }
  text_ += ApplyCase(Tail);
  TextWasSet();
}

// Common end of setting a whole text. The selection, scroll offsets and undo state belonged to the
// old text and are reset before the layout runs, as that scrolls to caret_. Change comes last, so
// a handler of OnChange finds the new text already laid out.
void TCustomEdit::TextWasSet() {
  ++textVersion_;
  anchor_ = caret_ = 0;
  scrollX_ = 0;
  topLine_ = 0;
  canUndo_ = false;
  typingUndo_ = false;
  modified_ = false;
  goalX_ = -1;
  TextLayoutChanged();
  Perform(CM_TEXTCHANGED);
  Change();
}

std::string TCustomEdit::ApplyCase(std::string Text) const {
  switch (charCase_) {
    case ecUpperCase:
      return AnsiUpperCase(Text);
    case ecLowerCase:
      return AnsiLowerCase(Text);
    default:
      return Text;
  }
}

// Brings outside text to the form the layout expects: a CR, an LF or a CR LF pair each become one
// CR LF, so "a\nb\rc" turns into "a\r\nb\r\nc". The text ends at a NUL.
std::string TCustomEdit::NormalizeInput(const std::string& Text) const {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    if (c == '\0') break;
    if (c == '\r' || c == '\n') {
      if (!multiLine_) break;  // a field of one line takes the first line
      out += "\r\n";
      // Skips the LF of a pair, which would otherwise count as a second break.
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// Moves both ends of the selection; out of range values are clamped into the text, so callers may
// pass positions unchecked. An Anchor greater than Caret is kept that way round.
void TCustomEdit::SetSelection(int Anchor, int Caret) {
  int n = static_cast<int>(text_.size());
  Anchor = std::clamp(Anchor, 0, n);
  Caret = std::clamp(Caret, 0, n);
  // Never between the two characters of a line break.
  auto fix = [&](int p) { return p > 0 && p < n && IsLineBreakAt(p - 1) ? p + 1 : p; };
  Anchor = fix(Anchor);
  Caret = fix(Caret);
  // A move ends the run of typing, even one to the same place, so the next character typed starts
  // a new undo step.
  typingUndo_ = false;
  if (Anchor == anchor_ && Caret == caret_) {
    // The ends are unchanged, but the view may have been scrolled away from the caret.
    ScrollCaretIntoView();
    return;
  }
  anchor_ = Anchor;
  caret_ = Caret;
  ScrollCaretIntoView();
  Invalidate();
}

// Replaces the characters from From up to, but not including, To and leaves the caret after the
// inserted text with nothing selected. It needs 0 <= From <= To <= the text's size. It checks
// neither readOnly_ nor maxLength_ and converts nothing; that is up to the callers.
void TCustomEdit::ReplaceRange(int From, int To, std::string Insert, bool Typing) {
  // Undo has one level, a copy of the whole text. Within a run of typing the copy from before the
  // first character stays, so after typing "abc" into an empty field one undo empties it instead
  // of leaving "ab".
  if (!(Typing && typingUndo_ && canUndo_)) {
    undoText_ = text_;
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    canUndo_ = true;
  }
  text_.replace(static_cast<std::size_t>(From), static_cast<std::size_t>(To - From), Insert);
  ++textVersion_;
  anchor_ = caret_ = From + static_cast<int>(Insert.size());
  typingUndo_ = Typing;
  modified_ = true;
  // An edit moves the caret sideways, so the column remembered for Up and Down no longer applies.
  goalX_ = -1;
  TextLayoutChanged();
  Change();
}

// True only at the CR of a pair. Negative positions and the last character give false, so callers
// can ask about Pos - 1 or Pos - 2 without a check of their own.
bool TCustomEdit::IsLineBreakAt(int Pos) const {
  return Pos >= 0 && Pos + 1 < static_cast<int>(text_.size()) && text_[Pos] == '\r' &&
         text_[Pos + 1] == '\n';
}

// A break counts as one step for the caret: in "a\r\nb" this goes from 1 to 3, and PrevPos goes
// from 3 back to 1.
int TCustomEdit::NextPos(int Pos) const {
  int n = static_cast<int>(text_.size());
  if (Pos >= n) return n;
  return IsLineBreakAt(Pos) ? Pos + 2 : Pos + 1;
}

int TCustomEdit::PrevPos(int Pos) const {
  if (Pos <= 0) return 0;
  return IsLineBreakAt(Pos - 2) ? Pos - 2 : Pos - 1;
}

// Passes the separators first, then the word, and so stops at a word's start: in "ab  cd" it goes
// from 4 to 0.
int TCustomEdit::WordLeft(int Pos) const {
  while (Pos > 0 && !IsWordChar(text_[Pos - 1])) Pos = PrevPos(Pos);
  while (Pos > 0 && IsWordChar(text_[Pos - 1])) --Pos;
  return Pos;
}

// Passes the rest of the word, then the separators after it, breaks included: in "ab  cd" it goes
// from 0 to 4, the start of the next word, or to the end of the text if there is none.
int TCustomEdit::WordRight(int Pos) const {
  int n = static_cast<int>(text_.size());
  while (Pos < n && IsWordChar(text_[Pos])) ++Pos;
  while (Pos < n && !IsWordChar(text_[Pos])) Pos = NextPos(Pos);
  return Pos;
}

// --- Layout -------------------------------------------------------------------------

int TCustomEdit::LineHeight() const { return GetSizedFont(GetFont()).Height; }

// The area text is laid out and clipped in: the rectangle set by EM_SETRECT as it stands, or else
// the client area less a pixel at either side. One line is centred in the height: 17 pixels with a
// line of 13 move the top down by 2.
TRect TCustomEdit::FormatRect() const {
  if (hasRect_) return rect_;
  TRect r = ClientRect();
  r.Left += 1;
  r.Right -= 1;
  if (!multiLine_) {
    int spare = r.Height() - LineHeight();
    if (spare > 0) r.Top += spare / 2;
  }
  return r;
}

int TCustomEdit::VisibleLineCount() const {
  if (!multiLine_) return 1;
  // Counts whole lines: 100 pixels with lines of 13 give 7. An area lower than one line still
  // counts as 1, so paging moves by at least a line.
  return std::max(1, FormatRect().Height() / std::max(1, LineHeight()));
}

char TCustomEdit::DisplayChar(char Ch) const { return passwordChar_ ? passwordChar_ : Ch; }

int TCustomEdit::CharWidth(char Ch) const {
  return GetSizedFont(GetFont()).Advance(Cp1250ToUnicode(DisplayChar(Ch)));
}

// The text of a line as it is drawn: password characters, tabs as blanks up
// to the next stop. `map` gets, for each position of the line (and its
// end), the index in the drawn text.
static std::string DisplayText(const std::string& text, int from, int to, char password,
                               std::vector<int>* map) {
  std::string out;
  if (map) map->clear();
  for (int i = from; i < to; ++i) {
    if (map) map->push_back(static_cast<int>(out.size()));
    char c = text[static_cast<std::size_t>(i)];
    // Tested before the tab, so in a password field a tab shows as one password character like the
    // rest.
    if (password) {
      out += password;
    } else if (c == '\t') {
      out.append(kTabColumns - out.size() % kTabColumns, ' ');
    } else {
      out += c;
    }
  }
  // The extra entry lets a selection that reaches the end of the line be looked up too. For "a\tb"
  // the map is 0, 1, 8, 9.
  if (map) map->push_back(static_cast<int>(out.size()));
  return out;
}

// Both positions have to lie on the line that holds From. The width is summed over the drawn
// characters that come after those before From: for the tab in "a\tb" that is seven blanks.
int TCustomEdit::TextWidthOf(int From, int To) const {
  // Tabs depend on the column, so lines are measured from their start.
  const TLine& line = VisualLines()[static_cast<std::size_t>(LineOfPos(From))];
  std::string shown = DisplayText(text_, line.Start, To, passwordChar_, nullptr);
  std::string before = DisplayText(text_, line.Start, From, passwordChar_, nullptr);
  TSizedFont& font = GetSizedFont(GetFont());
  int w = 0;
  for (std::size_t i = before.size(); i < shown.size(); ++i)
    w += font.Advance(Cp1250ToUnicode(shown[i]));
  return w;
}

// Brings lines_ up to date, if needed, for whoever asks through VisualLines. The table always ends
// up with at least one line, since an empty text gives one from 0 to 0; callers index it without
// testing for that.
void TCustomEdit::Relayout() const {
  int width = FormatRect().Width();
  // Without wrapping the lines do not depend on the width, so a new width alone does not make the
  // table stale.
  if (layoutValid_ && (!multiLine_ || !wordWrap_ || width == layoutWidth_)) return;
  // Text added at the end leaves the lines of the paragraphs before the
  // last old one as they were: only the rest is laid out again.
  int start = 0;
  // Kept lines are good only if they were broken at the present width.
  if (layoutKeep_ >= 0 && multiLine_ && (!wordWrap_ || width == layoutWidth_)) {
    start = layoutKeep_;
    auto first = std::lower_bound(lines_.begin(), lines_.end(), start,
                                  [](const TLine& l, int p) { return l.Start < p; });
    // Drops the lines from the kept offset on; the binary search works because the starts ascend.
    lines_.erase(first, lines_.end());
  } else {
    lines_.clear();
  }
  // The offset serves one layout only; used again after another edit, it could keep lines that had
  // changed.
  layoutKeep_ = -1;
  layoutValid_ = true;
  layoutWidth_ = width;
  const int n = static_cast<int>(text_.size());
  if (!multiLine_) {
    lines_.push_back({0, n});
    return;
  }
  TSizedFont& font = GetSizedFont(GetFont());
  const int space = font.Advance(U' ');
  for (;;) {
    int end = start;
    while (end < n && !IsLineBreakAt(end)) ++end;
    if (!wordWrap_) {
      lines_.push_back({start, end});
    } else {
      // Wraps after the last blank that lets the line fit; a word longer
      // than the line is broken where it overflows. Blanks at the end of a
      // line may hang over the edge.
      int lineStart = start;
      // With characters 10 wide and a width of 50, "aaa bbb" overflows at offset 5, the second b.
      // The last blank set lastBreak to 4, so the lines are 0 to 4 and 4 to 7: a wrapped line ends
      // exactly where the next one starts, blank included.
      for (;;) {
        int x = 0, column = 0, lastBreak = -1, i = lineStart;
        for (; i < end; ++i) {
          char c = text_[static_cast<std::size_t>(i)];
          int w;
          if (passwordChar_) {
            w = font.Advance(Cp1250ToUnicode(passwordChar_));
            ++column;
          } else if (c == '\t') {
            // Has to count columns as DisplayText does, or wrapping would disagree with what is
            // drawn.
            int blanks = kTabColumns - column % kTabColumns;
            w = blanks * space;
            column += blanks;
          } else {
            w = font.Advance(Cp1250ToUnicode(c));
            ++column;
          }
          if (c == ' ' || c == '\t') {
            x += w;
            lastBreak = i + 1;
            continue;
          }
          // The first character of a line is taken even if it is wider than the area; without that
          // the line would be empty and the loop would never advance.
          if (x + w > width && i > lineStart) break;
          x += w;
        }
        if (i >= end) {
          lines_.push_back({lineStart, end});
          break;
        }
        // With no blank on this line lastBreak is still -1, and the line ends before the character
        // that did not fit.
        int brk = lastBreak > lineStart ? lastBreak : i;
        lines_.push_back({lineStart, brk});
        lineStart = brk;
      }
    }
    if (end >= n) break;
    // Steps over the CR LF, which belongs to no line.
    start = end + 2;
  }
}

// The reference is to the table itself, whose lines change with the next layout, so do not hold on
// to a line across a change of text, font or size.
const std::vector<TCustomEdit::TLine>& TCustomEdit::VisualLines() const {
  Relayout();
  return lines_;
}

int TCustomEdit::LineOfPos(int Pos) const {
  const auto& lines = VisualLines();
  // The last line that starts at or before the position.
  auto it = std::upper_bound(lines.begin(), lines.end(), Pos,
                             [](int p, const TLine& l) { return p < l.Start; });
  if (it == lines.begin()) return 0;
  return static_cast<int>(it - lines.begin()) - 1;
}

// Measures the whole text on each call, as nothing is cached; mind this when calling it for long
// texts.
int TCustomEdit::LongestLineWidth() const {
  int longest = 0;
  for (const TLine& l : VisualLines()) longest = std::max(longest, TextWidthOf(l.Start, l.End));
  return longest;
}

// The window X where a line begins, scroll offset included. Alignment applies only to lines
// narrower than the area; a wider one starts at the left edge so that scrolling can reach all of
// it. In an area from 1 to 101 a line of 40 starts at 60 when right-aligned, which leaves one
// pixel for the caret, and at 31 when centred.
int TCustomEdit::LineLeft(int Line) const {
  TRect r = FormatRect();
  const TLine& l = VisualLines()[static_cast<std::size_t>(Line)];
  int w = TextWidthOf(l.Start, l.End);
  int x = r.Left;
  if (w < r.Width()) {
    if (alignment_ == taRightJustify)
      x = r.Right - w - 1;
    else if (alignment_ == taCenter)
      x = r.Left + (r.Width() - w) / 2;
  }
  return x - scrollX_;
}

TPoint TCustomEdit::PosToPoint(int Pos) const {
  int line = LineOfPos(Pos);
  const TLine& l = VisualLines()[static_cast<std::size_t>(line)];
  return {LineLeft(line) + TextWidthOf(l.Start, std::min(Pos, l.End)),
          FormatRect().Top + (line - topLine_) * LineHeight()};
}

int TCustomEdit::PointToPos(TPoint P) const {
  const auto& lines = VisualLines();
  int line = topLine_ + (P.Y - FormatRect().Top) / std::max(1, LineHeight());
  // Integer division rounds towards zero, so a point slightly above the area would count as on the
  // first visible line. Taking the line before it lets a drag past the top edge scroll upwards.
  if (P.Y < FormatRect().Top) line = topLine_ - 1;
  line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
  const TLine& l = lines[static_cast<std::size_t>(line)];
  int x = LineLeft(line);
  // The nearer edge of the character under the point.
  for (int i = l.Start; i < l.End; i = NextPos(i)) {
    int w = TextWidthOf(i, NextPos(i));
    // For a character 7 wide, the first 4 pixels give the position before it and the other 3 the
    // one after it.
    if (P.X < x + (w + 1) / 2) return i;
    x += w;
  }
  // Past the end of a wrapped line the caret stays before the blanks the
  // line broke after only when the next line starts there.
  return l.End;
}

// To be called after any change that can alter the lines. The flag is cleared first so that
// VisualLines does lay out again, and topLine_ is brought into the new line count before the caret
// is scrolled into view.
void TCustomEdit::TextLayoutChanged() {
  layoutValid_ = false;
  int lineCount = static_cast<int>(VisualLines().size());
  layoutKeep_ = -1;
  topLine_ = std::clamp(topLine_, 0, std::max(0, lineCount - 1));
  ScrollCaretIntoView();
  // Needed even if nothing scrolled, because the number or the width of the lines may have
  // changed.
  UpdateScrollBars();
  Invalidate();
}

void TCustomEdit::ScrollCaretIntoView() {
  TRect r = FormatRect();
  bool changed = false;
  if (multiLine_) {
    int line = LineOfPos(caret_);
    int visible = VisibleLineCount();
    int top = topLine_;
    if (line < top) top = line;
    if (line >= top + visible) top = line - visible + 1;
    if (top != topLine_) {
      topLine_ = top;
      changed = true;
    }
  }
  if (!multiLine_ || !wordWrap_) {
    int line = LineOfPos(caret_);
    const TLine& l = VisualLines()[static_cast<std::size_t>(line)];
    // LineLeft has already taken off scrollX_; adding it back gives the caret's place in the
    // unscrolled text.
    int x = LineLeft(line) + scrollX_ + TextWidthOf(l.Start, std::min(caret_, l.End));
    int width = std::max(1, r.Width());
    int scroll = scrollX_;
    // Goes a quarter of the width further than needed, so that the next few characters do not
    // scroll again. In an area from 1 to 101 a caret at 131 gives 131 - 100 + 25 = 56, which shows
    // it at 75, unless the limit below allows less.
    if (x - scroll < r.Left) scroll = x - r.Left - width / 4;
    if (x - scroll > r.Right - 1) scroll = x - (r.Right - 1) + width / 4;
    // One pixel more than the longest line leaves room for the caret behind its last character.
    int most = std::max(0, LongestLineWidth() + 1 - width);
    scroll = std::clamp(scroll, 0, most);
    if (scroll != scrollX_) {
      scrollX_ = scroll;
      changed = true;
    }
  }
  if (changed) {
    UpdateScrollBars();
    Invalidate();
  }
  // The caret may have moved within the view, so it is placed again even when nothing scrolled.
  UpdateCaret();
}

void TCustomEdit::UpdateScrollBars() {
  if (!HandleAllocated() || !multiLine_) return;
  HWND h = Handle();
  // The window's own style decides which bars exist, as a descendant may have changed it in
  // CreateParams.
  auto style = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
  if (style & WS_VSCROLL) {
    SCROLLINFO si;
    // SIF_DISABLENOSCROLL greys a bar that is not needed instead of hiding it. Hiding it would
    // widen the client area and so could wrap the text differently.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    // The range includes its maximum, so this is the index of the last line, not the number of
    // lines.
    si.nMax = static_cast<int>(VisualLines().size()) - 1;
    si.nPage = static_cast<UINT>(VisibleLineCount());
    si.nPos = topLine_;
    SetScrollInfo(h, SB_VERT, si, true);
  }
  if (style & WS_HSCROLL) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    // The thumb can go as far as nMax - nPage + 1, the same limit that Scroll uses: a longest line
    // of 300 in a width of 100 gives 201 in both.
    si.nMax = std::max(0, LongestLineWidth());
    si.nPage = static_cast<UINT>(std::max(1, FormatRect().Width()));
    si.nPos = scrollX_;
    SetScrollInfo(h, SB_HORZ, si, true);
  }
}

void TCustomEdit::UpdateCaret() {
  if (!HandleAllocated() || !Focused()) return;
  TPoint p = PosToPoint(caret_);
  SetCaretPos(p.X, p.Y);
}

// Fits a one-line field to its font: a line height of 13 with the single border and no BorderWidth
// gives 21. While loading, it waits for Loaded, when the font and border have been read.
void TCustomEdit::AdjustHeight() {
  if (!autoSize_ || multiLine_ || ComponentState().Contains(csLoading)) return;
  int extra = (borderStyle_ == bsSingle ? 8 : 2) + 2 * BorderWidth();
  SetHeight(LineHeight() + extra);
}

// --- Window ------------------------------------------------------------------------

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  if (multiLine_) {
    Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ScrollBarStyles();
    if (!wordWrap_) Params.Style |= ES_AUTOHSCROLL;
    if (wantReturns_) Params.Style |= ES_WANTRETURN;
  } else {
    Params.Style |= ES_AUTOHSCROLL;
  }
  if (alignment_ == taRightJustify) Params.Style |= ES_RIGHT;
  if (alignment_ == taCenter) Params.Style |= ES_CENTER;
  if (passwordChar_) Params.Style |= ES_PASSWORD;
  if (readOnly_) Params.Style |= ES_READONLY;
  if (!hideSelection_) Params.Style |= ES_NOHIDESEL;
  if (charCase_ == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (charCase_ == ecLowerCase) Params.Style |= ES_LOWERCASE;
  if (borderStyle_ == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  // A descendant may have added styles of its own (multi-line to narrow the
  // formatting rectangle, right alignment).
  auto style = static_cast<DWORD>(GetWindowLongPtr(Handle(), GWL_STYLE));
  // The multi-line flag is taken from the window either way, but the alignment only when its style
  // bit is set, so without one the field keeps its value.
  multiLine_ = (style & ES_MULTILINE) != 0;
  if (style & ES_RIGHT)
    alignment_ = taRightJustify;
  else if (style & ES_CENTER)
    alignment_ = taCenter;
  TextLayoutChanged();
}

void TCustomEdit::Loaded() {
  TWinControl::Loaded();
  // Earlier calls did nothing while csLoading was set, so the height is settled here, after the
  // inherited Loaded.
  AdjustHeight();
  TextLayoutChanged();
}

void TCustomEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Focus comes before the click is handled, so the caret exists by the time the click places
      // it.
      if (CanFocus() && !Focused() && HandleAllocated()) ::SetFocus(Handle());
      break;
    default:
      break;
  }
  // The inherited handling runs first and the selection changes afterwards, so mouse handlers
  // called from there still see the old selection.
  TWinControl::WndProc(Message);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      // Selects the word around the point by growing in both directions: a hit at 4 in "ab cd"
      // selects 3 to 5. Between two separators the selection is empty.
      if (Message.Msg == WM_LBUTTONDBLCLK) {
        int pos = PointToPos(p);
        int from = pos, to = pos;
        while (from > 0 && IsWordChar(text_[static_cast<std::size_t>(from - 1)])) --from;
        while (to < static_cast<int>(text_.size()) &&
               IsWordChar(text_[static_cast<std::size_t>(to)]))
          ++to;
        SetSelection(from, to);
      } else {
        MouseDownAt(p, (Message.WParam & MK_SHIFT) != 0);
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (dragging_) MouseMoveAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      break;
    case WM_LBUTTONUP:
    // Losing the capture ends the drag too, as the button may then be released without this window
    // hearing of it.
    case WM_CAPTURECHANGED:
      dragging_ = false;
      break;
    default:
      break;
  }
}

void TCustomEdit::MouseDownAt(TPoint P, bool Extend) {
  int pos = PointToPos(P);
  goalX_ = -1;
  // With Shift the old anchor stays and the selection reaches to the click; otherwise both ends go
  // there.
  SetSelection(Extend ? anchor_ : pos, pos);
  dragging_ = true;
}

// Moves only the caret's end. A point above or below the area gives a line just outside it, which
// SetSelection scrolls into view, so dragging past an edge scrolls the text.
void TCustomEdit::MouseMoveAt(TPoint P) { SetSelection(anchor_, PointToPos(P)); }

// False from EditMessage passes the message on. That includes messages it has already acted on but
// that the inherited handler should get as well, such as WM_SIZE.
void TCustomEdit::DefaultHandler(TMessage& Message) {
  if (!EditMessage(Message)) TWinControl::DefaultHandler(Message);
}

bool TCustomEdit::EditMessage(TMessage& m) {
  // The length before the message changes anything; it is not updated further down.
  const int n = static_cast<int>(text_.size());
  switch (m.Msg) {
    case WM_SETTEXT: {
      const char* s = reinterpret_cast<const char*>(m.LParam);
      std::string next = ApplyCase(s ? std::string(s) : std::string());
      // The lines of a text that the new one only continues are kept up to
      // its last paragraph (lines added one at a time to a memo).
      layoutKeep_ = -1;
      if (layoutValid_ && multiLine_ && !text_.empty() && next.size() > text_.size() &&
          next.compare(0, text_.size(), text_) == 0) {
        const std::size_t brk = text_.rfind("\r\n");
        layoutKeep_ = brk == std::string::npos ? 0 : static_cast<int>(brk + 2);
      }
      text_ = std::move(next);
      TextWasSet();
      m.Result = 1;
      return true;
    }
    case WM_GETTEXTLENGTH:
      m.Result = n;
      return true;
    case WM_GETTEXT: {
      // The size counts the closing NUL, so a buffer of 10 gets at most 9 characters. Zero has to
      // be turned away here, because WParam - 1 would wrap round to a huge count.
      if (m.WParam == 0 || !m.LParam) {
        m.Result = 0;
        return true;
      }
      std::size_t count = std::min<std::size_t>(text_.size(), m.WParam - 1);
      auto* out = reinterpret_cast<char*>(m.LParam);
      std::copy_n(text_.data(), count, out);
      out[count] = 0;
      m.Result = static_cast<LRESULT>(count);
      return true;
    }
    case WM_COPY:
    case WM_CUT: {
      if (SelLength() == 0) return true;
      if (passwordChar_) {
        MessageBeep(0);  // a password never leaves its field
        return true;
      }
      if (m.Msg == WM_CUT && readOnly_) {
        MessageBeep(0);
        return true;
      }
      if (OpenClipboard(HandleAllocated() ? Handle() : 0)) {
        EmptyClipboard();
        SetClipboardText(SelText());
        CloseClipboard();
      }
      if (m.Msg == WM_CUT) ReplaceRange(SelStart(), SelStart() + SelLength(), {}, false);
      return true;
    }
    case WM_PASTE: {
      if (readOnly_) {
        MessageBeep(0);
        return true;
      }
      std::optional<std::string> clip;
      if (OpenClipboard(HandleAllocated() ? Handle() : 0)) {
        clip = GetClipboardText();
        CloseClipboard();
      }
      if (!clip || clip->empty()) return true;
      std::string text = ApplyCase(NormalizeInput(*clip));
      if (maxLength_ > 0) {
        // The selected text is about to be replaced, so its length is free again: limit 10, text 8
        // and selection 3 leave room for 5.
        int room = maxLength_ - (n - SelLength());
        if (room <= 0) {
          MessageBeep(0);
          return true;
        }
        if (static_cast<int>(text.size()) > room) {
          text.resize(static_cast<std::size_t>(room));
          // The cut can fall between the two characters of a break; a CR left alone would not
          // count as one.
          if (!text.empty() && text.back() == '\r') text.pop_back();
        }
      }
      // Reached, for example, when a one-line field gets text that begins with a break; the
      // selection and the undo copy stay untouched.
      if (text.empty()) return true;
      ReplaceRange(SelStart(), SelStart() + SelLength(), text, false);
      return true;
    }
    case WM_CLEAR:
      if (readOnly_) {
        MessageBeep(0);
        return true;
      }
      if (SelLength() > 0) ReplaceRange(SelStart(), SelStart() + SelLength(), {}, false);
      return true;
    case WM_UNDO:
    case EM_UNDO: {
      m.Result = canUndo_ ? 1 : 0;
      if (!canUndo_ || readOnly_) return true;
      // Swapping instead of copying keeps the undone state, so a second undo brings the change
      // back.
      std::swap(text_, undoText_);
      std::swap(anchor_, undoAnchor_);
      std::swap(caret_, undoCaret_);
      typingUndo_ = false;
      modified_ = true;
      TextLayoutChanged();
      Change();
      return true;
    }
    case EM_CANUNDO:
      m.Result = canUndo_ ? 1 : 0;
      return true;
    case EM_EMPTYUNDOBUFFER:
      canUndo_ = false;
      return true;
    case EM_GETSEL: {
      if (auto* s = reinterpret_cast<int*>(m.WParam)) *s = SelStart();
      if (auto* e = reinterpret_cast<int*>(m.LParam)) *e = SelStart() + SelLength();
      // The packed result has 16 bits for each end; for positions above 65535 use the pointers.
      m.Result = static_cast<LRESULT>(MAKELPARAM(SelStart(), SelStart() + SelLength()));
      return true;
    }
    case EM_SETSEL: {
      auto start = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
      auto end = static_cast<int>(m.LParam);
      // A start of -1 drops the selection and leaves the caret where it is. A negative end means
      // the end of the text, so 0 and -1 select everything.
      if (start == -1) {
        SetSelection(caret_, caret_);
        return true;
      }
      if (end < 0) end = n;
      goalX_ = -1;
      SetSelection(start, end);
      return true;
    }
    case EM_REPLACESEL: {
      const char* s = reinterpret_cast<const char*>(m.LParam);
      std::string text = ApplyCase(NormalizeInput(s ? s : ""));
      ReplaceRange(SelStart(), SelStart() + SelLength(), text, false);
      // WParam tells whether the change can be undone. SetSelText passes 0, so after it there is
      // nothing to undo.
      if (!m.WParam) canUndo_ = false;
      return true;
    }
    case EM_LIMITTEXT:
      SetMaxLength(static_cast<int>(m.WParam));
      return true;
    case EM_SETREADONLY:
      readOnly_ = m.WParam != 0;
      m.Result = 1;
      return true;
    case EM_SETPASSWORDCHAR:
      SetPasswordChar(static_cast<char>(m.WParam));
      return true;
    case EM_GETPASSWORDCHAR:
      m.Result = static_cast<unsigned char>(passwordChar_);
      return true;
    case EM_GETMODIFY:
      m.Result = modified_ ? 1 : 0;
      return true;
    case EM_SETMODIFY:
      modified_ = m.WParam != 0;
      return true;
    case EM_GETRECT:
      if (auto* r = reinterpret_cast<TRect*>(m.LParam)) *r = FormatRect();
      return true;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (const auto* r = reinterpret_cast<const TRect*>(m.LParam)) {
        hasRect_ = true;
        // Copied as given; a null pointer goes back to the rectangle derived from the client area.
        rect_ = *r;
      } else {
        hasRect_ = false;
      }
      // The new width may break the lines elsewhere, so the next reader has to lay out again.
      layoutValid_ = false;
      ScrollCaretIntoView();
      if (m.Msg == EM_SETRECT) Invalidate();
      return true;
    case EM_GETLINECOUNT:
      m.Result = static_cast<LRESULT>(VisualLines().size());
      return true;
    case EM_LINEINDEX: {
      auto line = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
      // A negative number asks for the caret's line; one beyond the last line yields -1.
      if (line < 0) line = LineOfPos(caret_);
      m.Result = line < static_cast<int>(VisualLines().size())
                     ? VisualLines()[static_cast<std::size_t>(line)].Start
                     : -1;
      return true;
    }
    case EM_LINELENGTH: {
      // WParam is a character position, not a line number, and the break is not part of the
      // length.
      const TLine& l =
          VisualLines()[static_cast<std::size_t>(LineOfPos(static_cast<int>(m.WParam)))];
      m.Result = l.End - l.Start;
      return true;
    }
    case EM_LINEFROMCHAR: {
      auto pos = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
      m.Result = LineOfPos(pos < 0 ? caret_ : pos);
      return true;
    }
    case EM_GETFIRSTVISIBLELINE:
      m.Result = topLine_;
      return true;
    case EM_LINESCROLL: {
      int lines = static_cast<int>(VisualLines().size());
      // The last line may go right to the top here, while Scroll stops once the last page is full:
      // with 10 lines and 7 visible the limits are 9 and 3.
      topLine_ = std::clamp(topLine_ + static_cast<int>(m.LParam), 0, std::max(0, lines - 1));
      scrollX_ = std::max(0, scrollX_ + static_cast<int>(static_cast<std::intptr_t>(m.WParam)));
      UpdateScrollBars();
      UpdateCaret();
      Invalidate();
      m.Result = 1;
      return true;
    }
    case EM_SCROLLCARET:
      ScrollCaretIntoView();
      return true;
    case EM_POSFROMCHAR: {
      TPoint p = PosToPoint(static_cast<int>(m.WParam));
      m.Result = MAKELPARAM(p.X, p.Y);
      return true;
    }
    case EM_CHARFROMPOS:
      m.Result = PointToPos({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
      return true;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
      if (multiLine_) {
        // Enter is claimed only for a memo that wants it, and only when that key is asked about;
        // otherwise the dialog keeps it for its default button. Likewise Tab moves the focus
        // unless wantTabs_ is set.
        if (wantReturns_ && m.WParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
        if (wantTabs_) code |= DLGC_WANTTAB;
      }
      m.Result = code;
      return true;
    }
    case WM_KEYDOWN:
      KeyCommand(static_cast<std::uint16_t>(m.WParam));
      return true;
    case WM_CHAR:
      TypeChar(static_cast<char>(m.WParam));
      return true;
    case WM_SETFOCUS:
      CreateCaret(Handle(), 1, LineHeight());
      // Entering by keyboard selects the whole field. With the left button down the focus came
      // from a click, which sets the selection itself.
      if (autoSelect_ && !multiLine_ && GetKeyState(VK_LBUTTON) >= 0) {
        anchor_ = 0;
        caret_ = n;
        ScrollCaretIntoView();
      }
      // A new caret is hidden until ShowCaret, so placing it first keeps it from flashing at an
      // old position.
      UpdateCaret();
      ShowCaret(Handle());
      Invalidate();
      return true;
    case WM_KILLFOCUS:
      DestroyCaret();
      dragging_ = false;
      // Whether the selection is highlighted can depend on the focus, so it is drawn again.
      Invalidate();
      return true;
    case WM_SETCURSOR:
      // Only over the text area; scroll bars and borders get their cursor from the inherited
      // handler.
      if (LOWORD(static_cast<WPARAM>(m.LParam)) == HTCLIENT) {
        ::SetCursor(crIBeam);
        m.Result = 1;
        return true;
      }
      return false;
    case WM_HSCROLL:
    case WM_VSCROLL:
      Scroll(m.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(m.WParam),
             static_cast<std::int16_t>(HIWORD(m.WParam)));
      return true;
    case WM_MOUSEWHEEL: {
      if (!multiLine_) return false;
      // A turn of 240 is two notches and so six lines; a positive turn goes towards the start of
      // the text.
      int notches = static_cast<std::int16_t>(HIWORD(m.WParam)) / WHEEL_DELTA;
      for (int i = 0; i < std::abs(notches) * kWheelLines; ++i)
        Scroll(SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      m.Result = 1;
      return true;
    }
    case WM_SIZE:
      layoutValid_ = false;
      TextLayoutChanged();
      return false;
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
      layoutValid_ = false;
      AdjustHeight();
      TextLayoutChanged();
      if (HandleAllocated() && Focused()) {
        // A caret's height is fixed when it is made, so a new font needs a new caret.
        CreateCaret(Handle(), 1, LineHeight());
        UpdateCaret();
        ShowCaret(Handle());
      }
      return false;
    case CM_ENABLEDCHANGED:
      Invalidate();
      return false;
    default:
      return false;
  }
}

// Serves the scroll bars and the wheel. The caret keeps its place in the text and may leave the
// view until something calls ScrollCaretIntoView.
void TCustomEdit::Scroll(int Bar, unsigned Code, int Thumb) {
  if (!multiLine_) return;
  if (Bar == SB_VERT) {
    // The top line at which the last page is just full: 10 lines with 7 visible give 3, and a text
    // that fits gives 0.
    int last = std::max(0, static_cast<int>(VisualLines().size()) - VisibleLineCount());
    int top = topLine_;
    switch (Code) {
      case SB_LINEUP:
        --top;
        break;
      case SB_LINEDOWN:
        ++top;
        break;
      case SB_PAGEUP:
        top -= VisibleLineCount();
        break;
      case SB_PAGEDOWN:
        top += VisibleLineCount();
        break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        top = Thumb;
        break;
      case SB_TOP:
        top = 0;
        break;
      case SB_BOTTOM:
        top = last;
        break;
      default:
        return;
    }
    top = std::clamp(top, 0, last);
    // Already at the limit or in place: nothing to repaint.
    if (top == topLine_) return;
    topLine_ = top;
  } else {
    int width = std::max(1, FormatRect().Width());
    int most = std::max(0, LongestLineWidth() + 1 - width);
    int x = scrollX_;
    int step = std::max(1, GetSizedFont(GetFont()).AveCharWidth);
    switch (Code) {
      case SB_LINELEFT:
        x -= step;
        break;
      case SB_LINERIGHT:
        x += step;
        break;
      case SB_PAGELEFT:
        x -= width;
        break;
      case SB_PAGERIGHT:
        x += width;
        break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        x = Thumb;
        break;
      case SB_TOP:
        x = 0;
        break;
      case SB_BOTTOM:
        x = most;
        break;
      default:
        return;
    }
    x = std::clamp(x, 0, most);
    if (x == scrollX_) return;
    scrollX_ = x;
  }
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
}

// Runs the editing keys; characters come separately through TypeChar. Clipboard and undo commands
// are sent as messages, so their checks for read-only and password fields hold for keys as well.
void TCustomEdit::KeyCommand(std::uint16_t Key) {
  const bool shift = ShiftDown(), ctrl = CtrlDown();
  if (AltDown()) return;
  const int n = static_cast<int>(text_.size());
  // With Shift the anchor stays and the selection grows or shrinks; without it both ends move. Any
  // move that does not ask to keep it forgets the goal column.
  auto moveTo = [&](int pos, bool keepGoal = false) {
    if (!keepGoal) goalX_ = -1;
    SetSelection(shift ? anchor_ : pos, pos);
  };
  auto lineMove = [&](int delta) {
    // The X at which a series of vertical moves began. Going from X 80 through a shorter line and
    // on to a long one returns to 80, not to the end of the short line.
    if (goalX_ < 0) goalX_ = PosToPoint(caret_).X;
    int line = std::clamp(LineOfPos(caret_) + delta, 0, static_cast<int>(VisualLines().size()) - 1);
    TPoint p{goalX_, FormatRect().Top + (line - topLine_) * LineHeight()};
    int goal = goalX_;
    if (line < topLine_ || line >= topLine_ + VisibleLineCount()) {
      // Scroll first so the point lies on the line.
      topLine_ = line < topLine_ ? line : line - VisibleLineCount() + 1;
      UpdateScrollBars();
      Invalidate();
      // topLine_ has changed, so the height of the target line in the window has to be worked out
      // again.
      p.Y = FormatRect().Top + (line - topLine_) * LineHeight();
    }
    moveTo(PointToPos(p), true);
    goalX_ = goal;
  };
  switch (Key) {
    case VK_LEFT:
      // With a selection and no Shift, an arrow only goes to that side of the selection, without a
      // further step.
      if (SelLength() && !shift)
        moveTo(SelStart());
      else
        moveTo(ctrl ? WordLeft(caret_) : PrevPos(caret_));
      break;
    case VK_RIGHT:
      if (SelLength() && !shift)
        moveTo(SelStart() + SelLength());
      else
        moveTo(ctrl ? WordRight(caret_) : NextPos(caret_));
      break;
    case VK_HOME:
      moveTo(ctrl || !multiLine_
                 ? 0
                 : VisualLines()[static_cast<std::size_t>(LineOfPos(caret_))].Start);
      break;
    case VK_END: {
      if (ctrl || !multiLine_) {
        moveTo(n);
        break;
      }
      const TLine& l = VisualLines()[static_cast<std::size_t>(LineOfPos(caret_))];
      // A wrapped line ends before the blanks it broke after.
      int end = l.End;
      // The end of a wrapped line is also the start of the next, where LineOfPos would put the
      // caret; going back over the blanks keeps it on this line. The last line and lines before a
      // break keep their blanks.
      if (end < n && !IsLineBreakAt(end))
        while (end > l.Start && text_[static_cast<std::size_t>(end - 1)] == ' ') --end;
      moveTo(end);
      break;
    }
    case VK_UP:
      if (multiLine_) lineMove(-1);
      break;
    case VK_DOWN:
      if (multiLine_) lineMove(1);
      break;
    case VK_PRIOR:
      if (multiLine_) lineMove(-VisibleLineCount());
      break;
    case VK_NEXT:
      if (multiLine_) lineMove(VisibleLineCount());
      break;
    case VK_DELETE:
      if (shift) {
        Perform(WM_CUT);
      } else if (readOnly_) {
        MessageBeep(0);
      } else if (SelLength()) {
        Perform(WM_CLEAR);
      } else if (caret_ < n) {
        // Removes to the right of the caret: a character or a whole break, or with Ctrl everything
        // up to the next word.
        ReplaceRange(caret_, ctrl ? WordRight(caret_) : NextPos(caret_), {}, false);
      }
      break;
    case VK_INSERT:
      if (shift)
        Perform(WM_PASTE);
      else if (ctrl)
        Perform(WM_COPY);
      break;
    default:
      if (!ctrl || shift) break;
      // Key codes of letters equal their capital ASCII codes, whatever the state of Caps Lock.
      switch (Key) {
        case 'C':
          Perform(WM_COPY);
          break;
        case 'X':
          Perform(WM_CUT);
          break;
        case 'V':
          Perform(WM_PASTE);
          break;
        case 'Z':
          Perform(WM_UNDO);
          break;
        case 'A':
          SelectAll();
          break;
        default:
          break;
      }
      break;
  }
}

void TCustomEdit::TypeChar(char Ch) {
  auto u = static_cast<unsigned char>(Ch);
  // Ctrl with a letter also arrives as a control character, Ctrl+V as 22 for instance, after
  // KeyCommand has acted on the key; it must not be typed as well.
  if (CtrlDown() && !AltDown() && u < 32 && u != '\b' && u != '\r' && u != '\t') return;
  const int n = static_cast<int>(text_.size());
  std::string insert;
  if (Ch == '\b') {
    if (readOnly_) {
      MessageBeep(0);
      return;
    }
    // Deletes the selection or, without one, the character or whole break before the caret. It
    // does not count as typing, so it gets an undo step of its own.
    if (SelLength())
      ReplaceRange(SelStart(), SelStart() + SelLength(), {}, false);
    else if (caret_ > 0)
      ReplaceRange(PrevPos(caret_), caret_, {}, false);
    return;
  }
  if (Ch == '\r') {
    if (!multiLine_ || !wantReturns_) return;
    insert = "\r\n";
  } else if (Ch == '\t') {
    if (!multiLine_ || !wantTabs_) return;
    insert = "\t";
  } else if (u < 32 || u == 127) {
    return;
  } else {
    insert = ApplyCase(std::string(1, Ch));
  }
  if (readOnly_) {
    MessageBeep(0);
    return;
  }
  // A break counts as two characters: with a limit of 10 and 9 characters in the memo, Enter is
  // refused.
  if (maxLength_ > 0 && n - SelLength() + static_cast<int>(insert.size()) > maxLength_) {
    MessageBeep(0);
    return;
  }
  // Only single characters join a run of typing. A break is two long, so Enter starts a new undo
  // step and ends the run before it.
  ReplaceRange(SelStart(), SelStart() + SelLength(), insert, insert.size() == 1);
}

// --- Painting ------------------------------------------------------------------------

void TCustomEdit::PaintWindow(TCanvas& Canvas) {
  Canvas.GetBrush().SetColor(Color());
  Canvas.GetBrush().SetStyle(bsSolid);
  // The whole client area is filled before clipping narrows it, as the margins around FormatRect
  // would otherwise keep their old contents.
  Canvas.FillRect(ClientRect());
  int level = Canvas.SaveDC();
  Canvas.SetFont(GetFont());
  Canvas.IntersectClipRect(FormatRect());
  const auto& lines = VisualLines();
  const bool showSel = SelLength() > 0 && (Focused() || !hideSelection_);
  const int selFrom = SelStart(), selTo = SelStart() + SelLength();
  const int lh = LineHeight();
  const TRect r = FormatRect();
  std::vector<int> map;
  for (int i = topLine_; i < static_cast<int>(lines.size()); ++i) {
    int y = r.Top + (i - topLine_) * lh;
    // Stops at the first line wholly below the area; one that is partly visible is still drawn and
    // gets clipped.
    if (y >= r.Bottom) break;
    const TLine& l = lines[static_cast<std::size_t>(i)];
    std::string shown = DisplayText(text_, l.Start, l.End, passwordChar_, &map);
    int a = 0, b = 0;
    if (showSel && selFrom < l.End + 2 && selTo > l.Start) {
      // Turns text positions into positions of the drawn text: with the tab of "a\tb" selected, a
      // is 1 and b is 8. A selection that touches only the break after this line is clamped to a
      // equal to b and highlights nothing.
      a = map[static_cast<std::size_t>(std::clamp(selFrom, l.Start, l.End) - l.Start)];
      b = map[static_cast<std::size_t>(std::clamp(selTo, l.Start, l.End) - l.Start)];
    }
    DrawEditLine(Canvas, LineLeft(i), y, shown, a, b);
  }
  Canvas.RestoreDC(level);
}

// SelFrom and SelTo index the drawn text, with tabs already expanded, and equal values mean that
// nothing on the line is selected.
void TCustomEdit::DrawEditLine(TCanvas& Canvas, int X, int Y, const std::string& Text, int SelFrom,
                               int SelTo) {
  TColor ink = Enabled() ? GetFont().GetColor() : clGrayText;
  Canvas.GetFont().SetColor(ink);
  Canvas.GetBrush().SetStyle(bsClear);
  // The whole line is drawn in the normal colours first, except when the selection covers all of
  // it and would hide it anyway.
  if (SelFrom > 0 || SelTo < static_cast<int>(Text.size()) || SelFrom == SelTo)
    Canvas.TextOut(X, Y, Text);
  if (SelFrom < SelTo) {
    std::string before = Text.substr(0, static_cast<std::size_t>(SelFrom));
    std::string part =
        Text.substr(static_cast<std::size_t>(SelFrom), static_cast<std::size_t>(SelTo - SelFrom));
    Canvas.GetBrush().SetStyle(bsSolid);
    Canvas.GetBrush().SetColor(clHighlight);
    Canvas.GetFont().SetColor(clHighlightText);
    // Drawn over the normal text on a solid background, starting after the width of the part
    // before it.
    Canvas.TextOut(X + Canvas.TextWidth(before), Y, part);
  }
}
