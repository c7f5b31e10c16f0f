#pragma once
// TMailMsg: one mail message, composed or parsed.
//
// Composing (FillRawMail) turns the fields, Text and AttachedFiles into the
// lines of an RFC 822 message with MIME parts in RawMail, ready to be sent
// line by line (text lines that begin with "." carry the extra "." of the
// SMTP transfer when the text goes as 8-bit). An 8-bit text with a line
// longer than 998 bytes goes out in quoted-printable form instead.
//
// Parsing (SetRawMail, Parse) reads the header fields of RawMail, walks the
// MIME structure (nested multiparts, embedded messages, Base64 and
// quoted-printable parts, uuencoded blocks inside plain text), collects the
// text lines in Text and everything else as attached files. Parsing never
// reads beyond the lines it was given: a missing closing boundary or "end"
// line ends the part at the end of the message. Multiparts and embedded
// messages nested more than 100 deep raise EMimeError "Message parts are
// nested too deeply." instead of exhausting the stack.
//
// A message file is read as bytes: its lines as they are on disk (for
// instance TStringList::LoadFromStream on a TFileStream), never with
// LoadFromFile, which takes a file for UTF-8 text and converts it to
// cp1250, so that every Czech letter of an 8-bit message would be lost
// before the parser could convert it from the charset the message names.
//
// Texts are system text (Windows-1250): text parts and encoded header words
// are converted from the charset they name; composing converts Text and
// Subject into CharSet.
// Thread rule: a message belongs to one thread at a time.

#include <memory>
#include <string>

#include "platform/rtl/classes.h"

class TAttachedFiles;
class TStringList;
class TStrings;

enum TPriority { prHighest, prHigh, prNormal, prLow, prLowest };
enum TTextEncoding { te8Bit, teBase64 };

class TMailMsg : public TComponent {
 public:
  explicit TMailMsg(TComponent* AOwner = nullptr);
  ~TMailMsg() override;

  // --- Published -------------------------------------------------------------
  // Display name of the sender when composing.
  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& Value) { userName_ = Value; }
  // Sender address; composing needs an at sign in it.
  const std::string& From() const { return from_; }
  void SetFrom(const std::string& Value) { from_ = Value; }
  const std::string& ReplyTo() const { return replyTo_; }
  void SetReplyTo(const std::string& Value) { replyTo_ = Value; }
  const std::string& SendTo() const { return sendTo_; }
  void SetSendTo(const std::string& Value) { sendTo_ = Value; }
  const std::string& CC() const { return cc_; }
  void SetCC(const std::string& Value) { cc_ = Value; }
  // Never written into a composed message.
  const std::string& BCC() const { return bcc_; }
  void SetBCC(const std::string& Value) { bcc_ = Value; }
  const std::string& Subject() const { return subject_; }
  void SetSubject(const std::string& Value) { subject_ = Value; }
  // Text lines of the body; setting assigns the lines.
  TStringList* Text() const { return text_.get(); }
  void SetText(TStrings* Value);
  // Lines added after the composed header fields; setting assigns them.
  TStringList* ExtraHeaders() const { return extraHeaders_.get(); }
  void SetExtraHeaders(TStrings* Value);
  // Written as "X-Priority: " 1 to 5.
  TPriority Priority() const { return priority_; }
  void SetPriority(TPriority Value) { priority_ = Value; }
  // Charset of the composed text part and encoded header words.
  const std::string& CharSet() const { return charSet_; }
  void SetCharSet(const std::string& Value) { charSet_ = Value; }
  // Empty RawMail after parsing.
  bool ClearRawMailAfterParse() const { return clearRawMailAfterParse_; }
  void SetClearRawMailAfterParse(bool Value) { clearRawMailAfterParse_ = Value; }
  // Transfer encoding of the composed text part.
  TTextEncoding TextEncoding() const { return textEncoding_; }
  void SetTextEncoding(TTextEncoding Value) { textEncoding_ = Value; }
  const std::string& XMailer() const { return xMailer_; }
  void SetXMailer(const std::string& Value) { xMailer_ = Value; }

  // --- Public ------------------------------------------------------------------
  // The message's raw lines (owned).
  TStringList* RawMail() const { return rawMail_.get(); }
  // The header block of the parsed message (owned); a new parse adds to it.
  TStringList* Headers() const { return headers_.get(); }
  // Attached files (owned); a new parse adds to them.
  TAttachedFiles* AttachedFiles() const { return attachedFiles_.get(); }
  std::string Sender;
  std::string MessageId;
  std::string InReplyTo;
  std::string ReturnPath;
  // Written into a composed message as it stands.
  std::string Date;
  // The message's own Content-Type without parameters and its transfer
  // encoding, in upper case.
  std::string ContentType;
  std::string ContentEncoding;
  // Set by the POP3 client.
  int Size = 0;
  std::string UIDL;

  // Composes RawMail. EMimeError "\"From\" address not complete." when From
  // holds no at sign, "Header field To contains a line break." (or "... a
  // NUL byte.") when a field's value (or an extra header line) holds a CR,
  // LF or NUL (the values that go out in encoded words, Subject and the
  // names of From, To, CC and Reply-To, are looked at before they are
  // encoded), "Header field To holds an address that cannot be used as
  // written: ..." for an address whose local part is outside ASCII or
  // whose domain is no valid name. Display names outside printable ASCII
  // go out in encoded words of CharSet, international domains in their
  // IDNA form ("xn--..."). Header lines longer than 998 bytes are folded at
  // white space (an address list between its addresses; a subject with a
  // word too long for a line goes out in encoded words), and a word too
  // long for any line raises EMimeError as well; file errors of the
  // attachments pass out; an encoding cancelled through an attachment's
  // CancelEncoding raises EAbort. RawMail stays empty in every such case.
  void FillRawMail();
  // RawMail := a copy of Lines, then Parse. The lines are the message's
  // bytes (see above on reading a message file).
  void SetRawMail(const TStrings* Lines);
  // Parses RawMail.
  void Parse();

 private:
  std::string userName_, from_, replyTo_, sendTo_, cc_, bcc_, subject_, charSet_, xMailer_;
  std::unique_ptr<TStringList> text_;
  std::unique_ptr<TStringList> extraHeaders_;
  TPriority priority_ = prNormal;
  bool clearRawMailAfterParse_ = true;
  TTextEncoding textEncoding_ = te8Bit;
  std::unique_ptr<TStringList> rawMail_;
  std::unique_ptr<TStringList> headers_;
  std::unique_ptr<TAttachedFiles> attachedFiles_;
};

// Registers TMailMsg and TMailMsgList with their published properties (once;
// the constructors call it).
void RegisterMailClasses();
