#pragma once
// The offer handed to the user's own mail client: its compose window opens
// with the subject, the text, the recipients and the offer's PDF attached,
// and the user sends from there. On this system the hand-off is the
// desktop's (xdg-email); where there is none, or no mail client is set up,
// the result says so in words the user can act on.
//
// Thread rule: user-interface thread.

#include <string>

// Hands one message to the mail client. Empty texts leave their part out:
// no originator, no recipient (several addresses separated by ";" become
// one recipient each), no attachment. -1 when this machine has no mail
// hand-off at all, else the hand-off's result (0 = the client took it;
// platform/os/mail_client.h lists the others).
int SendMapiMail(const std::string& Subject, const std::string& NoteText,
                 const std::string& AttachmentPath, const std::string& OriginatorName,
                 const std::string& OriginatorAddress, const std::string& RecipientName,
                 const std::string& RecipientAddress);

// The message for a hand-off result ("" for 0): "Chyba při odesílání
// e-mailu!" and, on a line of its own, what went wrong.
std::string MailClientErrorText(int Code, const std::string& AttachmentPath = "");

struct TMailClientResult {
  int Code = 0;
  std::string Message;  // "" when the client took the message
};

// The output form's "odeslat e-mail poštovním klientem" after the PDF has
// been written (GetAppDir() + "nabmxv.PDF"): subject "Cenová nabídka", the
// fixed text, the PDF attached as "nabmxv.pdf", the originator
// "ScEdit7_text" of the service ini file ("": ServiceIniFileName of the
// program's parameters) and the address field as recipients.
TMailClientResult HandOfferToMailClient(const std::string& PdfFile, const std::string& Addresses,
                                        const std::string& ServiceIniFile = "");
