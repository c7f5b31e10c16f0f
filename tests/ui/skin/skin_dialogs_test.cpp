// The skinned message and input dialogs: the message form's geometry
// (width rule, height, buttons right to left, 64 pixels narrower without
// an icon), Esc and Enter by the buttons' modal results, the focus on the
// first button, Ctrl+C copying the dialog, the input dialog's value taken
// only on OK, the fonts' colours by look, and the skinned form that
// carries both dialogs in their look.

#include "ui/skin/skin_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/image.h"
#include "platform/gui/label.h"
#include "platform/gui/window_system.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_classes.h"
#include "ui/skin/skin_edit.h"

namespace {

TEST(MessageDialogGeometry, WidthHeightAndButtonsFromTheContent) {
  struct Case {
    TscIconType icon;
    int buttons;
    int labelBottom;
    int width, height, buttonTop;
    std::vector<int> lefts;  // button 1, 2, 3
  };
  // A designed width of 342 (a client area of 336 in a three-pixel frame).
  const Case cases[] = {
      {scStop, 1, 77, 342, 179, 124, {245}},
      {scNone, 1, 77, 278, 179, 124, {181}},
      {scHelp, 2, 77, 342, 179, 124, {152, 245}},
      {scNone, 2, 77, 278, 179, 124, {88, 181}},
      {scWarning, 3, 77, 342, 179, 124, {59, 152, 245}},
      {scNone, 3, 77, 342, 179, 124, {59, 152, 245}},  // three buttons keep the width
      {scInformation, 1, 142, 342, 217, 162, {245}},   // a wrapped text pushes down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("icon " + std::to_string(c.icon) + ", " + std::to_string(c.buttons) +
                 " buttons, text to " + std::to_string(c.labelBottom));
    const TscMessageLayout l = MessageDialogLayout(342, c.labelBottom, 104, c.icon, c.buttons);
    EXPECT_EQ(l.FormWidth, c.width);
    EXPECT_EQ(l.FormHeight, c.height);
    EXPECT_EQ(l.ButtonTop, c.buttonTop);
    EXPECT_EQ(l.LabelLeft, c.icon == scNone ? 24 : 88);
    EXPECT_EQ(l.ImageVisible, c.icon != scNone);
    for (int k = 1; k <= c.buttons; ++k) EXPECT_EQ(l.ButtonLeft[k - 1], c.lefts[k - 1]) << k;
  }
}

TEST(MessageDialogClipboard, SevenLinesWithTheButtonsRightToLeft) {
  EXPECT_EQ(MessageDialogClipboardText("A", "T", {"storno", "OK"}),
            "---------------------------\r\nA\r\n---------------------------\r\nT\r\n"
            "---------------------------\r\nstorno   OK\r\n---------------------------");
}

class SkinDialogs : public SkinControlTest {
 protected:
  // The modal form's skinned buttons in creation order.
  static std::vector<TscButton*> Buttons(TForm* f) {
    std::vector<TscButton*> out;
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<TscButton*>(f->Components(i))) out.push_back(b);
    return out;
  }
};

TEST_F(SkinDialogs, MessageFormGeometryFollowsTheText) {
  for (bool longText : {false, true}) {
    for (TscIconType icon : {scStop, scNone}) {
      SCOPED_TRACE(std::string(longText ? "long" : "short") + (icon ? " with icon" : " no icon"));
      TscMessageDialog d(form_);
      d.SetIconType(icon);
      d.SetButtonCount(2);
      d.SetText(longText ? "Směs obsahuje osiva, jejichž cena u zákazníka není stanovena; "
                           "před uložením nabídky doplňte ceny v ceníku zákazníka, "
                           "nebo osiva ze směsi odeberte a směs uložte znovu."
                         : "Uloženo.");
      int width = 0, height = 0, labelBottom = 0, designed = 0;
      std::vector<TRect> buttons;
      d.OnFormBuilt = [&](TForm* f) {
        auto* m = static_cast<TfrmMsg*>(f);
        TfrmMsg fresh(nullptr);
        designed = fresh.Width();
        width = f->Width();
        height = f->Height();
        labelBottom = m->lbl->Top() + m->lbl->Height();
        EXPECT_EQ(m->lbl->Left(), icon ? 88 : 24);
        EXPECT_EQ(m->lbl->Width(), 225);
        EXPECT_EQ(m->Image1->Visible(), icon != scNone);
        if (icon) {
          EXPECT_EQ(m->Image1->Width(), 42);
        }
        for (TscButton* b : Buttons(f)) buttons.push_back(b->BoundsRect());
        Later([this] { QueueKey(VK_ESCAPE); });
      };
      EXPECT_EQ(d.Execute(), mrCancel);
      const int B = std::max(labelBottom, 104);
      if (!longText) {
        EXPECT_EQ(B, 104);
      }
      if (longText) {
        EXPECT_GT(labelBottom, 104) << "the text wraps at 225 pixels";
      }
      EXPECT_EQ(height, B + 75);
      EXPECT_EQ(width, icon ? designed : designed - 64);
      ASSERT_EQ(buttons.size(), 2u);
      // Created right to left: button 2 first, at the right margin.
      EXPECT_EQ(buttons[0], Bounds(width - 97, B + 20, 73, 25));
      EXPECT_EQ(buttons[1], Bounds(width - 190, B + 20, 73, 25));
    }
  }
}

TEST_F(SkinDialogs, EscAndEnterGoByTheModalResults) {
  struct Case {
    const char* name;
    int count;
    TModalResult results[3];
    int key;
    TModalResult expected;
  };
  const Case cases[] = {
      {"one OK, Enter", 1, {mrOk, mrCancel, mrCancel}, VK_RETURN, mrOk},
      {"OK and Cancel, Esc", 2, {mrOk, mrCancel, mrCancel}, VK_ESCAPE, mrCancel},
      {"OK and Cancel, Enter", 2, {mrOk, mrCancel, mrCancel}, VK_RETURN, mrOk},
      // Yes, No, Cancel: Esc is the rightmost; Enter clicks the focused
      // leftmost button.
      {"Yes No Cancel, Esc", 3, {mrYes, mrNo, mrCancel}, VK_ESCAPE, mrCancel},
      {"Yes No Cancel, Enter", 3, {mrYes, mrNo, mrCancel}, VK_RETURN, mrYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TscMessageDialog d(form_);
    d.SetButtonCount(c.count);
    d.SetButton1ModalResult(c.results[0]);
    d.SetButton2ModalResult(c.results[1]);
    d.SetButton3ModalResult(c.results[2]);
    d.SetIconType(scHelp);
    d.OnFormBuilt = [&](TForm* f) {
      const std::vector<TscButton*> b = Buttons(f);
      ASSERT_EQ(static_cast<int>(b.size()), c.count);
      EXPECT_EQ(f->ActiveControl(), b.back()) << "button 1 (created last) has the focus";
      for (TscButton* x : b) {
        EXPECT_EQ(x->Cancel(), x->ModalResult() == mrCancel);
        EXPECT_EQ(x->Default(), x->ModalResult() == mrOk);
      }
      Later([this, &c] { QueueKey(c.key); });
    };
    EXPECT_EQ(d.Execute(), c.expected);
  }
}

// A question whose OK answer gives something up: Enter gives the chosen
// button's answer (it has the focus and is the only default one); Esc and
// the other buttons answer as before.
TEST_F(SkinDialogs, AChosenDefaultButtonTakesEnterAndTheFocus) {
  struct Case {
    const char* name;
    int count;
    TModalResult results[3];
    int defaultButton;
    std::vector<int> keys;
    TModalResult expected;
  };
  const Case cases[] = {
      {"pokračovat, storno: Enter keeps", 2, {mrOk, mrCancel, mrCancel}, 2, {VK_RETURN}, mrCancel},
      {"pokračovat, storno: Esc keeps", 2, {mrOk, mrCancel, mrCancel}, 2, {VK_ESCAPE}, mrCancel},
      {"pokračovat, storno: Shift+Tab, Enter goes on",
       2,
       {mrOk, mrCancel, mrCancel},
       2,
       {-VK_TAB, VK_RETURN},
       mrOk},
      {"ano, ne, storno: Enter says no", 3, {mrYes, mrNo, mrCancel}, 2, {VK_RETURN}, mrNo},
      {"no choice: Enter is OK", 2, {mrOk, mrCancel, mrCancel}, 0, {VK_RETURN}, mrOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TscMessageDialog d(form_);
    d.SetButtonCount(c.count);
    d.SetButton1Caption("pokračovat");
    d.SetButton1ModalResult(c.results[0]);
    d.SetButton2ModalResult(c.results[1]);
    d.SetButton3ModalResult(c.results[2]);
    d.SetIconType(scHelp);
    d.SetDefaultButton(c.defaultButton);
    d.OnFormBuilt = [&](TForm* f) {
      const std::vector<TscButton*> b = Buttons(f);  // right to left
      ASSERT_EQ(static_cast<int>(b.size()), c.count);
      TscButton* chosen = b[c.count - (c.defaultButton ? c.defaultButton : 1)];
      EXPECT_EQ(f->ActiveControl(), chosen);
      for (TscButton* x : b) {
        EXPECT_EQ(x->Cancel(), x->ModalResult() == mrCancel);
        if (c.defaultButton) {
          EXPECT_EQ(x->Default(), x == chosen) << x->Caption();
        }
      }
      Later([this, &c] {
        for (int key : c.keys) key < 0 ? QueueKey(-key, Shift) : QueueKey(key);
      });
    };
    EXPECT_EQ(d.Execute(), c.expected);
  }
}

// Texts that show data are not read for mnemonics: "&" in a customer's
// name is drawn, and nothing is underlined in its place. The ink of the
// text ends where the whole text's width ends.
TEST_F(SkinDialogs, AnAmpersandInTheTextIsDrawn) {
  const std::string name = "Dvořák & syn";
  for (bool input : {false, true}) {
    SCOPED_TRACE(input ? "input prompt" : "message text");
    int inkRight = -1, textWidth = 0;
    auto measure = [&](TLabel* label) {
      TBitmap probe(8, 8, pf24bit);
      probe.GetCanvas().GetFont().Assign(*label->Font());
      textWidth = probe.GetCanvas().TextWidth(name);
      // The screen as it is (the dialog's loop has painted it): no pumping
      // inside the loop's own callback.
      const TBitmap screen = Screen();
      const TPoint at = label->ClientToScreen({0, 0});
      TBitmap shot(label->Width(), label->Height(), pf24bit);
      shot.GetCanvas().CopyBitmapRect(Bounds(0, 0, label->Width(), label->Height()), screen,
                                      Bounds(at.X, at.Y, label->Width(), label->Height()),
                                      cmSrcCopy);
      for (int x = 0; x < shot.GetWidth(); ++x)
        for (int y = 0; y < shot.GetHeight(); ++y) {
          const TColor p = shot.GetPixel(x, y);
          if ((p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60)
            inkRight = x;
        }
      QueueKey(VK_ESCAPE);
    };
    if (input) {
      TscInputDialog d(form_);
      d.SetPromptText(name);
      d.OnFormBuilt = [&](TForm* f) {
        Later([&, f] { measure(static_cast<TfrmInput*>(f)->lbl_prompt); });
      };
      EXPECT_EQ(d.Execute(), mrCancel);
    } else {
      TscMessageDialog d(form_);
      d.SetText(name);
      d.SetIconType(scStop);
      d.SetButtonCount(2);  // OK and Cancel: Esc closes it
      d.OnFormBuilt = [&](TForm* f) { Later([&, f] { measure(static_cast<TfrmMsg*>(f)->lbl); }); };
      EXPECT_EQ(d.Execute(), mrCancel);
    }
    ASSERT_GT(textWidth, 40);
    // Read for a mnemonic, the text would lose the width of its "&".
    EXPECT_NEAR(inkRight + 1, textWidth, 2);
  }
}

TEST_F(SkinDialogs, TabRunsFromTheLeftButtonToTheRight) {
  TscMessageDialog d(form_);
  d.SetButtonCount(3);
  d.SetButton1Caption("ano");
  d.SetButton2Caption("ne");
  d.SetButton3Caption("storno");
  d.SetButton1ModalResult(mrYes);
  d.SetButton2ModalResult(mrNo);
  d.SetButton3ModalResult(mrCancel);
  std::vector<std::string> visited;
  d.OnFormBuilt = [&](TForm* f) {
    Later([this, f, &visited] {
      auto focused = [] { return static_cast<TscButton*>(FindControl(GetFocus())); };
      visited.push_back(focused()->Caption());
      Key(VK_TAB);
      visited.push_back(focused()->Caption());
      Key(VK_TAB);
      visited.push_back(focused()->Caption());
      f->SetModalResult(mrAbort);
    });
  };
  EXPECT_EQ(d.Execute(), mrAbort);
  EXPECT_EQ(visited, (std::vector<std::string>{"ano", "ne", "storno"}));
}

TEST_F(SkinDialogs, BothFormsStandOnASkinnedFormInTheDialogsLook) {
  for (bool input : {false, true}) {
    for (TscUIStyle look : {MacOS, BlueGlass}) {
      SCOPED_TRACE(std::string(input ? "input" : "message") + " dialog, look " +
                   std::to_string(look));
      std::vector<TscUIStyle> skinned;  // the look of each skinned control on it
      auto check = [&](TForm* f) {
        auto* host = dynamic_cast<TWinControl*>(f->FindComponent("scForm1"));
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->ClassName(), "TscForm");
        EXPECT_EQ(host->Parent(), f);
        EXPECT_EQ(host->Align(), alClient);
        EXPECT_EQ(GetFormUIStyle(f), look);
        EXPECT_EQ(f->Caption(), "Mixolvar");
        // The skinned form draws the title bar: the window has no native
        // caption, and the frame query is answered (a narrow frame: no
        // widening).
        EXPECT_EQ(GetWindowLongPtr(f->Handle(), GWL_STYLE) & WS_CAPTION, 0);
        EXPECT_EQ(f->Perform(SCM_GETFRAMEWIDTH, 0, 0), 2);
        TControl* bar = nullptr;
        for (int i = 0; i < host->ControlCount(); ++i)
          if (host->Controls(i)->ClassName() == "TscTitleBar") bar = host->Controls(i);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Top(), 0);
        EXPECT_GT(bar->Height(), 15);
        // Every control of the dialog sits on the skinned form, below its
        // title bar.
        for (int i = 0; i < host->ControlCount(); ++i) {
          TControl* c = host->Controls(i);
          if (c == bar) continue;
          EXPECT_GE(c->Top(), bar->Height()) << c->Name();
        }
        for (TscButton* b : Buttons(f)) skinned.push_back(b->UIStyle());
        if (input) skinned.push_back(static_cast<TfrmInput*>(f)->edt_value->UIStyle());
        Later([this] { QueueKey(VK_ESCAPE); });
      };
      if (input) {
        TscInputDialog d(form_);
        d.SetCaption("Mixolvar");
        d.SetUIStyle(look);
        d.OnFormBuilt = check;
        EXPECT_EQ(d.Execute(), mrCancel);
      } else {
        TscMessageDialog d(form_);
        d.SetCaption("Mixolvar");
        d.SetUIStyle(look);
        d.SetIconType(scWarning);
        d.SetButtonCount(2);
        d.OnFormBuilt = check;
        EXPECT_EQ(d.Execute(), mrCancel);
      }
      EXPECT_EQ(skinned, std::vector<TscUIStyle>(input ? 3 : 2, look));
    }
  }
}

TEST_F(SkinDialogs, CtrlCCopiesTheWholeDialog) {
  TscMessageDialog d(form_);
  d.SetCaption("Mixolvar");
  d.SetText("Uložit změny ceníku?");
  d.SetButtonCount(2);
  d.SetButton1Caption("OK");
  d.SetButton2Caption("storno");
  d.OnFormBuilt = [&](TForm*) {
    Later([this] {
      QueueKey('C', Ctrl, 0);
      QueueKey(VK_ESCAPE);
    });
  };
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(d.Execute(), mrCancel);
  ASSERT_TRUE(OpenClipboard(0));
  const std::string copied = GetClipboardText().value_or("");
  CloseClipboard();
  EXPECT_EQ(copied,
            MessageDialogClipboardText("Mixolvar", "Uložit změny ceníku?", {"storno", "OK"}));
}

TEST_F(SkinDialogs, InputValueOnlyOnOk) {
  TscInputDialog d(form_);
  d.SetCaption("Tervan05 - mixolvar");
  d.SetPromptText("Název směsi:");
  d.SetButtonOKCaption("uložit");
  d.SetButtonCancelCaption("storno");
  d.SetValueText("stará");
  struct Step {
    int key;
    TModalResult result;
    const char* value;
  };
  for (const Step& s : {Step{VK_ESCAPE, mrCancel, "stará"}, Step{VK_RETURN, mrOk, "jarní směs"}}) {
    d.OnFormBuilt = [&](TForm* f) {
      auto* in = static_cast<TfrmInput*>(f);
      EXPECT_EQ(in->edt_value->GetText(), "stará");
      const int w = f->Width();
      EXPECT_EQ(in->btn1->Left(), w / 2 - 8 - 73);
      EXPECT_EQ(in->btn2->Left(), w / 2 + 8);
      EXPECT_EQ(in->btn1->Caption(), "uložit");
      Later([this, in, &s] {
        in->edt_value->SetFocus();
        in->edt_value->SelectAll();
        Type("jarní směs");
        QueueKey(s.key);
      });
    };
    EXPECT_EQ(d.Execute(), s.result);
    EXPECT_EQ(d.ValueText(), s.value);
  }
}

TEST_F(SkinDialogs, FontColoursByLookAndAFileThemeThatGoes) {
  TscMessageDialog d(form_);
  EXPECT_EQ(d.UIStyle(), DeepBlue);
  EXPECT_EQ(d.GetFont().GetColor(), clBlack);
  EXPECT_EQ(d.GetCaptionFont().GetColor(), clWhite);
  EXPECT_EQ(d.GetCaptionFont().GetName(), "Tahoma");
  d.SetUIStyle(MacOS);
  EXPECT_EQ(d.GetCaptionFont().GetColor(), clBlack);
  auto* theme = new TscFileTheme(form_);
  d.SetFileTheme(theme);
  d.SetUIStyle(FromThemeFile);  // not ready: the built-in colours
  EXPECT_EQ(d.GetCaptionFont().GetColor(), clWhite);
  delete theme;
  EXPECT_EQ(d.FileTheme(), nullptr);
  EXPECT_EQ(d.UIStyle(), DeepBlue);
  EXPECT_EQ(d.GetFont().GetColor(), clBlack);
  EXPECT_EQ(d.GetCaptionFont().GetColor(), clWhite);
}

TEST_F(SkinDialogs, FormDescriptionsMakeThemByClassName) {
  struct Case {
    const char* cls;
    const char* property;
    const char* text;
  };
  const Case cases[] = {
      {"TscMessageDialog", "IconType", "scStop"},
      {"TscMessageDialog", "Button2ModalResult", "7"},
      {"TscMessageDialog", "Caption", "Mixolvar"},
      {"TscInputDialog", "PasswordChar", "*"},
      {"TscInputDialog", "ButtonCancelCaption", "storno"},
      {"TscNumberEdit", "Mask", "#,##0.000"},
      {"TscSpinEdit", "MaxValue", "99"},
      {"TscListBox", "Alignment", "taRightJustify"},
      {"TscComboBox", "UIStyle", "MacOS"},
      {"TscMemo", "UIStyle", "WinXP"},
  };
  RegisterSkinClasses();  // as a reader of form descriptions does
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + "." + c.property);
    std::unique_ptr<TComponent> made(CreateComponentByClassName(c.cls, nullptr));
    ASSERT_NE(made, nullptr);
    SetPropText(made.get(), c.property, c.text);
    EXPECT_EQ(GetPropText(made.get(), c.property), c.text);
  }
}

}  // namespace

namespace {

// A message asked for while another is up (from inside its loop, as the
// message of a handler that fails meanwhile is) opens over it, and so does
// a prompt; each answers and the first still closes with its own answer.
TEST_F(SkinDialogs, ADialogAskedForWhileOneIsUpOpensOverIt) {
  TscMessageDialog outer(form_), inner(form_);
  TscInputDialog prompt(form_);
  outer.SetButtonCount(2);
  std::vector<std::string> names;
  TModalResult innerResult = mrNone, promptResult = mrNone;
  std::string failure;
  inner.OnFormBuilt = [&](TForm* f) {
    names.push_back(f->Name());
    Later([this] { QueueKey(VK_RETURN); });
  };
  prompt.OnFormBuilt = [&](TForm* f) {
    names.push_back(f->Name());
    Later([this] { QueueKey(VK_ESCAPE); });
  };
  outer.OnFormBuilt = [&](TForm* f) {
    names.push_back(f->Name());
    Later([&] {
      try {
        innerResult = inner.Execute();
        promptResult = prompt.Execute();
      } catch (const Exception& e) {
        failure = e.Message();
      }
      QueueKey(VK_ESCAPE);
    });
  };
  EXPECT_EQ(outer.Execute(), mrCancel);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(innerResult, mrOk);
  EXPECT_EQ(promptResult, mrCancel);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "frmMsg");
  EXPECT_NE(names[1], names[0]);
  EXPECT_EQ(names[2], "frmInput");
  // Both gone: the next message is "frmMsg" again.
  TscMessageDialog after(form_);
  after.OnFormBuilt = [&](TForm* f) {
    EXPECT_EQ(f->Name(), "frmMsg");
    Later([this] { QueueKey(VK_RETURN); });
  };
  EXPECT_EQ(after.Execute(), mrOk);
}

}  // namespace
