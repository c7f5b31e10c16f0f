// The tool bar: buttons laid out in rows, check buttons and their groups,
// clicks, a menu item's submenu dropped down from its button, custom
// drawing, and a bar read from a form description.

#include "platform/gui/tool_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/form_reader.h"
#include "platform/gui/menus.h"
#include "tests/platform/gui/control_fixture.h"

namespace {

// Gives each test an empty tool bar on the fixture's form and collects the captions of clicked
// buttons in clicks_, in the order of the clicks.
class ToolBarTest : public ControlTest {
 protected:
  void SetUp() override {
    // The base comes first, because form_ is needed as the owner and parent of the bar.
    ControlTest::SetUp();
    bar_ = new TToolBar(form_);
    bar_->SetParent(form_);
  }
  // Appends a button to the bar. The parent is set after the style and grouping, so the button
  // joins the bar already configured. The handler holds a copy of the caption, so a later
  // SetCaption does not change what is recorded.
  TToolButton* Add(const std::string& caption, TToolButtonStyle style = tbsButton,
                   bool grouped = false) {
    auto* b = new TToolButton(form_);
    b->SetCaption(caption);
    b->SetStyle(style);
    b->SetGrouped(grouped);
    b->SetParent(bar_);
    b->OnClick = [this, caption](TObject*) { clicks_.push_back(caption); };
    return b;
  }
  // A button's position is relative to the bar, so the click goes to the bar, at a point 5 pixels
  // inside the button.
  void ClickOn(TToolButton* b) { Click(bar_, {b->Left() + 5, b->Top() + 5}); }

  TToolBar* bar_ = nullptr;
  std::vector<std::string> clicks_;
};

TEST_F(ToolBarTest, ButtonsAreLaidOutInRowsThatWrap) {
  // Without alignment the explicit width of 70 stands, and it is too narrow for the buttons added
  // below.
  bar_->SetAlign(alNone);
  bar_->SetBounds(0, 0, 70, 29);
  bar_->SetAutoSize(true);
  TToolButton* a = Add("a");
  TToolButton* b = Add("b");
  TToolButton* gap = Add("", tbsSeparator);
  TToolButton* c = Add("c");
  Pump();
  struct Case {
    TToolButton* button;
    TRect bounds;
  };
  // Bounds takes left, top, width and height. The second row starts at 2 + 22 = 24.
  const Case cases[] = {
      {a, Bounds(0, 2, 23, 22)},
      {b, Bounds(23, 2, 23, 22)},
      {gap, Bounds(46, 2, 8, 22)},
      {c, Bounds(0, 24, 23, 22)},  // 54 + 23 > 70: the next row
  };
  for (const Case& k : cases) EXPECT_EQ(k.button->BoundsRect(), k.bounds) << k.button->Caption();
  EXPECT_EQ(bar_->Height(), 2 + 22 + 22 + 2) << "AutoSize: as tall as its two rows";
  EXPECT_EQ(bar_->ButtonCount(), 4);
  // The separator counts as a button, so the third real button has index 3.
  EXPECT_EQ(c->Index(), 3);

  // Captions shown make a button as wide as its caption needs; without
  // wrapping the row goes on past the bar's edge.
  bar_->SetWrapable(false);
  bar_->SetShowCaptions(true);
  c->SetCaption("Velkoobchodní ceník");
  Pump();
  // Still on the first row although it is wider than the whole bar, and the bar shrinks back to
  // the height of one row.
  EXPECT_EQ(c->Top(), 2);
  EXPECT_GT(c->Width(), 70);
  EXPECT_EQ(bar_->Height(), 2 + c->Height() + 2);
}

TEST_F(ToolBarTest, ClicksChecksAndGroups) {
  TToolButton* plain = Add("plain");
  TToolButton* bold = Add("bold", tbsCheck);
  TToolButton* left = Add("left", tbsCheck, true);
  TToolButton* right = Add("right", tbsCheck, true);
  TToolButton* off = Add("off");
  off->SetEnabled(false);
  Pump();
  struct Case {
    TToolButton* clicked;
    std::vector<bool> down;  // bold, left, right
  };
  // The rows build on each other: each states what is down after its click and those before it, so
  // their order matters.
  const Case cases[] = {
      {plain, {false, false, false}}, {bold, {true, false, false}},
      {left, {true, true, false}},    {right, {true, false, true}},  // one of a group at a time
      {right, {true, false, true}},                                  // a grouped button stays down
      {bold, {false, false, true}},                                  // a lone check button toggles
      {off, {false, false, true}},  // a disabled button does nothing
  };
  std::vector<std::string> expected;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.clicked->Caption());
    ClickOn(k.clicked);
    // A click counts even when it changes nothing, so the second press on "right" is expected in
    // the list too.
    if (k.clicked != off) expected.push_back(k.clicked->Caption());
    EXPECT_EQ((std::vector<bool>{bold->Down(), left->Down(), right->Down()}), k.down);
  }
  EXPECT_EQ(clicks_, expected);
}

TEST_F(ToolBarTest, AMenuItemsSubmenuDropsDownFromItsButton) {
  auto* menu = new TMainMenu(form_);
  auto* file = new TMenuItem(menu);
  file->SetCaption("&Soubor");
  menu->Items()->Add(file);
  std::vector<std::string> chosen;
  for (const char* name : {"&Otevřít", "&Uložit"}) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(name);
    item->OnClick = [&chosen, name](TObject*) { chosen.push_back(name); };
    file->Add(item);
  }
  TToolButton* b = Add("");
  b->SetMenuItem(file);
  Pump();
  // The button was made without a caption and shows that of its menu item.
  EXPECT_EQ(b->Caption(), "&Soubor");
  // Keys for the menu once it is open.
  Later([&] {
    // The keys are arranged before the menu is opened below. The first Down reaches the first
    // item, the second reaches "&Uložit", and Return chooses it.
    for (int k : {VK_DOWN, VK_DOWN, VK_RETURN}) {
      InputKey(k, true);
      InputKey(k, false);
    }
  });
  EXPECT_TRUE(b->CheckMenuDropdown());
  Pump();
  EXPECT_EQ(chosen, (std::vector<std::string>{"&Uložit"}));
  // The button has to drop its pointer when the item is deleted; after that there is no menu to
  // open, and CheckMenuDropdown says so.
  delete file;
  EXPECT_EQ(b->MenuItem(), nullptr) << "an item that goes is let go";
  EXPECT_FALSE(b->CheckMenuDropdown());
}

TEST_F(ToolBarTest, CustomDrawingAndADescribedBar) {
  Add("a", tbsCheck)->SetDown(true);
  Add("b");
  int bars = 0;
  std::vector<std::string> drawn;
  bar_->OnCustomDraw = [&](TToolBar*, const TRect&, bool&) { ++bars; };
  bar_->OnCustomDrawButton = [&](TToolBar*, TToolButton* b, TCustomDrawState s, bool& def) {
    drawn.push_back(b->Caption() + (s.Contains(cdsChecked) ? " checked" : ""));
    // Turns off the built-in drawing of the button, while the bar's own handler leaves its flag as
    // it was.
    def = false;
  };
  bar_->Invalidate();
  for (int i = 0; i < bar_->ButtonCount(); ++i) bar_->Buttons(i)->Invalidate();
  Pump();
  // How often things are painted is not fixed, so the checks ask only that each drawing happened
  // at least once.
  EXPECT_GE(bars, 1);
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "a checked"), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "b"), drawn.end());

  // The root is created without an owner, so the smart pointer has to delete it, and the
  // components go with it.
  std::unique_ptr<TComponent> root(CreateFromFormDescription(R"(
F : TForm {
  Bar : TToolBar {
    Flat = True
    ShowCaptions = True
    New : TToolButton { Caption = "Nový" }
    Sep : TToolButton { Style = tbsSeparator }
    Wide : TToolButton { Caption = "Široký" Style = tbsCheck Grouped = True Down = True }
    Narrow : TToolButton { Caption = "Úzký" Style = tbsCheck Grouped = True }
  }
}
)",
                                                             nullptr));
  auto* bar = dynamic_cast<TToolBar*>(root->FindComponent("Bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->ButtonCount(), 4);
  // Indices follow the description and include the separator: 0 New, 1 Sep, 2 Wide, 3 Narrow.
  EXPECT_EQ(bar->Buttons(2)->Style(), tbsCheck);
  EXPECT_TRUE(bar->Buttons(2)->Down()) << "down as described";
  bar->Buttons(3)->Click();
  EXPECT_FALSE(bar->Buttons(2)->Down()) << "its group holds one button down";
  // Flat was set on the bar alone; the button reports the bar's setting.
  EXPECT_TRUE(bar->Buttons(0)->Flat());
}

}  // namespace
