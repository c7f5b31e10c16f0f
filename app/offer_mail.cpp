#include "app/offer_mail.h"

#include "app/address_book.h"
#include "app/busy_window.h"
#include "app/connect_database.h"
#include "app/failure_texts.h"
#include "app/main_form.h"
#include "db/components/read_only_query.h"
#include "net/sync_smtp_cli.h"
#include "platform/gui/application.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "util/helpers.h"

namespace {

const char* const kSection = "TServisni";
const std::string kRule = "--------------------";

// Runs a statement with bound values; the number of rows it changed.
int Execute(TDbConnection* Connection, const std::string& Sql,
            const std::vector<std::pair<std::string, std::string>>& Params) {
  TDbReadOnlyQuery query(nullptr);
  query.SetConnection(Connection);
  query.SetParamCheck(true);
  query.SQL()->SetText(Sql);
  for (const auto& [name, value] : Params) query.ParamByName(name)->SetAsString(value);
  query.ExecSQL();
  return query.RowsAffected();
}

std::string JoinItems(const std::vector<std::string>& Items, const std::string& Separator) {
  std::string out;
  for (size_t i = 0; i < Items.size(); ++i) out += (i ? Separator : "") + Items[i];
  return out;
}

// "a@x.cz (550 5.1.1 ...), b@y.cz (...)" from the client's refused list.
std::string RefusedText(const std::vector<std::string>& Refused) {
  std::vector<std::string> parts;
  for (const std::string& r : Refused) {
    const size_t eq = r.find('=');
    parts.push_back(eq == std::string::npos ? r : r.substr(0, eq) + " (" + r.substr(eq + 1) + ")");
  }
  return JoinItems(parts, ", ");
}

// The message text: the fixed lines around the extra text.
std::string MessageText(const std::string& ExtraText, TDateTime When) {
  return "V priloze cenova nabidka a kalkulace smesi.\r\n\r\n" + ExtraText + "\r\n\r\n\r\n\r\n" +
         "Generovano system Tervan05 - " + DateToStr(When) + " " + TimeToStr(When) + "\r\n";
}

}  // namespace

std::string ServiceIniFileName(const std::vector<std::string>& Params) {
  const bool service = !Params.empty() && Params[0] == "/s";
  return GetAppDir() + (service ? "../obj05/" : "../dispo05/") + "vtervan.ini";
}

TOfferMailSettings ReadOfferMailSettings(const std::string& IniFile) {
  TIniFile ini(IniFile);
  TOfferMailSettings s;
  s.Host = ini.ReadString(kSection, "ScEdit9_text", "");
  s.Sender = ini.ReadString(kSection, "ScEdit10_text", "");
  s.Username = ini.ReadString(kSection, "ScEdit7_text", "");
  s.Password = ini.ReadString(kSection, "ScEdit8_text", "");
  s.AuthLogin = ini.ReadString(kSection, "ScCheckBox3_checked", "False") == "True";
  return s;
}

void AppendMailProtocol(TDbConnection* Connection, const std::string& CostCentre,
                        const std::string& Text) {
  // The server appends: no text read here can overwrite lines another
  // workstation added meanwhile.
  const std::string append =
      "update protokol set text = concat(coalesce(text, ''), :text) "
      "where stredisko = :centre and typ = 'email'";
  if (Execute(Connection, append, {{"text", Text}, {"centre", CostCentre}}) > 0) return;
  // The cost centre's first sending makes its row, unless another
  // workstation made it a moment ago; then the text is appended to that.
  const int made = Execute(Connection,
                           "insert into protokol (stredisko, typ, text) "
                           "select :centre, 'email', :text from dual where not exists "
                           "(select 1 from protokol where stredisko = :centre2 and typ = 'email')",
                           {{"centre", CostCentre}, {"text", Text}, {"centre2", CostCentre}});
  if (made == 0) Execute(Connection, append, {{"text", Text}, {"centre", CostCentre}});
}

bool THeldMailProtocol::Holds(const std::string& Key) const {
  if (Key.empty()) return false;
  for (const TEntry& e : entries_)
    if (e.Key == Key) return true;
  return false;
}

void THeldMailProtocol::WriteAll(TDbConnection* Connection) {
  while (!entries_.empty()) {
    AppendMailProtocol(Connection, entries_.front().CostCentre, entries_.front().Text);
    entries_.erase(entries_.begin());
  }
}

void THeldMailProtocol::DropFirst() {
  if (!entries_.empty()) entries_.erase(entries_.begin());
}

std::string OfferMailKey(const TOfferMailRequest& Request) {
  return Request.Addresses + '\x1F' + Request.Customer + '\x1F' + Request.CostCentre + '\x1F' +
         Request.ExtraText;
}

namespace {

const char* const kRecordWaits =
    "Záznam o odeslání do evidence emailů zatím chybí: databázový server není dostupný. "
    "Program ho zapíše sám, jakmile se k serveru znovu připojí.";

// A sending asked again whose lines wait: nothing is sent; the lines are
// written now where the session is there.
TOfferMailResult AlreadySent(const TOfferMailRequest& Request, const std::string& Key) {
  TOfferMailResult result;
  result.Outcome = omSent;
  result.SentBefore = true;
  result.Information = true;
  std::string failure;
  try {
    // Making the session anew writes what waits (the program's
    // reconnection); a session that was there all along writes it here.
    if ((!Request.SessionReady || Request.SessionReady(failure)) && Request.Held->Holds(Key)) {
      auto write = [&] { Request.Held->WriteAll(Request.Connection); };
      if (!Request.RunOnDatabase)
        write();
      else
        Request.RunOnDatabase(write, failure);
    }
  } catch (const Exception& E) {
    failure = E.Message();
  }
  result.Message = "Tento e-mail už byl odeslán, znovu se neposílá.";
  if (Request.Held->Holds(Key)) {
    result.ProtocolHeld = true;
    result.Message += std::string("\r\r") + kRecordWaits;
  } else {
    result.Message += "\rJeho záznam je nyní zapsán do evidence emailů.";
  }
  return result;
}

}  // namespace

TOfferMailResult SendOfferMail(const TOfferMailRequest& Request) {
  TOfferMailResult result;
  const std::vector<std::string> items = AddressItems(Request.Addresses);
  if (items.empty()) {
    result.Message = "Není uvedena e-mail adresa!";
    return result;
  }
  // Every address must be one: a mistyped item would otherwise be refused
  // by the server after the others had the mail.
  const std::string bad = FirstBadAddressItem(Request.Addresses);
  if (!bad.empty()) {
    result.Message = "Chybná e-mail adresa: " + bad + "\rE-mail nebyl odeslán!";
    return result;
  }
  const std::string key = OfferMailKey(Request);
  if (Request.Connection && Request.Held && Request.Held->Holds(key))
    return AlreadySent(Request, key);

  const std::string book =
      Request.AddressBookFile.empty() ? AddressBookFileName() : Request.AddressBookFile;
  try {
    result.Remembered = RememberAddress(book, Request.Addresses, Request.Customer);
  } catch (const Exception&) {
    // The address book is a convenience; the offer still goes out.
  }

  const TOfferMailSettings settings =
      ReadOfferMailSettings(Request.ServiceIniFile.empty() ? ServiceIniFileName(ProgramParams())
                                                           : Request.ServiceIniFile);
  const TDateTime when = Now();
  TBusyWindow busy("Odesílám email pro:\r" + items[0]);

  bool delivered = false;
  // An address the client would not send as written (refused before any
  // of the mail went out).
  std::string unusable;
  {
    TSyncSmtpCli cli;
    try {
      cli.SetAuthType(settings.AuthLogin ? smtpAuthLogin : smtpAuthNone);
      cli.SetUsername(settings.AuthLogin ? settings.Username : "");
      cli.SetPassword(settings.AuthLogin ? settings.Password : "");
      // The system picks the address of the route to the server.
      cli.SetLocalAddr("0.0.0.0");
      cli.SetPort(Request.Port);
      cli.SetTimeout(Request.Timeout);
      cli.SetSignOn(Request.SignOn);
      cli.SetFromName(settings.Sender);
      cli.SetHdrFrom(settings.Sender);
      cli.SetHdrTo(JoinItems(items, ","));
      for (const std::string& item : items) cli.RcptName()->Add(item);
      cli.SetHost(settings.Host);
      cli.SetHdrSubject("Cenova nabidka ");
      cli.MailMessage()->SetText(MessageText(Request.ExtraText, when));
      TStringList files;
      files.Add(ChangeFileExt(Request.PdfFile, ".pdf"));
      cli.SetEmailFiles(&files);
      cli.OnDisplay = Request.OnDisplay;
      if (Application) Application->ProcessMessages();
      if (cli.OpenSync() && cli.Connected()) {
        const bool mailed = cli.MailSync();
        for (int i = 0; i < cli.RefusedRcpt()->Count(); ++i)
          result.Refused.push_back(cli.RefusedRcpt()->Strings(i));
        delivered = mailed && cli.ErrorMessage().empty() && result.Refused.empty();
        if (mailed && !result.Refused.empty() &&
            static_cast<int>(result.Refused.size()) < static_cast<int>(items.size()))
          result.Outcome = omPartly;
      }
      result.Error = cli.ErrorMessage();
      if (cli.RequestResult() == smtpAddressRefused) unusable = cli.RefusedAddress();
      if (!delivered && result.Error.empty()) result.Error = "500 Not connected";
    } catch (const Exception& E) {
      delivered = false;
      result.Error = E.Message();
    }
    if (cli.Connected()) cli.AbortSync();
  }

  std::string protocol = "Protokol odeslání jednotlivého emailu ze dne: " + DateToStr(Date()) +
                         "\r\n" + "Číslo PC: " + Request.PcNumber +
                         ", středisko: " + Request.CostCentre + "\r\n" + kRule + "\r\n" +
                         "Odesílání emailu pro: " + Request.Addresses + ", obsah:\r\n" +
                         "Cenova nabidka smesi\r\n\r\n" + Request.ExtraText + "\r\n";
  if (delivered) {
    result.Outcome = omSent;
    result.Information = true;
    result.Message = "E-mail úspěšně odeslán!";
    protocol += "Čas vygenerovaného emailu: " + DateToStr(when) + " " + TimeToStr(when) + "\r\n";
  } else if (result.Outcome == omPartly) {
    std::vector<std::string> refused;
    for (const std::string& r : result.Refused) refused.push_back(r.substr(0, r.find('=')));
    std::vector<std::string> accepted;
    for (const std::string& item : items) {
      bool was = false;
      for (const std::string& r : refused) was = was || AnsiCompareText(r, item) == 0;
      if (!was) accepted.push_back(item);
    }
    const std::string detail = "E-mail odeslán jen pro: " + JoinItems(accepted, ", ") +
                               "; neodeslán pro: " + RefusedText(result.Refused);
    result.Message = "CHYBA při odesílání e-mailu!\r" + detail;
    protocol += "CHYBA při odesílání emailu!\r\n" + detail + "\r\n";
  } else if (!unusable.empty()) {
    // Nothing went to anybody: not to another address in place of the one
    // written either.
    result.Outcome = omNotSent;
    result.Message = "E-mail nebyl odeslán!\r" + UnusableAddressText(unusable, result.Error);
    protocol += "CHYBA při odesílání emailu!\r\n" + result.Error + "\r\n";
  } else {
    result.Outcome = omFailed;
    // What happened and what to do in the program's words; the client's
    // line follows as the detail.
    result.Message =
        "CHYBA při odesílání e-mailu!\r" + MailFailureText(settings.Host, result.Error);
    protocol += "CHYBA při odesílání emailu!\r\n" + result.Error + "\r\n";
  }
  protocol += kRule + "\r\n \r\n";
  result.ProtocolText = protocol;

  if (Request.Connection) {
    TBusyWindow writing("Zápis do evidence emailů");
    ForceDirs(GetAppDir() + "protokol");
    auto write = [&] { AppendMailProtocol(Request.Connection, Request.CostCentre, protocol); };
    // Without the session nothing of the lines reaches the server: they
    // wait for it, and the mail that went out is not sent again for them.
    std::string away;
    if (Request.Held && Request.SessionReady && !Request.SessionReady(away)) {
      const bool wentOut = delivered || result.Outcome == omPartly;
      Request.Held->Hold({wentOut ? key : std::string(), Request.CostCentre, protocol});
      result.ProtocolHeld = true;
      result.Message += std::string("\r\r") + kRecordWaits;
      return result;
    }
    try {
      if (!Request.RunOnDatabase)
        write();
      else if (!Request.RunOnDatabase(write, result.ProtocolError) && result.ProtocolError.empty())
        result.ProtocolError = "Spojení s databázovým serverem bylo přerušeno.";
    } catch (const Exception& E) {
      result.ProtocolError = WithDetail("Databázový server zápis odmítl.", E.Message());
    }
    if (!result.ProtocolError.empty())
      result.Message += "\r\rZápis do evidence emailů se nezdařil:\r" + result.ProtocolError;
  }
  return result;
}
