// The offer handed to the desktop's mail client: a stand-in xdg-email on
// PATH records the arguments it gets (the subject, the text, the PDF and
// the recipients), answers as a desktop without a mail client does, or is
// missing altogether.

#include "app/offer_mail_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/rtl/code_page.h"
#include "tests/export/external_tools.h"

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

class MailClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = dir_.Path() + "bin/";
    RunCommand("mkdir -p " + ShellQuote(bin_) + " " + ShellQuote(dir_.Path() + "empty"));
    // The stand-in writes its display and each argument on a line of its own
    // and ends with the status in XDG_EMAIL_STATUS (xdg-email's 3: no tool
    // to open a mail with).
    const std::string script = bin_ + "xdg-email";
    std::ofstream(script)
        << "#!/bin/sh\n"
        << "{ echo \"DISPLAY=$DISPLAY\"; for a in \"$@\"; do echo \"$a\"; done; } > "
        << ShellQuote(dir_.Path() + "args.txt") << "\n"
        << "exit ${XDG_EMAIL_STATUS:-0}\n";
    chmod(script.c_str(), 0755);
    pdf_ = dir_.Path() + "nabmxv.PDF";
    std::ofstream(pdf_) << "%PDF-1.4\n";
    ini_ = dir_.Path() + "vtervan.ini";
    std::ofstream(ini_) << "[TServisni]\nScEdit7_text=obchod@tervan.test\n";
  }

  std::string Args() { return ReadWholeFile(dir_.Path() + "args.txt"); }

  ScratchDir dir_;
  std::string bin_, pdf_, ini_;
};

}  // namespace

// The compose window gets the subject, the text, the PDF written by the
// export (named in any case) and each address of the field as a recipient,
// on the user's display.
TEST_F(MailClientTest, HandsTheSubjectTextPdfAndRecipientsToTheMailClient) {
  const char* display = std::getenv("MX_TEST_DISPLAY");
  ScopedEnv path("PATH", bin_ + ":/usr/bin:/bin");
  ScopedEnv x("DISPLAY", display ? display : ":0");
  const TMailClientResult result =
      HandOfferToMailClient(pdf_, "jana@firma.test;petr@osiva.test", ini_);
  EXPECT_EQ(result.Code, 0);
  EXPECT_EQ(result.Message, "");
  EXPECT_EQ(Args(), Cp1250ToUtf8("DISPLAY=" + std::string(display ? display : ":0") +
                                 "\n--utf8\n--subject\nCenová nabídka\n--body\n"
                                 "V příloze cenová nabídka směsi - generováno systémem Tervan\n"
                                 "--attach\n" +
                                 pdf_ + "\njana@firma.test\npetr@osiva.test\n"));

  // An empty field opens the compose window without recipients.
  EXPECT_EQ(HandOfferToMailClient(pdf_, "", ini_).Code, 0);
  EXPECT_EQ(Args().substr(Args().size() - pdf_.size() - 1), pdf_ + "\n");
}

// What the user is told: no hand-off on the machine, no mail client set
// up, an offer file that is gone.
TEST_F(MailClientTest, SaysClearlyWhyTheMailClientDidNotTakeTheOffer) {
  {
    ScopedEnv path("PATH", dir_.Path() + "empty");
    const TMailClientResult result = HandOfferToMailClient(pdf_, "jana@firma.test", ini_);
    EXPECT_EQ(result.Code, -1);
    EXPECT_EQ(result.Message,
              "Chyba při odesílání e-mailu!\rNa tomto počítači není nastaveno předání pošty "
              "poštovnímu klientovi (chybí program xdg-email, balíček xdg-utils).");
  }
  ScopedEnv path("PATH", bin_ + ":/usr/bin:/bin");
  {
    ScopedEnv status("XDG_EMAIL_STATUS", "3");
    const TMailClientResult result = HandOfferToMailClient(pdf_, "jana@firma.test", ini_);
    EXPECT_NE(result.Code, 0);
    EXPECT_EQ(result.Message,
              "Chyba při odesílání e-mailu!\rPoštovní klient není nastaven nebo zprávu nepřevzal.");
  }
  const std::string gone = dir_.Path() + "jina.PDF";
  const TMailClientResult result = HandOfferToMailClient(gone, "jana@firma.test", ini_);
  EXPECT_EQ(result.Message, "Chyba při odesílání e-mailu!\rSoubor nabídky nelze přiložit: " +
                                dir_.Path() + "jina.pdf");
}
