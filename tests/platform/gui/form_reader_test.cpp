/*
 * Feeds form descriptions to the reader and checks the components it builds, the order in which
 * Loaded runs, and what is left after a failed read. Panels and forms that log their Loaded calls
 * write to one shared list, which is emptied before each test. A holder and its kids exercise the
 * handler that takes over components read inside another component. The failure tests compare the
 * message with its line and then check that the form holds just what it held before the read.
 */
#include "platform/gui/form_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"
#include "platform/gui/gui_classes.h"
#include "platform/gui/menus.h"
#include "platform/rtl/string_list.h"

namespace {

// The list lives as long as the program and is shared by all the logging classes, so a test that
// counts entries has to start from an empty one.
std::vector<std::string>& LoadedLog() {
  static std::vector<std::string> log;
  return log;
}

// A panel that records when Loaded runs and what it saw then.
class TLoadLogPanel : public TPanel {
 public:
  using TPanel::TPanel;
  // The panel keeps ownership of the list. There is no setter, so the reader fills the list that
  // exists already.
  TStringList* Lines() const { return lines_.get(); }
  TComponent* Buddy() const { return buddy_; }
  // A plain reference to a component owned elsewhere; the panel does not free it.
  void SetBuddy(TComponent* Value) { buddy_ = Value; }

 protected:
  void Loaded() override {
    TPanel::Loaded();
    // The inherited call comes first because it ends the loading state. If a panel were still
    // loading here, the suffix would make the comparison of the log fail.
    LoadedLog().push_back(Name() + (ComponentState().Contains(csLoading) ? " still loading" : ""));
  }

 private:
  std::unique_ptr<TStringList> lines_ = std::make_unique<TStringList>();
  TComponent* buddy_ = nullptr;
};

class TLoadLogForm : public TForm {
 public:
  using TForm::TForm;

 protected:
  void Loaded() override {
    TForm::Loaded();
    LoadedLog().push_back(Name());
  }
};

// A component that holds the kids read inside it (and frees them).
class TKid : public TComponent {
 public:
  using TComponent::TComponent;
  int Size() const { return size_; }
  void SetSize(int Value) { size_ = Value; }

 private:
  int size_ = 0;
};

// Frees its kids itself, so a kid in the list must not also have an owner that would free it. The
// handler registered below sees to that.
class THolder : public TComponent {
 public:
  using TComponent::TComponent;
  ~THolder() override {
    for (TKid* k : kids) delete k;
  }
  std::vector<TKid*> kids;
};

void RegisterTestClasses() {
  // Comes first because the test classes below name TPanel and TForm as their parents.
  RegisterGuiClasses();
  // The static constant runs this lambda once in the program, although each test's SetUp calls the
  // function. The handler is thus registered a single time.
  static const bool handler = [] {
    TFormChildHandler h;
    // Returning false leaves the child to be treated as usual, which is what happens to a kid
    // placed directly in a form. True means that the container has taken it over.
    h.Adopt = [](TComponent* container, TComponent* child) {
      auto* holder = dynamic_cast<THolder*>(container);
      auto* kid = dynamic_cast<TKid*>(child);
      if (!holder || !kid) return false;
      // Thrown before the owner or the list is touched, so a refused kid is still where the reader
      // put it and can be freed from there.
      if (kid->Name() == "Refused") throw EConvertError("A kid that is refused");
      // The root owns what is read. The kid has to leave it before the holder takes it, or both
      // would free it.
      if (kid->Owner()) kid->Owner()->RemoveComponent(kid);
      holder->kids.push_back(kid);
      return true;
    };
    // The reverse of Adopt, used when a read fails: the kid leaves the list but is not freed here.
    // The cast is not checked, so the container has to be one that Adopt accepted. A child that is
    // not in the list changes nothing.
    h.Release = [](TComponent* container, TComponent* child) {
      auto& kids = dynamic_cast<THolder*>(container)->kids;
      kids.erase(std::remove(kids.begin(), kids.end(), child), kids.end());
    };
    RegisterFormChildHandler(h);
    return true;
  }();
  (void)handler;
  TClassRegistrar<THolder>("THolder", "TComponent");
  TClassRegistrar<TKid>("TKid", "TComponent").Prop("Size", &TKid::Size, &TKid::SetSize, 0);
  TClassRegistrar<TLoadLogPanel>("TLoadLogPanel", "TPanel")
      .Object("Lines", &TLoadLogPanel::Lines, "TStrings")
      .Component("Buddy", &TLoadLogPanel::Buddy, &TLoadLogPanel::SetBuddy, "TComponent");
  TClassRegistrar<TLoadLogForm>("TLoadLogForm", "TForm");
}

// Several entries are there for a special case. Buddy names Inner2 before it is described, a
// doubled quote stands for one quote within a text, and the second line is a comment inside the
// description itself.
const char* const kDescription = R"(
// The main form of the test.
Main : TLoadLogForm {
  Caption = "Ceník směsí"
  Left = 10
  Top = 20
  Width = 300
  Height = 200
  Color = clWindow
  Font.Name = "Tahoma"
  Font.Style = [fsBold]
  BorderIcons = [biSystemMenu]
  Position = poScreenCenter
  Constraints.MinWidth = 150
  Outer : TLoadLogPanel {
    Align = alTop
    Height = 60
    BevelOuter = bvLowered
    Lines = ("first", "druhý ""řádek""")
    Buddy = Inner2
    Inner1 : TLoadLogPanel {
      Align = alLeft
      Width = 40
      Color = $00102030
    }
    Inner2 : TLoadLogPanel {
      Align = alClient
      Anchors = [akLeft, akTop, akRight]
      Caption = "Inner"
    }
  }
  Bottom : TLoadLogPanel {
    Align = alClient
    ParentFont = False
    Tag = 7
  }
}
)";

class FormReader : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    // The log outlives the tests, so names from an earlier one would otherwise be counted here.
    LoadedLog().clear();
  }
};

TEST_F(FormReader, BuildsTheDescribedTreeAndLoadsInnerComponentsFirst) {
  // The root owns the components made from the text, so freeing it frees the whole tree.
  std::unique_ptr<TComponent> root(CreateFromFormDescription(kDescription, nullptr));
  auto* form = dynamic_cast<TLoadLogForm*>(root.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Name(), "Main");
  EXPECT_EQ(form->Caption(), "Ceník směsí");
  // The described place still holds although Position asks for the centre of the screen; the form
  // has not been shown.
  EXPECT_EQ(form->BoundsRect(), Bounds(10, 20, 300, 200));
  EXPECT_EQ(form->Color(), clWindow);
  EXPECT_EQ(form->GetFont().GetName(), "Tahoma");
  EXPECT_EQ(form->GetFont().GetStyle(), static_cast<TFontStyles>(fsBold));
  EXPECT_EQ(form->BorderIcons(), TBorderIcons{biSystemMenu});
  EXPECT_EQ(form->Position(), poScreenCenter);
  EXPECT_EQ(form->Constraints().MinWidth, 150);

  // Looked up in lower case on purpose: the name in the description is Outer, and names are found
  // whatever their case.
  auto* outer = dynamic_cast<TLoadLogPanel*>(form->FindComponent("outer"));
  auto* inner1 = dynamic_cast<TLoadLogPanel*>(form->FindComponent("Inner1"));
  auto* inner2 = dynamic_cast<TLoadLogPanel*>(form->FindComponent("Inner2"));
  auto* bottom = dynamic_cast<TLoadLogPanel*>(form->FindComponent("Bottom"));
  // Checked before use, since the lines below go through all four pointers.
  ASSERT_TRUE(outer && inner1 && inner2 && bottom);
  EXPECT_EQ(outer->Owner(), form);
  EXPECT_EQ(inner1->Owner(), form) << "the root owns every component";
  EXPECT_EQ(outer->Parent(), form);
  EXPECT_EQ(inner1->Parent(), outer);
  EXPECT_EQ(outer->BevelOuter(), bvLowered);
  // Each string of the list becomes a line with its own line end, the last one included.
  EXPECT_EQ(outer->Lines()->Text(), "first\r\ndruhý \"řádek\"\r\n");
  EXPECT_EQ(outer->Buddy(), inner2) << "a reference to a component read later";
  EXPECT_EQ(inner1->Color(), 0x00102030);
  EXPECT_EQ(inner2->Anchors(), (TAnchors{akLeft, akTop, akRight}));
  EXPECT_EQ(inner2->Caption(), "Inner");
  EXPECT_EQ(bottom->Tag(), 7);
  // Fonts: taken from the parent unless the control has its own.
  EXPECT_EQ(inner2->GetFont().GetName(), "Tahoma");
  EXPECT_FALSE(bottom->ParentFont());

  // Laid out once loaded: top panel, its two inner panels, the rest below.
  EXPECT_EQ(outer->BoundsRect(), Bounds(0, 0, 300, 60));
  // The outer panel's bevel takes one pixel on each side, so the height is 60 - 2 = 58.
  EXPECT_EQ(inner1->BoundsRect(), Bounds(1, 1, 40, 58));
  // Takes what Inner1 leaves: it starts at 1 + 40 = 41 and ends one pixel before 300, which makes
  // the width 258.
  EXPECT_EQ(inner2->BoundsRect(), Bounds(41, 1, 258, 58));
  // The form is 200 high and the top panel takes 60, so 140 remain.
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 60, 300, 140));

  // A component is logged after those inside it, and neighbours in the order of the text. The bare
  // names also show that none was still loading.
  EXPECT_EQ(LoadedLog(), (std::vector<std::string>{"Inner1", "Inner2", "Outer", "Bottom", "Main"}));
}

TEST_F(FormReader, ReadsIntoAnExistingFormAndReusesComponentsMadeInCode) {
  auto* form = new TLoadLogForm(nullptr);
  std::unique_ptr<TForm> owner(form);
  auto* made = new TLoadLogPanel(form);
  // The name is what ties the panel to the description. It has no parent yet; the reader gives it
  // one along with its properties.
  made->SetName("Bottom");
  ReadFormDescription(form, kDescription);
  EXPECT_EQ(form->FindComponent("Bottom"), made);
  EXPECT_EQ(made->Tag(), 7);
  EXPECT_EQ(made->Parent(), form);
  EXPECT_EQ(std::count(LoadedLog().begin(), LoadedLog().end(), "Bottom"), 1) << "Loaded runs once";

  // A component described twice (the second time inside another) is the
  // same one, loaded once.
  LoadedLog().clear();
  auto* second = new TLoadLogForm(nullptr);
  std::unique_ptr<TForm> secondOwner(second);
  // P is described first in the form and then in Q. The second mention has to find the first P and
  // move it into Q.
  ReadFormDescription(second,
                      "F : TLoadLogForm { P : TLoadLogPanel { } "
                      "Q : TLoadLogPanel { P : TLoadLogPanel { } } }");
  // Just P and Q. A second P would have made it three.
  EXPECT_EQ(second->ComponentCount(), 2);
  EXPECT_EQ(std::count(LoadedLog().begin(), LoadedLog().end(), "P"), 1) << "Loaded runs once";
}

TEST_F(FormReader, ComponentsInsideOtherComponentsGoToTheirHandler) {
  auto* form = new TForm(nullptr);
  auto* existing = new THolder(form);
  existing->SetName("Existing");
  ReadFormDescription(form, R"(Main : TForm {
    Existing : THolder {
      A : TKid { Size = 1 }
      B : TKid { Size = 2 }
    }
    Fresh : THolder { C : TKid { } }
    Loose : TKid { Size = 3 }   // inside the form: no handler takes it
  })");
  ASSERT_EQ(existing->kids.size(), 2u);
  EXPECT_EQ(existing->kids[0]->Size(), 1);
  EXPECT_EQ(existing->kids[1]->Name(), "B");
  // A kid that was adopted has left the form's components, so the form no longer finds it by name.
  EXPECT_EQ(form->FindComponent("A"), nullptr) << "the holder owns its kids";
  auto* fresh = dynamic_cast<THolder*>(form->FindComponent("Fresh"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->kids.size(), 1u);
  EXPECT_NE(form->FindComponent("Loose"), nullptr);

  // A failure later on gives the kids made back before they are freed: the
  // existing holder keeps only what it had (the sanitizers see the rest).
  try {
    // D and E are adopted before the fourth line fails. D has to leave a holder that stays, and E
    // one that is removed by the same clean-up.
    ReadFormDescription(form, R"(Main : TForm {
      Existing : THolder { D : TKid { Size = 4 } }
      Other : THolder { E : TKid { } }
      Bad : TKid { Colour = 1 }
    })");
    ADD_FAILURE() << "read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Line 4: Property Colour does not exist in TKid");
  }
  EXPECT_EQ(existing->kids.size(), 2u);
  EXPECT_EQ(form->FindComponent("Other"), nullptr);
  // A handler's refusal is reported with the line of the component.
  try {
    // The handler throws an EConvertError. The reader passes it on as an EReadError with the line
    // put in front of the text.
    ReadFormDescription(form,
                        "Main : TForm {\n  Existing : THolder {\n    Refused : TKid { }\n  }\n}");
    ADD_FAILURE() << "read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Line 3: A kid that is refused");
  }
  EXPECT_EQ(existing->kids.size(), 2u);
  // The form owns the existing holder, which in turn frees the two kids it kept.
  delete form;
}

TEST_F(FormReader, ReportsErrorsWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"F : TLoadLogForm {\n  Nothing = 1\n}",
       "Line 2: Property Nothing does not exist in TLoadLogForm"},
      {"F : TLoadLogForm {\n  X : TNoSuchClass {\n  }\n}", "Line 2: Class TNoSuchClass not found"},
      {"F : TLoadLogForm {\n  Width = wide\n}",
       "Line 2: Property Width: 'wide' is not a valid integer value"},
      {"F : TLoadLogForm {\n  Align = alMiddle\n}",
       "Line 2: Property Align: Invalid property value"},
      {"F : TLoadLogForm {\n  Caption = \"open\n}", "Line 2: Unterminated text"},
      {"F : TLoadLogForm {\n  Width = 1\n", "Line 3: Expected \"}\""},
      {"F : TLoadLogForm {\n  P : TLoadLogPanel {\n    Buddy = Ghost\n  }\n}",
       "Line 3: Component Ghost not found"},
      {"F : TPanel {\n}", "Line 1: The description is of class TPanel, not TLoadLogForm"},
      // Made before the error: a panel in a panel and a menu with an item,
      // each of which its parent frees too.
      {"F : TLoadLogForm {\n  P : TLoadLogPanel {\n    Q : TLoadLogPanel { }\n  }\n"
       "  M : TMainMenu {\n    I : TMenuItem { Caption = \"&Soubor\" }\n  }\n"
       "  X : TNoSuchClass {\n  }\n}",
       "Line 8: Class TNoSuchClass not found"},
      // An item reused by name and moved under one made after it: the later
      // item would free it along with itself.
      {"F : TLoadLogForm { M : TMainMenu { A : TMenuItem { } B : TMenuItem { A : TMenuItem { } } "
       "Oops } }",
       "Line 1: Expected \"=\""},
      // A control or an item reused inside itself or one inside it.
      {"F : TLoadLogForm {\n  P : TLoadLogPanel {\n    Q : TLoadLogPanel {\n"
       "      P : TLoadLogPanel { }\n    }\n  }\n}",
       "Line 4: Control P cannot be placed inside itself"},
      {"F : TLoadLogForm {\n  M : TMainMenu {\n    A : TMenuItem { B : TMenuItem {\n"
       "      A : TMenuItem { } } }\n  }\n}",
       "Line 4: A menu item cannot hold its own parent"},
      // Two menus that each hold an item of one name: the item moves from
      // the first menu to the second, which would free it along with itself.
      {"F : TLoadLogForm {\n  M : TMainMenu { A : TMenuItem { } }\n"
       "  N : TPopupMenu { A : TMenuItem { } }\n  X : TNoSuchClass { }\n}",
       "Line 4: Class TNoSuchClass not found"},
      {"F : TLoadLogForm { M : TMainMenu { A : TMenuItem { B : TMenuItem { } } } "
       "N : TPopupMenu { B : TMenuItem { } A : TMenuItem { } } Oops }",
       "Line 1: Expected \"=\""},
      {"F : TLoadLogForm {\n  P : TLoadLogPanel { Q : TLoadLogPanel { } }\n"
       "  Q : TLoadLogPanel { P : TLoadLogPanel { } }\n  Oops\n}",
       "Line 5: Expected \"=\""},
  };
  // Copied into a vector because the two deep cases are built at run time and added below.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Nesting deeper than the reader takes is an error, not a stack overflow.
  std::string deep = "F : TLoadLogForm {\n";
  for (int i = 0; i < 5000; ++i) deep += "P" + std::to_string(i) + " : TLoadLogPanel { ";
  // Menu items are nested in the same way to show that the limit holds for them too.
  std::string deepMenu = "F : TLoadLogForm {\nM : TMainMenu { ";
  for (int i = 0; i < 5000; ++i) deepMenu += "I" + std::to_string(i) + " : TMenuItem { ";
  // The case keeps just a pointer into the string, so deep and deepMenu must stay unchanged until
  // the loop is done.
  all.push_back({deep.c_str(), "Line 2: The description is nested too deeply"});
  all.push_back({deepMenu.c_str(), "Line 2: The description is nested too deeply"});
  for (const Case& c : all) {
    auto* form = new TLoadLogForm(nullptr);
    std::unique_ptr<TForm> owner(form);
    try {
      ReadFormDescription(form, c.text);
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
    // The form started empty, so anything left over was made by the failed read. Each case gets a
    // new form for this reason.
    EXPECT_EQ(form->ComponentCount(), 0) << "what was made is gone: " << c.text;
    // A failed read also has to end the loading state, as the form goes on living.
    EXPECT_FALSE(form->ComponentState().Contains(csLoading)) << c.text;
  }
}

TEST_F(FormReader, FailedReadFreesOnlyWhatItMadeWhereverExistingItemsWereMoved) {
  // Menus and items made in code, moved by a description into menus and
  // items it makes, outlive the failed read; what it made is gone.
  struct Case {
    const char* text;
    const char* message;
  };
  // The existing item A moves into a new popup menu, then under a new item S, then into a popup
  // with a new child C that moves on into M. Each time something old sits inside something new, or
  // the reverse, when the read fails.
  const Case cases[] = {
      {"F : TLoadLogForm {\n  N : TPopupMenu { A : TMenuItem { } }\n  Oops\n}",
       "Line 4: Expected \"=\""},
      {"F : TLoadLogForm {\n  M : TMainMenu { S : TMenuItem { A : TMenuItem { } } }\n  Oops\n}",
       "Line 4: Expected \"=\""},
      {"F : TLoadLogForm {\n  N : TPopupMenu { A : TMenuItem { C : TMenuItem { } } }\n"
       "  M : TMainMenu { C : TMenuItem { } }\n  Oops\n}",
       "Line 5: Expected \"=\""},
  };
  for (const Case& c : cases) {
    auto* form = new TLoadLogForm(nullptr);
    std::unique_ptr<TForm> owner(form);
    auto* menu = new TMainMenu(form);
    menu->SetName("M");
    auto* item = new TMenuItem(form);
    item->SetName("A");
    // A starts inside M, so each description takes it out of a menu that exists already.
    menu->Items()->Add(item);
    try {
      ReadFormDescription(form, c.text);
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
    // Just M and A, the two made in code, may remain.
    EXPECT_EQ(form->ComponentCount(), 2) << c.text;
    EXPECT_EQ(form->FindComponent("A"), item) << c.text;
    // In the third case A was given the new child C. That child must be gone from A and not just
    // from the form.
    EXPECT_EQ(item->Count(), 0) << c.text;
    EXPECT_FALSE(item->ComponentState().Contains(csLoading)) << c.text;
    EXPECT_FALSE(menu->ComponentState().Contains(csLoading)) << c.text;
    // Writes to the item once more, so that an item freed by mistake would show up under a memory
    // checker.
    item->SetCaption("still here");
  }
}

TEST_F(FormReader, PublishedPropertiesAreListedWithTheirKindsAndSetByName) {
  const TClassInfo* info = FindClassInfo("TPanel");
  ASSERT_NE(info, nullptr);
  struct Expect {
    const char* name;
    TPropertyKind kind;
  };
  for (const Expect& e :
       {Expect{"Align", pkEnumeration}, Expect{"Anchors", pkSet}, Expect{"Color", pkInteger},
        Expect{"Visible", pkBoolean}, Expect{"Caption", pkString}, Expect{"Font.Name", pkString},
        Expect{"BevelWidth", pkInteger}, Expect{"Tag", pkInt64}}) {
    // A dotted name such as Font.Name is looked up like any other property, though it belongs to
    // an object inside the panel.
    const TPropertyInfo* p = info->FindProperty(e.name);
    ASSERT_NE(p, nullptr) << e.name;
    EXPECT_EQ(p->Kind, e.kind) << e.name;
  }
  TPanel panel(nullptr);
  SetPropText(&panel, "Color", "clRed");
  SetPropText(&panel, "Anchors", "[akRight, akBottom]");
  EXPECT_EQ(panel.Color(), clRed);
  // Sets are written back without blanks, whatever spacing was read.
  EXPECT_EQ(GetPropText(&panel, "Anchors"), "[akRight,akBottom]");
  EXPECT_EQ(GetPropText(&panel, "Color"), "clRed");
  SetPropText(&panel, "Color", "$00ABCDEF");
  // A colour without a name is written as a dollar sign and eight hexadecimal digits, the form in
  // which it can be read again.
  EXPECT_EQ(GetPropText(&panel, "Color"), "$00ABCDEF");
  // The panel still takes its font from its parent, so the name is not its own to store.
  EXPECT_FALSE(GetPropInfo(&panel, "Font.Name")->IsStored(&panel))
      << "the parent's font is not stored";
  EXPECT_THROW(SetPropText(&panel, "Anchors", "[akNowhere]"), EConvertError);
}

TEST_F(FormReader, FormDescribedAsVisibleIsShownOnceLoaded) {
  int shown = 0;
  auto* form = new TLoadLogForm(nullptr);
  std::unique_ptr<TForm> owner(form);
  // Set before the read, because the form is shown in the course of it. The check inside the
  // handler fails if the form appears while it is still loading.
  form->OnShow = [&](TObject*) {
    ++shown;
    EXPECT_FALSE(form->ComponentState().Contains(csLoading));
  };
  ReadFormDescription(form, "F : TLoadLogForm {\n  Visible = True\n}");
  // Exactly one: the property is read in the middle of loading, and the form must not be shown
  // both then and at the end.
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
}

TEST_F(FormReader, RegisteredDescriptionIsReadWhenTheFormIsMade) {
  // Registered under the class name before the form is made, and in force for later forms of that
  // class too.
  RegisterFormDescription("TLoadLogForm",
                          "Described : TLoadLogForm {\n  Caption = \"From text\"\n}");
  std::string seenInCreate;
  auto* form = new TLoadLogForm(nullptr);
  std::unique_ptr<TForm> owner(form);
  // Assigned between the constructor and AfterConstruction. The latter reads the description and
  // then calls OnCreate, so the handler can already see the caption.
  form->OnCreate = [&](TObject*) { seenInCreate = form->Caption(); };
  form->AfterConstruction();
  EXPECT_EQ(seenInCreate, "From text") << "OnCreate runs after the description was read";
  // The registration would outlive this test, so it is replaced here to keep the text away from
  // forms made by others.
  RegisterFormDescription("TLoadLogForm", "");
}

}  // namespace
