/*
 * Drives one-line edit fields with simulated typing, mouse actions and the clipboard, then
 * compares their text, selection and, in one test, their pixels with what is expected. Most tests
 * get a field from MakeEdit, which places it on the fixture's form and gives it the focus, because
 * keys go to the focused control. The clipboard is shared state, so a test of a refused copy first
 * fills it with a known text. The last test has its field made from a form description instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/form_reader.h"
#include "tests/platform/gui/control_fixture.h"

namespace {

class EditTest : public ControlTest {
 protected:
  // The form owns the field. It gets its parent before the focus, and Pump then handles the
  // waiting messages so that the test starts from a settled field. Taking the focus may select the
  // text, so a test that needs a certain selection sets it afterwards.
  TEdit* MakeEdit(const std::string& text = std::string()) {
    auto* e = new TEdit(form_);
    e->SetParent(form_);
    e->SetBounds(10, 10, 160, 21);
    e->SetText(text);
    e->SetFocus();
    Pump();
    return e;
  }
  // The clipboard has to be open while it is emptied and filled, and closed again so that the
  // field can open it. ASSERT_TRUE ends just this helper, not the test that called it.
  void SetClipboard(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardText(text);
    CloseClipboard();
  }
  // The two failures come back as marked texts, so a failed comparison tells a busy clipboard from
  // one that holds no text.
  std::string Clipboard() {
    if (!OpenClipboard(0)) return "<busy>";
    std::string t = GetClipboardText().value_or("<none>");
    CloseClipboard();
    return t;
  }
};

// What the user does, and what the field then holds.
struct KeyCase {
  const char* name;
  std::string start;
  // Positions count letters from 0: the caret after "žluťoučký kůň" is at 13.
  int selStart, selLength;
  // The fixture is passed in because the table's type stands outside it, and so its lambdas cannot
  // use a test's own this.
  std::function<void(ControlTest&)> act;
  std::string text;
  // The selection expected after the keys. The start is its lower end even when it was made
  // backwards: Shift+Home from 7 gives start 0 and length 7.
  int caretSelStart, caretSelLength;
};

TEST_F(EditTest, KeysAndTyping) {
  using C = ControlTest;
  const std::vector<KeyCase> cases = {
      {"typing into an empty field", "", 0, 0, [](C& t) { t.Type("Ahoj"); }, "Ahoj", 4, 0},
      {"Czech letters", "", 0, 0, [](C& t) { t.Type("žluťoučký kůň"); }, "žluťoučký kůň", 13, 0},
      {"typing replaces the selection", "Ahoj světe", 5, 5, [](C& t) { t.Type("Praho"); },
       "Ahoj Praho", 10, 0},
      {"backspace", "Ahoj", 4, 0, [](C& t) { t.Key(VK_BACK, C::None, '\b'); }, "Aho", 3, 0},
      {"backspace at the start", "Ahoj", 0, 0, [](C& t) { t.Key(VK_BACK, C::None, '\b'); }, "Ahoj",
       0, 0},
      {"delete", "Ahoj", 1, 0, [](C& t) { t.Key(VK_DELETE); }, "Aoj", 1, 0},
      {"delete at the end", "Ahoj", 4, 0, [](C& t) { t.Key(VK_DELETE); }, "Ahoj", 4, 0},
      {"left collapses a selection to its start", "Ahoj světe", 2, 5, [](C& t) { t.Key(VK_LEFT); },
       "Ahoj světe", 2, 0},
      {"right collapses a selection to its end", "Ahoj světe", 2, 5, [](C& t) { t.Key(VK_RIGHT); },
       "Ahoj světe", 7, 0},
      {"shift+home selects back to the start", "Ahoj světe", 7, 0,
       [](C& t) { t.Key(VK_HOME, C::Shift); }, "Ahoj světe", 0, 7},
      {"shift+end then typing", "Ahoj světe", 5, 0,
       [](C& t) {
         // Shift+End selects "světe" from 5 to 10, and the four letters typed replace it, so the
         // caret ends at 5 + 4 = 9.
         t.Key(VK_END, C::Shift);
         t.Type("lidi");
       },
       "Ahoj lidi", 9, 0},
      {"ctrl+left stops at word starts", "jedna dva tři", 13, 0,
       [](C& t) {
         // From the end at 13 the first press stops at 10, before "tři", and the second at 6,
         // before "dva".
         t.Key(VK_LEFT, C::Ctrl);
         t.Key(VK_LEFT, C::Ctrl);
       },
       "jedna dva tři", 6, 0},
      {"ctrl+shift+right selects a word and its blank", "jedna dva", 0, 0,
       [](C& t) { t.Key(VK_RIGHT, C::Ctrl | C::Shift); }, "jedna dva", 0, 6},
      {"ctrl+a selects everything", "Ahoj", 1, 0, [](C& t) { t.Key('A', C::Ctrl, '\x01'); }, "Ahoj",
       0, 4},
      {"control characters are not typed", "Ahoj", 4, 0, [](C& t) { t.Type("\x02\x1b"); }, "Ahoj",
       4, 0},
      {"undo takes back a run of typing, a second undo redoes it", "Ahoj", 4, 0,
       [](C& t) {
         // The five characters form one run, so a single undo removes them all and puts the caret
         // back at 4.
         t.Type(" lidi");
         t.Key('Z', C::Ctrl);
       },
       "Ahoj", 4, 0},
      {"undo twice", "Ahoj", 4, 0,
       [](C& t) {
         t.Type("!");
         // The first undo removes the exclamation mark. The second undoes that undo, so the mark
         // returns with the caret behind it.
         t.Key('Z', C::Ctrl);
         t.Key('Z', C::Ctrl);
       },
       "Ahoj!", 5, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEdit* e = MakeEdit(c.start);
    // The start goes first because the length is counted from it. Both are set after MakeEdit,
    // whose focus change may have selected everything.
    e->SetSelStart(c.selStart);
    e->SetSelLength(c.selLength);
    c.act(*this);
    EXPECT_EQ(e->GetText(), c.text);
    EXPECT_EQ(e->SelStart(), c.caretSelStart);
    EXPECT_EQ(e->SelLength(), c.caretSelLength);
    // The fields of all cases share one place on the form, so each is removed before the next is
    // made.
    delete e;
  }
}

TEST_F(EditTest, LimitsCaseReadOnlyAndModified) {
  TEdit* e = MakeEdit();
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  e->SetMaxLength(5);
  Type("abcdefg");
  EXPECT_EQ(e->GetText(), "abcde") << "typing stops at MaxLength";
  // Seven keys were typed but five got in; a key refused for lack of room does not raise OnChange.
  EXPECT_EQ(changes, 5);
  EXPECT_TRUE(e->Modified());

  e->SetText("dlouhý text");  // text set by code is not cut
  EXPECT_EQ(e->GetText(), "dlouhý text");
  // Setting the text from code also resets the field's history: it counts as unmodified, and the
  // typing before it can no longer be undone.
  EXPECT_FALSE(e->Modified());
  EXPECT_FALSE(e->CanUndo());

  // Zero means no limit. With the limit of 5 still set, nothing could be typed after these 11
  // letters.
  e->SetMaxLength(0);
  e->SetCharCase(ecUpperCase);
  EXPECT_EQ(e->GetText(), "DLOUHÝ TEXT") << "the text already there changes case";
  // A position past the text is cut back to its end, here 11. Later tests use 99 in the same way.
  e->SetSelStart(99);
  Type(" žluť");
  EXPECT_EQ(e->GetText(), "DLOUHÝ TEXT ŽLUŤ");
  e->SetCharCase(ecLowerCase);
  EXPECT_EQ(e->GetText(), "dlouhý text žluť");

  e->SetReadOnly(true);
  changes = 0;
  // With everything selected, a single key that got through would replace or delete the whole
  // text, so the check below could not miss it. The selection is still there for the copy at the
  // end.
  e->SelectAll();
  Type("x");
  Backspace();
  Key(VK_DELETE);
  Key('X', Ctrl);
  SetClipboard("vloženo");
  Key('V', Ctrl);
  Key('Z', Ctrl);
  EXPECT_EQ(e->GetText(), "dlouhý text žluť");
  EXPECT_EQ(changes, 0);
  Key('C', Ctrl);
  EXPECT_EQ(Clipboard(), "dlouhý text žluť") << "a read-only field can still be copied";
}

TEST_F(EditTest, ClipboardWithCzechTextLimitsAndPasswords) {
  TEdit* e = MakeEdit("Příliš žluťoučký kůň");
  // "Příliš " takes 7 letters, so start 7 and length 10 cover "žluťoučký" and the blank after it.
  e->SetSelStart(7);
  e->SetSelLength(10);
  Key('C', Ctrl);
  EXPECT_EQ(Clipboard(), "žluťoučký ");
  Key('X', Ctrl);
  EXPECT_EQ(e->GetText(), "Příliš kůň");
  Key(VK_HOME);
  Key(VK_INSERT, Shift);  // paste
  EXPECT_EQ(e->GetText(), "žluťoučký Příliš kůň");
  // The paste went in at 0 and leaves the caret behind its 10 letters, with nothing selected.
  EXPECT_EQ(e->SelStart(), 10);

  // Several lines pasted into a one-line field: the first line.
  SetClipboard("první řádek\r\ndruhý řádek");
  e->SelectAll();
  Key('V', Ctrl);
  EXPECT_EQ(e->GetText(), "první řádek");

  // MaxLength cuts what is pasted to the room that is left.
  e->SetMaxLength(14);
  // The field holds 11 letters of at most 14, so the first three characters of this text fit.
  SetClipboard("12345");
  e->SetSelStart(99);
  Key('V', Ctrl);
  EXPECT_EQ(e->GetText(), "první řádek123");
  Key('V', Ctrl);
  EXPECT_EQ(e->GetText(), "první řádek123") << "no room: nothing pasted";

  // A password field shows and keeps its text but gives none away.
  TEdit* p = MakeEdit("tajné");
  p->SetPasswordChar('*');
  // A known text goes in first, so that a copy or cut which got through would show as a change of
  // the clipboard.
  SetClipboard("před");
  p->SelectAll();
  Key('C', Ctrl);
  Key('X', Ctrl);
  EXPECT_EQ(Clipboard(), "před");
  EXPECT_EQ(p->GetText(), "tajné");
  EXPECT_EQ(GetWindowText(p->Handle()), "tajné");
}

TEST_F(EditTest, KeysRefusedByTheHandler) {
  TEdit* e = MakeEdit();
  std::string seen;
  // The key comes by reference, so the handler can drop it with 0 or replace it. From "a1b-2c" the
  // a becomes A, both digits and the dash are refused, and "Abc" remains.
  e->OnKeyPress = [&](TObject*, char& key) {
    // Recorded before the key is changed, so seen holds what was typed and not what the field
    // received.
    seen += key;
    if (key >= '0' && key <= '9') key = 0;  // no digits
    // Abort leaves by a silent exception. The field has to drop the key and go on taking the ones
    // after it, without an error being shown.
    if (key == '-') Abort();                // refused quietly
    if (key == 'a') key = 'A';              // changed
  };
  Type("a1b-2c");
  EXPECT_EQ(e->GetText(), "Abc");
  EXPECT_EQ(seen, "a1b-2c") << "every key reached the handler";
  // Backspace is a character too, and can be refused.
  e->OnKeyPress = [](TObject*, char& key) {
    if (key == '\b') key = 0;
  };
  Backspace(2);
  EXPECT_EQ(e->GetText(), "Abc");
}

TEST_F(EditTest, MouseSetsTheCaretAndSelects) {
  TEdit* e = MakeEdit("jedna dva tři");
  auto at = [&](int pos) {
    // The message returns x and y packed into one value. Five pixels are added to y so that the
    // point falls inside the line of text and not on its top edge.
    LRESULT p = e->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(pos));
    return TPoint{GET_X_LPARAM(p), GET_Y_LPARAM(p) + 5};
  };
  Click(e, at(6));
  EXPECT_EQ(e->SelStart(), 6);
  EXPECT_EQ(e->SelLength(), 0);
  // The earlier click left the anchor at 6. The extra pixel puts this one just past the boundary
  // at 9, which selects 6 to 9.
  Click(e, {at(9).X + 1, at(9).Y}, Shift);
  EXPECT_EQ(e->SelText(), "dva") << "shift+click extends the selection";
  Drag(e, at(0), at(5));
  EXPECT_EQ(e->SelText(), "jedna");
  // The anchor is at 13 and the mouse ends at 10. The selection still reports the lower end as its
  // start.
  Drag(e, at(13), at(10));
  EXPECT_EQ(e->SelText(), "tři") << "dragging backwards";
  EXPECT_EQ(e->SelStart(), 10);
  DoubleClick(e, {at(7).X + 2, at(7).Y});
  EXPECT_EQ(e->SelText(), "dva") << "a double click selects the word";
  Click(e, {150, 5});
  EXPECT_EQ(e->SelStart(), 13) << "beyond the text: the end";
}

TEST_F(EditTest, FocusFromTheKeyboardSelectsAllAndTheCaretFollows) {
  TEdit* first = MakeEdit("první");
  TEdit* second = MakeEdit("druhé");
  second->SetTop(40);
  // Making the second field took the focus from the first, so this is a real change of focus and
  // AutoSelect has something to react to.
  first->SetFocus();
  Pump();
  EXPECT_EQ(first->SelLength(), 5) << "AutoSelect";
  second->SetAutoSelect(false);
  // Clears the selection left from when the field was made. Otherwise the length checked below
  // could be an old one.
  second->SetSelStart(0);
  second->SetFocus();
  Pump();
  EXPECT_EQ(second->SelLength(), 0);
  EXPECT_EQ(GetFocus(), second->Handle());
  Key(VK_END);
  LRESULT end = second->Perform(EM_POSFROMCHAR, 5);
  EXPECT_EQ(GetCaretPos().X, GET_X_LPARAM(end));
}

TEST_F(EditTest, WhatTheUserSees) {
  // A password field draws its characters as the password character: its
  // pixels are those of a plain field holding the same number of them.
  TEdit* secret = MakeEdit("heslo");
  secret->SetPasswordChar('*');
  // Five asterisks for the five letters of "heslo", so both fields should draw the same.
  TEdit* plain = MakeEdit("*****");
  plain->SetTop(50);
  secret->SetSelStart(0);
  plain->SetSelStart(0);
  // Neither field has the focus while they are compared, since a caret or a highlight in one of
  // them would count as a difference.
  form_->SetFocus();
  Pump();
  TBitmap screen = Screen();
  TPoint a = secret->ClientToScreen({0, 0}), b = plain->ClientToScreen({0, 0});
  int differ = 0, ink = 0;
  for (int y = 0; y < secret->ClientHeight(); ++y)
    for (int x = 0; x < secret->ClientWidth(); ++x) {
      TColor pa = screen.GetPixel(a.X + x, a.Y + y);
      differ += pa != screen.GetPixel(b.X + x, b.Y + y);
      // Counts the pixels that are not background. Two blank fields would also match each other,
      // and this count rules that out.
      ink += pa != ColorToRGB(clWindow);
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(ink, 10) << "something is drawn";

  // The focused field shows its selection in the highlight colour; a field
  // without the focus hides it.
  plain->SetFocus();
  plain->SelectAll();
  Pump();
  screen = Screen();
  // Counts the pixels of one colour inside a field's client area, read from the latest picture.
  // The variable screen is captured by reference, so it has to be taken anew after each change.
  auto count = [&](TEdit* e, TColor c) {
    int n = 0;
    TPoint o = e->ClientToScreen({0, 0});
    for (int y = 0; y < e->ClientHeight(); ++y)
      for (int x = 0; x < e->ClientWidth(); ++x) n += screen.GetPixel(o.X + x, o.Y + y) == c;
    return n;
  };
  EXPECT_GT(count(plain, ColorToRGB(clHighlight)), 20);
  secret->SelectAll();
  Pump();
  screen = Screen();
  EXPECT_EQ(count(secret, ColorToRGB(clHighlight)), 0);
}

TEST_F(EditTest, FormDescriptionsMakeEdits) {
  std::unique_ptr<TComponent> root(CreateFromFormDescription(R"(
Dlg : TForm {
  Font.Name = "Tahoma"
  Font.Height = -11
  Name1 : TEdit {
    Left = 8
    Top = 8
    Width = 200
    Text = "Nováková"
    MaxLength = 30
    CharCase = ecUpperCase
    PasswordChar = "#"
    ReadOnly = True
    BorderStyle = bsNone
    BorderWidth = 2
  }
}
)",
                                                             nullptr));
  auto* e = dynamic_cast<TEdit*>(root->FindComponent("Name1"));
  ASSERT_NE(e, nullptr);
  // CharCase comes after Text in the description, so the text already read has to be converted
  // too.
  EXPECT_EQ(e->GetText(), "NOVÁKOVÁ");
  EXPECT_EQ(e->MaxLength(), 30);
  EXPECT_EQ(e->PasswordChar(), '#');
  EXPECT_TRUE(e->ReadOnly());
  EXPECT_EQ(e->BorderStyle(), bsNone);
  EXPECT_EQ(GetPropText(e, "PasswordChar"), "#");
  // Tahoma's cell of 13 pixels, a pixel above and below, the border.
  EXPECT_EQ(e->Height(), 13 + 2 + 4) << "AutoSize follows the font";
  // The border of 2 pixels is taken off both sides: 200 - 4 = 196.
  EXPECT_EQ(e->ClientWidth(), 196);
}

}  // namespace
