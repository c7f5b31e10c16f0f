#pragma once
// `TCustomEdit`: a text field that the control runs and draws itself. It
// is single-line, or multi-line when ES_MULTILINE is in its window style
// (the memo builds on that). It keeps its text (cp1250), a selection with
// an anchor and a caret, a one-step undo, and a modified flag; it takes
// typing, the editing and moving keys, the mouse (click, drag, double
// click on a word) and the clipboard, and honours MaxLength, CharCase,
// PasswordChar and ReadOnly.
//
// Messages: the edit's work runs in DefaultHandler, so a control that
// replaces WindowProc (or overrides WndProc) sees each message before and
// after it: WM_SETTEXT, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_UNDO, the
// keys and the mouse, the scroll messages and the EM_ messages below. A
// typed character reaches KeyPress (OnKeyPress) first: setting it to 0, or
// raising EAbort there, refuses it. Backspace arrives as the character 8
// and can be refused the same way.
//
// Drawing: PaintWindow fills the background and calls DrawEditLine for
// each visible line, so a descendant can draw differently while the
// behaviour stays here.
//
// Thread rule: user-interface thread only.

#include <string>
#include <vector>

#include "platform/gui/form.h"
#include "platform/gui/win_control.h"

// Edit styles (the low word of the window style).
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

// Edit messages (the classic numbers). Positions are byte offsets.
constexpr UINT EM_GETSEL = 0x00B0;       // wParam, lParam: int* start and end (may be null)
constexpr UINT EM_SETSEL = 0x00B1;       // start, end; -1 as start removes the selection
constexpr UINT EM_GETRECT = 0x00B2;      // lParam: TRect* for the formatting rectangle
constexpr UINT EM_SETRECT = 0x00B3;      // lParam: const TRect*; null for the default
constexpr UINT EM_SETRECTNP = 0x00B4;    // the same without repainting
constexpr UINT EM_LINESCROLL = 0x00B6;   // wParam: pixels across, lParam: lines down
constexpr UINT EM_SCROLLCARET = 0x00B7;  // brings the caret into view
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;  // the first position of a line (-1: the caret's)
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;  // lParam: const char*; wParam true: undoable
constexpr UINT EM_LIMITTEXT = 0x00C5;   // 0: no limit
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;  // -1: the caret's line
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_POSFROMCHAR = 0x00D6;  // wParam: position; answer: MAKELPARAM(x, y)
constexpr UINT EM_CHARFROMPOS = 0x00D7;  // lParam: MAKELPARAM(x, y); answer: the position

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  std::string GetText() const override { return text_; }
  // The text without a copy, and a number that changes whenever the text
  // does (for views that cache what they read from it).
  const std::string& TextRef() const { return text_; }
  unsigned TextVersion() const { return textVersion_; }
  // Replaces the text (through WM_SETTEXT): the caret goes to the start,
  // the undo step and the modified flag are cleared, OnChange runs.
  void SetText(const std::string& Value) override;
  void Clear() { SetText(std::string()); }

  // The most characters the user can type or paste (0: no limit). Text set
  // by code is not cut.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value);
  // Letters typed, pasted or set are turned to this case.
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase Value);
  // Shown in place of every character (0: the text itself). A password
  // field does not copy or cut its text to the clipboard.
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  // Selects the whole text when the field is entered from the keyboard.
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool Value) { autoSelect_ = Value; }
  // The height follows the font (single-line fields).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  // Hides the selection while the field does not have the focus.
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool Value);
  // bsSingle: a sunken edge; bsNone: none.
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value);
  // Whether the user changed the text since it was last set.
  bool Modified() const { return modified_; }
  void SetModified(bool Value) { modified_ = Value; }

  // The selection: SelStart is where it begins (0-based), SelLength how
  // many characters it holds; setting SelStart removes the selection.
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  std::string SelText() const;
  // Replaces the selection with `Value` (not limited by MaxLength).
  void SetSelText(const std::string& Value);
  void SelectAll();
  // Deletes the selection (WM_CLEAR).
  void ClearSelection();
  // The clipboard (WM_COPY, WM_CUT, WM_PASTE).
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanUndo() const { return canUndo_; }
  // Takes back the last change (WM_UNDO); a second Undo redoes it.
  void Undo();
  void ClearUndo() { canUndo_ = false; }

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void PaintWindow(TCanvas& Canvas) override;
  // Runs after every change of the text; raises OnChange.
  virtual void Change();
  // Draws one visible line: `Text` is what is shown (password characters
  // already in place) at (X, Y); the characters from SelFrom to SelTo
  // (both within Text, SelFrom == SelTo: none) are selected.
  virtual void DrawEditLine(TCanvas& Canvas, int X, int Y, const std::string& Text, int SelFrom,
                            int SelTo);

  // Multi-line behaviour (the memo sets these).
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool Value);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool Value) { wantReturns_ = Value; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool Value) { wantTabs_ = Value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  TAlignment EditAlignment() const { return alignment_; }
  void SetEditAlignment(TAlignment Value);
  // Re-lays out the text and updates the scroll bars and the caret.
  void TextLayoutChanged();
  // Adds `Tail` at the end of the text with the effects of setting the
  // whole text (caret at the start, not modified, no undo, change notices),
  // in time that does not grow with the text before it.
  void AddText(const std::string& Tail);
  // The native scroll bars this control shows (WS_HSCROLL, WS_VSCROLL).
  virtual DWORD ScrollBarStyles() const { return 0; }

  // One visual line: the text from Start to End (line breaks excluded).
  struct TLine {
    int Start = 0;
    int End = 0;
  };
  const std::vector<TLine>& VisualLines() const;
  // The visual line that holds a position (the later one at a wrap).
  int LineOfPos(int Pos) const;
  int TopLine() const { return topLine_; }

 private:
  // The work of the messages.
  bool EditMessage(TMessage& Message);
  void KeyCommand(std::uint16_t Key);
  void TypeChar(char Ch);
  void MouseDownAt(TPoint P, bool Extend);
  void MouseMoveAt(TPoint P);
  void Scroll(int Bar, unsigned Code, int Thumb);

  // Replaces the characters From..To with `Insert`; records the undo step
  // (unless `Typing` extends the current one) and raises Change.
  void ReplaceRange(int From, int To, std::string Insert, bool Typing);
  void SetSelection(int Anchor, int Caret);
  std::string ApplyCase(std::string Text) const;
  // The effects of a new text (WM_SETTEXT).
  void TextWasSet();
  // The text with every line break as CR LF (multi-line), or cut at the
  // first line break (single-line).
  std::string NormalizeInput(const std::string& Text) const;
  bool IsLineBreakAt(int Pos) const;
  int NextPos(int Pos) const;
  int PrevPos(int Pos) const;
  int WordLeft(int Pos) const;
  int WordRight(int Pos) const;

  // Layout and geometry.
  void Relayout() const;
  TRect FormatRect() const;
  int LineHeight() const;
  int VisibleLineCount() const;
  int CharWidth(char Ch) const;
  int TextWidthOf(int From, int To) const;
  // The left of a line's text in client coordinates (alignment and
  // scrolling applied).
  int LineLeft(int Line) const;
  TPoint PosToPoint(int Pos) const;
  int PointToPos(TPoint P) const;
  char DisplayChar(char Ch) const;
  int LongestLineWidth() const;
  void ScrollCaretIntoView();
  void UpdateScrollBars();
  void UpdateCaret();
  void AdjustHeight();

  std::string text_;
  int anchor_ = 0;
  int caret_ = 0;
  int maxLength_ = 0;
  TEditCharCase charCase_ = ecNormal;
  char passwordChar_ = 0;
  bool readOnly_ = false;
  bool autoSelect_ = true;
  bool autoSize_ = true;
  bool hideSelection_ = true;
  TFormBorderStyle borderStyle_ = bsSingle;
  bool modified_ = false;
  bool multiLine_ = false;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  bool wordWrap_ = true;
  TAlignment alignment_ = taLeftJustify;

  // Undo: the text and selection before the last change.
  bool canUndo_ = false;
  bool typingUndo_ = false;  // the undo step is a run of typed characters
  std::string undoText_;
  int undoAnchor_ = 0, undoCaret_ = 0;

  // Scrolling: pixels across, the first visible line.
  int scrollX_ = 0;
  int topLine_ = 0;
  // A formatting rectangle set by EM_SETRECT (client coordinates).
  bool hasRect_ = false;
  TRect rect_;
  bool dragging_ = false;
  // The x the caret keeps while moving up and down through lines.
  int goalX_ = -1;

  mutable std::vector<TLine> lines_;
  mutable bool layoutValid_ = false;
  mutable int layoutWidth_ = -1;
  // Set when the new text only added to the old one: the visual lines that
  // start before this position are still right (-1: lay out everything).
  mutable int layoutKeep_ = -1;
  unsigned textVersion_ = 0;
};

// `TEdit` publishes the edit.
class TEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
};
