// The set's list boxes: the in-place editor's keys and deleting in the
// owner-drawn list; in the multi-column list box the column texts, sorting
// by columns, the setters by index, the column widths kept through the ini
// control, and how lines are painted.
#include "ui/visual/vc_list_box.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/gui/control_fixture.h"
#include "ui/visual/ini_ctrl.h"
#include "ui/visual/vc_multi_list_box.h"

namespace {

// Runs list boxes as real windows on a test form, feeding them keys, mouse moves and scroll
// messages, and reads the results back from the items, the focus, the events and the pixels on
// screen. The single-column tests share a helper that gives them a focused, editable list; the
// multi-column tests build a TVcListBox and treat it as a header plus a list, partly reached
// through setters by index. The ini tests depend on lifetime: deleting a box writes its column
// widths to the linked file, and loading the next box reads them.
std::vector<std::string> ItemsOf(TStrings* s) {
  std::vector<std::string> v;
  for (int i = 0; i < s->Count(); ++i) v.push_back(s->Strings(i));
  return v;
}

class VcListBoxEdit : public ControlTest {
 protected:
  // The list gets the focus and the pending messages are run before it is returned, because Key
  // and Type name no target and are meant for the focused control. The form is passed as owner.
  TVcExtListBox* MakeList(std::vector<std::string> items, bool sorted = false) {
    auto* l = new TVcExtListBox(form_);
    l->SetParent(form_);
    l->SetBounds(10, 10, 200, 150);
    l->SetSorted(sorted);
    for (auto& s : items) l->Items()->Add(s);
    l->SetEditOptions(TVcListBoxEditOptions{lboAllowDelete, lboAllowEdit, lboAllowInsert});
    l->SetFocus();
    Pump();
    return l;
  }
};

TEST_F(VcListBoxEdit, InsertEscapeAndEnterOnAnEmptyList) {
  TVcExtListBox* l = MakeList({});
  Key(VK_INSERT);
  ASSERT_NE(l->Editor(), nullptr);
  EXPECT_EQ(ItemsOf(l->Items()), std::vector<std::string>{""});  // an empty item is being edited
  EXPECT_TRUE(l->Editor()->Focused());
  Key(VK_ESCAPE);
  EXPECT_EQ(l->Editor(), nullptr);
  EXPECT_TRUE(ItemsOf(l->Items()).empty());  // taken away again
  EXPECT_TRUE(l->Focused());

  // The handlers are attached after the cancelled edit, so the counts cover only the second round:
  // one change for item 0 and one hide, both from Enter.
  std::vector<int> changed;
  int hidden = 0;
  l->OnEditChange = [&](TObject*, int i) { changed.push_back(i); };
  l->OnEditHide = [&](TObject*) { ++hidden; };
  Key(VK_INSERT);
  Type("Jetel luční");
  Key(VK_TAB);  // swallowed: the editor keeps the focus
  ASSERT_NE(l->Editor(), nullptr);
  Key(VK_RETURN);
  EXPECT_EQ(ItemsOf(l->Items()), std::vector<std::string>{"Jetel luční"});
  EXPECT_EQ(changed, std::vector<int>{0});
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(l->ItemIndex(), 0);
}

TEST_F(VcListBoxEdit, InsertPlacesF2EditsAndOptionsGateTheKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> items;
    bool sorted;
    int current;
    int vk;
    int mods;
    const char* typed;
    std::vector<std::string> after;
    int indexAfter;
  };
  // The typed text is added to what the editor holds, and indexAfter is where the item ends up.
  // Insert puts the new item at the current index, so x becomes item 2; with Ctrl it goes one
  // further, to 3. On the sorted list the place comes from the text: c lands between b and d, at
  // 1, although item 0 was current.
  const std::vector<Case> cases = {
      {"Insert before item 2", {"a", "b", "c", "d", "e"}, false, 2, VK_INSERT, None, "x",
       {"a", "b", "x", "c", "d", "e"}, 2},
      {"Ctrl+Insert after item 2", {"a", "b", "c", "d", "e"}, false, 2, VK_INSERT, Ctrl, "x",
       {"a", "b", "c", "x", "d", "e"}, 3},
      {"Insert on a sorted list sorts the text", {"b", "d"}, true, 0, VK_INSERT, None, "c",
       {"b", "c", "d"}, 1},
      {"F2 edits the current item", {"a", "b"}, false, 1, VK_F2, None, "z", {"a", "bz"}, 1},
  };
  for (const Case& c : cases) {
    TVcExtListBox* l = MakeList(c.items, c.sorted);
    l->SetItemIndex(c.current);
    Key(c.vk, c.mods);
    ASSERT_NE(l->Editor(), nullptr) << c.name;
    // Moves the caret behind the existing text, so that F2 on b followed by z gives bz; for a new
    // item the editor is empty and this changes nothing.
    Key(VK_END);
    Type(c.typed);
    Key(VK_RETURN);
    EXPECT_EQ(ItemsOf(l->Items()), c.after) << c.name;
    EXPECT_EQ(l->ItemIndex(), c.indexAfter) << c.name;
    delete l;
  }
  // Without their options the keys are the list's own.
  TVcExtListBox* l = MakeList({"a", "b"});
  l->SetEditOptions({});
  l->SetItemIndex(0);
  Key(VK_F2);
  Key(VK_INSERT);
  Key(VK_DELETE);
  EXPECT_EQ(l->Editor(), nullptr);
  EXPECT_EQ(ItemsOf(l->Items()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(VcListBoxEdit, DeleteKeepsAChoiceWhereItCan) {
  // The choice stays at the same index while an item remains there: deleting c at 2 falls back to
  // 1, deleting a at 0 leaves b at 0, and only the empty list gives -1.
  TVcExtListBox* l = MakeList({"a", "b", "c"});
  l->SetItemIndex(2);
  Key(VK_DELETE);
  EXPECT_EQ(ItemsOf(l->Items()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(l->ItemIndex(), 1);  // the new last item
  l->SetItemIndex(0);
  Key(VK_DELETE);
  EXPECT_EQ(l->ItemIndex(), 0);
  Key(VK_DELETE);
  EXPECT_EQ(l->Count(), 0);
  EXPECT_EQ(l->ItemIndex(), -1);
  l->SetMultiSelect(true);
  for (auto s : {"a", "b", "c", "d"}) l->Items()->Add(s);
  l->SetSelected(1, true);
  l->SetSelected(3, true);
  // Items 1 and 3 go by their positions before the call: once b is removed d has moved to 2, and
  // it must still be d that disappears, not a neighbour.
  l->DeleteSelected();
  EXPECT_EQ(ItemsOf(l->Items()), (std::vector<std::string>{"a", "c"}));
}

TEST_F(VcListBoxEdit, DisabledListPaintsOnItsDisabledColourWithoutFocus) {
  TVcExtListBox* l = MakeList({"a", "b"});
  // Item 0 is the current one, so the check below also shows that a disabled list paints no
  // highlight on it.
  l->SetItemIndex(0);
  l->SetDisabledColor(0x80FFFF);
  l->SetEnabled(false);
  l->Repaint();
  Pump();
  TBitmap shot = Screen();
  for (int i = 0; i < 2; ++i) {
    TRect r = l->ItemRect(i);
    TPoint p = ScreenOf(l, {r.Right - 3, r.Top + 1});
    EXPECT_EQ(shot.GetPixel(p.X, p.Y), 0x80FFFF) << i;
  }
}

TEST_F(VcListBoxEdit, LongItemsShowTheirTextInAHintAtTheItemsPlace) {
  const std::string longText = "Směs pro suché a výslunné svahy, balení po 25 kg, dodání do týdne";
  // The third text is longer still, so its missing hint later on can only come from being the
  // current item, not from fitting.
  TVcExtListBox* l = MakeList({"Jetel", longText, longText + " (2)"});
  l->SetLargeTextOptions(lbltShowHint);  // a new window: the focus goes back to it
  l->SetFocus();
  l->SetItemIndex(2);
  auto moveTo = [&](int item) {
    const TRect r = l->ItemRect(item);
    InputMouse(ScreenOf(l, {r.Left + 20, r.Top + 3}), WM_MOUSEMOVE);
    Pump();
  };
  auto shown = [&] { return l->HintWindow() && l->HintWindow()->Active(); };
  moveTo(0);
  EXPECT_FALSE(shown());  // fits
  moveTo(1);
  ASSERT_TRUE(shown());
  EXPECT_EQ(l->HintWindow()->Caption(), longText);
  // The hint covers the item: its corner is the item's corner in screen coordinates, and it is
  // wider than the client area because the whole text has to fit.
  const TPoint at = l->ClientToScreen(l->ItemRect(1).TopLeft());
  EXPECT_EQ(l->HintWindow()->Left(), at.X);
  EXPECT_EQ(l->HintWindow()->Top(), at.Y);
  EXPECT_GT(l->HintWindow()->Width(), l->ClientWidth());
  moveTo(2);
  EXPECT_FALSE(shown());  // the current item shows none
  moveTo(1);
  EXPECT_TRUE(shown());
  EXPECT_TRUE(l->Focused());
  Key(VK_UP);
  EXPECT_FALSE(shown());  // a key hides it
}

TEST_F(VcListBoxEdit, HorizontalExtentFollowsTheWidestItemAndScrollsTheItems) {
  TVcExtListBox* l = MakeList({"Jetel"});
  l->SetLargeTextOptions(lbltHorzScrollBar);
  l->SetItemIndex(-1);
  Pump();
  auto hasBar = [&] { return (GetWindowLongPtr(l->Handle(), GWL_STYLE) & WS_HSCROLL) != 0; };
  EXPECT_FALSE(hasBar());
  const std::string longText = "Směs pro sluneční stanoviště, suché a výslunné svahy";
  l->Items()->Add(longText);
  Pump();
  const int wide = l->WidestWidth();
  EXPECT_EQ(wide, l->ItemWidth(1));
  ASSERT_GT(wide, l->ClientWidth());
  ASSERT_TRUE(hasBar());
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(l->Handle(), SB_HORZ, si));
  // The scroll range is inclusive, so a width of w pixels runs from 0 to w - 1. With the page set
  // to the client width the last position is w minus that width, which is what SB_BOTTOM reaches
  // below.
  EXPECT_EQ(si.nMax, wide - 1);
  EXPECT_EQ(static_cast<int>(si.nPage), l->ClientWidth());

  // Scrolled by 30 pixels, the long item's row shows what lay 30 pixels
  // further right, and its text really moved (the row is not blank).
  const TRect row = l->ItemRect(1);
  const int y = (row.Top + row.Bottom) / 2;
  auto rowPixels = [&] {
    TBitmap shot = Screen();
    std::vector<TColor> v;
    for (int x = 0; x < l->ClientWidth(); ++x) {
      const TPoint p = ScreenOf(l, {x, y});
      v.push_back(shot.GetPixel(p.X, p.Y));
    }
    return v;
  };
  const std::vector<TColor> before = rowPixels();
  l->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30));
  Pump();
  EXPECT_EQ(l->HorzPosition(), 30);
  const std::vector<TColor> after = rowPixels();
  int inked = 0;
  // Compares the columns visible in both shots: column 0 now must equal the former column 30. The
  // inked count takes the first pixel as the background and is needed because a blank row would
  // match itself at any offset.
  for (int x = 0; x + 30 < l->ClientWidth(); ++x) {
    EXPECT_EQ(after[static_cast<std::size_t>(x)], before[static_cast<std::size_t>(x + 30)]) << x;
    if (before[static_cast<std::size_t>(x + 30)] != before[0]) ++inked;
  }
  EXPECT_GT(inked, 10);
  l->Perform(WM_HSCROLL, SB_BOTTOM);
  EXPECT_EQ(l->HorzPosition(), wide - l->ClientWidth());

  // Deleting the widest item scrolls back and takes the bar away.
  l->Items()->Delete(1);
  Pump();
  EXPECT_EQ(l->WidestWidth(), l->ItemWidth(0));
  EXPECT_EQ(l->HorzPosition(), 0);
  EXPECT_FALSE(hasBar());
  l->Items()->Add(longText);
  // Clear is tried while the wide item is still there, so the width has to be reset and not just
  // kept from the earlier deletion.
  l->Clear();
  EXPECT_EQ(l->WidestWidth(), 0);
  EXPECT_FALSE(hasBar());
}

TEST_F(VcListBoxEdit, VirtualModeTakesTextsObjectsAndTypedChoicesFromItsEvents) {
  TVcExtListBox* l = MakeList({});
  l->SetVirtualMode(true);
  std::vector<int> asked;
  std::vector<std::string> sought;
  TObject marker;
  // The events are attached before the count is set, because painting asks for texts as soon as
  // there are items.
  l->OnData = [&](TWinControl*, int i, std::string& text) {
    asked.push_back(i);
    text = "Položka " + std::to_string(i);
  };
  l->OnDataObject = [&](TWinControl*, int i, TObject*& o) { o = i == 7 ? &marker : nullptr; };
  l->OnDataFind = [&](TWinControl*, const std::string& text) {
    sought.push_back(text);
    return 4242;
  };
  l->SetCount(100000);
  l->SetFocus();
  Pump();
  EXPECT_EQ(l->Count(), 100000);
  ASSERT_FALSE(asked.empty());
  // Only the items on the screen are asked for.
  EXPECT_LE(*std::max_element(asked.begin(), asked.end()), l->VisibleItemCount() + 1);
  std::string text;
  l->GetItemText(99999, text);
  EXPECT_EQ(text, "Položka 99999");
  EXPECT_EQ(l->ItemObject(7), &marker);
  EXPECT_EQ(l->ItemObject(8), nullptr);
  // The typed letter goes to OnDataFind, whose answer becomes the current item; the list also
  // scrolls, as 4242 is far below the first page.
  Key('P', None, 'p');
  EXPECT_EQ(sought, std::vector<std::string>{"p"});
  EXPECT_EQ(l->ItemIndex(), 4242);
  EXPECT_GE(l->TopIndex(), 4242 - l->VisibleItemCount());
  Key(VK_F2);
  EXPECT_EQ(l->Editor(), nullptr);  // virtual items are not edited
}

// ---- the multi-column list box ----

using VcMultiListBox = ControlTest;

TEST_F(VcMultiListBox, ColumnTextsAndTheListsIndexError) {
  auto* box = new TVcListBox(form_);
  box->SetParent(form_);
  for (auto s : {"a;b;c", "a;;c", "abc", "", ";x;"}) box->GetItems()->Add(s);
  struct Case {
    int index, column;
    const char* text;
  };
  // Empty columns count: in a;;c column 1 is empty and c stays column 2. A column outside the
  // text, -1 included, gives an empty string, while a row outside the list raises the list error
  // checked below.
  const Case cases[] = {
      {0, 0, "a"}, {0, 1, "b"}, {0, 2, "c"}, {0, 3, ""}, {0, -1, ""},
      {1, 1, ""},  {1, 2, "c"}, {2, 0, "abc"}, {2, 1, ""}, {3, 0, ""},
      {4, 0, ""},  {4, 1, "x"}, {4, 2, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(box->GetColumnText(c.index, c.column), c.text) << c.index << "/" << c.column;
  for (int bad : {5, -1}) {
    try {
      box->GetColumnText(bad, 0);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
}

TEST_F(VcMultiListBox, SortsByColumnsInOrdinalOrder) {
  auto* box = new TVcListBox(form_);
  box->SetParent(form_);
  struct Case {
    const char* name;
    std::vector<std::string> items;
    std::vector<int> columns;
    std::vector<std::string> sorted;
  };
  // Texts compare byte by byte: B (0x42) comes before a (0x61), and the UTF-8 lead byte of Č puts
  // it last. The column list is a priority order: for {1, 2, 0} Agro precedes Osiva, then 1
  // precedes 2 within Osiva. Items equal in the given columns do not keep their order: three equal
  // ones come out reversed.
  const std::vector<Case> cases = {
      {"two columns", {"b;1", "a;2", "a;1"}, {0, 1}, {"a;1", "a;2", "b;1"}},
      {"case and bytes", {"a;1", "B;1", "b;1", "Č;1"}, {0}, {"B;1", "a;1", "b;1", "Č;1"}},
      {"second column first", {"x@a.cz;Osiva;2", "y@b.cz;Agro;1", "z@c.cz;Osiva;1"}, {1, 2, 0},
       {"y@b.cz;Agro;1", "z@c.cz;Osiva;1", "x@a.cz;Osiva;2"}},
      {"equal items are exchanged", {"a;1", "b;1", "c;1"}, {1}, {"c;1", "b;1", "a;1"}},
      {"missing columns are empty", {"a;2", "b", "c;1"}, {1}, {"b", "c;1", "a;2"}},
      {"empty list", {}, {0}, {}},
  };
  for (const Case& c : cases) {
    box->Clear();
    for (auto& s : c.items) box->GetItems()->Add(s);
    box->SortByColumns(c.columns);
    EXPECT_EQ(ItemsOf(box->GetItems()), c.sorted) << c.name;
  }
  // A compare event decides alone: here longest first.
  box->Clear();
  for (auto s : {"aa", "a", "aaa"}) box->GetItems()->Add(s);
  // A negative result puts a first. With the event set, column 0 no longer decides, since by text
  // a would come before aa.
  box->OnSSCompareItem = [](TObject*, const std::string& a, const std::string& b, int& r) {
    r = a.size() > b.size() ? -1 : a.size() < b.size() ? 1 : 0;
  };
  box->SortByColumns({0});
  EXPECT_EQ(ItemsOf(box->GetItems()), (std::vector<std::string>{"aaa", "aa", "a"}));
}

TEST_F(VcMultiListBox, IntegerAndColourSettersByIndex) {
  auto* box = new TVcListBox(form_);
  box->SetParent(form_);
  box->SetBounds(10, 10, 300, 200);
  EXPECT_EQ(box->GetIntByIndex(1), -1);  // no item chosen on an empty list
  for (auto s : {"a", "b", "c", "d"}) box->GetItems()->Add(s);
  box->SetIntByIndex(0, 30);
  box->SetIntByIndex(1, 2);
  box->SetIntByIndex(4, 20);
  box->SetIntByIndex(3, 7);  // read-only
  box->SetIntByIndex(5, 7);
  box->SetIntByIndex(9, 7);
  EXPECT_EQ(box->GetIntByIndex(0), 30);
  EXPECT_EQ(box->List()->Top(), 30);  // realigned below the taller header
  EXPECT_EQ(box->GetIntByIndex(1), 2);
  EXPECT_EQ(box->GetIntByIndex(3), 1);
  EXPECT_EQ(box->GetIntByIndex(4), 20);
  EXPECT_EQ(box->GetIntByIndex(5), 1);
  EXPECT_EQ(box->GetIntByIndex(6), 0);

  struct Case {
    int index;
    TColor value;
    int refreshes;
  };
  // The rows run in order and build on each other: 0x800000 refreshes the box the first time and
  // not the second. The first row writes back the colour already there. Indexes 9 and -1 refresh
  // as well, though reading 9 afterwards still gives white.
  const Case cases[] = {
      {0, box->GetColorByIndex(0), 0}, {0, 0xE0FFFF, 1}, {1, 0x800000, 1}, {1, 0x800000, 0},
      {7, 0x404040, 1},                {8, 0xF0F0F0, 1}, {9, 0x123456, 1}, {-1, 0, 1},
  };
  for (const Case& c : cases) {
    const int before = box->RefreshCount();
    box->SetColorByIndex(c.index, c.value);
    EXPECT_EQ(box->RefreshCount() - before, c.refreshes) << c.index;
  }
  EXPECT_EQ(box->GetColorByIndex(0), 0xE0FFFF);
  EXPECT_EQ(box->List()->Color(), 0xE0FFFF);
  EXPECT_EQ(box->GetColorByIndex(1), 0x800000);
  EXPECT_EQ(box->List()->BevelFocusShadowColor(), 0x404040);
  EXPECT_EQ(box->GetColorByIndex(8), 0xF0F0F0);
  EXPECT_EQ(box->GetColorByIndex(9), 0xFFFFFF);
}

// The header's settings and events are the list box's own: clicks on a
// section, dragging its edge and drawing it reach the list box's handlers;
// font and sections are copied in.
TEST_F(VcMultiListBox, HeaderPropertiesAndEventsAreTheListBoxs) {
  auto* box = new TVcListBox(form_);
  box->SetParent(form_);
  box->SetBounds(10, 10, 300, 200);
  THeaderControl source(nullptr);
  source.AddSection("E-mail", 120);
  source.AddSection("Firma", 100);
  box->SetHeaderSections(source);
  ASSERT_EQ(box->HeaderSectionCount(), 2);  // the copies replace its own
  // Emptying the source, and renaming the font below after it was set, would show up in the box if
  // it had kept references instead of copies.
  source.ClearSections();
  ASSERT_EQ(box->HeaderSectionCount(), 2);
  EXPECT_EQ(box->HeaderSections(1)->Text(), "Firma");
  TFont font;
  font.SetName("Courier New");
  box->SetHeaderFont(font);
  font.SetName("Tahoma");
  EXPECT_EQ(box->HeaderFont()->GetName(), "Courier New");
  box->SetHeaderHotTrack(true);
  EXPECT_TRUE(box->Header()->HotTrack());
  box->SetListHint("Adresy");
  box->SetListShowHint(true);
  EXPECT_EQ(box->Header()->Hint(), "Adresy");
  EXPECT_TRUE(box->List()->ShowHint());

  std::vector<std::string> told;
  box->OnHeaderSectionClick = [&](THeaderControl* h, THeaderSection* sec) {
    told.push_back((h == box->Header() ? "click " : "other ") + sec->Text());
  };
  box->OnHeaderSectionTrack = [&](THeaderControl*, THeaderSection* sec, int, TSectionTrackState st) {
    if (st == tsTrackEnd) told.push_back("track " + sec->Text());
  };
  box->SetOnHeaderDrawSection([&](THeaderControl*, THeaderSection* sec, const TRect&, bool) {
    told.push_back("draw " + sec->Text());
  });
  // The sections are 120 and 100 wide, so x 160 falls in Firma, and x 119 is the last pixel of
  // E-mail, where its edge can be dragged.
  Click(box->Header(), {160, 10});
  Drag(box->Header(), {119, 10}, {140, 10});
  box->Header()->Invalidate();
  Pump();
  auto has = [&](const std::string& t) { return std::find(told.begin(), told.end(), t) != told.end(); };
  EXPECT_TRUE(has("click Firma"));
  EXPECT_TRUE(has("track E-mail"));
  EXPECT_TRUE(has("draw E-mail"));
  EXPECT_TRUE(has("draw Firma"));
  EXPECT_FALSE(has("other Firma"));
}

class VcMultiListBoxIni : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The process id keeps test programs running at the same time apart, and a file left over from
    // an earlier run is removed before use.
    path_ = "/tmp/vc_listbox_" + std::to_string(getpid()) + ".ini";
    std::remove(path_.c_str());
    ini_ = new TVcIniCtrl(form_);
    ini_->SetTarget(itIniFile);
    ini_->SetIniPrefix(ppFixed);
    ini_->SetIniFile(path_);
  }
  void TearDown() override {
    std::remove(path_.c_str());
    ControlTest::TearDown();
  }
  // A file that does not exist reads as an empty string, so the searches for a missing key hold in
  // that case too.
  std::string File() {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TVcListBox* MakeBox() {
    auto* box = new TVcListBox(form_);
    box->SetParent(form_);
    box->IniUse = ioUseLink;
    box->SetIniLink(ini_);
    return box;
  }
  std::string path_;
  TVcIniCtrl* ini_ = nullptr;
};

TEST_F(VcMultiListBoxIni, ColumnWidthsAreWrittenAndReadBack) {
  TVcListBox* box = MakeBox();
  box->Header()->Sections(0)->SetWidth(113);
  box->Header()->AddSection("Firma", 210);
  box->Header()->AddSection("IČO", 65);
  EXPECT_EQ(box->ColumnWidthsText(), "113,210,65");
  std::vector<std::string> events;
  box->OnIniWriteData = [&](TObject*, TVcIniCtrl* ini, const std::string& section) {
    events.push_back(section + (ini == ini_ ? " linked" : " none"));
  };
  delete box;  // written when it goes
  EXPECT_EQ(events, std::vector<std::string>{"Common linked"});
  EXPECT_NE(File().find("[Common]"), std::string::npos);
  EXPECT_NE(File().find("ListBoxData=113,210,65"), std::string::npos);

  TVcListBox* again = MakeBox();
  // Only widths are stored, so the loaded box adds the sections it lacks and titles them by
  // position: the third is S. 3, not IČO.
  LoadComponent(again, [] {});
  ASSERT_EQ(again->Header()->SectionCount(), 3);
  EXPECT_EQ(again->ColumnWidthsText(), "113,210,65");
  EXPECT_EQ(again->Header()->Sections(2)->Text(), "S. 3");

  // Without sections the key goes.
  again->Header()->ClearSections();
  delete again;
  EXPECT_EQ(File().find("ListBoxData"), std::string::npos);
}

TEST_F(VcMultiListBoxIni, ReadingWidthsAddsSectionsAndRejectsWords) {
  // Written straight through the ini control, so the read does not depend on a box having saved
  // before.
  ini_->WriteString("Common", "ListBoxData", "50,60");
  TVcListBox* box = MakeBox();
  std::vector<std::string> read;
  box->OnIniReadData = [&](TObject*, TVcIniCtrl*, const std::string& s) { read.push_back(s); };
  LoadComponent(box, [] {});
  EXPECT_EQ(read, std::vector<std::string>{"Common"});
  ASSERT_EQ(box->Header()->SectionCount(), 2);
  EXPECT_EQ(box->Header()->Sections(0)->Width(), 50);
  EXPECT_EQ(box->Header()->Sections(1)->Text(), "S. 2");
  EXPECT_EQ(box->Header()->Sections(1)->Width(), 60);
  try {
    box->ApplyColumnWidths("70,široký");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'široký' is not a valid integer value");
  }
  box->IniUse = ioNone;  // nothing written: only the event
  delete box;
  EXPECT_NE(File().find("ListBoxData=50,60"), std::string::npos);
}

TEST_F(VcMultiListBox, LinesShowColumnsOfTheSectionsAndAlternateColours) {
  auto* box = new TVcListBox(form_);
  box->SetParent(form_);
  box->SetBounds(0, 0, 396, 200);
  // The widths add up to 388, so from 389 on there is only background. The first section's last
  // pixel is x 112, where the grid line runs. The samples at 112 + 100 lie in the second section,
  // to the right of its short text.
  box->Header()->Sections(0)->SetWidth(113);
  box->Header()->AddSection("Firma", 210);
  box->Header()->AddSection("IČO", 65);
  box->SetAlternateColors(true);
  box->SetColorByIndex(5, 0xC0FFC0);
  box->SetColorByIndex(0, clWhite);
  box->SetGridLines(glBoth);
  for (auto s : {"a@b.cz;Osiva;111;XXXX", "c@d.cz;Agro;222;XXXX", "e@f.cz;Semena;333;XXXX"})
    box->GetItems()->Add(s);
  box->SetIntByIndex(1, 2);
  box->Repaint();
  Pump();
  TBitmap shot = Screen();
  auto at = [&](int x, int y) {
    TPoint p = ScreenOf(box->List(), {x, y});
    return shot.GetPixel(p.X, p.Y);
  };
  const int h = box->List()->ItemHeight();
  EXPECT_EQ(at(112 + 100, 1), clWhite);             // line 1
  EXPECT_EQ(at(112 + 100, h + 1), 0xC0FFC0);       // line 2: the alternate colour
  EXPECT_EQ(at(112 + 100, 2 * h + 1), ColorToRGB(clHighlight));  // chosen, though alternate by place
  EXPECT_EQ(at(112, 1), 0xC0C0C0);                 // vertical grid line after the first section
  EXPECT_EQ(at(50, h - 1), 0xC0C0C0);              // horizontal grid line
  // The fourth column has no section: nothing beyond the third one.
  for (int y = 0; y < h - 1; ++y)
    for (int x = 389; x < box->List()->ClientWidth(); ++x) EXPECT_EQ(at(x, y), clWhite) << x << "," << y;
}

}  // namespace
