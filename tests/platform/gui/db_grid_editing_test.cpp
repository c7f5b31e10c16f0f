// Editing in a data grid: what the user types reaches the stored record only
// through the field (its conversion, its change event, the dataset's post),
// a value the field refuses stays in the editor with the field's message and
// is never stored, and Esc takes typing back, then the record's changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/button.h"
#include "platform/gui/inplace_edit.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/gui/grid_fixture.h"

namespace {

class GridEditing : public GridFixture {
 protected:
  // The stored value of a column of the row at a position (1-based).
  std::string Stored(int position, int column) {
    return dataSet->RowAt(position)[static_cast<std::size_t>(column)].AsString();
  }
  std::string EditorText() { return grid->InplaceEditor()->GetText(); }
  bool EditorShown() {
    return grid->EditorMode() && grid->InplaceEditor() && grid->InplaceEditor()->Visible();
  }
  // Puts text on the clipboard, as another program would.
  void Clipboard(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardText(text);
    CloseClipboard();
  }
};

TEST_F(GridEditing, TypedTextIsWrittenThroughTheFieldAndPostedOnLeavingTheRecord) {
  std::vector<std::string> changes;
  dataSet->FieldByName("name")->OnChange = [&](TField* f) { changes.push_back(f->AsString()); };
  Key(VK_RIGHT);
  Key(VK_F1 + 1);  // F2
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(EditorText(), "seed 1");
  EXPECT_TRUE(grid->InplaceEditor()->Focused());
  Key('A', Ctrl);
  Type("Jetel");
  EXPECT_EQ(dataSet->State(), dsEdit) << "typing starts editing the record";
  EXPECT_TRUE(changes.empty()) << "nothing reaches the field while typing";
  EXPECT_EQ(Stored(1, 1), "seed 1");
  Key(VK_DOWN);
  EXPECT_EQ(changes, (std::vector<std::string>{"Jetel"}));
  EXPECT_EQ(dataSet->State(), dsBrowse);
  EXPECT_EQ(Stored(1, 1), "Jetel");
  EXPECT_EQ(Id(), 2);
  ASSERT_TRUE(EditorShown()) << "the editor moves along with the record";
  EXPECT_EQ(EditorText(), "seed 2");
}

TEST_F(GridEditing, TypingOnTheGridReplacesTheCellAndEnterTakesItIntoTheField) {
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  ASSERT_FALSE(EditorShown());
  Type("12.5");
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(EditorText(), "12.5");
  Key(VK_RETURN, None, '\r');
  EXPECT_FALSE(EditorShown()) << "Enter closes the editor";
  EXPECT_DOUBLE_EQ(dataSet->FieldByName("price")->AsFloat(), 12.5);
  EXPECT_EQ(dataSet->State(), dsEdit) << "the record is posted when it is left";
  EXPECT_EQ(Stored(1, 2), "0.25");
  dataSet->Post();
  EXPECT_EQ(Stored(1, 2), "12.5");
}

TEST_F(GridEditing, ANumberFieldRefusesLettersAndATextThatIsNoNumber) {
  std::vector<std::string> changes;
  dataSet->FieldByName("price")->OnChange = [&](TField* f) { changes.push_back(f->AsString()); };
  grid->SetSelectedIndex(2);
  Key(VK_RETURN, None, '\r');
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(EditorText(), "0.25");
  Key(VK_END);
  Type("abc");
  EXPECT_EQ(EditorText(), "0.25") << "letters are refused as they are typed";
  EXPECT_EQ(dataSet->State(), dsBrowse);

  Clipboard("abc");
  Key('A', Ctrl);
  Key('V', Ctrl);
  EXPECT_EQ(EditorText(), "abc");
  struct Attempt {
    const char* name;
    int key;
    char ch;
  };
  const Attempt attempts[] = {{"enter", VK_RETURN, '\r'}, {"down", VK_DOWN, 0}, {"tab", VK_TAB, 0}};
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.name);
    errors.clear();
    Key(a.key, None, a.ch);
    EXPECT_EQ(errors, (std::vector<std::string>{"'abc' is not a valid floating point value."}));
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(EditorText(), "abc") << "what was typed stays to be put right";
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(grid->SelectedIndex(), 2);
  }
  EXPECT_TRUE(changes.empty()) << "the field never took the text";
  EXPECT_EQ(Stored(1, 2), "0.25");
  // Esc takes the typing back, a second Esc the record's editing.
  Key(VK_ESCAPE);
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(dataSet->State(), dsEdit);
  Key(VK_ESCAPE);
  EXPECT_EQ(dataSet->State(), dsBrowse);
  EXPECT_EQ(Stored(1, 2), "0.25");
}

// A field whose change posts the record (a running total worked out at
// once): a post refused under Enter leaves the typed text to be taken again,
// and the next Enter takes it and posts, though the field already holds it.
TEST_F(GridEditing, APostRefusedUnderEnterIsTriedAgainByTheNextEnter) {
  bool refuse = true;
  int posts = 0;
  dataSet->BeforePost = [&](TDataSet*) {
    ++posts;
    if (refuse) Abort();
  };
  bool posting = false;
  dataSet->FieldByName("price")->OnChange = [&](TField*) {
    if (posting) return;
    posting = true;
    try {
      dataSet->Post();
    } catch (...) {
      posting = false;
      throw;
    }
    posting = false;
  };
  grid->SetSelectedIndex(2);
  Key(VK_RETURN, None, '\r');
  Key('A', Ctrl);
  Type("7.5");
  Key(VK_RETURN, None, '\r');
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(dataSet->State(), dsEdit);
  EXPECT_TRUE(EditorShown()) << "the refused text stays to be taken again";
  EXPECT_EQ(EditorText(), "7.5");
  EXPECT_EQ(Stored(1, 2), "0.25");

  refuse = false;
  Key(VK_RETURN, None, '\r');
  EXPECT_EQ(posts, 2) << "Enter posts the record the field holds";
  EXPECT_EQ(dataSet->State(), dsBrowse);
  EXPECT_EQ(Stored(1, 2), "7.5");
  EXPECT_TRUE(errors.empty());
}

// A refused value is said when the focus goes to another control of the
// form, not when another window of the program (the message saying it, a
// second form) takes the activation for a while: that would say it again
// from inside its own message.
TEST_F(GridEditing, ARefusedValueIsSaidWhenAnotherControlTakesTheFocusNotAnotherWindow) {
  auto* other = new TButton(form_);
  other->SetParent(form_);
  other->SetBounds(10, 290, 80, 24);
  grid->SetSelectedIndex(2);
  Key(VK_RETURN, None, '\r');
  Clipboard("abc");
  Key('A', Ctrl);
  Key('V', Ctrl);
  ASSERT_EQ(EditorText(), "abc");

  HWND window = CreateWindowEx(0, "TTest", "", WS_POPUP, 0, 0, 50, 50, 0,
                               MakeWndProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                 return DefWindowProc(h, m, w, l);
                               }));
  ShowWindow(window, SW_SHOW);
  SetFocus(window);
  Pump();
  EXPECT_TRUE(errors.empty());
  DestroyWindow(window);
  Pump();
  grid->InplaceEditor()->SetFocus();
  Pump();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(EditorText(), "abc");

  other->SetFocus();
  Pump();
  EXPECT_EQ(errors, (std::vector<std::string>{"'abc' is not a valid floating point value."}));
  EXPECT_EQ(Stored(1, 2), "0.25");
}

TEST_F(GridEditing, EscapeUndoesTypingThenTheWholeRecord) {
  Key(VK_RIGHT);
  Type("Vojtěška");
  Key(VK_TAB);  // the name goes into the field, the record stays in editing
  EXPECT_EQ(dataSet->FieldByName("name")->AsString(), "Vojtěška");
  Type("9");
  EXPECT_EQ(EditorText(), "9");
  Key(VK_ESCAPE);
  EXPECT_EQ(dataSet->FieldByName("price")->AsString(), "0.25");
  EXPECT_EQ(dataSet->State(), dsEdit);
  EXPECT_EQ(dataSet->FieldByName("name")->AsString(), "Vojtěška");
  Key(VK_ESCAPE);
  EXPECT_EQ(dataSet->State(), dsBrowse);
  EXPECT_EQ(dataSet->FieldByName("name")->AsString(), "seed 1");
  EXPECT_EQ(Stored(1, 1), "seed 1");
}

TEST_F(GridEditing, CellsThatMayNotChangeShowNoEditor) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
  };
  const Case cases[] = {
      {"read-only column", [&] { grid->Columns()->Items(1)->SetReadOnly(true); }},
      {"read-only field", [&] { dataSet->FieldByName("name")->SetReadOnly(true); }},
      {"read-only grid", [&] { grid->SetReadOnly(true); }},
      {"editing off", [&] { grid->SetOptions(grid->Options() - TDBGridOptions{dgEditing}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(5);
    c.setUp();
    Key(VK_RIGHT);
    Key(VK_F1 + 1);
    Type("x");
    Key(VK_RETURN, None, '\r');
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_EQ(Stored(1, 1), "seed 1");
  }
}

TEST_F(GridEditing, AnEditorAlwaysShownStaysOpenAcrossMovesAndEnter) {
  grid->SetOptions(grid->Options() + TDBGridOptions{dgAlwaysShowEditor});
  ASSERT_TRUE(EditorShown());
  Key(VK_DOWN);
  Key(VK_RIGHT);
  EXPECT_TRUE(EditorShown());
  EXPECT_EQ(EditorText(), "2") << "the editor stays at the start of its text";
  Key(VK_END);
  Key(VK_RIGHT);
  EXPECT_EQ(grid->SelectedIndex(), 1) << "at the end of the text Right goes to the next cell";
  EXPECT_EQ(EditorText(), "seed 2");
  Type("x");
  Key(VK_RETURN, None, '\r');
  EXPECT_TRUE(EditorShown());
  EXPECT_EQ(dataSet->FieldByName("name")->AsString(), "x");
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  EXPECT_TRUE(EditorShown());
  EXPECT_EQ(EditorText(), "seed 2");
}

TEST_F(GridEditing, NewRecordsByInsertAndByDownAtTheEnd) {
  Build(3);
  Key(VK_END, Ctrl);
  Key(VK_DOWN);
  EXPECT_EQ(dataSet->State(), dsInsert) << "down past the last record appends one";
  EXPECT_EQ(grid->Row(), grid->TitleOffset() + 3);
  Key(VK_UP);
  EXPECT_EQ(dataSet->State(), dsBrowse) << "an untouched new record goes again";
  EXPECT_EQ(dataSet->RecordCount(), 3);
  Key(VK_DOWN);
  Key(VK_HOME);
  Type("4");
  Key(VK_TAB);
  Type("Lupina");
  Key(VK_UP);
  EXPECT_EQ(dataSet->State(), dsBrowse);
  ASSERT_EQ(dataSet->StoredCount(), 4);
  EXPECT_EQ(Stored(4, 0), "4");
  EXPECT_EQ(Stored(4, 1), "Lupina");

  Key(VK_HOME, Ctrl);
  Key(VK_INSERT);
  EXPECT_EQ(dataSet->State(), dsInsert);
  EXPECT_EQ(grid->Row(), grid->TitleOffset()) << "inserted before the current record";
  // Leaving the grid cancels a new record nobody filled in.
  TEdit other(form_);
  other.SetParent(form_);
  other.SetBounds(10, 300, 100, 20);
  other.SetFocus();
  Pump();
  EXPECT_EQ(dataSet->State(), dsBrowse);
  EXPECT_EQ(dataSet->StoredCount(), 4);
}

TEST_F(GridEditing, DeletingWithoutConfirmation) {
  grid->SetOptions(grid->Options() - TDBGridOptions{dgConfirmDelete});
  Key(VK_DOWN);
  Key(VK_DELETE);
  EXPECT_EQ(dataSet->StoredCount(), 200) << "Delete alone edits text, it deletes no record";
  Key(VK_DELETE, Ctrl);
  EXPECT_EQ(dataSet->StoredCount(), 199);
  EXPECT_EQ(Id(), 3);
  EXPECT_EQ(Stored(2, 0), "3");
}

TEST_F(GridEditing, ClicksMoveTheRecordAndASecondClickEdits) {
  ClickCell(2, 3);
  EXPECT_EQ(Id(), 3);
  EXPECT_FALSE(EditorShown());
  ClickCell(2, 3);
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(EditorText(), "seed 3");
  Key('A', Ctrl);
  Type("Mák");
  ClickCell(3, 5);
  EXPECT_EQ(Id(), 5);
  EXPECT_EQ(Stored(3, 1), "Mák") << "leaving the record by mouse posts it";
}

// On a form with a default and a cancel button, Enter, Esc and Tab are the
// grid's while it uses them.
TEST_F(GridEditing, TheGridKeepsEnterEscAndTabFromTheFormsButtons) {
  std::vector<std::string> clicks;
  auto button = [&](const char* name, bool isDefault) {
    auto* b = new TButton(form_);
    b->SetParent(form_);
    b->SetBounds(isDefault ? 10 : 100, 290, 80, 24);
    b->SetDefault(isDefault);
    b->SetCancel(!isDefault);
    b->OnClick = [&clicks, name](TObject*) { clicks.push_back(name); };
    return b;
  };
  TButton* ok = button("ok", true);
  button("cancel", false);
  grid->SetFocus();
  Pump();
  Key(VK_RIGHT);
  Key(VK_RETURN, None, '\r');
  EXPECT_TRUE(EditorShown());
  Type("Jílek");
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  EXPECT_EQ(dataSet->State(), dsBrowse);
  Key(VK_TAB);
  EXPECT_EQ(grid->SelectedIndex(), 2);
  EXPECT_TRUE(clicks.empty());
  Key(VK_ESCAPE);
  EXPECT_EQ(clicks, (std::vector<std::string>{"cancel"})) << "nothing left to undo";
  clicks.clear();
  // Without editing, Enter presses the default button; without dgTabs, Tab
  // leaves the grid.
  grid->SetOptions(grid->Options() - TDBGridOptions{dgEditing, dgTabs});
  Key(VK_RETURN, None, '\r');
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
  Key(VK_TAB);
  EXPECT_TRUE(ok->Focused());
}

TEST_F(GridEditing, TypingIsNotLostWhenTheDataSetMovesByCode) {
  Key(VK_RIGHT);
  Type("Hořčice");
  dataSet->Next();
  EXPECT_EQ(Stored(1, 1), "Hořčice");
  EXPECT_EQ(Id(), 2);
  EXPECT_EQ(EditorText(), "seed 2");
  // The form goes while the editor holds typing: nothing breaks.
  Type("Len");
}

}  // namespace
