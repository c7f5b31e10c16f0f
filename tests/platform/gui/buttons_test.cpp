// Buttons, check boxes, radio buttons and groups, and the keys of a dialog:
// Tab order, Enter and Esc, accelerators, Space and the arrows.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/button.h"
#include "platform/gui/check_box.h"
#include "platform/gui/control_text.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/form_reader.h"
#include "platform/gui/group_box.h"
#include "platform/gui/label.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/radio_group.h"
#include "platform/gui/speed_button.h"
#include "tests/platform/gui/control_fixture.h"

namespace {

// A dialog: a name field, a "&Souhlas" check box, OK (default), Storno
// (cancel) and a third button; every click is logged.
class DialogKeysTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The order of creation is the initial Tab order the tests rely on: edit, check box, OK,
    // Storno, third button.
    edit_ = Make<TEdit>(10, 10);
    check_ = Make<TCheckBox>(10, 40);
    check_->SetCaption("&Souhlas");
    ok_ = Make<TButton>(10, 80);
    ok_->SetCaption("OK");
    ok_->SetDefault(true);
    ok_->SetModalResult(mrOk);
    cancel_ = Make<TButton>(100, 80);
    cancel_->SetCaption("Storno");
    cancel_->SetCancel(true);
    cancel_->SetModalResult(mrCancel);
    other_ = Make<TButton>(190, 80);
    other_->SetCaption("&Jiný");
    // Each handler keeps its own std::string copy of the name, as it runs long after the loop
    // variables are gone.
    for (auto [b, name] : {std::pair{ok_, "ok"}, {cancel_, "cancel"}, {other_, "other"}})
      b->OnClick = [this, name = std::string(name)](TObject*) { log_.push_back(name); };
    check_->OnClick = [this](TObject*) {
      // The state is read inside the handler, so the log also shows that the box had already
      // changed when OnClick ran.
      log_.push_back(check_->Checked() ? "checked" : "unchecked");
    };
    edit_->SetFocus();
    Pump();
  }
  template <class T>
  T* Make(int x, int y) {
    // form_ is both owner and parent, and the tests never delete what they make here.
    auto* c = new T(form_);
    c->SetParent(form_);
    c->SetLeft(x);
    c->SetTop(y);
    return c;
  }
  // Translates the focused window handle back to its control, so that results can be compared with
  // the members above.
  TWinControl* Focus() { return FindControl(GetFocus()); }

  TEdit* edit_ = nullptr;
  TCheckBox* check_ = nullptr;
  TButton *ok_ = nullptr, *cancel_ = nullptr, *other_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(DialogKeysTest, KeysOfADialog) {
  struct Case {
    const char* name;
    TWinControl* focus;
    std::function<void()> act;
    std::vector<std::string> clicks;
    TWinControl* focusAfter;
  };
  // The cases run in this order on one dialog, so each starts from the state the loop below
  // restores, not from a fresh form.
  const std::vector<Case> cases = {
      {"Enter in a field clicks the default button", edit_, [&] { Key(VK_RETURN); }, {"ok"}, edit_},
      {"Esc clicks the cancel button", edit_, [&] { Key(VK_ESCAPE); }, {"cancel"}, edit_},
      {"Enter on a focused button clicks it, not the default one",
       cancel_,
       [&] { Key(VK_RETURN); },
       {"cancel"},
       cancel_},
      {"Space clicks the focused button",
       other_,
       [&] { Key(VK_SPACE, None, ' '); },
       {"other"},
       other_},
      {"Space toggles the focused check box",
       check_,
       [&] { Key(VK_SPACE, None, ' '); },
       {"checked"},
       check_},
      {"Alt and the accelerator focuses and toggles",
       edit_,
       [&] { Key('S', Alt, 's'); },
       {"checked"},
       check_},
      {"a letter typed into a field stays there", edit_, [&] { Type("s"); }, {}, edit_},
      {"a letter on a button clicks the button it names; the focus stays",
       ok_,
       [&] { Type("j"); },
       {"other"},
       ok_},
      {"Tab goes on in tab order", edit_, [&] { Key(VK_TAB); }, {}, check_},
      {"Shift+Tab goes back and wraps", edit_, [&] { Key(VK_TAB, Shift); }, {}, other_},
      {"arrows move between buttons", ok_, [&] { Key(VK_RIGHT); }, {}, cancel_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unchecking by code fires OnClick too and logs "unchecked" when the box was checked, so the
    // log must be cleared after this, not before.
    check_->SetChecked(false);
    log_.clear();
    c.focus->SetFocus();
    Pump();
    c.act();
    EXPECT_EQ(log_, c.clicks);
    EXPECT_EQ(Focus(), c.focusAfter);
  }
  // The field is never cleared between cases, so this shows that Enter, Esc, Tab and Alt+S left no
  // character in it; only the typed letter did.
  EXPECT_EQ(edit_->GetText(), "s");
}

TEST_F(DialogKeysTest, TabOrderCanBeChanged) {
  // Moving the last button to the front pushes the others back by one: other 0, edit 1, check 2,
  // OK 3, Storno 4.
  other_->SetTabOrder(0);
  EXPECT_EQ(other_->TabOrder(), 0);
  EXPECT_EQ(edit_->TabOrder(), 1);
  edit_->SetFocus();
  Key(VK_TAB, Shift);
  EXPECT_EQ(Focus(), other_);
  // From OK, Tab now has to skip Storno and wrap round to the third button at position 0.
  cancel_->SetTabStop(false);
  ok_->SetFocus();
  Key(VK_TAB);
  EXPECT_EQ(Focus(), other_) << "a control without TabStop is passed over";
  other_->SetEnabled(false);
  ok_->SetFocus();
  Key(VK_TAB);
  EXPECT_EQ(Focus(), edit_) << "so is a disabled one";
  // And one that its parent shows nothing of: a panel closed to a strip
  // narrower than where the button inside it begins.
  auto* panel = Make<TPanel>(10, 120);
  // The button belongs to the panel, so Tab must go down into the panel's own children to reach
  // it.
  auto* inside = new TButton(form_);
  inside->SetParent(panel);
  inside->SetBounds(20, 5, 60, 24);
  ok_->SetFocus();
  Key(VK_TAB);
  EXPECT_EQ(Focus(), inside);
  // The button begins at 20 within a panel now 10 wide, so no part of it shows, although it is
  // still visible and enabled by its own properties.
  panel->SetWidth(10);
  Pump();
  ok_->SetFocus();
  Key(VK_TAB);
  EXPECT_EQ(Focus(), edit_) << "the keys went where nothing shows";
  // Backwards from the field, the search passes the disabled button, the closed panel and Storno
  // before it stops at OK.
  Key(VK_TAB, Shift);
  EXPECT_EQ(Focus(), ok_);
}

TEST_F(DialogKeysTest, ModalDialogAnsweredByKeys) {
  TForm* dialog = nullptr;
  app_->CreateForm(dialog);
  // Created first and therefore focused when the dialog opens; Enter clicks it for that reason,
  // since neither button is made the default.
  auto* yes = new TButton(dialog);
  yes->SetParent(dialog);
  yes->SetCaption("&Ano");
  yes->SetModalResult(mrYes);
  auto* no = new TButton(dialog);
  no->SetParent(dialog);
  no->SetLeft(100);
  no->SetCaption("&Ne");
  no->SetModalResult(mrNo);
  no->SetCancel(true);
  const std::vector<std::pair<std::function<void()>, TModalResult>> answers = {
      {[] {
         InputKey(VK_RETURN, true);  // the focused first button
         InputKey(VK_RETURN, false);
       },
       mrYes},
      {[] {
         InputKey(VK_ESCAPE, true);
         InputKey(VK_ESCAPE, false);
       },
       mrNo},
      {[] {
         // Alt goes down before N and up after it, so that the letter arrives as an accelerator;
         // without it this would be a plain N.
         InputKey(VK_MENU, true);
         InputKey('N', true, 'n');
         InputKey('N', false);
         InputKey(VK_MENU, false);
       },
       mrNo},
  };
  for (const auto& answer : answers) {
    const auto& keys = answer.first;
    const TModalResult result = answer.second;
    // The keys come once the dialog is on the screen.
    dialog->OnShow = [&](TObject*) { PostThreadCall(GetCurrentThreadId(), keys); };
    EXPECT_EQ(dialog->ShowModal(), result);
  }
}

TEST_F(ControlTest, RadioButtonsOfOneParentExcludeEachOther) {
  auto* left = new TGroupBox(form_);
  left->SetParent(form_);
  auto* right = new TGroupBox(form_);
  right->SetParent(form_);
  right->SetLeft(200);
  std::vector<TRadioButton*> r;
  std::string clicks;
  for (int i = 0; i < 4; ++i) {
    auto* b = new TRadioButton(form_);
    // Buttons 0 to 2 share the left box and button 3 is alone in the right one, giving two
    // independent sets.
    b->SetParent(i < 3 ? left : right);
    b->SetBounds(10, 20 + 20 * (i % 3), 100, 17);
    b->SetCaption("volba " + std::to_string(i));
    b->OnClick = [&clicks, i](TObject*) { clicks += std::to_string(i); };
    r.push_back(b);
  }
  // Checking by code counts as a click: these two calls put "30" into the log. The button that
  // loses its mark logs nothing, or the string would be longer than "301" after the click on
  // button 1.
  r[3]->SetChecked(true);
  r[0]->SetChecked(true);
  Click(r[1], {5, 8});
  EXPECT_FALSE(r[0]->Checked());
  EXPECT_TRUE(r[1]->Checked());
  EXPECT_TRUE(r[3]->Checked()) << "another parent is another set";
  Click(r[1], {5, 8});
  EXPECT_EQ(clicks, "301") << "a click on the checked one fires nothing";
  // The arrows walk through the set choosing as they go; Tab enters it at
  // its choice.
  Key(VK_DOWN);
  EXPECT_TRUE(r[2]->Checked());
  EXPECT_FALSE(r[1]->Checked());
  EXPECT_EQ(clicks, "3012");
  // Only the checked button of a set is a Tab stop, so the stop has to move along with the choice.
  EXPECT_TRUE(r[2]->TabStop());
  EXPECT_FALSE(r[1]->TabStop());
}

TEST_F(ControlTest, CheckBoxStatesAndClicksNotWhileReading) {
  auto* cb = new TCheckBox(form_);
  // The name ties this existing box to the entry in the description, which is read into the form
  // rather than creating a second box.
  cb->SetName("Souhlas");
  cb->SetParent(form_);
  int clicks = 0;
  cb->OnClick = [&](TObject*) { ++clicks; };
  ReadFormDescription(form_, "F : TForm { Souhlas : TCheckBox { Checked = True } }");
  EXPECT_TRUE(cb->Checked());
  EXPECT_EQ(clicks, 0) << "no click while the form is read";
  cb->SetAllowGrayed(true);
  std::vector<TCheckBoxState> seen;
  for (int i = 0; i < 3; ++i) {
    Click(cb, {5, 8});
    seen.push_back(cb->State());
  }
  // Starting from checked, the clicks go to grayed, unchecked and checked again, so the box ends
  // checked and the next call by code is a real change.
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbUnchecked, cbChecked}));
  cb->SetChecked(false);  // by code: a click too
  // Three clicks with the mouse and one change by code.
  EXPECT_EQ(clicks, 4);
  // A press dragged off the box and let go there does nothing.
  Drag(cb, {5, 8}, {300, 200});
  EXPECT_EQ(clicks, 4);
}

TEST_F(ControlTest, RadioGroupFromADescription) {
  std::unique_ptr<TComponent> root(CreateFromFormDescription(R"(
F : TForm {
  Width = 300
  Height = 200
  Unit : TRadioGroup {
    Left = 10
    Top = 10
    Width = 200
    Height = 100
    Caption = "Jednotka"
    Columns = 2
    Items = ("kg", "t", "ks")
    ItemIndex = 1
  }
}
)",
                                                             nullptr));
  // The description was created without an owner, so `root` holds the form and frees it, with the
  // group in it, at the end of the test.
  auto* form = dynamic_cast<TForm*>(root.get());
  auto* group = dynamic_cast<TRadioGroup*>(form->FindComponent("Unit"));
  ASSERT_NE(group, nullptr);
  form->Show();
  Pump();
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  // Two columns filled downwards: "t" under "kg", "ks" beside them.
  EXPECT_EQ(group->Buttons(1)->Left(), group->Buttons(0)->Left());
  EXPECT_GT(group->Buttons(1)->Top(), group->Buttons(0)->Top());
  // Three items in two columns need two rows, so "ks" starts the second column. The group is 200
  // wide, about 100 for each column, which makes 50 a loose lower limit.
  EXPECT_GT(group->Buttons(2)->Left(), group->Buttons(0)->Left() + 50);
  int clicks = 0;
  group->OnClick = [&](TObject*) { ++clicks; };
  Click(group->Buttons(2), {5, 8});
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_FALSE(group->Buttons(1)->Checked());
  group->SetItemIndex(0);
  EXPECT_TRUE(group->Buttons(0)->Checked());
  // One from the mouse and one from SetItemIndex; the handler was set after the description was
  // read, so ItemIndex = 1 there could not count.
  EXPECT_EQ(clicks, 2);
  group->Items()->Delete(0);
  EXPECT_EQ(group->ItemIndex(), 0) << "the checked line is gone: the index stays in range";
  EXPECT_EQ(group->Buttons(0)->Caption(), "t");
}

TEST_F(ControlTest, SpeedButtonGroups) {
  std::vector<TSpeedButton*> b;
  std::string clicks;
  for (int i = 0; i < 3; ++i) {
    auto* s = new TSpeedButton(form_);
    s->SetParent(form_);
    s->SetBounds(10 + 30 * i, 10, 25, 25);
    // The first two buttons form group 1; index 0 on the third means that it belongs to no group.
    s->SetGroupIndex(i < 2 ? 1 : 0);
    s->OnClick = [&clicks, i](TObject*) { clicks += std::to_string(i); };
    b.push_back(s);
  }
  auto click = [&](TSpeedButton* s) {
    // InputMouse is given screen coordinates, so the point inside the button is converted first.
    TPoint p = s->ClientToScreen({5, 5});
    InputMouse(p, WM_LBUTTONDOWN);
    InputMouse(p, WM_LBUTTONUP);
    Pump();
  };
  click(b[0]);
  click(b[1]);
  EXPECT_FALSE(b[0]->Down());
  EXPECT_TRUE(b[1]->Down());
  click(b[1]);
  EXPECT_TRUE(b[1]->Down()) << "without AllowAllUp the last one stays down";
  b[1]->SetAllowAllUp(true);
  click(b[1]);
  EXPECT_FALSE(b[1]->Down());
  click(b[2]);
  EXPECT_FALSE(b[2]->Down()) << "no group: a plain button";
  // One digit for each click, in order: button 0, button 1 three times, button 2. The second click
  // on button 1 counts although it changed nothing.
  EXPECT_EQ(clicks, "01112");
  // Pressed, dragged away and let go: no click.
  TPoint p = b[2]->ClientToScreen({5, 5});
  InputMouse(p, WM_LBUTTONDOWN);
  // The button is 25 wide, so a point 105 from its left edge lies well outside it and also right
  // of the other two.
  InputMouse({p.X + 100, p.Y}, WM_MOUSEMOVE);
  InputMouse({p.X + 100, p.Y}, WM_LBUTTONUP);
  Pump();
  EXPECT_EQ(clicks, "01112");
  EXPECT_EQ(GetFocus(), form_->Handle()) << "a speed button never takes the focus";
}

TEST_F(ControlTest, LabelSizesAndAccelerator) {
  auto* label = new TLabel(form_);
  label->SetParent(form_);
  label->SetCaption("&Jméno:");
  auto* edit = new TEdit(form_);
  edit->SetParent(form_);
  edit->SetLeft(80);
  auto* button = new TButton(form_);
  button->SetParent(form_);
  button->SetTop(100);
  label->SetFocusControl(edit);
  EXPECT_EQ(label->Height(), 13);
  // The "&" only marks the accelerator and must add nothing to the width, hence the measurement of
  // the text without it.
  EXPECT_EQ(label->Width(), MeasureControlText(label->GetFont(), "Jméno:", DT_SINGLELINE).cx);
  // Word wrap at a fixed width: the label grows downwards.
  auto* text = new TLabel(form_);
  text->SetParent(form_);
  text->SetTop(150);
  text->SetWidth(225);
  text->SetWordWrap(true);
  text->SetCaption(
      "Neuložená směs. Pokračovat? Změny složení směsi nebyly uloženy a budou ztraceny.");
  EXPECT_EQ(text->Width(), 225);
  // With 13 for each line, as the label above showed, 26 means two lines; the width must have
  // stayed at 225 for that.
  EXPECT_EQ(text->Height(), 26) << "two lines";
  // A word wider than the label (a path) goes on over the next line rather
  // than being cut off.
  text->SetCaption("Program jej hledá zde:\r\n/home/prodejce/tervan/prog/obchod/mixolvar.pdf");
  EXPECT_EQ(text->Height(), 39) << "three lines";
  // A right-aligned label keeps its right edge when its text changes.
  auto* right = new TLabel(form_);
  right->SetParent(form_);
  right->SetAlignment(taRightJustify);
  right->SetBounds(100, 200, 100, 13);
  // Taken from the label itself after SetBounds, so the check holds whatever width the empty label
  // has; the new text must move Left, not the right edge.
  int edge = right->Left() + right->Width();
  right->SetCaption("1 234,00");
  EXPECT_EQ(right->Left() + right->Width(), edge);

  // The focus is put elsewhere first, so that finding it in the field proves that the label's
  // accelerator passed it on to its focus control.
  button->SetFocus();
  Key('J', Alt, 'j');
  EXPECT_EQ(GetFocus(), edit->Handle());
}

}  // namespace
