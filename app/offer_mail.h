#pragma once
// The offer sent by the program's own SMTP client: the settings of the
// service ini file, the message with the offer's PDF attached, the address
// book, the busy window while the mail goes out and the sending protocol of
// the cost centre in the shared table protokol.
//
// SendOfferMail is the whole of the output form's "odeslat e-mail
// programem" after the PDF has been written: the form passes plain values
// and shows the message of the result. A mail either went to every
// recipient whole, or the result says it did not, naming what failed; the
// protocol row records the sending either way.
//
// Thread rule: user-interface thread (the client waits in its message loop,
// and the connection belongs to that thread).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/smtp_client.h"

class TDbConnection;

// The e-mail settings: "vtervan.ini", section "TServisni".
struct TOfferMailSettings {
  std::string Host;        // "ScEdit9_text": the SMTP server
  std::string Sender;      // "ScEdit10_text": envelope sender and From
  std::string Username;    // "ScEdit7_text"
  std::string Password;    // "ScEdit8_text"
  bool AuthLogin = false;  // "ScCheckBox3_checked" exactly "True"
};

// The service ini file: "..\obj05\vtervan.ini" beside the program's folder
// when the first parameter is exactly "/s", else "..\dispo05\vtervan.ini".
std::string ServiceIniFileName(const std::vector<std::string>& Params);

// Reads the settings (a missing file or key gives the empty defaults).
TOfferMailSettings ReadOfferMailSettings(const std::string& IniFile);

// The protocol lines of sendings that went out while the database server
// could not be reached: the program holds them and writes them once it has
// its session again, as it holds a price typed meanwhile. A sending whose
// lines are held went out: asked again, it is not sent a second time.
class THeldMailProtocol {
 public:
  struct TEntry {
    std::string Key;  // OfferMailKey of a sending that went out ("" for one that did not)
    std::string CostCentre;
    std::string Text;
  };
  bool Empty() const { return entries_.empty(); }
  // Whether the lines of the sending `Key` wait here.
  bool Holds(const std::string& Key) const;
  void Hold(TEntry Entry) { entries_.push_back(std::move(Entry)); }
  // Appends the held lines to protokol in the order held; each is dropped
  // once written. Errors propagate with the failing entry still first.
  void WriteAll(TDbConnection* Connection);
  // Drops the first entry (one the server refused for good).
  void DropFirst();

 private:
  std::vector<TEntry> entries_;
};

struct TOfferMailRequest {
  // The protocol row's connection (null: no protocol is written).
  TDbConnection* Connection = nullptr;
  // How the protocol row's write reaches the database: the program's
  // database guard (a session lost since the last command is made anew
  // first); false, with the reason in Failure, when it could not be
  // written. Unset, the row is written directly.
  std::function<bool(const std::function<void()>& Write, std::string& Failure)> RunOnDatabase;
  // Whether the session is there before the protocol is written (the
  // guard's reconnection); false, with the reason in Failure, when nothing
  // can reach the server now. Unset, the session is taken as there.
  std::function<bool(std::string& Failure)> SessionReady;
  // Where the protocol lines wait when the session is not there (null:
  // they are not kept, and the failure is said).
  THeldMailProtocol* Held = nullptr;
  std::string PcNumber = "99";
  std::string CostCentre = "99";
  // The address field: addresses separated by ";".
  std::string Addresses;
  // The customer box's text (the address book's firm and identification).
  std::string Customer;
  // The extra text of the e-mail (lines separated by CR LF).
  std::string ExtraText;
  // The offer's PDF as written by the export (GetAppDir() + "cennab.PDF");
  // it is attached as "cennab.pdf".
  std::string PdfFile;
  // "" : AddressBookFileName().
  std::string AddressBookFile;
  // "" : ServiceIniFileName(ProgramParams()). Read at every sending.
  std::string ServiceIniFile;
  // The server's port or service name, and the client's time limit per
  // step in seconds.
  std::string Port = "smtp";
  int Timeout = 15;
  // The name sent with HELO ("": this machine's name).
  std::string SignOn;
  // The client's display lines (commands, replies), for a trace; the
  // credentials never show there.
  TSmtpDisplay OnDisplay;
};

enum TOfferMailOutcome {
  omNotSent,  // refused before anything went out (no address, a bad one)
  omSent,     // delivered whole to every recipient
  omPartly,   // delivered to some recipients only
  omFailed,   // not delivered
};

struct TOfferMailResult {
  TOfferMailOutcome Outcome = omNotSent;
  // What the form shows: with the information icon when Information, else
  // with the stop icon.
  std::string Message;
  bool Information = false;
  // The client's error line ("" after a whole delivery).
  std::string Error;
  // The recipients the server refused, as "address=reply line".
  std::vector<std::string> Refused;
  // The lines appended to the protocol row (CR LF after each).
  std::string ProtocolText;
  // Why the protocol could not be written ("" when it was, or when there
  // was no connection); the Message says so too.
  std::string ProtocolError;
  // Whether the address field went into the address book.
  bool Remembered = false;
  // The protocol lines wait in the request's Held for the server.
  bool ProtocolHeld = false;
  // The sending went out earlier and was not sent again.
  bool SentBefore = false;
};

// What makes two sendings the same one: the addresses, the customer, the
// cost centre and the extra text.
std::string OfferMailKey(const TOfferMailRequest& Request);

// Sends the offer: checks the addresses (every item must be an address),
// remembers the field in the address book, reads the settings, shows the
// busy window, connects, sends the message with the PDF attached, drops the
// session, and appends the protocol lines to the cost centre's row. Errors
// of the connection, the server, the attachment or the client end as
// omFailed or omPartly; a database error while writing the protocol is kept
// in ProtocolError. With Held given, a sending whose lines wait there went
// out before: it is not sent again, its lines are written when the session
// is there (SentBefore); and lines that cannot reach the server because
// the session is not there are held (ProtocolHeld), the message saying the
// mail went out and only its record waits.
TOfferMailResult SendOfferMail(const TOfferMailRequest& Request);

// Appends `Text` to the cost centre's "email" row of protokol, creating the
// row when the cost centre has none; the text is added by the server in
// one statement, so sendings of two workstations at the same moment keep
// both their lines. Database errors propagate.
void AppendMailProtocol(TDbConnection* Connection, const std::string& CostCentre,
                        const std::string& Text);
