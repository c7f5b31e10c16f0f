// The platform's message boxes and its file, folder and printer dialogs,
// answered by keys and the mouse while they are modal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/button.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/folder_dialog.h"
#include "platform/gui/label.h"
#include "platform/gui/list_box.h"
#include "platform/gui/message_dialog.h"
#include "platform/gui/print_dialog.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "tests/platform/gui/control_fixture.h"

namespace {

// The calls that show a dialog return once it has been answered, so each test hands its answers to
// Script before it opens the dialog. A step that makes a warning appear ends there, and the next
// step deals with the warning.
class DialogTest : public ControlTest {
 protected:
  void Press(int vk, int mods = None, char ch = 0) { QueueKey(vk, mods, ch); }
  // The text goes in one char at a time, each as a press and a release with the same key code; the
  // char passed along with the press is what differs.
  void Write(const std::string& text) {
    for (char c : text) {
      InputKey(0xE5, true, c);
      InputKey(0xE5, false);
    }
  }
  // The focused control of the active (modal) form.
  TWinControl* Focus() { return FindControl(GetFocus()); }
};

TEST_F(DialogTest, MessageBoxesAnsweredByKeys) {
  struct Case {
    const char* name;
    // Held as a function because calling it blocks until the box is answered. The loop below has
    // to set the script first and call this second.
    std::function<int()> show;
    // One function for each step, so that a case can let the dialog act on one key before the next
    // is pressed.
    std::vector<std::function<void()>> keys;
    int result;
  };
  const std::vector<Case> cases = {
      {"Enter: the default (OK)",
       [] {
         return MessageDlg("Uložit změny?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel});
       },
       {[&] { Press(VK_RETURN); }},
       mrOk},
      {"Esc: Cancel",
       [] {
         // Esc gives the result of the Cancel button where there is one. The cases further down
         // show what it falls back to: No beside Yes, and OK when that is the sole button.
         return MessageDlg("Uložit změny?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel});
       },
       {[&] { Press(VK_ESCAPE); }},
       mrCancel},
      {"Esc with Yes and No: No",
       [] {
         return MessageDlg("Smazat?", mtWarning, TMsgDlgButtons{mbYes, mbNo});
       },
       {[&] { Press(VK_ESCAPE); }},
       mrNo},
      {"an accelerator",
       [] {
         return MessageDlg("Smazat?", mtWarning, TMsgDlgButtons{mbYes, mbNo});
       },
       {[&] { Press('N', None, 'n'); }},
       mrNo},
      {"Tab to the next button and Space",
       [] {
         // The focus starts on the first button, Abort. One Tab takes it to Retry, and Space
         // presses the button that has the focus.
         return MessageDlg("Chyba při exportu tisku", mtError,
                           TMsgDlgButtons{mbAbort, mbRetry, mbIgnore});
       },
       {[&] { Press(VK_TAB); }, [&] { Press(VK_SPACE, None, ' '); }},
       mrRetry},
      {"a message box's second default button",
       [] {
         // MB_DEFBUTTON2 makes the second button, No, the default, so the same Enter that gave OK
         // in the first case gives IDNO here.
         return MessageBox(0, "Pokračovat?", "Mixolvar",
                           MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
       },
       {[&] { Press(VK_RETURN); }},
       IDNO},
      {"a lone OK answers Esc too",
       [] { return MessageBox(0, "Hotovo.", "Mixolvar", MB_OK); },
       {[&] { Press(VK_ESCAPE); }},
       IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script(c.keys);
    EXPECT_EQ(c.show(), c.result);
  }
}

TEST_F(DialogTest, MessageLayoutWrapsLongTextAndCentresTheButtons) {
  // The box is built but not shown, so its layout can be measured without a script. The caller
  // owns it, hence the unique_ptr.
  std::unique_ptr<TForm> box(CreateMessageDialog(
      "Neuložená směs. Pokračovat? Změny složení směsi nebyly uloženy a po načtení jiných cen "
      "budou ztraceny; uložte ji nejprve pod názvem.",
      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_EQ(box->Caption(), "Potvrzení");
  auto* text = dynamic_cast<TLabel*>(box->FindComponent("Message"));
  ASSERT_NE(text, nullptr);
  EXPECT_LE(text->Width(), 340);
  EXPECT_GE(text->Height(), 2 * 13) << "wrapped";
  std::vector<TButton*> buttons;
  for (int i = 0; i < box->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(box->Components(i))) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->Caption(), "&Ano");
  EXPECT_TRUE(buttons[0]->Default());
  // There is no Cancel button, so No takes that role; this is what lets Esc answer mrNo in the key
  // cases above.
  EXPECT_TRUE(buttons[1]->Cancel());
  int left = buttons[0]->Left(),
      right = box->ClientWidth() - buttons[1]->Left() - buttons[1]->Width();
  // One pixel of difference is allowed because an odd remainder cannot be halved: 101 free pixels
  // give margins of 50 and 51.
  EXPECT_LE(std::abs(left - right), 1) << "centred";
  EXPECT_GT(buttons[0]->Top(), text->Top() + text->Height());
}

TEST_F(DialogTest, ErrorsOfTheLoopShowInAMessageBox) {
  UseMessageBoxForErrors();
  std::string shown;
  Script({[&] {
    // Enter is pressed whether or not the label is found. Without the label the box still gets its
    // answer, and the test fails on the comparison at the end.
    if (auto* m = Find<TLabel>("Message")) shown = m->Caption();
    Press(VK_RETURN);
  }});
  auto* b = new TButton(form_);
  b->SetParent(form_);
  b->OnClick = [](TObject*) { throw EConvertError("'abc' is not a valid floating point value"); };
  b->SetFocus();
  // Space clicks the focused button, whose handler throws. The message box opens while this key is
  // being handled, so the script has to be in place before it.
  Key(VK_SPACE, None, ' ');
  // The way errors are shown is set for the whole program, so it is put back before the next test
  // runs.
  SetShowErrorProc(nullptr);
  // The box ends the message with a full stop that the exception's own text lacks.
  EXPECT_EQ(shown, "'abc' is not a valid floating point value.");
}

// A folder of files for the file dialogs.
class FileDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The process id keeps test programs running at the same time out of each other's folder.
    // Leftovers under the same name are removed before the files are made.
    dir_ = GetTempDir() + "stdctrls-dialog-" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(MapFilePath(dir_));
    ForceDirectories(dir_ + "archiv");
    // The names are chosen for the filter: ceník.PDF needs a match that ignores case, data.xls has
    // to be left out, and stará.pdf can be seen just from inside archiv.
    for (const char* f : {"nabídka.pdf", "ceník.PDF", "data.xls", "archiv/stará.pdf"})
      std::ofstream(MapFilePath(dir_ + f)) << "x";
  }
  void TearDown() override {
    std::filesystem::remove_all(MapFilePath(dir_));
    DialogTest::TearDown();
  }
  // Copies the lines while the dialog is open, since the list box belongs to it. Without a list
  // named Files the result is empty.
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    if (auto* l = Find<TCustomListBox>("Files"))
      for (int i = 0; i < l->Count(); ++i) out.push_back(l->Items()->Strings(i));
    return out;
  }
  std::string dir_;
};

TEST_F(FileDialogTest, OpenListsByFilterAndGoesIntoFolders) {
  TOpenDialog open(nullptr);
  open.SetInitialDir(dir_);
  // Descriptions and masks alternate, separated by bars. The first pair is in force here and its
  // number is 1, as FilterIndex reports at the end.
  open.SetFilter("Dokumenty PDF (*.pdf)|*.pdf|Všechny soubory|*.*");
  open.SetOptions(TOpenOptions{ofFileMustExist});
  std::vector<std::string> first, inside;
  std::string warned;
  Script({
      [&] { first = Listed(); },
      // A name that does not exist: a warning, and the dialog stays.
      [&] {
        Write("chybí.pdf");
        Press(VK_RETURN);
      },
      [&] {
        if (auto* m = Find<TLabel>("Message")) warned = m->Caption();
        Press(VK_RETURN);
      },
      // Into the sub-folder through the list, and a file there.
      [&] {
        // The field is cleared so that the refused name plays no part in what follows, and Enter
        // acts on the list instead.
        Find<TEdit>("FileName")->SetText("");
        Find<TCustomListBox>("Files")->SetFocus();
        // Home goes to [..] and Down to [archiv]. Enter on a folder goes into it and leaves the
        // dialog open for the next step.
        Press(VK_HOME);
        Press(VK_DOWN);
        Press(VK_RETURN);
      },
      [&] {
        inside = Listed();
        Press(VK_END);
        Press(VK_RETURN);
      },
  });
  ASSERT_TRUE(open.Execute());
  // Folders come first, in brackets, then the files in order of name. The mask *.pdf takes
  // ceník.PDF as well and drops data.xls.
  EXPECT_EQ(first, (std::vector<std::string>{"[..]", "[archiv]", "ceník.PDF", "nabídka.pdf"}));
  EXPECT_EQ(warned, "Soubor " + dir_ + "chybí.pdf nebyl nalezen.");
  EXPECT_EQ(inside, (std::vector<std::string>{"[..]", "stará.pdf"}));
  EXPECT_EQ(open.FileName(), dir_ + "archiv/stará.pdf");
  EXPECT_EQ(open.FilterIndex(), 1);

  Script({[&] { Press(VK_ESCAPE); }});
  EXPECT_FALSE(open.Execute());
}

TEST_F(FileDialogTest, SaveAddsTheExtensionAndAsksBeforeOverwriting) {
  TSaveDialog save(nullptr);
  save.SetInitialDir(dir_);
  save.SetDefaultExt("pdf");
  save.SetOptions(TOpenOptions{ofOverwritePrompt});
  int asked = 0;
  Script({
      [&] {
        // The default extension turns this into nabídka.pdf, which exists, so the prompt comes up.
        // Had the bare name been checked, nothing would have been asked.
        Write("nabídka");
        Press(VK_RETURN);
      },
      [&] {
        asked += Find<TLabel>("Message") != nullptr;
        Press('N', None, 'n');  // do not replace
      },
      [&] {
        // Answering No returns to the dialog with nothing saved. The next name becomes nová.pdf,
        // which does not exist, so asked stays at 1.
        Find<TEdit>("FileName")->SetText("");
        Write("nová");
        Press(VK_RETURN);
      },
  });
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(save.FileName(), dir_ + "nová.pdf");
  EXPECT_TRUE(MatchesMask("Ceník.PDF", "*.txt;*.pdf"));
  EXPECT_TRUE(MatchesMask("README", "*.*"));
  // A mask has to cover the whole name: d?ta.xl fits "data.xl" but leaves the final s over. The
  // mask *.* above is the exception that also takes a name without a dot.
  EXPECT_FALSE(MatchesMask("data.xls", "*.pdf;d?ta.xl"));
}

TEST_F(FileDialogTest, FolderDialogChoosesAndMakesFolders) {
  TFolderDialog folders(nullptr);
  folders.SetInitialDir(dir_);
  folders.SetAllowNewDir(true);
  Script({
      [&] {
        auto* name = Find<TEdit>("NewFolder");
        name->SetFocus();
        Write("dokumenty");
        Press('V', Alt, 'v');  // "&Vytvořit"
      },
      [&] { Press(VK_RETURN); },  // OK: the folder shown, the new one
  });
  ASSERT_TRUE(folders.Execute());
  EXPECT_EQ(folders.Path(), dir_ + "dokumenty/");
  EXPECT_TRUE(DirectoryExists(dir_ + "dokumenty"));

  // The variable works both ways: it gives the folder to start in and receives the one chosen.
  std::string chosen = dir_;
  Script({[&] {
    Find<TCustomListBox>("Folders")->SetFocus();
    Press(VK_HOME);
    Press(VK_DOWN);  // [archiv]
    // One Enter both takes the folder and closes this dialog, whereas in the file dialog it just
    // went into the folder.
    Press(VK_RETURN);
  }});
  ASSERT_TRUE(SelectDirectory("Uložit do složky", chosen));
  EXPECT_EQ(chosen, dir_ + "archiv/");
}

TEST_F(DialogTest, PrintDialogChecksItsNumbers) {
  // The provider is static and so serves every print dialog until it is replaced. It fills the
  // list and sets the default as an index from 0, so 1 means "pdf".
  TPrintDialog::SetPrinterListProvider([](TStrings& list, int& def) {
    list.Add("laser");
    list.Add("pdf");
    def = 1;
  });
  TPrintDialog print(nullptr);
  print.SetMaxPage(5);
  print.SetMinPage(1);
  std::string warned;
  Script({
      [&] {
        Find<TEdit>("Copies")->SetText("3");
        Find<TEdit>("FromPage")->SetFocus();
        Find<TEdit>("FromPage")->SetText("2");
        // Page 9 lies beyond the maximum of 5, so Enter brings up the warning instead of closing
        // the dialog.
        Find<TEdit>("ToPage")->SetText("9");
        Press(VK_RETURN);
      },
      [&] {
        if (auto* m = Find<TLabel>("Message")) warned = m->Caption();
        Press(VK_RETURN);
      },
      [&] {
        // Just the wrong number is corrected. Copies 3 and first page 2 have to survive the
        // warning, as the checks below confirm.
        Find<TEdit>("ToPage")->SetText("4");
        Press(VK_RETURN);
      },
  });
  ASSERT_TRUE(print.Execute());
  // Taking the provider away leaves no printers, which the second dialog below depends on.
  TPrintDialog::SetPrinterListProvider(nullptr);
  EXPECT_EQ(warned, "Zadejte stránky od 1 do 5.");
  EXPECT_EQ(print.PrinterIndex(), 1);
  EXPECT_EQ(print.Copies(), 3);
  // No step picks a range. Filling in the page fields is enough to switch the dialog to page
  // numbers.
  EXPECT_EQ(print.PrintRange(), prPageNums);
  EXPECT_EQ(print.FromPage(), 2);
  EXPECT_EQ(print.ToPage(), 4);

  // No printer at all: said, and nothing to confirm.
  TPrintDialog none(nullptr);
  Script({[&] { Press(VK_RETURN); }});
  EXPECT_FALSE(none.Execute());
}

}  // namespace
