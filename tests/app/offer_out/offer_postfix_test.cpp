// The offer mailed to the private postfix of the test command
// (scripts/smtp-server): it arrives in the mailbox, Python's email package
// reads it without defects, the PDF (written by the system's PDF writer)
// is the exported one byte for byte, and the protocol row and the address
// book say what was sent.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/address_book.h"
#include "app/offer_mail.h"
#include "db/components/connection.h"
#include "export/print_pdf.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "tests/app/offer_out/offer_support.h"
#include "tests/export/external_tools.h"
#include "tests/net/smtp_test_support.h"

// A random token ties the steps together. It goes out in the extra text, picks this offer out of
// whatever else the mailbox holds, and is looked for again in the protocol row.
TEST(OfferPostfix, TheOfferArrivesWholeInTheMailbox) {
  const char* port = std::getenv("MX_TEST_SMTP_PORT");
  const char* maildir = std::getenv("MX_TEST_SMTP_MAILDIR");
  if (!port || !maildir) {
    // MX_TEST_REQUIRE_SMTP turns the skip into a failure. Only its presence counts, not its value.
    if (std::getenv("MX_TEST_REQUIRE_SMTP")) FAIL() << "no private postfix server";
    GTEST_SKIP() << "no private postfix server (scripts/smtp-server)";
  }
  MX_REQUIRE_OFFER_DB();
  ScratchDir dir;
  const std::string pdf = dir.Path() + "cennab.PDF";
  {
    TBitmap page(794, 1123);
    TCanvas& c = page.GetCanvas();
    c.GetBrush().SetColor(clWhite);
    c.FillRect(TRect(0, 0, 794, 1123));
    c.TextOut(60, 60, "Cenová nabídka – Směs luční");
    TPrintPDF writer;
    writer.SetFileName(pdf);
    writer.BeginDoc();
    writer.DrawBitmap(0, 0, page);
    writer.EndDoc();
  }
  std::ofstream(dir.Path() + "vtervan.ini")
      << "[TServisni]\nScEdit9_text=127.0.0.1\nScEdit10_text=nabidky@test.invalid\n";
  const std::string token = "nabidka-" + std::to_string(std::random_device{}());
  auto connection = ConnectOfferDatabase();

  TOfferMailRequest r;
  r.Connection = connection.get();
  r.PcNumber = "03";
  // The last three characters of the token make the cost centre, so a token "nabidka-4182736"
  // gives "P736". The protocol query below selects by it.
  r.CostCentre = "P" + token.substr(token.size() - 3);
  r.Addresses = "jana@test.invalid";
  r.Customer = "Zemědělské družstvo Úhřetice";
  r.ExtraText = "Platnost nabídky do 30. září, cena včetně dopravy. " + token;
  r.PdfFile = pdf;
  r.AddressBookFile = dir.Path() + "emailadr.txt";
  r.ServiceIniFile = dir.Path() + "vtervan.ini";
  r.Port = port;
  const TOfferMailResult result = SendOfferMail(r);
  ASSERT_EQ(result.Outcome, omSent) << result.Message;

  // The server's acceptance of the mail does not yet mean it lies in the mailbox, so the directory
  // is polled. The variable's value must end in "/", because "new" is joined to it directly.
  std::string delivered;
  RunLoopUntil(
      [&] {
        // With the error code, a "new" directory that cannot be opened counts as empty and is
        // tried again, where the plain form would throw.
        std::error_code ec;
        // The token is sought in the raw file, so its plain ASCII characters must stand there
        // unencoded and unbroken.
        for (const auto& e : std::filesystem::directory_iterator(std::string(maildir) + "new", ec))
          if (ReadWholeFile(e.path().string()).find(token) != std::string::npos) {
            delivered = e.path().string();
            return true;
          }
        return false;
      },
      20000);
  ASSERT_FALSE(delivered.empty()) << "not delivered to " << maildir;
  std::filesystem::copy_file(delivered, ArtifactDir() + "postfix-offer-mail.eml",
                             std::filesystem::copy_options::overwrite_existing);
  const MailCheck m = CheckMail(delivered);
  ASSERT_TRUE(m.ok) << m.raw;
  EXPECT_EQ(m.defects, "");
  EXPECT_EQ(m.to, "jana@test.invalid");
  // The program's text is cp1250 and CheckMail gives UTF-8, so the expected text is converted
  // before the search.
  EXPECT_NE(m.text.find(Cp1250ToUtf8(r.ExtraText + "\n")), std::string::npos) << m.text;
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].name, "cennab.pdf");
  EXPECT_EQ(m.attachments[0].sha256, Sha256Of(MapFilePath(pdf)));
  EXPECT_EQ(m.attachments[0].size, static_cast<long>(FileSize(pdf)));

  // locate gives 0 for text that is absent, so each "> 0" prints 1 when found. Comparing the whole
  // output also fails on a second row for this cost centre.
  const std::string row =
      RunInOfferDatabase("select typ, locate('" + token +
                         "', text) > 0, locate('Čas vygenerovaného emailu', text) > 0 "
                         "from protokol where stredisko = '" +
                         r.CostCentre + "'");
  EXPECT_EQ(row, "email\t1\t1\n");
  // The whole file is compared, so the book must hold this one entry and nothing else, in UTF-8
  // with CR LF.
  EXPECT_EQ(ReadWholeFile(r.AddressBookFile),
            Cp1250ToUtf8("jana@test.invalid;Zemědělské družstvo Úhřetice;"
                         "Zemědělské družstvo Úhřetice\r\n"));
}
