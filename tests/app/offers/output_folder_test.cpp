// "do složky" through the output form's own folder dialog, in folders whose
// names hold Czech letters: the program's folder, the service folder of the
// letterhead and the folder made with the dialog's new-folder button. The
// dialog is answered on the headless screen as a user would (a click on
// "New Folder", the name typed, OK); the PDF is read by qpdf, the kept
// folder by a second form and from the ini file's bytes on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/offer_builder.h"
#include "app/offer_report.h"
#include "app/output_form.h"
#include "app/saved_mixtures.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/directory_list_box.h"
#include "platform/report/band_rep.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/safe_file.h"
#include "tests/app/main_form/form_support.h"
#include "tests/export/external_tools.h"
#include "tests/platform/gui/control_fixture.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_dir_dlg.h"

namespace {

class OutputFolderTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    MX_REQUIRE_FORM_DEMO();
    c_ = ConnectDemo();
    BuildSelection(c_.get(), "_64", "kceny", "");
    DropOffer(c_.get(), "64");
    LoadSavedMixture(c_.get(), "_64", "Parková směs");
    AddMixtureToOffer(c_.get(), "64", {"Parková směs", "87.25", "12", "kg"});
    // The program's folder and the service folder beside it: system
    // (cp1250) paths, made by the platform, which writes them as UTF-8.
    program_ = scratch_.Path() + "Prodejna Říčany/mixolvar/";
    service_ = scratch_.Path() + "Prodejna Říčany/dispo05 – účty/";
    ASSERT_TRUE(ForceDirectories(program_));
    ASSERT_TRUE(ForceDirectories(service_));
    WriteFileSafely(service_ + "vtervan.ini",
                    Cp1250ToUtf8("[TServisni]\nScEdit2_text=Osiva Vysočina, s.r.o.\n"));
    TBitmap logo(40, 40, pf24bit);
    logo.GetCanvas().GetBrush().SetColor(clGreen);
    logo.GetCanvas().FillRect({0, 0, 40, 40});
    logo.SaveToFile(service_ + "logo.bmp");

    query_ = new TDbQuery(form_);
    query_->SetConnection(c_.get());
    query_->SetParamCheck(false);
    query_->SQL()->Add(OfferReportSql("64"));
    query_->Open();
    report_ = new TOfferReport(form_, query_);
    report_->ServiceDir = service_;
    report_->BandRep1->Prepare();

    saved_ = {TForm6::MessageProc(), TForm6::FolderProc()};
    TForm6::MessageProc() = [this](const std::string& text, bool info) {
      messages_.push_back((info ? "i:" : "e:") + text);
    };
    TForm6::FolderProc() = nullptr;  // the form's own dialog
    VcApplication()->EffectDelay = 0;
  }
  void TearDown() override {
    if (c_) {
      TForm6::MessageProc() = saved_.first;
      TForm6::FolderProc() = saved_.second;
      DropOffer(c_.get(), "64");
    }
    ControlTest::TearDown();
  }
  TForm6* NewOutputForm() {
    auto* out = new TForm6(form_);
    out->AppDir = program_;
    out->IniFileName = program_ + "mixolvar.ini";
    out->ShowReport(report_->BandRep1);
    return out;
  }

  ScratchDir scratch_;
  std::string program_, service_;
  std::unique_ptr<TDbConnection> c_;
  TDbQuery* query_ = nullptr;
  TOfferReport* report_ = nullptr;
  std::vector<std::string> messages_;
  std::pair<std::function<void(const std::string&, bool)>, std::function<bool(std::string&)>>
      saved_;
};

// The salesperson's case: "nabídky" made with the dialog's own new-folder
// button in the program's folder, chosen, and the offer saved into it.
TEST_F(OutputFolderTest, PdfIntoANewCzechFolderMadeInTheDialog) {
  TForm6* out = NewOutputForm();
  // A "dok.pdf" left in the program's folder is gone once the form shows.
  WriteFileSafely(program_ + "dok.pdf", "old");
  out->FormShow();
  EXPECT_FALSE(FileExists(program_ + "dok.pdf"));
  EXPECT_EQ(out->VcDirDlg1->Effect, deExplode);
  EXPECT_EQ(out->VcDirDlg1->RelatePos, brActiveWindow);
  EXPECT_TRUE(out->VcDirDlg1->AllowNewDir);

  std::string caption, openedAt, nameCaption;
  std::vector<std::string> texts;
  Script({
      [&] {
        ASSERT_NE(Find<TDirectoryListBox>("DirList"), nullptr) << "no folder dialog";
        caption = Active()->Caption();
        openedAt = Find<TDirectoryListBox>("DirList")->Directory();
        for (int i = 0; i < Active()->ComponentCount(); ++i)
          if (auto* c = dynamic_cast<TControl*>(Active()->Components(i)))
            if (!c->Caption().empty()) texts.push_back(c->Caption());
        QueueClick(Find<TButton>("NewFolderButton"), {5, 5});
      },
      [&] {
        nameCaption = Active()->Caption();
        auto* value = Find<TEdit>("Value");
        ASSERT_NE(value, nullptr) << "no input dialog";
        value->SetText("nabídky");
        QueueKey(VK_RETURN);
      },
      [&] {
        ASSERT_NE(Find<TButton>("OKButton"), nullptr);
        Find<TButton>("OKButton")->Click();
      },
  });
  out->scButton3Click();
  EXPECT_EQ(caption, "Tervan05 - složka pro doklad");
  // The program's texts beside "Storno", the name dialog captioned with
  // the button's.
  for (const char* text : {"&Cesta:", "&Jednotka:", "&Nová složka", "Storno"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  for (const char* text : {"&Path:", "&Drive:", "&New Folder"})
    EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  EXPECT_EQ(nameCaption, "Nová složka");
  EXPECT_EQ(openedAt + "/", program_);  // the program's folder at first
  const std::string folder = program_ + "nabídky";
  EXPECT_EQ(out->VcDirDlg1->Path, folder);
  EXPECT_EQ(messages_, std::vector<std::string>{"i:Nabídka úspěšně uložena do nabmxv.PDF!"});
  ASSERT_TRUE(FileExists(folder + "/nabmxv.PDF"));
  const CommandResult check =
      RunCommand("qpdf --check " + ShellQuote(MapFilePath(folder + "/nabmxv.PDF")));
  EXPECT_EQ(check.status, 0) << check.output;

  // The folder is kept in the program's ini file (UTF-8 on disk) and is
  // where the dialog of the next showing starts.
  out->FormClose();
  EXPECT_NE(ReadWholeFile(MapFilePath(program_ + "mixolvar.ini"))
                .find(Cp1250ToUtf8("VcDirDlg1_Path=" + folder)),
            std::string::npos);
  delete out;
  TForm6* next = NewOutputForm();
  next->FormShow();
  EXPECT_EQ(next->VcDirDlg1->Path, folder);
  openedAt.clear();
  Script({[&] {
    ASSERT_NE(Find<TDirectoryListBox>("DirList"), nullptr) << "no folder dialog";
    openedAt = Find<TDirectoryListBox>("DirList")->Directory();
    Find<TButton>("CancelButton")->Click();
  }});
  messages_.clear();
  next->scButton3Click();
  EXPECT_EQ(openedAt, folder);
  EXPECT_TRUE(messages_.empty());
}

// A chosen folder that is not there, or a file in its place, is said to be
// missing; one that may not be written to says so; nothing is saved.
TEST_F(OutputFolderTest, AFolderThatCannotTakeThePdfIsNamedWithItsReason) {
  TForm6* out = NewOutputForm();
  WriteFileSafely(program_ + "soubor ř", "x");
  std::string chosen;
  TForm6::FolderProc() = [&](std::string& folder) {
    folder = chosen;
    return true;
  };
  struct Case {
    std::string folder, reason;
  };
  std::vector<Case> cases = {
      {program_ + "chybí ž", "Složka neexistuje."},
      {program_ + "soubor ř", "Složka neexistuje."},
  };
  // Root may write into any folder of a writable file system.
  if (geteuid() != 0) cases.push_back({"/", "Do složky nemáte právo zapisovat."});
  for (const auto& c : cases) {
    chosen = c.folder;
    messages_.clear();
    out->scButton3Click();
    EXPECT_EQ(messages_, std::vector<std::string>{"e:Nabídku nelze uložit do složky " + c.folder +
                                                  ".\r\n" + c.reason});
    EXPECT_FALSE(FileExists(OfferPdfBase(c.folder) + ".PDF"));
  }
}

// "odeslat e-mail poštovním klientem" from a program folder with Czech
// letters: the offer is written there and the mail client (a stand-in
// xdg-email on PATH that records its arguments) gets the file's real name.
TEST_F(OutputFolderTest, TheMailClientGetsTheOfferFromACzechProgramFolder) {
  const std::string bin = scratch_.Path() + "bin/";
  ASSERT_TRUE(ForceDirectories(bin));
  const std::string args = MapFilePath(scratch_.Path()) + "args.txt";
  WriteFileSafely(bin + "xdg-email",
                  "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + ShellQuote(args) + "\n");
  chmod(MapFilePath(bin + "xdg-email").c_str(), 0755);
  const char* path = std::getenv("PATH");
  const std::string savedPath = path ? path : "";
  setenv("PATH", (MapFilePath(bin) + ":/usr/bin:/bin").c_str(), 1);
  TForm6* out = NewOutputForm();
  out->MailSettings.ServiceIniFile = service_ + "vtervan.ini";
  out->scButton4Click();
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(out->LastMailClientMessage, "");
  const std::string pdf = MapFilePath(program_ + "nabmxv.PDF");
  EXPECT_NE(ReadWholeFile(args).find("--attach\n" + pdf + "\n"), std::string::npos)
      << ReadWholeFile(args);
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(pdf)).status, 0);
}

}  // namespace
