// Skinned check boxes and radio buttons driven by scripted mouse and keys:
// the mark picture for every state and look (and a skin file's strips),
// auto-size, what fires OnClick, and radio exclusion by group.

#include "ui/skin/skin_check_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/custom_panel.h"
#include "tests/export/external_tools.h"
#include "tests/ui/skin/control_skin.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/picture_helpers.h"

namespace {

class SkinMarks : public SkinControlTest {
 protected:
  template <class C>
  C* New(const char* caption, int left, int top, TWinControl* parent = nullptr) {
    auto* c = new C(form_);
    c->SetParent(parent ? parent : form_);
    c->SetCaption(caption);
    c->SetLeft(left);
    c->SetTop(top);
    return c;
  }
};

// The piece a state shows: checked and enabled 1, checked and disabled 3,
// unchecked 2 and 4, in every built-in look, for both kinds of mark.
TEST_F(SkinMarks, MarkPiecesOfEveryLook) {
  struct Case {
    bool checked, enabled;
    int piece;
  };
  const Case cases[] = {{true, true, 1}, {true, false, 3}, {false, true, 2}, {false, false, 4}};
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    for (const bool radio : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(UIStyleNames()[look] + (radio ? " radio " : " check ") +
                     std::to_string(c.piece));
        TscCheckBox* box = radio ? New<TscRadioButton>("Volba", 20, 20) : New<TscCheckBox>("Volba", 20, 20);
        box->SetUIStyle(look);
        box->SetTabStop(false);
        box->SetChecked(c.checked);
        box->SetEnabled(c.enabled);
        TBitmap piece;
        GetBuiltinThemeBitmapPart(look, radio ? 4 : 3, &piece, c.piece, 4);
        const TBitmap shown = Shot(box);
        const int top = (box->Height() - piece.GetHeight()) / 2;
        int wrong = 0;
        for (int y = 0; y < piece.GetHeight(); ++y)
          for (int x = 0; x < piece.GetWidth(); ++x) {
            const TColor want = piece.GetPixel(x, y);
            // A radio mark leaves out its transparent colour.
            if (radio && want == piece.GetPixel(0, piece.GetHeight() - 1)) continue;
            if (shown.GetPixel(1 + x, top + y) != want) {
              ++wrong;
              if (wrong < 4) ADD_FAILURE() << x << "," << y << " " << std::hex << want << " " << shown.GetPixel(1 + x, top + y) << " h" << std::dec << box->Height();
            }
          }
        EXPECT_EQ(wrong, 0);
        delete box;
      }
    }
  }
}

// With a skin file a check box cuts the skin's strip into six pieces
// (1, 4, 3, 6) and a radio button into four (1, 3, 2, 4).
TEST_F(SkinMarks, SkinFileStrips) {
  ScratchDir dir;
  const std::string file = dir.Path() + "marks.sk2";
  ASSERT_TRUE(control_skin::WriteControlSkin(dir, file));
  auto* theme = new TscFileTheme(form_);
  theme->SetThemeFile(file);
  ASSERT_TRUE(theme->GetReady()) << theme->LoadError();
  ASSERT_NE(theme->GetBitmap(16), nullptr);
  EXPECT_EQ(theme->GetBitmap(16)->GetWidth(), 78);
  struct Case {
    bool radio, checked, enabled;
    int piece;
  };
  const Case cases[] = {{false, true, true, 1}, {false, true, false, 4},
                        {false, false, true, 3}, {false, false, false, 6},
                        {true, true, true, 1},  {true, true, false, 3},
                        {true, false, true, 2}, {true, false, false, 4}};
  for (const Case& c : cases) {
    TscCheckBox* box =
        c.radio ? New<TscRadioButton>("Volba", 20, 20) : New<TscCheckBox>("Volba", 20, 20);
    box->SetUIStyle(FromThemeFile);
    box->SetFileTheme(theme);
    box->SetChecked(c.checked);
    box->SetEnabled(c.enabled);
    const TBitmap shown = Shot(box);
    EXPECT_EQ(shown.GetPixel(1 + 6, box->Height() / 2),
              c.radio ? control_skin::RadioPieceColor(c.piece)
                      : control_skin::CheckPieceColor(c.piece))
        << c.radio << c.checked << c.enabled;
    delete box;
  }
  // Without the theme the box is DeepBlue again.
  auto* box = New<TscCheckBox>("Volba", 20, 20);
  box->SetUIStyle(FromThemeFile);
  box->SetFileTheme(theme);
  delete theme;
  EXPECT_EQ(box->FileTheme(), nullptr);
  EXPECT_EQ(box->UIStyle(), DeepBlue);
}

TEST_F(SkinMarks, AutoSizeFromMarkAndCaption) {
  for (TscUIStyle look : {MacOS, WinXP}) {
    auto* box = New<TscCheckBox>("", 20, 20);
    box->SetUIStyle(look);
    Pump();
    TBitmap strip;
    GetBuiltinThemeBitmap(look, 3, &strip);
    const int markWidth = strip.GetWidth() / 4;
    TBitmap probe(1, 1);
    probe.GetCanvas().SetFont(box->GetFont());
    const int textHeight = probe.GetCanvas().TextHeight("W");
    EXPECT_EQ(box->Width(), markWidth + 8);
    EXPECT_EQ(box->Height(), std::max(textHeight + 2, strip.GetHeight()) + 4);
    box->SetCaption("Zaokrouhlit");
    Pump();
    EXPECT_EQ(box->Width(), markWidth + 8 + probe.GetCanvas().TextWidth("Zaokrouhlit"));
    delete box;
  }
}

// OnClick follows the changes of Checked: clicks, Space, accelerators and
// code, not while loading, not for a value that does not change.
TEST_F(SkinMarks, WhatFiresOnClick) {
  auto* box = New<TscCheckBox>("&Zaokrouhlit", 20, 20);
  auto* radio = New<TscRadioButton>("&Velkoobchod", 20, 60);
  int boxClicks = 0, radioClicks = 0;
  box->OnClick = [&](TObject*) { ++boxClicks; };
  radio->OnClick = [&](TObject*) { ++radioClicks; };

  Click(box, {5, 5});
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(box->Focused());
  Key(VK_SPACE, None, ' ');
  EXPECT_FALSE(box->Checked());
  Key('Z', Alt, 'z');
  EXPECT_TRUE(box->Checked());
  box->SetChecked(true);
  EXPECT_EQ(boxClicks, 3);
  box->SetState(cbGrayed);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(boxClicks, 4);
  box->BeginLoading();
  box->SetChecked(true);
  box->EndReading();
  box->FinishLoading();
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(boxClicks, 4);

  Click(radio, {5, 5});
  EXPECT_TRUE(radio->Checked());
  Click(radio, {5, 5});  // already checked: nothing
  Key(VK_SPACE, None, ' ');  // radio buttons take no Space
  EXPECT_TRUE(radio->Checked());
  EXPECT_EQ(radioClicks, 1);
  radio->SetChecked(false);  // becoming unchecked fires nothing
  EXPECT_EQ(radioClicks, 1);
}

// Checking one radio button unchecks the others of its parent with the
// same GroupIndex, and only those.
TEST_F(SkinMarks, RadioExclusionByGroup) {
  auto* panel = new TPanel(form_);
  panel->SetParent(form_);
  panel->SetBounds(10, 10, 300, 200);
  auto* a = New<TscRadioButton>("a", 10, 10, panel);
  auto* b = New<TscRadioButton>("b", 10, 40, panel);
  auto* c = New<TscRadioButton>("c", 10, 70, panel);
  auto* other = New<TscRadioButton>("jiná skupina", 10, 100, panel);
  other->SetGroupIndex(1);
  auto* elsewhere = New<TscRadioButton>("jinde", 320, 10);
  std::vector<std::string> fired;
  for (TscRadioButton* r : {a, b, c, other, elsewhere})
    r->OnClick = [&fired](TObject* s) { fired.push_back(static_cast<TControl*>(s)->Caption()); };
  a->SetChecked(true);
  other->SetChecked(true);
  elsewhere->SetChecked(true);
  fired.clear();

  struct Case {
    TscRadioButton* clicked;
    bool a, b, c;
  };
  for (const Case& k : {Case{b, false, true, false}, Case{c, false, false, true},
                        Case{a, true, false, false}}) {
    Click(k.clicked, {4, 4});
    EXPECT_EQ(a->Checked(), k.a);
    EXPECT_EQ(b->Checked(), k.b);
    EXPECT_EQ(c->Checked(), k.c);
    EXPECT_TRUE(other->Checked());
    EXPECT_TRUE(elsewhere->Checked());
  }
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "c", "a"}));
}

}  // namespace
