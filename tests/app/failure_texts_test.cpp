// What the program says when a printer, the mail server or a new folder
// fails: the Czech text that fits the library's reason, with that reason
// after it as the detail (the system's reason of a failed network or file
// call, or the print scheduler's, in Czech, with the system's name of the
// error).

#include "app/failure_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/report/rp_printer.h"

namespace {

// The expected strings are plain pointers, so they must outlive the case, as string literals do.
// An empty detail has to be "" and not null, because Check reads its first character.
struct TextCase {
  std::string said;    // the whole text
  const char* begins;  // how it begins
  const char* detail;  // the detail after "Podrobnosti: " ("" : none)
};

// Compares the start and the detail of a text but not what lies between them, so a case may give
// only the opening words of a sentence, as the refused mail connection does.
void Check(const TextCase& c) {
  EXPECT_EQ(c.said.rfind(c.begins, 0), 0u) << c.said;
  const std::size_t at = c.said.find("\r\n\r\nPodrobnosti: ");
  // An empty detail is a claim of its own: the separator must be absent altogether, not merely
  // followed by nothing.
  if (!*c.detail) {
    EXPECT_EQ(at, std::string::npos) << c.said;
    return;
  }
  // A fatal check, since npos + 17 would wrap round to 16 and the next line would compare from the
  // middle of the sentence, or throw on a shorter text. It leaves only Check, so the remaining
  // cases still run.
  ASSERT_NE(at, std::string::npos) << c.said;
  // The separator is 17 bytes: four for the two line ends and 13 for "Podrobnosti: ". The
  // comparison runs to the end of the text, so nothing may follow the detail.
  EXPECT_EQ(c.said.substr(at + 17), c.detail);
}

TEST(FailureTextsTest, EachReasonGetsItsCzechTextWithTheReasonAsDetail) {
  // The texts are built here, before the first check, so an exception from one of these calls ends
  // the test with no case compared. The print cases pair a library message with a scheduler code
  // in brackets, and the expected detail follows the code: "No such file or directory" with
  // server-error-service-unavailable must read as a service that is not available. Mail replies
  // such as "426 Timeout" are expected back unchanged as the detail.
  const TextCase cases[] = {
      {PrintFailureText("No printer is installed"),
       "Tisk se nezdařil: v počítači není nainstalována žádná tiskárna.",
       "Tisková služba neuvádí žádnou tiskárnu."},
      {PrintFailureText("There is no printer number 3 (2 are installed)"),
       "Tisk se nezdařil: vybraná tiskárna už není nainstalována.",
       "Tiskárna vybraná v programu není mezi tiskárnami, které tisková služba uvádí."},
      {PrintFailureText("The printer refused the job: Printer busy (server-error-busy)"),
       "Tisk se nezdařil: tiskárna nebo tisková služba úlohu nepřijala.",
       "Tisková služba úlohu odmítla: tisková služba je přetížená, zkuste to později "
       "(server-error-busy)."},
      {PrintFailureText("Cannot start a print job on \"Kancelář\": Destination \"Kancelář\" is "
                        "not accepting jobs. (server-error-not-accepting-jobs)"),
       "Tisk se nezdařil: tiskárna nebo tisková služba úlohu nepřijala.",
       "Tiskovou úlohu pro tiskárnu \"Kancelář\" nelze založit: tiskárna nepřijímá tiskové "
       "úlohy (server-error-not-accepting-jobs)."},
      {PrintFailureText("Cannot send the document to \"P\": No such file or directory "
                        "(server-error-service-unavailable)"),
       "Tisk se nezdařil: tiskárna nebo tisková služba úlohu nepřijala.",
       "Dokument se nepodařilo odeslat na tiskárnu \"P\": tisková služba není dostupná "
       "(server-error-service-unavailable)."},
      {MailFailureText("smtp.firma.cz", "500 Connection refused (Winsock error #10061)"),
       "Poštovní server smtp.firma.cz odmítl spojení", "Spojení bylo odmítnuto (ECONNREFUSED)"},
      {MailFailureText("smtp.firma.cz", "426 Timeout"),
       "Poštovní server smtp.firma.cz neodpověděl včas.", "426 Timeout"},
      {MailFailureText("posta.nikde", "500 Host not found (Winsock error #11001)"),
       "Poštovní server posta.nikde nebyl nalezen.", "Název počítače nebyl nalezen (EAI_NONAME)"},
      {MailFailureText("smtp.firma.cz", "535 5.7.8 Authentication failed"),
       "Poštovní server smtp.firma.cz odmítl přihlášení.", "535 5.7.8 Authentication failed"},
      {MailFailureText("", "500 Not connected"),
       "V nastavení programu není uveden poštovní server.", "500 Not connected"},
      {UnusableAddressText("nákup@agro.example", "600 Address cannot be used as written: x"),
       "Adresu nákup@agro.example nelze použít: poštovní server nepřijímá adresy s písmeny s "
       "diakritikou před znakem @.",
       "600 Address cannot be used as written: x"},
      {UnusableAddressText("info@osiva..example", "600 x"),
       "Adresu info@osiva..example nelze použít: její část za znakem @ není platný název domény.",
       "600 x"},
      {FolderFailureText("nabídky/2026", EINVAL),
       "Složku \"nabídky/2026\" nelze vytvořit: název složky nesmí obsahovat znak \"/\".", ""},
      {FolderFailureText("nabídky", EEXIST), "Složka \"nabídky\" už existuje.",
       "Soubor již existuje (EEXIST)"},
      {FolderFailureText("nabídky", EACCES),
       "Složku \"nabídky\" nelze vytvořit: do této složky nemáte právo zapisovat.",
       "Přístup odepřen (EACCES)"},
  };
  for (const TextCase& c : cases) {
    // Failures are reported at lines inside Check, which the cases share; the expected beginning
    // tells which case failed.
    SCOPED_TRACE(c.begins);
    Check(c);
  }
  // Errors that escape a command: a print failure in Czech, others as raised.
  EXPECT_EQ(ProgramErrorText(ERpPrintError("No printer is installed")),
            PrintFailureText("No printer is installed"));
  // The whole text is compared, so a plain exception must gain neither an introduction nor a
  // detail.
  EXPECT_EQ(ProgramErrorText(Exception("Záporné procento! Nelze pokračovat!")),
            "Záporné procento! Nelze pokračovat!");
}

}  // namespace
