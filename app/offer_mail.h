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

struct TOfferMailRequest {
  // The protocol row's connection (null: no protocol is written).
  TDbConnection* Connection = nullptr;
  // How the protocol row's write reaches the database: the program's
  // database guard (a session lost since the last command is made anew
  // first); false, with the reason in Failure, when it could not be
  // written. Unset, the row is written directly.
  std::function<bool(const std::function<void()>& Write, std::string& Failure)> RunOnDatabase;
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
};

// Sends the offer: checks the addresses (every item must be an address),
// remembers the field in the address book, reads the settings, shows the
// busy window, connects, sends the message with the PDF attached, drops the
// session, and appends the protocol lines to the cost centre's row. Errors
// of the connection, the server, the attachment or the client end as
// omFailed or omPartly; a database error while writing the protocol is kept
// in ProtocolError.
TOfferMailResult SendOfferMail(const TOfferMailRequest& Request);

// Appends `Text` to the cost centre's "email" row of protokol, creating the
// row when the cost centre has none; the text is added by the server in
// one statement, so sendings of two workstations at the same moment keep
// both their lines. Database errors propagate.
void AppendMailProtocol(TDbConnection* Connection, const std::string& CostCentre,
                        const std::string& Text);
