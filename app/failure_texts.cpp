/*
 * Turns the reasons and error numbers of the print engine, the mail client and the file system
 * into Czech messages that also tell the user what to do next. The functions after the unnamed
 * namespace pick a message by the start of the reason, by a socket number or by an errno value,
 * and mostly hand it to WithDetail, which appends the reason. The helpers inside the namespace put
 * that reason into Czech. Nothing changeable is kept between calls, so their order is free. The
 * matching rests on the exact English wording, so a reworded reason falls through to the general
 * message.
 */
#include "app/failure_texts.h"

#include <cerrno>
#include <cstdlib>

#include "net/mail_address.h"
#include "platform/data/db_error.h"
#include "platform/net/winsock.h"
#include "platform/report/rp_printer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/safe_file.h"

namespace {

// With position 0 rfind can match only at the very start, so a long text is not searched further.
// A text shorter than the prefix, the empty one included, gives false.
bool StartsWith(const std::string& Text, const char* Prefix) { return Text.rfind(Prefix, 0) == 0; }

// The number of "(Winsock error #N)" in a client's error line, 0 without one.
int WinsockNumber(const std::string& Error) {
  const std::size_t at = Error.find("(Winsock error #");
  // The marker is 16 characters long, so at + 16 is the first digit, and atoi stops at the closing
  // parenthesis: "(Winsock error #10061)" gives 10061. A marker without digits also gives 0, which
  // MailFailureText takes as no socket error.
  return at == std::string::npos ? 0 : std::atoi(Error.c_str() + at + 16);
}

// The system's reason for a failed network call in Czech, with the name
// the system gives the error; the internet clients' lines carry it as a
// number of the socket interface.
std::string SocketReason(int Number) {
  switch (Number) {
    case WSAECONNREFUSED: return "Spojení bylo odmítnuto (ECONNREFUSED)";
    case WSAETIMEDOUT: return "Vypršel čas pro navázání spojení (ETIMEDOUT)";
    case WSAECONNRESET: return "Spojení bylo zrušeno druhou stranou (ECONNRESET)";
    case WSAECONNABORTED: return "Spojení bylo přerušeno (ECONNABORTED)";
    case WSAENETDOWN: return "Síť není v provozu (ENETDOWN)";
    case WSAENETUNREACH: return "Síť není dosažitelná (ENETUNREACH)";
    case WSAEHOSTDOWN: return "Počítač není v provozu (EHOSTDOWN)";
    case WSAEHOSTUNREACH: return "K počítači nevede žádná cesta (EHOSTUNREACH)";
    case WSAEADDRNOTAVAIL: return "Požadovanou adresu nelze použít (EADDRNOTAVAIL)";
    case WSAENOTCONN: return "Spojení není navázáno (ENOTCONN)";
    // These last four numbers come from looking up the host name, not from the connection, so the
    // names shown are those getaddrinfo uses.
    case WSAHOST_NOT_FOUND: return "Název počítače nebyl nalezen (EAI_NONAME)";
    case WSATRY_AGAIN: return "Název počítače teď nelze přeložit, zkuste to později (EAI_AGAIN)";
    case WSANO_RECOVERY: return "Při překladu názvu počítače nastala chyba (EAI_FAIL)";
    case WSANO_DATA: return "K názvu počítače není žádná adresa (EAI_NODATA)";
    // An unlisted number stays in the text, so the user can still report it.
    default: return "Chyba síťového spojení č. " + std::to_string(Number);
  }
}

// A detail whose line ends in "(Winsock error #N)" (a client's reply line
// made of a socket error: "500 Connection refused (Winsock error #10061)")
// says the system's reason in Czech in that line's place.
std::string SystemReasonInCzech(const std::string& Detail) {
  const std::size_t at = Detail.find("(Winsock error #");
  if (at == std::string::npos) return Detail;
  const std::size_t close = Detail.find(')', at);
  // An unclosed marker leaves the detail as it came, since the end of the part to replace is
  // unknown.
  if (close == std::string::npos) return Detail;
  const std::size_t lineStart = Detail.rfind('\n', at);
  // Only the marker's own line is replaced, from its start to the closing parenthesis. In "A\n500
  // Connection refused (Winsock error #10061)" the marker's line starts at 2, so "A\n" stays and
  // the rest becomes the Czech reason. Without a line break before the marker the replacement
  // starts at 0.
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  return Detail.substr(0, from) + SocketReason(WinsockNumber(Detail)) + Detail.substr(close + 1);
}

// The system's reason for a failed file call in Czech, with the name the
// system gives it.
std::string FileReason(int Error) {
  switch (Error) {
    case EEXIST: return "Soubor již existuje (EEXIST)";
    case EACCES: return "Přístup odepřen (EACCES)";
    case EPERM: return "Operace není povolena (EPERM)";
    case EROFS: return "Systém souborů je pouze pro čtení (EROFS)";
    case ENAMETOOLONG: return "Název souboru je příliš dlouhý (ENAMETOOLONG)";
    case ENOENT: return "Soubor nebo složka neexistuje (ENOENT)";
    case ENOSPC: return "Na zařízení není volné místo (ENOSPC)";
    case ENOTDIR: return "Část cesty není složka (ENOTDIR)";
    // Any other number gets the system's own text, which need not be Czech.
    default: return SystemErrorText(Error);
  }
}

// The print scheduler's reason in Czech, from the name of its status that
// the report engine gives in parentheses at the end of its reason
// ("... (server-error-not-accepting-jobs)"), with that name.
std::string SchedulerReason(const std::string& Status) {
  static const struct {
    const char* status;
    const char* czech;
  } reasons[] = {
      {"server-error-not-accepting-jobs", "tiskárna nepřijímá tiskové úlohy"},
      {"server-error-service-unavailable", "tisková služba není dostupná"},
      {"server-error-busy", "tisková služba je přetížená, zkuste to později"},
      {"server-error-internal-error", "vnitřní chyba tiskové služby"},
      {"server-error-printer-is-deactivated", "tiskárna je vypnutá"},
      {"server-error-device-error", "chyba tiskového zařízení"},
      {"server-error-temporary-error", "přechodná chyba tiskové služby"},
      {"client-error-not-found", "tiskárna nebyla nalezena"},
      {"client-error-forbidden", "tisk na tuto tiskárnu není dovolen"},
      {"client-error-not-authenticated", "tisk na tuto tiskárnu vyžaduje přihlášení"},
      {"client-error-not-authorized", "tisk na tuto tiskárnu není dovolen"},
      {"client-error-not-possible", "požadavek nelze provést"},
      {"client-error-gone", "tiskárna už neexistuje"},
      {"client-error-document-format-not-supported", "tiskárna nepřijímá dokumenty tohoto formátu"},
      {"client-error-request-entity-too-large", "dokument je pro tiskovou službu příliš velký"},
      {"client-error-timeout", "tisková služba nedostala dokument včas"},
  };
  // The status must match a table entry exactly; a longer status that merely begins like one goes
  // to the general text below, which still shows its name.
  for (const auto& r : reasons)
    if (Status == r.status) return std::string(r.czech) + " (" + Status + ")";
  return "tisková služba ohlásila chybu (" + Status + ")";
}

// The report engine's reason for a failed print in Czech: what failed and
// the scheduler's reason (SchedulerReason); a reason the engine gives in
// other words stays as given.
std::string PrintReasonInCzech(const std::string& Reason) {
  // These four openings are also tested in PrintFailureText, which chooses the advice while this
  // function makes the detail. A changed wording has to be changed in both.
  if (StartsWith(Reason, "No printer is installed"))
    return "Tisková služba neuvádí žádnou tiskárnu.";
  if (StartsWith(Reason, "No printer is chosen"))
    return "Tisková služba neuvádí žádnou výchozí tiskárnu.";
  if (StartsWith(Reason, "There is no printer number"))
    return "Tiskárna vybraná v programu není mezi tiskárnami, které tisková služba uvádí.";
  if (StartsWith(Reason, "The report has no pages")) return "Sestava nemá žádnou stránku.";
  // "<what failed>: <the scheduler's text> (<status>)"
  std::string what;
  // Stays npos until a step is recognised and its colon found; the check after the loop then
  // returns the reason untouched.
  std::size_t rest = std::string::npos;
  // The first matching prefix wins, so the entry ending in "to the printer" must stand before the
  // shorter "Cannot send the document to ". The other way round, "the printer" would be taken for
  // a printer's name and put into the %s.
  static const struct {
    const char* prefix;
    const char* czech;  // %s: the printer's name as the engine gives it
  } steps[] = {
      {"Cannot start a print job on ", "Tiskovou úlohu pro tiskárnu %s nelze založit"},
      {"Cannot send the document to the printer", "Dokument se nepodařilo odeslat na tiskárnu"},
      {"Cannot send the document to ", "Dokument se nepodařilo odeslat na tiskárnu %s"},
      {"The printer refused the job", "Tisková služba úlohu odmítla"},
  };
  for (const auto& step : steps) {
    if (!StartsWith(Reason, step.prefix)) continue;
    const std::size_t from = std::string(step.prefix).size();
    // The search starts after the prefix, so what lies between the two is the printer's name. For
    // the entries without %s that stretch is not used.
    const std::size_t colon = Reason.find(": ", from);
    if (colon == std::string::npos) break;
    what = step.czech;
    const std::size_t slot = what.find("%s");
    if (slot != std::string::npos) what.replace(slot, 2, Reason.substr(from, colon - from));
    rest = colon + 2;
    break;
  }
  if (rest == std::string::npos) return Reason;
  const std::size_t open = Reason.rfind(" (");
  // The last " (" must lie in the scheduler's part and the reason must end in ")". A parenthesis
  // in the printer's name, before the colon, is thus not taken for a status.
  if (open == std::string::npos || open < rest || Reason.back() != ')') return Reason;
  // The 3 taken off are " (" and the final ")". "Cannot start a print job on Laser: Busy
  // (server-error-busy)" yields the 17 characters "server-error-busy", and the result reads
  // "Tiskovou úlohu pro tiskárnu Laser nelze založit: tisková služba je přetížená, zkuste to
  // později (server-error-busy)."
  return what + ": " + SchedulerReason(Reason.substr(open + 2, Reason.size() - open - 3)) + ".";
}

}  // namespace

// Most messages here are finished by this function, so the socket reason is translated in one
// place. A detail without the marker is appended unchanged.
std::string WithDetail(const std::string& Text, const std::string& Detail) {
  return Detail.empty() ? Text : Text + "\r\n\r\nPodrobnosti: " + SystemReasonInCzech(Detail);
}

// An empty reason matches no opening, so it gives the general advice, and WithDetail then adds no
// detail.
std::string PrintFailureText(const std::string& Reason) {
  std::string text;
  if (StartsWith(Reason, "No printer is installed"))
    text =
        "Tisk se nezdařil: v počítači není nainstalována žádná tiskárna.\r\nNainstalujte tiskárnu "
        "(nebo požádejte správce počítače) a tisk opakujte.";
  else if (StartsWith(Reason, "No printer is chosen"))
    text =
        "Tisk se nezdařil: není vybrána tiskárna a žádná není nastavena jako výchozí.\r\n"
        "Nastavte výchozí tiskárnu a tisk opakujte.";
  else if (StartsWith(Reason, "There is no printer number"))
    text =
        "Tisk se nezdařil: vybraná tiskárna už není nainstalována.\r\nVyberte jinou tiskárnu a "
        "tisk opakujte.";
  else if (StartsWith(Reason, "The report has no pages"))
    text = "Tisk se nezdařil: sestava nemá žádnou stránku k tisku.";
  else if (StartsWith(Reason, "Cannot start a print job") ||
           StartsWith(Reason, "Cannot send the document") ||
           StartsWith(Reason, "The printer refused the job"))
    text =
        "Tisk se nezdařil: tiskárna nebo tisková služba úlohu nepřijala.\r\nZkontrolujte "
        "tiskárnu a tisk opakujte.";
  else
    text = "Tisk se nezdařil.\r\nZkontrolujte tiskárnu a tisk opakujte.";
  return WithDetail(text, PrintReasonInCzech(Reason));
}

std::string MailFailureText(const std::string& Host, const std::string& Error) {
  if (Host.empty())
    return WithDetail(
        "V nastavení programu není uveden poštovní server.\r\nDoplňte ho (servisní nastavení "
        "programu) a odeslání opakujte.",
        Error);
  const std::string server = "Poštovní server " + Host;
  std::string text;
  // The socket number is judged before the reply code, because a line such as "500 Connection
  // refused (Winsock error #10061)" carries a code that says less than the number does.
  switch (WinsockNumber(Error)) {
    case WSAECONNREFUSED:
      text = server +
             " odmítl spojení: na zadané adrese žádný poštovní server neběží.\r\nZkontrolujte "
             "adresu poštovního serveru v nastavení programu a zda server běží, a odeslání "
             "opakujte.";
      break;
    case WSAHOST_NOT_FOUND:
    case WSATRY_AGAIN:
    case WSANO_RECOVERY:
    case WSANO_DATA:
      text = server +
             " nebyl nalezen.\r\nZkontrolujte adresu poštovního serveru v nastavení programu "
             "a připojení k síti.";
      break;
    case WSAETIMEDOUT:
      text = server +
             " neodpověděl včas.\r\nZkontrolujte připojení k síti a běh serveru a odeslání "
             "opakujte.";
      break;
    case WSAENETDOWN:
    case WSAENETUNREACH:
    case WSAEHOSTDOWN:
    case WSAEHOSTUNREACH:
      text = server +
             " není ze sítě dosažitelný.\r\nZkontrolujte připojení k síti a odeslání "
             "opakujte.";
      break;
    // No socket number: text stays empty, which sends the error on to the tests of the reply code
    // below.
    case 0:
      break;
    default:
      text = "Spojení s poštovním serverem " + Host +
             " selhalo.\r\nZkontrolujte připojení k síti a odeslání opakujte.";
  }
  if (!text.empty()) return WithDetail(text, Error);
  // From here the line is judged by its opening. The two 500 replies are matched with their words,
  // as the code alone does not tell them apart; the login refusals need only their number.
  if (StartsWith(Error, "426 Timeout") || StartsWith(Error, "426 Operation not over"))
    text = server +
           " neodpověděl včas.\r\nZkontrolujte připojení k síti a běh serveru a odeslání "
           "opakujte.";
  else if (StartsWith(Error, "530") || StartsWith(Error, "534") || StartsWith(Error, "535"))
    text = server +
           " odmítl přihlášení.\r\nZkontrolujte jméno a heslo pro poštovní server v nastavení "
           "programu.";
  else if (StartsWith(Error, "500 Connection closed"))
    text = server + " ukončil spojení dřív, než e-mail převzal.\r\nOdeslání opakujte.";
  else if (StartsWith(Error, "500 Not connected"))
    text = "Spojení s poštovním serverem " + Host +
           " se nepodařilo navázat.\r\nZkontrolujte připojení k síti a odeslání opakujte.";
  else
    text = server +
           " e-mail nepřevzal.\r\nZkontrolujte adresy a nastavení poštovního serveru a "
           "odeslání opakujte.";
  return WithDetail(text, Error);
}

// Only two causes are told apart: when LocalPartNeedsUtf8 does not hold, the domain is named as
// the cause, whatever the error line says.
std::string UnusableAddressText(const std::string& Address, const std::string& Error) {
  const std::string text =
      LocalPartNeedsUtf8(Address)
          ? "Adresu " + Address +
                " nelze použít: poštovní server nepřijímá adresy s písmeny s diakritikou před "
                "znakem @.\r\nZjistěte u adresáta adresu bez diakritiky a odeslání opakujte."
          : "Adresu " + Address +
                " nelze použít: její část za znakem @ není platný název domény.\r\nOpravte "
                "adresu a odeslání opakujte.";
  return WithDetail(text, Error);
}

std::string FolderFailureText(const std::string& Name, int Error) {
  const std::string folder = "Složku \"" + Name + "\"";
  // Tested before the error number, since the name itself explains the failure; a system reason
  // would add nothing, so no detail follows.
  if (Name.find('/') != std::string::npos)
    return folder +
           " nelze vytvořit: název složky nesmí obsahovat znak \"/\".\r\nZadejte název bez "
           "lomítka; složku ve složce založíte postupně, jednu po druhé.";
  if (Error == EEXIST)
    return WithDetail("Složka \"" + Name +
                          "\" už existuje.\r\nZvolte jiný název, nebo vyberte existující složku.",
                      FileReason(Error));
  if (Error == EACCES || Error == EPERM || Error == EROFS)
    return WithDetail(folder +
                          " nelze vytvořit: do této složky nemáte právo zapisovat.\r\nVyberte "
                          "jinou složku.",
                      FileReason(Error));
  if (Error == ENAMETOOLONG)
    return WithDetail(folder + " nelze vytvořit: název je příliš dlouhý.\r\nZvolte kratší název.",
                      FileReason(Error));
  // Error 0 means there is no system reason to show, so the detail is left out.
  return WithDetail(folder + " se nepodařilo vytvořit.\r\nZvolte jiný název nebo jinou složku.",
                    Error ? FileReason(Error) : std::string());
}

// Tells errors apart by their dynamic type, so E must arrive by reference to the original object.
// Print errors get the full advice, database errors a Czech heading, and others their own message
// unchanged.
std::string ProgramErrorText(const Exception& E) {
  if (dynamic_cast<const ERpPrintError*>(&E)) return PrintFailureText(E.Message());
  if (dynamic_cast<const EDatabaseError*>(&E)) return "Chyba databáze:\r\n" + E.Message();
  return E.Message();
}
