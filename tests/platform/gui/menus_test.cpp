// Menus: short-cuts, the bar of a form, popup menus, owner drawing and the
// system menu, driven by keys and the mouse while the menu loop runs.

#include "platform/gui/menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/form_reader.h"
#include "tests/platform/gui/control_fixture.h"

namespace {

// Fixture with a form that has a bar menu and an edit with its own popup menu. Item handlers
// append names to clicks_, and a hook on the form's window procedure appends each opened menu to
// opened_ and releases input that waits for a menu.
class MenuTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ReadFormDescription(form_, R"(
F : TForm {
  Menu = Bar
  Bar : TMainMenu {
    File : TMenuItem {
      Caption = "&Soubor"
      Save : TMenuItem { Caption = "&Uložit" ShortCut = "Ctrl+S" }
      Sep : TMenuItem { Caption = "-" }
      Locked : TMenuItem { Caption = "&Zamčené" ShortCut = "Ctrl+D" Enabled = False }
      Quit : TMenuItem { Caption = "&Konec" }
    }
    View : TMenuItem {
      Caption = "&Zobrazit"
      Grid : TMenuItem { Caption = "&Mřížka" AutoCheck = True Checked = True }
      Sort : TMenuItem {
        Caption = "Řa&dit"
        ByName : TMenuItem { Caption = "podle &názvu" RadioItem = True AutoCheck = True Checked = True }
        ByPrice : TMenuItem { Caption = "podle &ceny" RadioItem = True AutoCheck = True }
      }
    }
  }
  Context : TPopupMenu {
    Add : TMenuItem { Caption = "&Vložit osivo do směsi" ShortCut = "F9" }
    Del : TMenuItem { Caption = "&Smazat aktivní řádek" }
  }
  Field : TEdit { Left = 10 Top = 10 PopupMenu = Context }
}
)");
    // Only items that can be chosen get a handler. File, View, Sort and Sep stay out, so clicks_
    // holds nothing but final choices.
    for (const char* name : {"Save", "Locked", "Quit", "Grid", "ByName", "ByPrice", "Add", "Del"}) {
      auto* item = dynamic_cast<TMenuItem*>(form_->FindComponent(name));
      item->OnClick = [this, n = std::string(name)](TObject*) { clicks_.push_back(n); };
    }
    field_ = dynamic_cast<TEdit*>(form_->FindComponent("Field"));
    field_->SetFocus();
    // Every menu that opens is told to the form: the test hears it.
    inherited_ = form_->WindowProc;
    form_->WindowProc = [this](TMessage& m) {
      if (m.Msg == WM_INITMENUPOPUP) {
        // WParam carries the item whose sub-menu opens, as a pointer. A nonzero high word of
        // LParam marks the system menu, and an item without a name is logged as "popup".
        auto* item = reinterpret_cast<TMenuItem*>(m.WParam);
        opened_.push_back((HIWORD(static_cast<WPARAM>(m.LParam)) ? "system " : "") +
                          (item->Name().empty() ? std::string("popup") : item->Name()));
        if (onOpen_) {
          // The input is taken out and cleared before it is posted, so it runs for one menu only
          // and may itself call WhenOpen for the next. Posting it leaves this message to finish
          // first; the menu's own loop then runs the call.
          auto input = std::move(onOpen_);
          onOpen_ = nullptr;
          PostThreadCall(GetCurrentThreadId(), input);
        }
      }
      inherited_(m);
    };
    Pump();
  }
  void TearDown() override {
    // The hook writes to members of this class, so the form gets its own procedure back before the
    // base class tears down.
    form_->WindowProc = inherited_;
    ControlTest::TearDown();
  }
  TMenuItem* Item(const char* name) { return dynamic_cast<TMenuItem*>(form_->FindComponent(name)); }
  // Input given once the next menu is open (its loop takes it).
  void WhenOpen(std::function<void()> input) { onOpen_ = std::move(input); }
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) {
      InputKey(k, true);
      InputKey(k, false);
    }
  }

  TEdit* field_ = nullptr;
  std::vector<std::string> clicks_, opened_;
  std::function<void()> onOpen_;
  TWndMethod inherited_;
};

TEST(ShortCutText, RoundTrip) {
  struct Case {
    TShortCut sc;
    const char* text;
  };
  // Modifiers are written in the order Shift, Ctrl, Alt, however the set lists them: {ssShift,
  // ssCtrl} gives "Shift+Ctrl+7".
  const Case cases[] = {
      {ShortCut('S', TShiftState{ssCtrl}), "Ctrl+S"},
      {ShortCut(VK_DELETE, TShiftState{ssShift}), "Shift+Del"},
      {ShortCut(VK_F9, TShiftState{ssCtrl, ssAlt}), "Ctrl+Alt+F9"},
      {ShortCut(VK_F1 + 1, TShiftState{}), "F2"},
      {ShortCut(VK_ADD, TShiftState{ssCtrl}), "Ctrl+Num +"},
      {ShortCut('7', TShiftState{ssShift, ssCtrl}), "Shift+Ctrl+7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.sc), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
  }
  // Reading ignores case. A modifier with no key after it, or an unknown modifier, gives scNone
  // rather than a partial short-cut.
  EXPECT_EQ(TextToShortCut("ctrl+alt+f9"), ShortCut(VK_F9, TShiftState{ssCtrl, ssAlt}));
  EXPECT_EQ(TextToShortCut("Ctrl+"), scNone);
  EXPECT_EQ(TextToShortCut("Hyper+X"), scNone);
  EXPECT_EQ(ShortCutToText(scNone), "");
}

// A control hears of its siblings' removal once it holds a popup menu of
// theirs (controls without one are passed over).
TEST_F(MenuTest, AControlLosesItsPopupMenuWhenTheMenuGoes) {
  // One control is created before the menu and one after it, and both hold it, so the order of
  // creation must not matter. The last edit never gets a menu and is one of those passed over.
  auto* bare = new TCustomEdit(form_);
  auto* menu = new TPopupMenu(form_);
  auto* edit = new TCustomEdit(form_);
  new TCustomEdit(form_);
  edit->SetPopupMenu(menu);
  bare->SetPopupMenu(menu);
  delete menu;
  EXPECT_EQ(edit->PopupMenu(), nullptr);
  EXPECT_EQ(bare->PopupMenu(), nullptr);
}

TEST_F(MenuTest, ShortCutsReachOnClickAndAreNotTyped) {
  Key('S', Ctrl);
  Key('D', Ctrl);  // disabled: nothing
  Key(VK_F9);      // the field's popup menu
  Type("x");
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Save", "Add"}));
  // Only the typed letter arrives: a key used as a short-cut must not also reach the edit as a
  // character.
  EXPECT_EQ(field_->GetText(), "x");
  // Click from code runs AutoCheck and OnClick, as a user's choice would.
  Item("Grid")->Click();
  // ByName starts out checked. Checking ByPrice clears it, since both are radio items of the same
  // sub-menu.
  Item("ByPrice")->Click();
  EXPECT_FALSE(Item("Grid")->Checked());
  EXPECT_TRUE(Item("ByPrice")->Checked());
  EXPECT_FALSE(Item("ByName")->Checked()) << "one radio item of a group";
  // Click from code respects Enabled too, so the list below gains nothing from Locked.
  Item("Locked")->Click();
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Save", "Add", "Grid", "ByPrice"}));
}

TEST_F(MenuTest, BarTakesRoomAboveTheClientArea) {
  int bar = GetSystemMetrics(SM_CYMENU) + 1;
  EXPECT_EQ(form_->ClientHeight(), form_->Height() - bar);
  TPoint client = form_->ClientToScreen({0, 0});
  EXPECT_EQ(client.Y, form_->Top() + bar);
  // The bar is drawn: the captions' ink lies above the client area.
  TBitmap screen = Screen();
  // Counts pixels that are neither menu background nor highlight in the first 120 columns. The low
  // limit of 20 leaves room for differences in font rendering.
  int ink = 0;
  for (int y = form_->Top(); y < client.Y; ++y)
    for (int x = form_->Left(); x < form_->Left() + 120; ++x)
      ink += screen.GetPixel(x, y) != ColorToRGB(clMenu) &&
             screen.GetPixel(x, y) != ColorToRGB(clBtnHighlight);
  EXPECT_GT(ink, 20);
  // Without a menu the client area takes back the whole height of the form.
  form_->SetMenu(nullptr);
  EXPECT_EQ(form_->ClientHeight(), form_->Height());
}

TEST_F(MenuTest, BarMenusByMouseAndKeys) {
  struct Case {
    const char* name;
    std::function<void()> open;   // before the loop
    std::function<void()> input;  // once the menu is open
    std::vector<std::string> clicks;
  };
  // A negative y lies above the client area, so this point is on the bar, over the caption of
  // File.
  TPoint fileOnBar = form_->ClientToScreen({15, -8});
  const std::vector<Case> cases = {
      {"a click on the bar, then on an item",
       [&] {
         InputMouse(fileOnBar, WM_LBUTTONDOWN);
         InputMouse(fileOnBar, WM_LBUTTONUP);
       },
       [&] {
         // The first item's row lies just under the bar.
         TPoint p{fileOnBar.X + 20, fileOnBar.Y + 14};
         // From 8 pixels above the client area, 14 further down is 6 pixels below its top edge,
         // within the first row.
         InputMouse(p, WM_MOUSEMOVE);
         InputMouse(p, WM_LBUTTONDOWN);
         InputMouse(p, WM_LBUTTONUP);
       },
       {"Save"}},
      {"Alt+S, down over the separator and the greyed item, Enter",
       [&] { QueueKey('S', Alt, 's'); },
       [&] {
         // Opened by key, the menu starts on Save. The first Down skips the separator and stops on
         // the greyed Locked, the second reaches Quit.
         Keys({VK_DOWN, VK_DOWN, VK_RETURN});
       },
       {"Quit"}},
      {"an accelerator letter in the open menu",
       [&] { QueueKey('S', Alt, 's'); },
       [&] {
         InputKey('K', true, 'k');
         InputKey('K', false);
       },
       {"Quit"}},
      {"right goes to the next menu, then into a sub-menu",
       [&] { QueueKey('S', Alt, 's'); },
       [&] {
         // WhenOpen can follow the key because the loop takes the key after this call returns. In
         // View, Down goes from Grid to Sort, Right opens its sub-menu on ByName, and Down reaches
         // ByPrice.
         Keys({VK_RIGHT});
         WhenOpen([&] { Keys({VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}); });
       },
       {"ByPrice"}},
      {"Esc closes without a choice",
       [&] { QueueKey('Z', Alt, 'z'); },
       [&] {
         // Down selects an item first, so the empty list shows that Esc drops a selection as well.
         Keys({VK_DOWN, VK_ESCAPE});
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks_.clear();
    opened_.clear();
    // The input must be in place before the menu is asked for, since the hook looks for it at the
    // moment of opening.
    WhenOpen(c.input);
    c.open();
    Pump();
    EXPECT_EQ(clicks_, c.clicks);
    EXPECT_FALSE(opened_.empty());
  }
  // opened_ is cleared for each case, so this speaks of the last one, Esc in View. A case added
  // after it would change the expected list.
  EXPECT_EQ(opened_, (std::vector<std::string>{"View"}));
  EXPECT_EQ(GetFocus(), field_->Handle()) << "the field kept the focus";
}

TEST_F(MenuTest, PopupOnARightClickWithAutoCheckAndOwnerDrawing) {
  auto* context = dynamic_cast<TPopupMenu*>(form_->FindComponent("Context"));
  int popups = 0;
  context->OnPopup = [&](TObject*) { ++popups; };
  // The second item draws itself, 30 pixels high, red when chosen.
  bool drawnSelected = false;
  Item("Del")->OnMeasureItem = [](TObject*, TCanvas*, int&, int& h) { h = 30; };
  Item("Del")->OnDrawItem = [&](TObject*, TCanvas* c, TRect r, bool selected) {
    // The item is painted more than once, so the flag gathers whether any of the calls had it
    // selected.
    drawnSelected |= selected;
    c->GetBrush().SetColor(selected ? clRed : clLime);
    c->FillRect(r);
  };
  TBitmap seen;
  WhenOpen([&] {
    TPoint at = field_->ClientToScreen({20, 5});
    // Past the first item (at least 19 high) into the second.
    TPoint p{at.X + 20, at.Y + 3 + 19 + 15};
    InputMouse(p, WM_MOUSEMOVE);
    // The picture is taken in a later call, so that the move can select and repaint the item
    // first. p is copied because this lambda outlives the outer one, while seen belongs to the
    // test body.
    Later([&, p] {
      seen = Screen();
      InputMouse(p, WM_LBUTTONDOWN);
      InputMouse(p, WM_LBUTTONUP);
    });
  });
  RightClick(field_, {20, 5});
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(context->PopupComponent(), field_);
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Del"}));
  EXPECT_TRUE(drawnSelected);
  TPoint at = field_->ClientToScreen({20, 5});
  EXPECT_EQ(seen.GetPixel(at.X + 20, at.Y + 3 + 19 + 15), clRed) << "drawn by its handler";

  // A separator and a press outside choose nothing.
  clicks_.clear();
  // The caption "-" turns the first item into a separator. The first press lands on it, 5 pixels
  // below the menu's corner; the second falls outside the menu.
  Item("Add")->SetCaption("-");
  WhenOpen([&] {
    TPoint p = field_->ClientToScreen({30, 10});
    InputMouse(p, WM_LBUTTONDOWN);
    InputMouse(p, WM_LBUTTONUP);
    InputMouse(form_->ClientToScreen({300, 200}), WM_LBUTTONDOWN);
    InputMouse(form_->ClientToScreen({300, 200}), WM_LBUTTONUP);
  });
  context->Popup(field_->ClientToScreen({20, 5}).X, field_->ClientToScreen({20, 5}).Y);
  EXPECT_TRUE(clicks_.empty());
}

TEST_F(MenuTest, SystemMenuItemsGreyedAndChosen) {
  HMENU menu = GetSystemMenu(form_->Handle(), false);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Count(), 7);
  EXPECT_EQ(GetSystemMenu(form_->Handle(), false), menu) << "one per window";
  EXPECT_EQ(GetSystemMenu(field_->Handle(), false), nullptr);
  // EnableMenuItem returns the state before the call: enabled the first time, greyed the second,
  // and -1 for a command the menu lacks.
  EXPECT_EQ(EnableMenuItem(menu, static_cast<UINT>(SC_SIZE), MF_BYCOMMAND | MF_GRAYED),
            static_cast<int>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(menu, static_cast<UINT>(SC_SIZE), MF_BYCOMMAND | MF_GRAYED),
            static_cast<int>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, 12345, MF_BYCOMMAND | MF_GRAYED), -1);

  // A form that greys Maximize whenever its system menu opens; Alt+Space,
  // Enter on the greyed item does nothing, then down to Minimize.
  std::vector<WPARAM> commands;
  // The new procedure wraps the fixture's hook, so opened_ and WhenOpen go on working.
  TWndMethod before = form_->WindowProc;
  form_->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_INITMENUPOPUP && HIWORD(static_cast<WPARAM>(m.LParam)))
      EnableMenuItem(GetSystemMenu(form_->Handle(), false), static_cast<UINT>(SC_MAXIMIZE),
                     MF_BYCOMMAND | MF_GRAYED);
    // The low four bits of a WM_SYSCOMMAND parameter are used by the system and are masked off
    // before comparing.
    if (m.Msg == WM_SYSCOMMAND) commands.push_back(m.WParam & 0xFFF0);
    before(m);
  };
  // Restore and Move are greyed for a normal window; Minimize is the first
  // that can be chosen after them.
  WhenOpen([&] {
    // Nothing is selected at first here, so five Downs end on the greyed Maximize, where Enter
    // leaves the menu open. Up then goes back to Minimize, and the second Enter chooses it.
    Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_UP, VK_RETURN});
  });
  QueueKey(VK_SPACE, Alt, ' ');
  Pump();
  // The lambda refers to locals of this test, so it is taken off before they go.
  form_->WindowProc = before;
  EXPECT_EQ(opened_, (std::vector<std::string>{"system popup"}));
  // SC_KEYMENU comes from Alt+Space itself, and the chosen command follows. The greyed item sent
  // none.
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_KEYMENU, SC_MINIMIZE}));
  EXPECT_TRUE(IsIconic(form_->Handle()));
}

}  // namespace
