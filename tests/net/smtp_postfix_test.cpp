// The SMTP client against a full mail server: the private postfix that the
// test command starts (scripts/smtp-server; MX_TEST_SMTP_PORT and
// MX_TEST_SMTP_MAILDIR tell where it listens and delivers).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "export/print_pdf.h"
#include "net/sync_smtp_cli.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "tests/export/external_tools.h"
#include "tests/net/smtp_test_support.h"

namespace {

// A one-page offer PDF written by the system's own PDF writer.
void WriteOfferPdf(const std::string& file) {
  TBitmap page(794, 1123);
  TCanvas& c = page.GetCanvas();
  c.GetBrush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, 794, 1123));
  c.TextOut(60, 60, "Cenová nabídka – směs 12");
  TPrintPDF pdf;
  pdf.SetFileName(file);
  pdf.BeginDoc();
  pdf.DrawBitmap(0, 0, page);
  pdf.EndDoc();
}

// The message in the mailbox whose text holds `token`, waiting up to 20
// seconds for the delivery.
std::string DeliveredFile(const std::string& maildir, const std::string& token) {
  std::string found;
  RunLoopUntil(
      [&] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(maildir + "new", ec))
          if (ReadWholeFile(e.path().string()).find(token) != std::string::npos) {
            found = e.path().string();
            return true;
          }
        return false;
      },
      20000);
  return found;
}

}  // namespace

// An offer as the application sends it: HELO, one recipient, the text with
// Czech letters and the PDF attached, then the session dropped without QUIT.
// postfix delivers it to the mailbox, Python reads it without defects, and
// the attachment's bytes are the PDF's.
TEST(SmtpPostfix, DeliversAnOfferWithItsPdfToTheMailbox) {
  const char* port = std::getenv("MX_TEST_SMTP_PORT");
  const char* maildir = std::getenv("MX_TEST_SMTP_MAILDIR");
  if (!port || !maildir) {
    if (std::getenv("MX_TEST_REQUIRE_SMTP")) FAIL() << "no private postfix server";
    GTEST_SKIP() << "no private postfix server (scripts/smtp-server)";
  }
  ScratchDir dir;
  // Written in upper case, attached in lower case, as the application does.
  const std::string pdf = dir.Path() + "cennab.PDF";
  WriteOfferPdf(pdf);
  const std::string token = "offer-" + std::to_string(std::random_device{}());

  TSyncSmtpCli cli;
  cli.SetHost("127.0.0.1");
  cli.SetPort(port);
  cli.SetFromName("tervan@test.invalid");
  cli.SetHdrFrom("tervan@test.invalid");
  cli.SetHdrTo("jana@test.invalid");
  cli.RcptName()->Add("jana@test.invalid");
  cli.SetHdrSubject("Cenova nabidka " + token);
  for (const char* line :
       {"V priloze cenova nabidka a kalkulace smesi.", "", "Dodání do pátku, platba převodem.", "",
        "", "", "Generovano system Tervan05"})
    cli.MailMessage()->Add(line);
  TStringList files;
  files.Add(dir.Path() + "cennab.pdf");
  cli.SetEmailFiles(&files);

  ASSERT_TRUE(cli.OpenSync()) << cli.ErrorMessage();
  ASSERT_TRUE(cli.MailSync()) << cli.ErrorMessage();
  EXPECT_EQ(cli.ErrorMessage(), "");
  EXPECT_TRUE(cli.AbortSync());

  const std::string file = DeliveredFile(maildir, token);
  ASSERT_FALSE(file.empty()) << "not delivered to " << maildir;
  std::filesystem::copy_file(file, ArtifactDir() + "postfix-offer.eml",
                             std::filesystem::copy_options::overwrite_existing);
  const MailCheck m = CheckMail(file);
  ASSERT_TRUE(m.ok) << m.raw;
  EXPECT_EQ(m.defects, "");
  EXPECT_EQ(m.subject, "Cenova nabidka " + token);
  EXPECT_EQ(m.text, Cp1250ToUtf8("V priloze cenova nabidka a kalkulace smesi.\n\n"
                                 "Dodání do pátku, platba převodem.\n\n\n\n"
                                 "Generovano system Tervan05\n"));
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].name, "cennab.pdf");
  EXPECT_EQ(m.attachments[0].sha256, Sha256Of(MapFilePath(pdf)));
  EXPECT_EQ(m.attachments[0].size, static_cast<long>(FileSize(pdf)));
}
