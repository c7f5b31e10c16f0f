/*
 * Hands the offer to the desktop's mail client and turns the numeric outcome into text for the
 * user. HandOfferToMailClient takes the originator from the service ini file, passes it with the
 * attachment and the addresses to SendMapiMail, and gives the code that comes back to
 * MailClientErrorText. No state is kept between calls.
 */
#include "app/offer_mail_client.h"

#include "app/address_book.h"
#include "app/main_form.h"
#include "app/offer_mail.h"
#include "platform/os/mail_client.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/paths.h"

int SendMapiMail(const std::string& Subject, const std::string& NoteText,
                 const std::string& AttachmentPath, const std::string& OriginatorName,
                 const std::string& OriginatorAddress, const std::string& RecipientName,
                 const std::string& RecipientAddress) {
  // Returned before a message is built. MailClientErrorText has its own case for -1, so the two
  // must change together.
  if (!MapiAvailable()) return -1;
  TMapiMessage message;
  message.Subject = Subject;
  message.NoteText = NoteText;
  if (!OriginatorAddress.empty())
    message.Originator =
        TMapiRecipDesc{MAPI_ORIG, OriginatorName.empty() ? OriginatorAddress : OriginatorName,
                       "SMTP:" + OriginatorAddress};
  for (const std::string& address : AddressItems(RecipientAddress))
    message.Recips.push_back(TMapiRecipDesc{
        MAPI_TO, RecipientName.empty() ? address : RecipientName, "SMTP:" + address});
  if (!AttachmentPath.empty()) message.Files.push_back(TMapiFileDesc{-1, AttachmentPath, ""});
  return static_cast<int>(MAPISendMail(0, 0, message, MAPI_LOGON_UI | MAPI_DIALOG, 0));
}

// AttachmentPath is used only by the two attachment codes. A code without a case of its own gets
// the general text, so only 0 yields an empty message.
std::string MailClientErrorText(int Code, const std::string& AttachmentPath) {
  const std::string head = "Chyba při odesílání e-mailu!\r";
  switch (Code) {
    case 0:
      return "";
    case -1:
      return head +
             "Na tomto počítači není nastaveno předání pošty poštovnímu klientovi "
             "(chybí program xdg-email, balíček xdg-utils).";
    case static_cast<int>(MAPI_USER_ABORT):
      return head + "Odeslání bylo zrušeno.";
    case static_cast<int>(MAPI_E_ATTACHMENT_NOT_FOUND):
    case static_cast<int>(MAPI_E_ATTACHMENT_OPEN_FAILURE):
      return head + "Soubor nabídky nelze přiložit: " + AttachmentPath;
    case static_cast<int>(MAPI_E_INVALID_RECIPS):
    case static_cast<int>(MAPI_E_BAD_RECIPTYPE):
      return head + "Chybná e-mail adresa příjemce.";
    default:
      return head + "Poštovní klient není nastaven nebo zprávu nepřevzal.";
  }
}

TMailClientResult HandOfferToMailClient(const std::string& PdfFile, const std::string& Addresses,
                                        const std::string& ServiceIniFile) {
  TIniFile ini(ServiceIniFile.empty() ? ServiceIniFileName(ProgramParams()) : ServiceIniFile);
  const std::string originator = ini.ReadString("Tservisni", "ScEdit7_text", "");
  const std::string attachment = ChangeFileExt(PdfFile, ".pdf");
  TMailClientResult result;
  result.Code =
      SendMapiMail("Cenová nabídka", "V příloze cenová nabídka směsi - generováno systémem Tervan",
                   attachment, "", originator, "", Addresses);
  // The path with the changed extension is passed on, so an attachment error names the file that
  // was handed over.
  result.Message = MailClientErrorText(result.Code, attachment);
  return result;
}
