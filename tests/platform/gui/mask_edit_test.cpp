// The mask edit: typing into the places of a mask, characters refused, emptying
// places, the clipboard, the value with or without literals, and the check
// of places that must be filled.

#include "platform/gui/mask_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/form_reader.h"
#include "tests/platform/gui/control_fixture.h"

namespace {

// Drives a mask edit with keystrokes and clipboard calls, then compares two readings of it:
// EditText, the places as shown with literals and blank marks, and GetText, the value. MakeEdit
// gives each test a focused edit with the caret at the start, so typed keys reach it. The first
// test runs a table of masks, each on a new edit; the second takes one edit through paste, cut,
// check and reassignment, where each step relies on the text the last one left.
class MaskEditTest : public ControlTest {
 protected:
  TMaskEdit* MakeEdit(const std::string& mask) {
    auto* e = new TMaskEdit(form_);
    e->SetParent(form_);
    e->SetBounds(10, 10, 160, 21);
    e->SetEditMask(mask);
    e->SetFocus();
    e->SetSelStart(0);
    Pump();
    return e;
  }
  // The two markers keep a clipboard that could not be opened apart from one that holds no text
  // when a comparison fails.
  std::string Clipboard() {
    if (!OpenClipboard(0)) return "<busy>";
    std::string t = GetClipboardText().value_or("<none>");
    CloseClipboard();
    return t;
  }
};

TEST_F(MaskEditTest, TypingFillsThePlacesOfTheMask) {
  using C = ControlTest;
  struct Case {
    const char* name;
    const char* mask;
    std::function<void(C&)> act;
    std::string editText, text;
  };
  const std::vector<Case> cases = {
      {"a date, literals stepped over", "!99/99/0000;1;_", [](C& t) { t.Type("12052026"); },
       "12/05/2026", "12/05/2026"},
      {"letters refused by digit places", "99/99/0000;1;_", [](C& t) { t.Type("1x2"); },
       "12/__/____", "12"},
      {"the caret steps over literals", "99/99;1;_",
       [](C& t) {
         t.Type("1");
         t.Type("9");
         // The slash uses up no place: after 19 the 3 still lands in the third one.
         t.Type("/3");
       },
       "19/3_", "19/3"},
      {"upper case and no literals in the value", ">LL-000;0;_", [](C& t) { t.Type("ab123"); },
       "AB-123", "AB123"},
      {"Czech letters are letters", "LLL;1; ", [](C& t) { t.Type("ščř"); }, "ščř", "ščř"},
      {"Backspace empties the place before", "000-000;1;_",
       [](C& t) {
         t.Type("1234");
         t.Key(VK_BACK, ControlTest::None, 8);
         // From 123-4__ the first Backspace empties the 4; the second crosses the literal and
         // empties the 3.
         t.Key(VK_BACK, ControlTest::None, 8);
       },
       "12_-___", "12"},
      {"Delete empties the place at the caret", "000;1;_",
       [](C& t) {
         t.Type("123");
         t.Key(VK_HOME);
         // Nothing shifts left to fill the gap, and the value keeps it as a leading blank, whereas
         // empty places at the end are dropped.
         t.Key(VK_DELETE);
       },
       "_23", " 23"},
      {"typing past the last place", "00;1;_", [](C& t) { t.Type("123"); }, "12", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMaskEdit* e = MakeEdit(c.mask);
    c.act(*this);
    EXPECT_EQ(e->EditText(), c.editText);
    EXPECT_EQ(e->GetText(), c.text);
    delete e;
  }
}

TEST_F(MaskEditTest, ClipboardTextAndTheCheckOfRequiredPlaces) {
  TMaskEdit* e = MakeEdit("000-00;0;_");
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  SetClipboardText("12345");
  CloseClipboard();
  e->PasteFromClipboard();
  EXPECT_EQ(e->EditText(), "123-45");
  EXPECT_EQ(e->GetText(), "12345");
  e->SetSelStart(1);
  // Four characters from index 1 of 123-45 are 23-4, so the selection spans the literal, which is
  // copied too although the value leaves literals out.
  e->SetSelLength(4);
  e->CutToClipboard();
  EXPECT_EQ(e->EditText(), "1__-_5") << "a cut empties the places, the literals stay";
  EXPECT_EQ(Clipboard(), "23-4");
  EXPECT_THROW(e->ValidateEdit(), EDBEditError);
  EXPECT_EQ(e->SelStart(), 1) << "the caret goes to the first empty place";

  // A value set by code is spread over the places, with or without its
  // literals; the mask of a described field is read with it.
  e->SetText("987-65");
  EXPECT_EQ(e->EditText(), "987-65");
  // A short value fills from the left and is accepted with places still empty; only ValidateEdit
  // objects to those.
  e->SetText("12");
  EXPECT_EQ(e->EditText(), "12_-__");
  e->SetText("98765");
  EXPECT_NO_THROW(e->ValidateEdit());
  e->SetEditMask("");
  EXPECT_EQ(e->GetText(), "98765") << "without a mask the value stays as plain text";

  std::unique_ptr<TComponent> root(CreateFromFormDescription(R"(
F : TForm {
  Phone : TMaskEdit { EditMask = "000 000 000;0;_" Text = "603123456" }
}
)",
                                                             nullptr));
  // The edit belongs to the tree held by root, so the pointer is good only while root lives.
  auto* phone = dynamic_cast<TMaskEdit*>(root->FindComponent("Phone"));
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->EditText(), "603 123 456");
}

}  // namespace
