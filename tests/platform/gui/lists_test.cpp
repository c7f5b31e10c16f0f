// List boxes, combo boxes and the scroll bar control, driven as a user
// would, with what the window system reports of their scroll bars.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/form_reader.h"
#include "platform/gui/list_box.h"
#include "platform/gui/scroll_bar.h"
#include "platform/gui/user_library_exports.h"
#include "platform/rtl/library_loader.h"
#include "tests/platform/gui/control_fixture.h"

namespace {

class ListTest : public ControlTest {
 protected:
  TListBox* MakeList(int count, int height = 100) {
    auto* l = new TListBox(form_);
    l->SetParent(form_);
    l->SetBounds(10, 10, 150, height);
    for (int i = 0; i < count; ++i) l->Items()->Add("položka " + std::to_string(i));
    l->SetFocus();
    Pump();
    return l;
  }
  // Where item `i` is, for a click.
  TPoint At(TCustomListBox* l, int i) {
    TRect r = l->ItemRect(i);
    return {r.Left + 5, r.Top + r.Height() / 2};
  }
  SCROLLBARINFO BarOf(TWinControl* c) {
    SCROLLBARINFO info;
    GetScrollBarInfo(c->Handle(), OBJID_VSCROLL, info);
    return info;
  }
};

TEST_F(ListTest, KeysAndMouseChooseAndScroll) {
  TListBox* l = MakeList(30);  // 13-pixel items: 7 fit in the 96 inside
  int clicks = 0;
  l->OnClick = [&](TObject*) { ++clicks; };
  struct Step {
    const char* name;
    std::function<void()> act;
    int index, top;
  };
  const std::vector<Step> steps = {
      {"down from nothing chooses the first", [&] { Key(VK_DOWN); }, 0, 0},
      {"down", [&] { Key(VK_DOWN); }, 1, 0},
      {"page down moves a page less one", [&] { Key(VK_NEXT); }, 7, 1},
      {"end", [&] { Key(VK_END); }, 29, 23},
      {"home", [&] { Key(VK_HOME); }, 0, 0},
      {"a letter finds the next item that starts with it", [&] { Type("p"); }, 1, 0},
      {"a prefix typed quickly", [&] { Type("oložka 2"); }, 2, 0},
      {"a click", [&] { Click(l, At(l, 4)); }, 4, 0},
      {"the wheel scrolls, the choice stays",
       [&] {
         InputWheel(l->ClientToScreen({5, 5}), -WHEEL_DELTA);
         Pump();
       },
       4, 3},
  };
  int expectedClicks = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    int before = l->ItemIndex();
    s.act();
    EXPECT_EQ(l->ItemIndex(), s.index);
    EXPECT_EQ(l->TopIndex(), s.top);
    if (l->ItemIndex() != before) ++expectedClicks;
    EXPECT_EQ(clicks, expectedClicks) << "OnClick follows each change made by the user";
  }
  // What the window system tells of the list's bar (as a skinned bar reads it).
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(l->Handle(), SB_VERT, si));
  EXPECT_EQ(si.nMax, 29);
  EXPECT_EQ(si.nPage, 7u);
  EXPECT_EQ(si.nPos, 3);
  // The bar's thumb drives the list too.
  l->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10));
  EXPECT_EQ(l->TopIndex(), 10);
  l->SetItemIndex(-1);
  EXPECT_EQ(clicks, expectedClicks) << "changes by code are not clicks";
}

TEST_F(ListTest, ScrollBarAppearsOnlyWhenTheItemsDoNotFit) {
  TListBox* l = MakeList(3);
  EXPECT_EQ(BarOf(l).rgstate[0] & STATE_SYSTEM_INVISIBLE, STATE_SYSTEM_INVISIBLE);
  int wide = l->ClientWidth();
  for (int i = 0; i < 10; ++i) l->Items()->Add("další");
  EXPECT_EQ(BarOf(l).rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
  EXPECT_EQ(l->ClientWidth(), wide - GetSystemMetrics(SM_CXVSCROLL));
  l->Clear();
  EXPECT_EQ(BarOf(l).rgstate[0] & STATE_SYSTEM_INVISIBLE, STATE_SYSTEM_INVISIBLE);
  EXPECT_EQ(l->ItemIndex(), -1);

  // Items filled in before the window exists (as a form description does),
  // then the box made taller and its font larger.
  auto* early = new TListBox(form_);
  early->SetBounds(170, 10, 100, 60);
  for (int i = 0; i < 6; ++i) early->Items()->Add("osivo");
  early->SetParent(form_);
  Pump();
  EXPECT_EQ(BarOf(early).rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u) << "six items in 60 pixels";
  early->SetHeight(6 * early->ItemHeight() + 8);
  Pump();
  EXPECT_EQ(BarOf(early).rgstate[0] & STATE_SYSTEM_INVISIBLE, STATE_SYSTEM_INVISIBLE)
      << "they all fit now";
  TFont big = early->GetFont();
  big.SetHeight(-24);
  early->SetFont(big);
  Pump();
  EXPECT_EQ(BarOf(early).rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u) << "a larger font";
}

TEST_F(ListTest, ItemChangesGoThroughMessagesAHookSees) {
  TListBox* l = MakeList(0);
  std::vector<std::string> seen;
  TWndMethod inherited = l->WindowProc;
  l->WindowProc = [&](TMessage& m) {
    inherited(m);
    if (m.Msg == LB_ADDSTRING) seen.push_back("add " + std::to_string(m.Result));
    if (m.Msg == LB_INSERTSTRING) seen.push_back("insert " + std::to_string(m.Result));
    if (m.Msg == LB_DELETESTRING) seen.push_back("delete");
    if (m.Msg == WM_DELETEITEM) seen.push_back("item " + std::to_string(m.WParam) + " goes");
  };
  l->Items()->Add("b");
  l->Items()->Insert(0, "a");
  l->Items()->Delete(1);
  l->Items()->Strings(0);
  l->WindowProc = inherited;
  EXPECT_EQ(seen, (std::vector<std::string>{"add 0", "insert 0", "item 1 goes", "delete"}));
  // Sorted: in the system's (Czech) order, case aside.
  l->Clear();
  l->SetSorted(true);
  for (const char* s : {"čaj", "Cukr", "chmel", "dýně", "Hrách"}) l->Items()->Add(s);
  std::vector<std::string> order;
  for (int i = 0; i < l->Count(); ++i) order.push_back(l->Items()->Strings(i));
  EXPECT_EQ(order, (std::vector<std::string>{"Cukr", "čaj", "dýně", "Hrách", "chmel"}));
}

TEST_F(ListTest, OwnerDrawingGetsStatesAndHeights) {
  auto* l = new TListBox(form_);
  l->SetParent(form_);
  l->SetBounds(10, 10, 150, 100);
  l->SetStyle(lbOwnerDrawVariable);
  l->OnMeasureItem = [](TWinControl*, int index, int& height) { height = 10 + 5 * index; };
  for (int i = 0; i < 6; ++i) l->Items()->Add("x");
  std::vector<std::string> drawn;
  l->OnDrawItem = [&](TWinControl* c, int index, TRect r, TOwnerDrawState state) {
    std::string s =
        std::to_string(index) + ":" + std::to_string(r.Top) + "+" + std::to_string(r.Height());
    if (state.Contains(odSelected)) s += " selected";
    if (state.Contains(odFocused)) s += " focused";
    drawn.push_back(s);
    auto* box = static_cast<TListBox*>(c);
    box->Canvas()->GetBrush().SetColor(index % 2 ? clRed : clLime);
    box->Canvas()->FillRect(r);
  };
  l->SetItemIndex(1);
  l->SetFocus();
  Pump();
  drawn.clear();
  l->Invalidate();
  l->Update();
  // 10 + 15 + 20 + 25 + 30 reach the bottom of the 96-pixel inside.
  EXPECT_EQ(drawn, (std::vector<std::string>{"0:0+10", "1:10+15 selected focused", "2:25+20",
                                             "3:45+25", "4:70+30"}));
  TBitmap screen = Screen();
  TPoint p = l->ClientToScreen({20, 12});
  EXPECT_EQ(screen.GetPixel(p.X, p.Y), clRed) << "item 1 as its handler drew it";
  // Down to the last item: the list scrolls until it fits.
  Key(VK_END);
  EXPECT_EQ(l->ItemIndex(), 5);
  TRect last = l->ItemRect(5);
  EXPECT_LE(last.Bottom, l->ClientHeight());
  EXPECT_GE(last.Top, 0);
}

TEST_F(ListTest, MultiSelectWithShiftAndCtrl) {
  TListBox* l = MakeList(10);
  l->SetMultiSelect(true);
  Click(l, At(l, 2));
  Click(l, At(l, 5), Shift);
  EXPECT_EQ(l->SelCount(), 4);
  Click(l, At(l, 3), Ctrl);
  EXPECT_EQ(l->SelCount(), 3);
  EXPECT_FALSE(l->Selected(3));
  Key(VK_DOWN, Shift);
  EXPECT_EQ(l->ItemIndex(), 4);
}

class ComboTest : public ControlTest {
 protected:
  TComboBox* MakeCombo(TComboBoxStyle style) {
    auto* c = new TComboBox(form_);
    c->SetParent(form_);
    c->SetBounds(10, 10, 150, 21);
    c->SetStyle(style);
    for (const char* s : {"", "Agro Brno, Brno", "Osiva Praha, Praha", "Semena Olomouc, Olomouc",
                          "Osevní družstvo, Jihlava"})
      c->Items()->Add(s);
    c->OnChange = [this](TObject*) { ++changes_; };
    c->OnSelect = [this](TObject*) { ++selects_; };
    c->OnCloseUp = [this](TObject*) { ++closeUps_; };
    c->SetFocus();
    Pump();
    return c;
  }
  TPoint Button(TComboBox* c) { return {c->ClientWidth() - 5, 8}; }
  // Where item `i` of the dropped list is on the screen.
  TPoint ListItem(TComboBox* c, int i) {
    TRect r = c->ListControl()->ItemRect(i);
    return c->ListControl()->ClientToScreen({r.Left + 10, r.Top + r.Height() / 2});
  }
  int changes_ = 0, selects_ = 0, closeUps_ = 0;
};

TEST_F(ComboTest, DropDownListChosenByMouseAndKeys) {
  TComboBox* c = MakeCombo(csDropDownList);
  c->SetItemIndex(0);
  // Clicked open: while the list's loop runs, a click on item 2 takes it.
  bool wasOpen = false;
  c->OnDropDown = [&](TObject*) {
    wasOpen = true;
    PostThreadCall(GetCurrentThreadId(), [&] {
      EXPECT_TRUE(c->DroppedDown());
      TPoint p = ListItem(c, 2);
      InputMouse(p, WM_MOUSEMOVE);
      InputMouse(p, WM_LBUTTONDOWN);
      InputMouse(p, WM_LBUTTONUP);
    });
  };
  Click(c, {20, 8});
  EXPECT_TRUE(wasOpen);
  EXPECT_FALSE(c->DroppedDown());
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(c->GetText(), "Osiva Praha, Praha");
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(selects_, 1);
  EXPECT_EQ(closeUps_, 1);
  c->OnDropDown = nullptr;

  struct Case {
    const char* name;
    std::function<void()> act;
    int index;
  };
  const std::vector<Case> cases = {
      {"down steps to the next item", [&] { Key(VK_DOWN); }, 3},
      {"up", [&] { Key(VK_UP); }, 2},
      {"a letter finds the next item starting with it", [&] { Type("o"); }, 4},
      {"and again from there, wrapping", [&] { Type("o"); }, 2},
      {"F4, two downs and Enter take the highlighted item",
       [&] {
         QueueKey(VK_F1 + 3);
         QueueKey(VK_DOWN);
         QueueKey(VK_DOWN);
         QueueKey(VK_RETURN);
         Pump();
       },
       4},
      {"Alt+Down, a down and Esc change nothing",
       [&] {
         QueueKey(VK_DOWN, Alt);
         QueueKey(VK_UP);
         QueueKey(VK_ESCAPE);
         Pump();
       },
       4},
      {"a click outside closes the list unchanged",
       [&] {
         QueueKey(VK_F1 + 3);
         QueueKey(VK_HOME);
         InputMouse(form_->ClientToScreen({300, 250}), WM_LBUTTONDOWN);
         InputMouse(form_->ClientToScreen({300, 250}), WM_LBUTTONUP);
         Pump();
       },
       4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.act();
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(c->ItemIndex(), k.index);
    EXPECT_EQ(c->GetText(), c->Items()->Strings(k.index));
  }
  EXPECT_EQ(changes_, 6);
  EXPECT_EQ(selects_, 6);
  EXPECT_EQ(GetFocus(), c->Handle()) << "the focus stayed on the combo box throughout";
}

TEST_F(ComboTest, DropDownWithTypingAndAutoComplete) {
  TComboBox* c = MakeCombo(csDropDown);
  EXPECT_EQ(GetFocus(), c->EditControl()->Handle());
  EXPECT_EQ(form_->ActiveControl(), c);
  Type("os");
  EXPECT_EQ(c->GetText(), "Osiva Praha, Praha") << "completed to the first item";
  EXPECT_EQ(c->SelText(), "iva Praha, Praha") << "the completion is selected";
  Type("e");
  EXPECT_EQ(c->GetText(), "Osevní družstvo, Jihlava");
  EXPECT_EQ(c->ItemIndex(), 4);
  Type("X");
  EXPECT_EQ(c->GetText(), "OseX") << "no item starts so: the typing stays";
  EXPECT_EQ(c->ItemIndex(), -1);
  c->SetAutoComplete(false);
  c->SetText("");
  Type("agro");
  EXPECT_EQ(c->GetText(), "agro");
  // The button drops the list; a click on an item takes it.
  c->OnDropDown = [&](TObject*) {
    PostThreadCall(GetCurrentThreadId(), [&] {
      TPoint p = ListItem(c, 3);
      InputMouse(p, WM_LBUTTONDOWN);
      InputMouse(p, WM_LBUTTONUP);
    });
  };
  Click(c, Button(c));
  EXPECT_EQ(c->GetText(), "Semena Olomouc, Olomouc");
  EXPECT_EQ(c->ItemIndex(), 3);
  EXPECT_EQ(selects_, 1);
  // Enter and Esc of a closed combo box belong to the form.
  std::string keys;
  form_->SetKeyPreview(true);
  form_->OnKeyDown = [&](TObject*, std::uint16_t& k, TShiftState) {
    keys += std::to_string(k) + " ";
  };
  Key(VK_RETURN);
  EXPECT_EQ(keys, "13 ");
}

// A list longer than the drop-down shows scrolls by its scroll bar (drawn)
// and by the wheel, and the dropped list is as wide as its widest item
// (within the screen).
TEST_F(ComboTest, ALongListDropsDownWithAScrollBarAndWideEnough) {
  TComboBox* c = MakeCombo(csDropDown);
  c->SetDropDownCount(20);
  const std::string longest = "Zemědělské družstvo Vysočina a obchod s osivem, 586 01 Jihlava";
  for (int i = 0; i < 150; ++i) c->Items()->Add("Odběratel " + std::to_string(i) + ", Brno");
  c->Items()->Add(longest);
  TCanvas& canvas = *c->Canvas();
  canvas.SetFont(c->GetFont());
  const int wanted = canvas.TextWidth(longest);
  bool scrolls = false;
  int width = 0, visible = 0, barFace = 0;
  std::vector<int> tops;
  TCustomListBox* list = c->ListControl();
  // The scroll bar beside the items, in screen coordinates.
  const auto bar = [&] {
    const TPoint o = list->ClientToScreen({list->ClientWidth(), 0});
    return Bounds(o.X, o.Y, GetSystemMetrics(SM_CXVSCROLL), list->ClientHeight());
  };
  c->OnDropDown = [&](TObject*) {
    Script({[&] {
              scrolls = (GetWindowLongPtr(list->Handle(), GWL_STYLE) & WS_VSCROLL) != 0;
              width = list->ClientWidth();
              visible = list->VisibleItemCount();
              // The wheel over the list (the focus is the box's).
              InputWheel(list->ClientToScreen({10, 10}), -WHEEL_DELTA);
            },
            [&] {
              tops.push_back(list->TopIndex());
              // The bar is drawn: its arrows and thumb in the button face.
              TBitmap screen = Screen();
              const TRect b = bar();
              for (int y = b.Top; y < b.Bottom; ++y)
                for (int x = b.Left; x < b.Right; ++x)
                  barFace += screen.GetPixel(x, y) == ColorToRGB(clBtnFace);
              // A press on the bar's track below the thumb: a page down.
              const TPoint track{b.Left + b.Width() / 2, b.Bottom - b.Width() - 4};
              InputMouse(track, WM_LBUTTONDOWN);
              InputMouse(track, WM_LBUTTONUP);
            },
            [&] {
              tops.push_back(list->TopIndex());
              EXPECT_TRUE(c->DroppedDown()) << "the bar does not close the list";
              Key(VK_ESCAPE);
            }});
  };
  c->SetDroppedDown(true);
  Pump();
  c->OnDropDown = nullptr;
  EXPECT_TRUE(scrolls);
  EXPECT_GE(width, wanted);
  EXPECT_EQ(visible, 20);
  EXPECT_EQ(tops, (std::vector<int>{3, 23})) << "a wheel notch scrolls 3 items, the bar a page";
  EXPECT_GT(barFace, 3 * GetSystemMetrics(SM_CXVSCROLL) * 4) << "the bar is drawn";
  EXPECT_FALSE(c->DroppedDown());
}

TEST_F(ComboTest, InformationSimpleStyleAndDescriptions) {
  TComboBox* c = MakeCombo(csDropDown);
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(c->Handle(), info));
  EXPECT_EQ(info.hwndItem, c->EditControl()->Handle());
  EXPECT_EQ(info.rcButton.Width(), GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(info.rcButton.Right, c->ClientWidth());
  EXPECT_EQ(info.stateButton, 0u);
  EXPECT_NE(info.hwndList, 0u);
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  EXPECT_FALSE(GetComboBoxInfo(form_->Handle(), info));
  COMBOBOXINFO small;
  small.cbSize = 52;  // a caller with another idea of the structure gets nothing
  EXPECT_FALSE(GetComboBoxInfo(c->Handle(), small));

  // What a caller that binds the user-interface library by name sees, the
  // list dropped and not.
  InstallUserLibrary();
  HMODULE user = LoadLibrary("User32.dll");
  ASSERT_NE(user, HMODULE{});
  auto bound =
      reinterpret_cast<int (*)(HWND, COMBOBOXINFO*)>(GetProcAddress(user, "GetComboBoxInfo"));
  ASSERT_NE(bound, nullptr);
  COMBOBOXINFO viaName;
  int answer = 0;
  c->OnDropDown = [&](TObject*) {
    Later([&] {
      answer = bound(c->Handle(), &viaName);
      Key(VK_ESCAPE);
    });
  };
  c->SetDroppedDown(true);
  Pump();  // the list's loop runs until Esc
  c->OnDropDown = nullptr;
  EXPECT_NE(answer, 0);
  EXPECT_EQ(viaName.stateButton, static_cast<UINT>(STATE_SYSTEM_PRESSED));
  EXPECT_EQ(viaName.hwndCombo, c->Handle());
  EXPECT_EQ(viaName.rcItem.Right, viaName.rcButton.Left)
      << "the field ends where the button starts";
  EXPECT_FALSE(c->DroppedDown());
  EXPECT_EQ(bound(form_->Handle(), &viaName), 0);
  FreeLibrary(user);

  c->SetStyle(csSimple);
  c->SetHeight(120);
  Pump();
  EXPECT_EQ(c->Height(), 120);
  EXPECT_TRUE(IsWindowVisible(c->ListControl()->Handle())) << "the simple style shows its list";
  Click(c->ListControl(), {10, c->ListControl()->ItemRect(1).Top + 5});
  EXPECT_EQ(c->GetText(), "Agro Brno, Brno");
  EXPECT_EQ(selects_, 1);

  std::unique_ptr<TComponent> root(CreateFromFormDescription(R"(
F : TForm {
  Customers : TComboBox {
    Style = csDropDownList
    DropDownCount = 20
    Items = ("", "první", "druhý")
    ItemIndex = 2
  }
}
)",
                                                             nullptr));
  auto* d = dynamic_cast<TComboBox*>(root->FindComponent("Customers"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->DropDownCount(), 20);
  EXPECT_EQ(d->GetText(), "druhý");
}

TEST_F(ControlTest, ScrollBarControl) {
  auto* bar = new TScrollBar(form_);
  bar->SetParent(form_);
  bar->SetBounds(10, 10, 200, 17);
  bar->SetParams(0, 0, 50);
  bar->SetPageSize(10);
  bar->SetLargeChange(10);
  std::vector<int> seen;
  bar->OnChange = [&](TObject*) { seen.push_back(bar->Position()); };
  bar->OnScroll = [](TObject*, TScrollCode code, int& pos) {
    if (code == scPageDown) pos += 1;  // the handler may change where it goes
  };
  bar->SetFocus();
  Key(VK_RIGHT);
  Key(VK_NEXT);
  Key(VK_END);
  // A press on the right arrow of the native bar.
  Click(bar, {195, 8});
  EXPECT_EQ(seen, (std::vector<int>{1, 12, 41}));
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(bar->Handle(), SB_HORZ, si);
  EXPECT_EQ(si.nPos, 41);
  EXPECT_EQ(si.nPage, 10u);
}

}  // namespace
