// The offer by e-mail against the scripted aiosmtpd server
// (tests/net/smtp_server.py): what arrives as Python's email package reads
// it, the busy window while it goes, the address book, the protocol row as
// the mariadb client reads it, and every way a mail can fail to go whole.

#include "app/offer_mail.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "app/address_book.h"
#include "app/busy_window.h"
#include "db/components/connection.h"
#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/label.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "tests/app/offer_out/offer_support.h"
#include "tests/export/external_tools.h"
#include "tests/net/smtp_test_support.h"

namespace {

const std::string kExtra = "Dodání do pátku, platba převodem.\r\nS pozdravem Jiří Žák";

class OfferMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_OFFER_DB();
    server_ = std::make_unique<PythonSmtpServer>(dir_.Path());
    ASSERT_TRUE(server_->Started()) << "the aiosmtpd test server did not start";
    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(main_);
    app_->CreateForm(pracuji);
    main_->Show();
    connection_ = ConnectOfferDatabase();

    pdf_ = dir_.Path() + "cennab.PDF";
    std::string bytes = "%PDF-1.4\n";
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 37) & 0xFF);
    std::ofstream(pdf_, std::ios::binary) << bytes;
    ini_ = dir_.Path() + "vtervan.ini";
    std::ofstream(ini_) << "[TServisni]\nScEdit9_text=127.0.0.1\n"
                        << "ScEdit10_text=nabidky@tervan.test\nScCheckBox3_checked=False\n";
  }
  void TearDown() override {
    connection_.reset();
    delete app_;
    pracuji = nullptr;
  }

  TOfferMailRequest Request(const std::string& addresses, const std::string& centre) {
    TOfferMailRequest r;
    r.Connection = connection_.get();
    r.PcNumber = "07";
    r.CostCentre = centre;
    r.Addresses = addresses;
    r.Customer = "AGRO Čechy a.s.";
    r.ExtraText = kExtra;
    r.PdfFile = pdf_;
    r.AddressBookFile = dir_.Path() + "emailadr.txt";
    r.ServiceIniFile = ini_;
    r.Port = server_->PortText();
    r.Timeout = 3;
    return r;
  }

  // The cost centre's protocol rows, CR and LF shown as "|".
  std::string Protocol(const std::string& centre) {
    return RunInOfferDatabase(
        "select replace(replace(text, char(13), ''), char(10), '|') from protokol "
        "where stredisko = '" +
        centre + "' and typ = 'email'");
  }

  ScratchDir dir_;
  std::unique_ptr<PythonSmtpServer> server_;
  TApplication* app_ = nullptr;
  TForm* main_ = nullptr;
  std::unique_ptr<TDbConnection> connection_;
  std::string pdf_, ini_;
};

}  // namespace

// Two recipients get one message whole: the PDF byte for byte, the Czech
// extra text, both in To; the busy window names the first while the mail
// goes; the address book learns the field; the cost centre's first sending
// makes its protocol row and the second appends to it.
TEST_F(OfferMailTest, SendsTheOfferWholeAndRecordsIt) {
  std::string busyText;
  bool busyShown = false;
  TOfferMailRequest r = Request("jana@firma.test;petr@osiva.test", "41");
  r.OnDisplay = [&](TObject*, const std::string&) {
    if (busyText.empty()) {
      busyText = pracuji->Label1->Caption();
      busyShown = pracuji->Visible();
      FlushWindows();
      dynamic_cast<THeadlessBackend&>(GetScreenBackend())
          .Capture()
          .SaveToFile(ArtifactDir() + "offer_mail_busy.png");
    }
  };
  const TOfferMailResult result = SendOfferMail(r);
  EXPECT_EQ(result.Outcome, omSent) << result.Message;
  EXPECT_EQ(result.Message, "E-mail úspěšně odeslán!");
  EXPECT_TRUE(result.Information);
  EXPECT_EQ(busyText, "Odesílám email pro:\rjana@firma.test");
  EXPECT_TRUE(busyShown);
  EXPECT_FALSE(pracuji->Visible());

  ASSERT_EQ(server_->MessageCount(), 1);
  EXPECT_NE(
      ReadWholeFile(dir_.Path() + "1.json").find("[\"jana@firma.test\", \"petr@osiva.test\"]"),
      std::string::npos);
  const MailCheck m = CheckMail(server_->MessageFile(1));
  ASSERT_TRUE(m.ok) << m.raw;
  EXPECT_EQ(m.defects, "");
  EXPECT_EQ(m.textCharset, "utf-8") << "the Czech text declared in a charset that holds it";
  EXPECT_EQ(m.subject, "Cenova nabidka ");
  EXPECT_EQ(m.from, "nabidky@tervan.test");
  EXPECT_EQ(m.to, "jana@firma.test, petr@osiva.test");
  EXPECT_EQ(
      m.text.rfind(Cp1250ToUtf8("V priloze cenova nabidka a kalkulace smesi.\n\n"
                                "Dodání do pátku, platba převodem.\nS pozdravem Jiří Žák\n\n\n\n"
                                "Generovano system Tervan05 - "),
                   0),
      0u)
      << m.text;
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].name, "cennab.pdf");
  EXPECT_EQ(m.attachments[0].sha256, Sha256Of(MapFilePath(pdf_)));

  EXPECT_TRUE(result.Remembered);
  EXPECT_EQ(LoadAddressBook(r.AddressBookFile),
            (std::vector<std::string>{
                "jana@firma.test;petr@osiva.test;AGRO Čechy a.s.;AGRO Čechy a.s."}));

  const std::string first = Protocol("41");
  EXPECT_NE(first.find("Protokol odeslání jednotlivého emailu ze dne: "), std::string::npos)
      << first;
  EXPECT_NE(first.find("|Číslo PC: 07, středisko: 41|--------------------|Odesílání emailu pro: "
                       "jana@firma.test;petr@osiva.test, obsah:|Cenova nabidka smesi||"
                       "Dodání do pátku, platba převodem.|S pozdravem Jiří Žák|"
                       "Čas vygenerovaného emailu: "),
            std::string::npos)
      << first;
  EXPECT_EQ(first.substr(first.size() - 25), "|--------------------| |\n");

  // The second sending appends; the address book keeps one entry.
  EXPECT_EQ(SendOfferMail(r).Outcome, omSent);
  const std::string both = Protocol("41");
  EXPECT_EQ(Lines(both).size(), 1u) << "one row per cost centre";
  EXPECT_EQ(both.substr(0, first.size() - 1), first.substr(0, first.size() - 1));
  EXPECT_EQ(both.size(), 2 * first.size() - 1);
  EXPECT_EQ(LoadAddressBook(r.AddressBookFile).size(), 1u);
}

// Each way a mail does not go whole: the right message (in Czech what
// happened, the client's line after it as the detail), the failure in the
// protocol, and never the success message.
TEST_F(OfferMailTest, AMailThatDidNotGoWholeIsReportedAndRecordedAsSuch) {
  struct Case {
    const char* name;
    const char* addresses;
    const char* signOn;
    std::string port;
    TOfferMailOutcome outcome;
    const char* message;  // the start of the message
    const char* detail;   // after "Podrobnosti: " (a socket error in Czech)
    int stored;           // messages the server stored by then
  };
  const std::string server = "CHYBA při odesílání e-mailu!\rPoštovní server 127.0.0.1 ";
  const Case cases[] = {
      {"refused recipient", "jana@firma.test;bad.petr@osiva.test;eva@osiva.test", "", "", omPartly,
       "CHYBA při odesílání e-mailu!\rE-mail odeslán jen pro: jana@firma.test, eva@osiva.test; "
       "neodeslán pro: bad.petr@osiva.test (550 5.1.1 <bad.petr@osiva.test>: No such user here)",
       "", 1},
      {"every recipient refused", "bad1@firma.test;bad2@osiva.test", "", "", omFailed,
       "e-mail nepřevzal.", "550 5.1.1 <bad1@firma.test>", 0},
      {"refused DATA", "jana@firma.test", "nodata", "", omFailed, "e-mail nepřevzal.",
       "554 5.5.1 Transaction failed", 0},
      {"dropped connection", "jana@firma.test", "hangup", "", omFailed, "ukončil spojení", "", 0},
      {"stalled server", "jana@firma.test", "stall", "", omFailed, "neodpověděl včas.",
       "426 Timeout", 0},
      {"no server", "jana@firma.test", "", "1", omFailed, "odmítl spojení",
       "Spojení bylo odmítnuto (ECONNREFUSED)", 0},
  };
  int centre = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cc = std::to_string(++centre);
    TOfferMailRequest r = Request(c.addresses, cc);
    r.SignOn = c.signOn;
    if (!c.port.empty()) r.Port = c.port;
    const int before = server_->MessageCount();
    const TOfferMailResult result = SendOfferMail(r);
    EXPECT_EQ(result.Outcome, c.outcome);
    EXPECT_FALSE(result.Information);
    const std::string start = c.outcome == omPartly ? std::string(c.message)
                              : *c.message          ? server + c.message
                                                    : "CHYBA při odesílání e-mailu!\r";
    EXPECT_EQ(result.Message.rfind(start, 0), 0u) << result.Message;
    if (*c.detail) {
      EXPECT_NE(result.Message.find(std::string("Podrobnosti: ") + c.detail), std::string::npos)
          << result.Message;
    }
    EXPECT_EQ(result.Message.find("úspěšně"), std::string::npos);
    EXPECT_EQ(server_->MessageCount() - before, c.stored);
    const std::string protocol = Protocol(cc);
    EXPECT_NE(protocol.find("|CHYBA při odesílání emailu!|"), std::string::npos) << protocol;
    EXPECT_EQ(protocol.find("Čas vygenerovaného emailu"), std::string::npos) << protocol;
    EXPECT_FALSE(pracuji->Visible());
  }
}

// Addresses with Czech letters: a domain goes out in its IDNA form and the
// mail arrives there; a local part cannot go to this server (it offers no
// SMTPUTF8): nothing goes to anybody, the program says in Czech that the
// address cannot be used (never that the mail went out), and the protocol
// records the failure.
TEST_F(OfferMailTest, AnAddressGoesOutAsWrittenOrNotAtAll) {
  const TOfferMailResult local = SendOfferMail(Request("nákup@agro-brtnice.example", "63"));
  EXPECT_EQ(local.Outcome, omNotSent);
  EXPECT_EQ(local.Message.rfind("E-mail nebyl odeslán!\rAdresu nákup@agro-brtnice.example nelze "
                                "použít: poštovní server nepřijímá adresy s písmeny s diakritikou",
                                0),
            0u)
      << local.Message;
  EXPECT_EQ(local.Message.find("úspěšně"), std::string::npos);
  EXPECT_EQ(server_->MessageCount(), 0);
  EXPECT_FALSE(server_->HasEvent({"\"rcpt\""})) << "an address went out";
  EXPECT_NE(Protocol("63").find("|CHYBA při odesílání emailu!|"), std::string::npos);

  const TOfferMailResult domain = SendOfferMail(Request("info@osiva-žďár.example", "64"));
  EXPECT_EQ(domain.Outcome, omSent) << domain.Message;
  EXPECT_EQ(domain.Message, "E-mail úspěšně odeslán!");
  EXPECT_EQ(server_->MessageCount(), 1);
  EXPECT_TRUE(server_->HasEvent({"\"rcpt\"", "info@xn--osiva-r-mwa72b30b.example"}))
      << server_->Received();
}

// Refused before anything goes: no address, or an item that is no address
// (wherever it stands); nothing reaches the server and no protocol is
// written.
TEST_F(OfferMailTest, RefusesAFieldWithAnItemThatIsNoAddress) {
  for (const char* field : {"", "novak;jana@firma.test", "jana@firma.test;novak"}) {
    SCOPED_TRACE(field);
    const TOfferMailResult result = SendOfferMail(Request(field, "60"));
    EXPECT_EQ(result.Outcome, omNotSent);
    EXPECT_EQ(result.Message, *field ? "Chybná e-mail adresa: novak\rE-mail nebyl odeslán!"
                                     : "Není uvedena e-mail adresa!");
  }
  RunLoopUntil([] { return false; }, 200);
  EXPECT_TRUE(server_->Events().empty());
  EXPECT_EQ(Protocol("60"), "");
}

// A PDF that is not there: nothing is delivered, the failure names the
// file, and the protocol records it.
TEST_F(OfferMailTest, AMissingPdfFailsTheSendingAndIsRecorded) {
  TOfferMailRequest r = Request("jana@firma.test", "61");
  r.PdfFile = dir_.Path() + "chybi.PDF";
  const TOfferMailResult result = SendOfferMail(r);
  EXPECT_EQ(result.Outcome, omFailed);
  EXPECT_NE(result.Message.find("chybi.pdf"), std::string::npos) << result.Message;
  EXPECT_EQ(server_->MessageCount(), 0);
  EXPECT_NE(Protocol("61").find("CHYBA při odesílání emailu!"), std::string::npos);
}

// The protocol's values are bound: a cost centre with a quote, a
// backslash and a ";" is stored as it is; lines other programs wrote into
// the row stay before the new ones; a failing protocol write is reported
// beside the mail's result.
TEST_F(OfferMailTest, TheProtocolIsAppendedByTheServerWithItsValuesBound) {
  const std::string odd = "9\"\\;";
  AppendMailProtocol(connection_.get(), odd, "první\r\n");
  RunInOfferDatabase(
      "update protokol set text = concat(text, 'cizí\\r\\n') where stredisko = '9\"\\\\;'");
  AppendMailProtocol(connection_.get(), odd, "druhá\r\n");
  EXPECT_EQ(
      RunInOfferDatabase("select count(*), replace(replace(text, char(13), ''), char(10), '|') "
                         "from protokol where stredisko = '9\"\\\\;'"),
      "1\tprvní|cizí|druhá|\n");

  RunInOfferDatabase("rename table protokol to protokol_x");
  const TOfferMailResult result = SendOfferMail(Request("jana@firma.test", "62"));
  RunInOfferDatabase("rename table protokol_x to protokol");
  EXPECT_EQ(result.Outcome, omSent);
  EXPECT_FALSE(result.ProtocolError.empty());
  EXPECT_EQ(
      result.Message.rfind("E-mail úspěšně odeslán!\r\rZápis do evidence emailů se nezdařil:\r", 0),
      0u)
      << result.Message;
  EXPECT_FALSE(pracuji->Visible());
}
