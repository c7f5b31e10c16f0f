#pragma once
// `TCustomMaskEdit` and `TMaskEdit`: an edit whose text follows an edit
// mask. The mask has up to three sections separated by ";": the pattern,
// whether the literals are part of Text ("1", the default, or "0") and the
// character shown in empty places ("_" by default). In the pattern:
//   0 a digit      9 a digit or nothing      # a digit, sign or nothing
//   L a letter     l a letter or nothing
//   A a letter or digit    a a letter, digit or nothing
//   C any character        c any character or nothing
//   > the letters that follow in upper case, < in lower case, <> as typed
//   \ the next character is a literal; ! kept for descriptions (no effect)
// Anything else is a literal that the field shows and the user steps over.
//
// With a mask the field always shows every place: typing fills the place
// at the caret (a character the place does not take is refused with a
// beep), Backspace and Delete empty places, a paste is typed in place by
// place. EditText is what the field shows; Text the value: the places'
// characters (an empty place as a blank, trailing blanks dropped), with the
// literals when the second section says so; it ends with its last filled
// place. Setting Text spreads a value
// over the places. ValidateEdit raises EDBEditError while a place that
// must be filled is empty. Without a mask the control is a plain edit.
//
// Thread rule: user-interface thread only.

#include <string>
#include <vector>

#include "platform/gui/custom_edit.h"
#include "platform/rtl/exceptions.h"

MX_DECLARE_EXCEPTION(EDBEditError, Exception);

class TCustomMaskEdit : public TCustomEdit {
 public:
  explicit TCustomMaskEdit(TComponent* AOwner);

  const std::string& EditMask() const { return editMask_; }
  // Takes a new mask; the current value is spread over its places.
  void SetEditMask(const std::string& Value);
  bool IsMasked() const { return !places_.empty(); }

  // The value (see above); without a mask the plain text. Setting the
  // text (SetText, WM_SETTEXT) spreads it over the places.
  std::string GetText() const override;
  // What the field shows, literals and empty places included.
  std::string EditText() const { return TCustomEdit::GetText(); }
  // Raises EDBEditError "Invalid input value.  Use escape key to abandon
  // changes" and puts the caret on the first empty place that must be
  // filled, when there is one.
  void ValidateEdit();

 protected:
  void DefaultHandler(TMessage& Message) override;

 private:
  struct Place {
    char literal = 0;  // a literal shown as is (0: a place to fill)
    char kind = 0;     // 0 9 # L l A a C c
    int caseMode = 0;  // 1 upper, -1 lower
  };
  void ParseMask();
  bool Accepts(const Place& p, char c) const;
  bool Required(const Place& p) const;
  char Cased(const Place& p, char c) const;
  // The first place to fill at or after (Forward) / before Pos.
  int NextPlace(int Pos) const;
  int PrevPlace(int Pos) const;
  // Shows `Shown` with the caret at `Caret` (an undoable change).
  void Show(const std::string& Shown, int Caret);
  std::string Spread(const std::string& Value) const;
  // Types one character at the caret; false when it is refused.
  bool TypeMasked(char Ch);
  void BlankRange(int From, int To);

  std::string editMask_;
  std::vector<Place> places_;
  bool saveLiterals_ = true;
  char blank_ = '_';
};

class TMaskEdit : public TCustomMaskEdit {
 public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};
