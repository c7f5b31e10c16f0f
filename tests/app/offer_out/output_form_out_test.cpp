// The offer leaves through the output form's own buttons: "odeslat e-mail
// programem" writes "cennab.PDF" and mails it to the private postfix (the
// attachment is that file byte for byte), "odeslat e-mail poštovním
// klientem" writes "nabmxv.PDF" and hands it to a stand-in xdg-email, the
// address field enables sending only for good addresses, and the report
// query the output form shows goes into the sheet file without its group
// column.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/address_book_list.h"
#include "app/offer_builder.h"
#include "app/offer_report.h"
#include "app/offer_xls.h"
#include "app/output_form.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/gui/button.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/font.h"
#include "platform/gui/label.h"
#include "platform/gui/list_box.h"
#include "platform/gui/memo.h"
#include "platform/gui/window_system.h"
#include "platform/report/band_rep.h"
#include "platform/report/preview.h"
#include "platform/report/text_printables.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "tests/app/offer_out/offer_support.h"
#include "tests/export/external_tools.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_edit.h"
#include "ui/skin/skin_memo.h"
#include "tests/net/smtp_test_support.h"

namespace {

// Builds the chain the output form works on: the offer table, an open query over it, the report
// prepared from the query, and the form showing that report. The query, report and form belong to
// owner_, and the raw pointers only borrow them. Messages the form would show are collected in
// messages_.
class OutputFormOut : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_OFFER_DB();
    // The prefix "_41" makes the table "_41_nsmes" for workstation 41, the same number the
    // report's SQL and the form's OfferPcNumber are given below.
    MakeOfferTable("_41");
    connection_ = ConnectOfferDatabase();
    owner_ = std::make_unique<TComponent>(nullptr);
    query_ = new TDbQuery(owner_.get());
    query_->SetConnection(connection_.get());
    query_->SetParamCheck(false);
    query_->SQL()->Add(OfferReportSql("41"));
    query_->Open();
    report_ = new TOfferReport(owner_.get(), query_);
    report_->ServiceDir = dir_.Path();
    report_->RpMemo1->Lines()->SetText("Platnost nabídky 30 dní.");
    // The report is prepared from the open query before ShowReport hands it to the form.
    report_->BandRep1->Prepare();
    form_ = new TForm6(owner_.get());
    form_->AppDir = dir_.Path();
    form_->IniFileName = dir_.Path() + "mixolvar.ini";
    form_->OfferCustomer = "Zemědělské družstvo Úhřetice";
    form_->OfferPcNumber = "41";
    form_->MailSettings.Connection = connection_.get();
    form_->MailSettings.AddressBookFile = dir_.Path() + "emailadr.txt";
    form_->MailSettings.ServiceIniFile = dir_.Path() + "vtervan.ini";
    form_->ShowReport(report_->BandRep1);
    saved_ = TForm6::MessageProc();
    // The hook is shared by the whole class, not held by this form. It captures the fixture, so
    // TearDown must put the old one back before the fixture is gone.
    TForm6::MessageProc() = [this](const std::string& text, bool) { messages_.push_back(text); };
  }
  void TearDown() override {
    TForm6::MessageProc() = saved_;
    // Frees the form, report and query while connection_ still lives, since the query and the
    // form's mail settings point to it.
    owner_.reset();
  }

  ScratchDir dir_;
  std::unique_ptr<TDbConnection> connection_;
  std::unique_ptr<TComponent> owner_;
  TDbQuery* query_ = nullptr;
  TOfferReport* report_ = nullptr;
  TForm6* form_ = nullptr;
  std::function<void(const std::string&, bool)> saved_;
  std::vector<std::string> messages_;
};

}  // namespace

TEST_F(OutputFormOut, TheAddressFieldEnablesSendingOnlyForGoodAddresses) {
  form_->FormShow();
  const std::pair<const char*, bool> cases[] = {
      {"jana@test.invalid", true},
      {"jana@test.invalid;petr", false},
      {"petr;jana@test.invalid", false},
      {"jana@test.invalid;petr@osiva.test", true},
  };
  // All cases run on the same form, so the controls must switch off and on again. The bad item
  // "petr" stands once last and once first, so checking only one end of the list would not pass.
  for (const auto& [field, good] : cases) {
    form_->scEdit1->SetText(field);
    EXPECT_EQ(form_->scButton2->Enabled(), good) << field;
    EXPECT_EQ(form_->scMemo1->Visible(), good) << field;
    EXPECT_EQ(form_->Label7->Visible(), good) << field;
  }
  // The address book drops down under the field and a chosen entry fills it.
  std::ofstream(dir_.Path() + "emailadr.txt")
      << "petr@osiva.test;Osiva Brno;Osiva Brno\r\n"
      << Cp1250ToUtf8("jana@test.invalid;" + form_->OfferCustomer + ";" + form_->OfferCustomer)
      << "\r\n";
  // The address book was written after FormShow, so the two entries expected below must have been
  // read since then.
  form_->scImageButton1->Click();
  ASSERT_TRUE(form_->VcListBox1->Visible());
  EXPECT_EQ(form_->VcListBox1->Top(), form_->scEdit1->Top() + form_->scEdit1->Height() + 3);
  ASSERT_EQ(form_->VcListBox1->List()->Items()->Count(), 2);
  form_->VcListBox1->List()->SetItemIndex(0);
  form_->VcListBox1->ChooseEntry();
  EXPECT_EQ(form_->scEdit1->GetText(), "petr@osiva.test");
  EXPECT_FALSE(form_->VcListBox1->Visible());

  // The click must end in the refusal before any export. Comparing the whole list also shows that
  // none of the earlier steps raised a message.
  form_->scEdit1->SetText("");
  form_->scButton2->Click();
  EXPECT_EQ(messages_, std::vector<std::string>{"Není uvedena e-mail adresa!"});
  EXPECT_FALSE(FileExists(dir_.Path() + "cennab.PDF")) << "nothing written without an address";
}

TEST_F(OutputFormOut, TheMailButtonSendsTheExportedPdfToPostfix) {
  const char* port = std::getenv("MX_TEST_SMTP_PORT");
  const char* maildir = std::getenv("MX_TEST_SMTP_MAILDIR");
  if (!port || !maildir) {
    if (std::getenv("MX_TEST_REQUIRE_SMTP")) FAIL() << "no private postfix server";
    GTEST_SKIP() << "no private postfix server (scripts/smtp-server)";
  }
  // The form was given only this file's path in SetUp, so the file can be written now, as long as
  // it is there before the click.
  std::ofstream(dir_.Path() + "vtervan.ini")
      << "[TServisni]\nScEdit9_text=127.0.0.1\nScEdit10_text=nabidky@test.invalid\n";
  const std::string token = "tlacitko-" + std::to_string(std::random_device{}());
  // A token "tlacitko-90817263" gives the cost centre "Q263", by which the protocol row is found
  // below.
  form_->OfferCostCentre = "Q" + token.substr(token.size() - 3);
  form_->MailSettings.Port = port;
  form_->FormShow();
  form_->scEdit1->SetText("jana@test.invalid");
  form_->scMemo1->Lines()->SetText("Cena včetně dopravy. " + token);
  form_->scButton2->Click();
  ASSERT_EQ(form_->LastMail.Outcome, omSent) << form_->LastMail.Message;
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], form_->LastMail.Message);
  const std::string pdf = dir_.Path() + "cennab.PDF";
  // qpdf exits with 0 only when it finds neither errors nor warnings, so a PDF it merely has to
  // repair fails here too.
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(MapFilePath(pdf))).status, 0);

  std::string delivered;
  // The click returns once the server has taken the mail, while delivery into the mailbox follows
  // on its own. The loop waits for a file holding this run's token.
  RunLoopUntil(
      [&] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::string(maildir) + "new", ec))
          if (ReadWholeFile(e.path().string()).find(token) != std::string::npos) {
            delivered = e.path().string();
            return true;
          }
        return false;
      },
      20000);
  ASSERT_FALSE(delivered.empty()) << "not delivered to " << maildir;
  const MailCheck m = CheckMail(delivered);
  ASSERT_TRUE(m.ok) << m.raw;
  EXPECT_EQ(m.defects, "");
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].name, "cennab.pdf");
  // The exported file is still in the scratch folder after sending, so the attachment is compared
  // with what the button really wrote.
  EXPECT_EQ(m.attachments[0].sha256, Sha256Of(MapFilePath(pdf)));
  EXPECT_EQ(m.attachments[0].size, static_cast<long>(FileSize(pdf)));
  EXPECT_NE(m.text.find(Cp1250ToUtf8("Cena včetně dopravy. " + token)), std::string::npos) << m.text;
  // The token was typed into the form's memo, so finding it here shows that the memo's text went
  // into the protocol under the form's cost centre.
  EXPECT_EQ(RunInOfferDatabase("select locate('" + token + "', text) > 0 from protokol where "
                               "stredisko = '" + form_->OfferCostCentre + "' and typ = 'email'"),
            "1\n");
  // After the export and the mail, the preview must again use the report's own printer, or it
  // would no longer show the report.
  EXPECT_EQ(form_->RpPreview1->Printer(), report_->BandRep1->Printer()) << "the preview is back";
}

TEST_F(OutputFormOut, TheMailClientButtonHandsOverTheWrittenPdf) {
  const std::string bin = dir_.Path() + "bin/";
  RunCommand("mkdir -p " + ShellQuote(MapFilePath(bin)));
  const std::string script = bin + "xdg-email";
  // The script writes each argument on a line of its own, so an option and its value become
  // neighbouring lines, such as "--attach" followed by the PDF's path. The checks at the end rely
  // on this.
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > "
                        << ShellQuote(MapFilePath(dir_.Path() + "args.txt")) << "\n";
  // A file made by a stream has no execute permission, and without it the script could not be
  // started as a program.
  chmod(MapFilePath(script).c_str(), 0755);
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (MapFilePath(bin) + ":/usr/bin:/bin").c_str(), 1);
  std::ofstream(dir_.Path() + "vtervan.ini") << "[TServisni]\nScEdit7_text=obchod@tervan.test\n";
  form_->FormShow();
  form_->scEdit1->SetText("jana@firma.test");
  form_->scButton4->Click();
  // The old path returns before the checks, because qpdf is looked up through it.
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(form_->LastMailClientMessage, "");
  EXPECT_TRUE(messages_.empty());
  const std::string pdf = MapFilePath(dir_.Path() + "nabmxv.PDF");
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(pdf)).status, 0);
  const std::string args = ReadWholeFile(dir_.Path() + "args.txt");
  // The path and its option are matched as one piece, line ends included, so a longer path or an
  // option in between would not pass.
  EXPECT_NE(args.find("--attach\n" + pdf + "\n"), std::string::npos) << args;
  EXPECT_NE(args.find(Cp1250ToUtf8("--subject\nCenová nabídka\n")), std::string::npos) << args;
  EXPECT_NE(args.find("jana@firma.test\n"), std::string::npos) << args;
}

TEST_F(OutputFormOut, TheShownOfferGoesToTheSheetWithoutItsGroupColumn) {
  // Secures the premise: if the query had no group column, its absence from the sheet would prove
  // nothing.
  ASSERT_NE(query_->FindField("skupina"), nullptr);
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  // OfferXlsFileName builds the folder from HOME, so the change must come before the export call
  // and keeps the sheet inside the scratch folder.
  setenv("HOME", MapFilePath(dir_.Path() + "domov").c_str(), 1);
  TFont font;
  // This is the query the report was already prepared from. The check of "cell 1 1" below shows
  // that the export still begins at the first record.
  const std::string file = ExportOfferXls(query_, OfferXlsFileName(form_->OfferCustomer), &font, 0);
  setenv("HOME", savedHome.c_str(), 1);
  ASSERT_TRUE(FileExists(file));
  const CommandResult read = RunCommand("/usr/bin/python3 " MX_SOURCE_DIR
                                        "/tests/export/read_xls.py " + ShellQuote(MapFilePath(file)));
  ASSERT_EQ(read.status, 0) << read.output;
  // Column 7 (index 6) is the last written; the group id never appears.
  EXPECT_EQ(read.output.find("cell 1 7 "), std::string::npos) << read.output;
  // The first mixture fills rows 1 and 2 with its closing row in 3, row 4 stays empty, and the
  // second fills 5 to 7 with its closing row in 8. Each text is only the start of a line, so the
  // format fields after it do not matter.
  for (const char* cell : {"cell 1 1 text Lipnice lucni", "cell 1 6 text Pastevni Laka",
                           "cell 3 4 number 980.0", "cell 5 1 text Jetel lucni",
                           "cell 8 4 number 1234.5", "cell 8 5 number 2.5"})
    EXPECT_NE(read.output.find(cell), std::string::npos) << cell << "\n" << read.output;
}

// Shown, the output form fills the screen's work area (it is designed
// maximised), under its skinned frame; closed and shown again, still.
TEST_F(OutputFormOut, ShowsMaximisedOverTheWorkArea) {
  // Handles the waiting messages until the queue is empty. The limit of 1000 ends the loop even if
  // handling them keeps posting new ones.
  const auto pump = [] {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  };
  const TRect work = GetWorkArea();
  // The second round shows the same form after Close, so the maximised state must survive closing
  // and not hold for the first showing only.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    form_->Show();
    // Sizes are read only after the messages posted by showing have been handled.
    pump();
    EXPECT_EQ(form_->WindowState(), wsMaximized);
    // A maximised window may reach beyond the work area with its frame, so the area is a lower
    // bound, not the exact size.
    EXPECT_GE(form_->Width(), work.Width());
    EXPECT_GE(form_->Height(), work.Height());
    // The preview takes what the column of controls leaves.
    EXPECT_GT(form_->RpPreview1->Width(), work.Width() - 260);
    form_->Close();
    pump();
  }
}
