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

bool StartsWith(const std::string& Text, const char* Prefix) { return Text.rfind(Prefix, 0) == 0; }

// The number of "(Winsock error #N)" in a client's error line, 0 without one.
int WinsockNumber(const std::string& Error) {
  const std::size_t at = Error.find("(Winsock error #");
  return at == std::string::npos ? 0 : std::atoi(Error.c_str() + at + 16);
}

}  // namespace

std::string WithDetail(const std::string& Text, const std::string& Detail) {
  return Detail.empty() ? Text : Text + "\r\n\r\nPodrobnosti: " + Detail;
}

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
  return WithDetail(text, Reason);
}

std::string MailFailureText(const std::string& Host, const std::string& Error) {
  if (Host.empty())
    return WithDetail(
        "V nastavení programu není uveden poštovní server.\r\nDoplňte ho (servisní nastavení "
        "programu) a odeslání opakujte.",
        Error);
  const std::string server = "Poštovní server " + Host;
  std::string text;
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
    case 0:
      break;
    default:
      text = "Spojení s poštovním serverem " + Host +
             " selhalo.\r\nZkontrolujte připojení k síti a odeslání opakujte.";
  }
  if (!text.empty()) return WithDetail(text, Error);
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
  if (Name.find('/') != std::string::npos)
    return folder +
           " nelze vytvořit: název složky nesmí obsahovat znak \"/\".\r\nZadejte název bez "
           "lomítka; složku ve složce založíte postupně, jednu po druhé.";
  if (Error == EEXIST)
    return WithDetail("Složka \"" + Name +
                          "\" už existuje.\r\nZvolte jiný název, nebo vyberte existující složku.",
                      SystemErrorText(Error));
  if (Error == EACCES || Error == EPERM || Error == EROFS)
    return WithDetail(folder +
                          " nelze vytvořit: do této složky nemáte právo zapisovat.\r\nVyberte "
                          "jinou složku.",
                      SystemErrorText(Error));
  if (Error == ENAMETOOLONG)
    return WithDetail(folder + " nelze vytvořit: název je příliš dlouhý.\r\nZvolte kratší název.",
                      SystemErrorText(Error));
  return WithDetail(folder + " se nepodařilo vytvořit.\r\nZvolte jiný název nebo jinou složku.",
                    Error ? SystemErrorText(Error) : std::string());
}

std::string ProgramErrorText(const Exception& E) {
  if (dynamic_cast<const ERpPrintError*>(&E)) return PrintFailureText(E.Message());
  if (dynamic_cast<const EDatabaseError*>(&E)) return "Chyba databáze:\r\n" + E.Message();
  return E.Message();
}
