// The search dialog over the price selection of the demo database: the
// typed search (found, not found), the value list with its prefix search,
// the substring filter (a text no value holds takes nothing), Cancel back
// to the opening record, and the modal
// dialog driven by keys as the price grid's title click opens it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/sql_text.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/text.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_check_box.h"
#include "ui/skin/skin_combo_box.h"
#include "ui/skin/skin_edit.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_list_box.h"
#include "util/db_search.h"

namespace {

class SearchDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    connection_ = ConnectDemo();
    BuildSelection(connection_.get(), "_31", "kceny", "");
    app_ = new TApplication(nullptr);
    app_->Initialize();
    savedMessage_ = SearchMessageProc();
    SearchMessageProc() = [this](const std::string& text) { messages_.push_back(text); };
  }
  void TearDown() override {
    for (HWND h : answerers_) DeallocateHWnd(h);
    if (connection_) SearchMessageProc() = savedMessage_;
    query_.reset();
    delete app_;
  }
  // The selection as the price grid shows it (its table order), or ordered.
  TDbQuery* Open(const std::string& order = "") {
    query_ = std::make_unique<TDbQuery>(nullptr);
    query_->SetConnection(connection_.get());
    query_->SQL()->SetText("select * from _31_kvyber2" + order);
    query_->Open();
    return query_.get();
  }
  // The dialog as the program opens it: the selection has no field the
  // search names, so every field is offered, `start` chosen.
  std::unique_ptr<TSearchForm2> Dialog(TSearchKind kind, const std::string& start = "naz_odru") {
    auto d = std::make_unique<TSearchForm2>(nullptr, query_->FieldByName(start),
                                            std::vector<TField*>{}, query_.get());
    if (kind != skNormal) d->ckExtendedSearch->SetChecked(true);
    if (kind == skContext) d->ckContext->SetChecked(true);
    return d;
  }
  std::string Name(const std::string& field = "naz_odru") {
    return query_->FieldByName(field)->AsString();
  }
  // Types `text` into the edit as the user does, one character at a time.
  void Type(TSearchForm2& d, const std::string& text) {
    for (char c : text) {
      char key = c;
      d.edTemplateKeyPress(key);
      if (key) d.edtemplate->SetText(d.edtemplate->GetText() + key);
    }
  }
  // Presses the keys once the search dialog is the active window (its
  // modal loop runs), and the `after` keys `ms` later.
  void PressWhenShown(std::vector<std::pair<int, char>> keys,
                      std::vector<std::pair<int, char>> after, int ms = 250) {
    auto pressed = std::make_shared<bool>(false);
    HWND h = AllocateHWnd([keys, after, ms, pressed](HWND w, UINT m, WPARAM, LPARAM) -> LRESULT {
      if (m != WM_TIMER) return 0;
      KillTimer(w, 1);
      if (!*pressed && !dynamic_cast<TSearchForm2*>(FindControl(GetActiveWindow()))) {
        SetTimer(w, 1, 20);  // not shown yet
        return 0;
      }
      for (auto [vk, ch] : *pressed ? after : keys) {
        InputKey(vk, true, ch);
        InputKey(vk, false);
      }
      if (!*pressed) SetTimer(w, 1, ms);
      *pressed = true;
      return 0;
    });
    answerers_.push_back(h);
    SetTimer(h, 1, 20);
  }
  std::string Count(const std::string& where) {
    return ClientValue("select count(*) from _31_kvyber2 where " + where);
  }

  std::unique_ptr<TDbConnection> connection_;
  std::unique_ptr<TDbQuery> query_;
  TApplication* app_ = nullptr;
  std::vector<std::string> messages_;
  std::vector<HWND> answerers_;
  std::function<void(const std::string&)> savedMessage_;
};

TEST_F(SearchDialogTest, TypedTextFindsTheRecordOrSaysRecordNotFound) {
  Open();
  ASSERT_GT(query_->RecordCount(), 5);
  const std::string unique = ClientValue(
      "select naz_odru from _31_kvyber2 group by naz_odru having count(*) = 1 and "
      "length(naz_odru) > 4 order by naz_odru desc limit 1");
  ASSERT_FALSE(unique.empty());
  struct Case {
    std::string typed;
    bool found;
  } cases[] = {
      {unique, true},
      {AnsiLowerCase(unique), true},  // without regard to case
      {unique.substr(0, 3), false},   // the whole value, not a beginning
      {"žádná taková odrůda", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    query_->SetRecNo(2);
    const std::string opening = Name();
    messages_.clear();
    auto d = Dialog(skNormal);
    ASSERT_EQ(d->SearchField(), query_->FieldByName("naz_odru"));
    EXPECT_EQ(d->cbFields->Items()->Count(), query_->FieldCount());
    EXPECT_FALSE(d->ckExtendedSearch->Checked());
    EXPECT_TRUE(d->edtemplate->GetText().empty());
    d->edtemplate->SetText(c.typed);
    EXPECT_EQ(d->FinishWith(mrOk), c.found);
    if (c.found) {
      EXPECT_EQ(Name(), unique);
      EXPECT_TRUE(messages_.empty());
    } else {
      EXPECT_EQ(query_->RecNo(), 2);
      EXPECT_EQ(Name(), opening);
      EXPECT_EQ(messages_, std::vector<std::string>{"Record not found"});
    }
  }
}

TEST_F(SearchDialogTest, SubstringSearchKeepsTheValuesContainingTheTextInAnyCase) {
  Open();
  const std::string sample = ClientValue("select min(naz_odru) from _31_kvyber2 where naz_odru "
                                         "regexp binary '^[A-Za-z]{4}'");
  ASSERT_GE(sample.size(), 4u);
  const std::string pair = sample.substr(1, 2);
  struct Case {
    std::string typed;
    std::string expected;  // the number of rows that contain it
  } cases[] = {
      {"", Count("1")},
      {AnsiLowerCase(pair), Count("locate(binary " + SqlString(UpperCase(pair)) + ", upper(naz_odru)) > 0")},
      {UpperCase(pair), Count("locate(binary " + SqlString(UpperCase(pair)) + ", upper(naz_odru)) > 0")},
      {"qqxq", "0"},
      // A value's text found on the way, then letters no value has.
      {sample + "\x9e\x9e\x9e", "0"},  // "žžž"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    query_->SetRecNo(3);
    const std::string opening = Name();
    auto d = Dialog(skContext);
    EXPECT_TRUE(d->ckContext->Visible());
    EXPECT_TRUE(d->edtemplate->GetText().empty());
    Type(*d, c.typed);
    TStrings* items = d->lbfindvalues->Items();
    EXPECT_EQ(std::to_string(items->Count()), c.expected);
    for (int i = 0; i < items->Count(); ++i)
      EXPECT_NE(AnsiUpperCase(items->Strings(i)).find(AnsiUpperCase(c.typed)), std::string::npos);
    if (items->Count() > 0) {
      // The grid follows the list: the dataset stands on the chosen entry.
      d->ChooseListEntry(items->Count() - 1);
      EXPECT_EQ(Name(), items->Strings(items->Count() - 1));
      EXPECT_TRUE(d->FinishWith(mrOk));
      EXPECT_EQ(Name(), items->Strings(items->Count() - 1));
    } else {
      // Nothing holds the text: the grid is back on the opening record,
      // and OK takes nothing (the dialog stays).
      EXPECT_EQ(d->lbfindvalues->ItemIndex(), -1);
      EXPECT_EQ(query_->RecNo(), 3);
      messages_.clear();
      EXPECT_FALSE(d->FinishWith(mrOk));
      EXPECT_EQ(messages_, std::vector<std::string>{"Record not found"});
      EXPECT_EQ(query_->RecNo(), 3);
      EXPECT_EQ(Name(), opening);
    }
    // Cancel after browsing returns to the opening record.
    d.reset();
    query_->SetRecNo(3);
    d = Dialog(skContext);
    Type(*d, c.typed);
    if (d->lbfindvalues->Items()->Count() > 1) d->ChooseListEntry(1);
    EXPECT_TRUE(d->FinishWith(mrCancel));
    EXPECT_EQ(query_->RecNo(), 3);
    EXPECT_EQ(Name(), opening);
  }
}

TEST_F(SearchDialogTest, ValueListSelectsTheFirstValueNotLessThanTheTypedText) {
  // The prefix search assumes the list in the field's order: the selection
  // ordered by the species' names.
  Open(" order by naz_dru, naz_odru, stupen");
  const std::string first = ClientValue("select naz_dru from _31_kvyber2 order by naz_dru limit 1");
  const std::string last =
      ClientValue("select naz_dru from _31_kvyber2 order by naz_dru desc limit 1");
  query_->SetRecNo(4);
  const std::string opening = Name("naz_dru");
  auto d = Dialog(skContext, "naz_dru");
  // Leaving the substring search puts the first value into the edit.
  d->ckContext->SetChecked(false);
  EXPECT_EQ(d->edtemplate->GetText(), first);
  struct Case {
    std::string typed;
    std::string selected;
  } cases[] = {
      {AnsiLowerCase(last.substr(0, 2)), ClientValue("select naz_dru from _31_kvyber2 where "
                                                     "naz_dru >= " + SqlString(last.substr(0, 2)) +
                                                     " order by naz_dru limit 1")},
      {first, first},
      {"", first},  // nothing typed: the choice stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    d->edtemplate->SetText("");
    d->ChooseListEntry(0);
    Type(*d, c.typed);
    const int index = d->lbfindvalues->ItemIndex();
    ASSERT_GE(index, 0);
    EXPECT_EQ(d->lbfindvalues->Items()->Strings(index), c.selected);
    EXPECT_EQ(Name("naz_dru"), c.selected);
  }
  // A value greater than every entry selects nothing new.
  int position = -1;
  EXPECT_FALSE(d->FindListPrefix("ŽŽŽŽ", position));
  EXPECT_TRUE(d->FinishWith(mrCancel));
  EXPECT_EQ(query_->RecNo(), 4);
  EXPECT_EQ(Name("naz_dru"), opening);
}

// Opened with the main form as its owner, the dialog shows in the program's
// look, which the main form's theme manager holds, on its frame and on
// every skinned control it holds; without an owner it keeps its own
// DeepBlue.
TEST_F(SearchDialogTest, TakesTheLookOfTheMainFormsThemeManager) {
  Open();
  TForm1* form = nullptr;
  app_->CreateForm(form);
  ASSERT_NE(form->FindComponent("scthememanager1"), nullptr);
  const struct {
    TComponent* owner;
    TscUIStyle style;
  } cases[] = {{form, MacOS}, {nullptr, DeepBlue}};
  for (const auto& c : cases) {
    TSearchForm2 d(c.owner, query_->FieldByName("naz_odru"), {}, query_.get());
    d.Show();
    SCOPED_TRACE(c.owner ? "main form" : "no owner");
    EXPECT_EQ(d.scForm1->UIStyle(), c.style);
    const std::pair<const char*, TscUIStyle> controls[] = {
        {"cbFields", d.cbFields->UIStyle()},
        {"edtemplate", d.edtemplate->UIStyle()},
        {"ckExtendedSearch", d.ckExtendedSearch->UIStyle()},
        {"ckContext", d.ckContext->UIStyle()},
        {"btok", d.btok->UIStyle()},
        {"btcancel", d.btcancel->UIStyle()},
        {"lbfindvalues", d.lbfindvalues->UIStyle()}};
    for (const auto& [name, style] : controls) EXPECT_EQ(style, c.style) << name;
    // The title in the look's caption colour: black on MacOS's light bar.
    EXPECT_EQ(d.scForm1->TitleBar()->Font().GetColor(), c.style == MacOS ? clBlack : clWhite);
    // The dialog takes the owner's form's font; the values keep their
    // fixed-pitch one.
    if (c.owner) {
      EXPECT_EQ(d.GetFont().GetName(), form->GetFont().GetName());
    }
    EXPECT_EQ(d.lbfindvalues->GetFont().GetName(), "Courier New");
    d.Hide();
  }
}

TEST_F(SearchDialogTest, ModalDialogByKeys) {
  Open();
  query_->SetRecNo(3);
  const std::string opening = Name();
  TDBSearch search(nullptr);
  search.SetDataSet(query_.get());
  search.Fields()->AddField("nazevosiva");  // named by the program, absent from the selection
  // Typed text no record has, Enter: the message, the dialog stays; Escape.
  PressWhenShown({{'Q', 'q'}, {'X', 'x'}, {VK_RETURN, '\r'}}, {{VK_ESCAPE, 0}});
  EXPECT_FALSE(search.Execute(query_->FieldByName("naz_odru")));
  EXPECT_EQ(messages_, std::vector<std::string>{"Record not found"});
  EXPECT_EQ(query_->RecNo(), 3);
  EXPECT_EQ(Name(), opening);
  // The program's kind: the substring search, typed key by key; Enter takes
  // the first value that contains the text.
  messages_.clear();
  search.SetSearchKind(skContext);
  PressWhenShown({{'L', 'l'}, {'A', 'a'}}, {{VK_RETURN, '\r'}});
  EXPECT_TRUE(search.Execute(query_->FieldByName("naz_odru")));
  EXPECT_TRUE(messages_.empty());
  EXPECT_NE(AnsiUpperCase(Name()).find("LA"), std::string::npos) << Name();
  EXPECT_EQ(Count("locate(binary 'LA', upper(naz_odru)) > 0 and naz_odru = " + SqlString(Name())),
            Count("naz_odru = " + SqlString(Name())));
  // The dataset removed: nothing to search.
  query_.reset();
  EXPECT_EQ(search.DataSet(), nullptr);
  EXPECT_FALSE(search.Execute(nullptr));
}

}  // namespace

namespace {

// With the value list shown, Up and Down typed into the edit move the list
// by one entry each (the list shows the key to the dialog once more, which
// hands it on no further), and the dataset follows to the chosen entry.
TEST_F(SearchDialogTest, ArrowKeysInTheEditMoveTheValueListOnce) {
  Open();
  TDBSearch search(nullptr);
  search.SetDataSet(query_.get());
  search.SetSearchKind(skContext);
  // The records whose variety contains "LA", in the list's (the dataset's) order.
  std::vector<int> matches;
  for (query_->First(); !query_->Eof(); query_->Next())
    if (AnsiUpperCase(Name()).find("LA") != std::string::npos) matches.push_back(query_->RecNo());
  ASSERT_GE(matches.size(), 3u);
  const struct {
    std::vector<std::pair<int, char>> keys;
    std::size_t entry;
  } cases[] = {
      {{{'L', 'l'}, {'A', 'a'}, {VK_DOWN, 0}, {VK_DOWN, 0}}, 2},
      {{{'L', 'l'}, {'A', 'a'}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_UP, 0}}, 1},
      {{{'L', 'l'}, {'A', 'a'}, {VK_UP, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    query_->First();
    PressWhenShown(c.keys, {{VK_RETURN, '\r'}});
    EXPECT_TRUE(search.Execute(query_->FieldByName("naz_odru")));
    EXPECT_EQ(query_->RecNo(), matches[c.entry]);
  }
}

}  // namespace

namespace {

// Shown, the dialog is the active window and its skinned title bar is
// drawn active (not in the inactive caption's grey).
TEST_F(SearchDialogTest, TheShownDialogsCaptionIsActive) {
  Open();
  TForm* form = nullptr;
  app_->CreateForm(form);
  form->Show();
  TDBSearch search(form);
  search.SetDataSet(query_.get());
  search.SetSearchKind(skContext);
  bool active = false, titleActive = false, seen = false;
  HWND probe = AllocateHWnd([&](HWND w, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m != WM_TIMER) return 0;
    auto* d = dynamic_cast<TSearchForm2*>(FindControl(GetActiveWindow()));
    if (!d) return 0;
    KillTimer(w, 1);
    seen = true;
    active = d->Handle() == GetActiveWindow();
    titleActive = d->scForm1->TitleBar()->FormActive();
    InputKey(VK_ESCAPE, true);
    InputKey(VK_ESCAPE, false);
    return 0;
  });
  answerers_.push_back(probe);
  SetTimer(probe, 1, 50);
  EXPECT_FALSE(search.Execute(query_->FieldByName("naz_odru")));
  EXPECT_TRUE(seen);
  EXPECT_TRUE(active);
  EXPECT_TRUE(titleActive);
}

}  // namespace
