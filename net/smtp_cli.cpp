/*
 * Feeds a message body to the base client one line per call. Data() resets the state and queues
 * the opening lines in prepared_; once the server accepts DATA, the base client calls
 * NotifyGetData until More is false. ProduceLine takes each line from the queue, the event or the
 * open file, and queues part headers and the closing boundary as it reaches them. A non-empty
 * boundary_ marks a multipart message, for the header as well as the body.
 */
#include "net/smtp_cli.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "net/base64_stream.h"
#include "net/mime_headers.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {
// Bytes of a file that make one Base64 line of 60 characters.
constexpr size_t kLineBytes = 45;
// What is read from a file at a time: many lines' worth.
constexpr size_t kReadAhead = kLineBytes * 1456;
}  // namespace

TSmtpCli::TSmtpCli(TComponent* AOwner)
    : TCustomSmtpClient(AOwner),
      emailFiles_(std::make_unique<TStringList>()),
      prepared_(std::make_unique<TStringList>()) {
  RegisterSmtpCliClass();
}

// Defined here because the header only declares TFileStream, and destroying attachment_ needs the
// complete type.
TSmtpCli::~TSmtpCli() = default;

void TSmtpCli::SetEmailFiles(const TStrings* Value) {
  emailFiles_->Clear();
  if (!Value) return;
  for (int i = 0; i < Value->Count(); ++i) {
    const std::string name = Trim(Value->Strings(i));
    if (name.empty()) continue;
    // Checked only when the list is set; a file removed later fails in OpenAttachment, during the
    // transfer.
    if (!FileExists(name)) throw SmtpException("File not found '" + name + "'");
    emailFiles_->Add(name);
  }
}

void TSmtpCli::NotifyAttachContentType(int FileNumber, std::string& FileName,
                                       std::string& ContentType) {
  if (OnAttachContentType) OnAttachContentType(this, FileNumber, FileName, ContentType);
}

void TSmtpCli::NotifyAttachHeader(int FileNumber, const std::string& FileName, TStrings* HdrLines) {
  if (OnAttachHeader) OnAttachHeader(this, FileNumber, FileName, HdrLines);
}

void TSmtpCli::NotifyHeaderLine(std::string& Msg, int Size) {
  // The CR LF inside the new value is split by QueueDataLine into two header lines. The
  // replacement comes before the base call, so OnHeaderLine sees the multipart value.
  if (!boundary_.empty() && UpperCase(Msg.substr(0, 13)) == "CONTENT-TYPE:")
    Msg = "Content-Type: multipart/mixed;\r\n\tboundary=\"" + boundary_ + "\"";
  TCustomSmtpClient::NotifyHeaderLine(Msg, Size);
}

void TSmtpCli::Data() {
  // Throws while another request runs, before PrepareMessage can close that message's attachment
  // and clear its lines.
  EnsureConnected();
  // Must come before the base Data(), whose ComposeHeader asks MultipartBody() and so needs
  // boundary_ settled.
  PrepareMessage();
  TCustomSmtpClient::Data();
}

void TSmtpCli::AddPrepared(const std::string& Line, bool IsText) {
  prepared_->AddTagged(Line, IsText ? 1 : 0);
}

void TSmtpCli::PrepareMessage() {
  // A connection lost in the middle of a file ends the calls for lines and leaves that file open
  // until here.
  CloseAttachment();
  bodyFromEvent_ = true;
  attachIndex_ = 0;
  getDataCount_ = 0;
  prepared_->Clear();
  preparedIndex_ = 0;
  if (emailFiles_->Count() > 0) {
    // The text cannot imitate this boundary: quoted-printable turns its "=" into "=3D", so "= "
    // never appears in a coded line.
    boundary_ = "= Multipart Boundary " + FormatDateTime("mmddyyhhnn", Now());
    AddPrepared("This is a multipart MIME message.");
    AddPrepared("");
    AddPrepared("--" + boundary_);
    AddPrepared("Content-Type: " + ContentTypeText() + "; charset=\"" + TextCharSet() + "\"");
    // ComposeHeader leaves this field out of a multipart message's main header, so the text part
    // has to carry it.
    AddPrepared("Content-Transfer-Encoding: quoted-printable");
    AddPrepared("");
  } else {
    // A boundary kept from an earlier message would make this one multipart.
    boundary_.clear();
  }
  for (int i = 0; i < MailMessage()->Count(); ++i) AddPrepared(MailMessage()->Strings(i), true);
}

void TSmtpCli::NotifyGetData(int LineNum, std::string& MsgLine, int MaxLen, bool& More) {
  try {
    ProduceLine(MsgLine, More);
  } catch (...) {
    // An attachment left open by a failure is closed at once.
    CloseAttachment();
    throw;
  }
  (void)LineNum;
  (void)MaxLen;
}

// Gives one line per call, queue first. With the text "Hi", no event lines and one 100-byte file:
// six opening lines, "Hi", an empty line, the part header, Base64 lines of 60, 60 and 16
// characters, an empty line and the closing boundary; the next call sets More to false.
void TSmtpCli::ProduceLine(std::string& MsgLine, bool& More) {
  if (preparedIndex_ < prepared_->Count()) {
    lineIsText_ = prepared_->Tags(preparedIndex_) == 1;
    MsgLine = prepared_->Strings(preparedIndex_++);
    if (preparedIndex_ == prepared_->Count()) {
      // List and index are reset together: an old index would skip the first lines of the next
      // part header.
      prepared_->Clear();
      preparedIndex_ = 0;
    }
    More = true;
    return;
  }
  if (bodyFromEvent_) {
    bool more = false;
    // The event gets its own count from 1, without the queued lines that LineNum includes.
    TCustomSmtpClient::NotifyGetData(++getDataCount_, MsgLine, 1023, more);
    if (more) {
      lineIsText_ = true;
      More = true;
      return;
    }
    bodyFromEvent_ = false;
    // Drops whatever the handler left in the line when it reported the end.
    MsgLine.clear();
  }
  // Keeps Base64 out of the quoted-printable coding, which would turn its "=" padding into "=3D".
  lineIsText_ = false;
  if (attachment_) {
    bool more = false;
    ReadAttachmentLine(MsgLine, more);
    // The line just read still counts, so the outer More stays true even at the file's end.
    if (!more) {
      CloseAttachment();
      ++attachIndex_;
      if (attachIndex_ >= emailFiles_->Count()) {
        AddPrepared("");
        AddPrepared("--" + boundary_ + "--");
      }
    }
    More = true;
    return;
  }
  if (attachIndex_ < emailFiles_->Count()) {
    // The empty line that ends the part before, then this file's part
    // header.
    MsgLine.clear();
    const std::string path = emailFiles_->Strings(attachIndex_);
    OpenAttachment(path);
    std::string fileName = ExtractFileName(path);
    std::string contentType = "application/octet-stream";
    // Asked before the header lines are queued, since they contain the name and type.
    NotifyAttachContentType(attachIndex_, fileName, contentType);
    AddPrepared("--" + boundary_);
    AddPrepared("Content-Type: " + contentType + ";");
    AddPrepared("\t" + FormatHeaderParam("name", fileName));
    AddPrepared("Content-Transfer-Encoding: base64");
    AddPrepared("Content-Disposition: attachment;");
    AddPrepared("\t" + FormatHeaderParam("filename", ExtractFileName(path)));
    // The handler gets the queue itself, so lines it appends land before the empty line that ends
    // the part header.
    NotifyAttachHeader(attachIndex_, fileName, prepared_.get());
    AddPrepared("");
    More = true;
    return;
  }
  More = false;
}

void TSmtpCli::OpenAttachment(const std::string& FileName) {
  CloseAttachment();
  // Denying writes to others keeps the size taken below valid while the file is sent.
  attachment_ = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  attachmentLeft_ = attachment_->Size();
  readBuffer_.clear();
  readPos_ = 0;
}

void TSmtpCli::ReadAttachmentLine(std::string& Line, bool& More) {
  // readPos_ never passes the buffer's size, so the unsigned subtraction cannot wrap.
  if (readBuffer_.size() - readPos_ < kLineBytes && attachmentLeft_ > 0) {
    readBuffer_.erase(0, readPos_);
    readPos_ = 0;
    const size_t have = readBuffer_.size();
    const auto want = static_cast<size_t>(std::min<int64_t>(attachmentLeft_, kReadAhead));
    readBuffer_.resize(have + want);
    const int32_t got = attachment_->Read(readBuffer_.data() + have, static_cast<int32_t>(want));
    // A file that ends before its size said would make a truncated part.
    if (got != static_cast<int32_t>(want))
      throw EReadError("Cannot read file \"" + attachment_->FileName() + "\"");
    attachmentLeft_ -= got;
  }
  // 45 is a multiple of 3, so only a file's last line can carry padding: 100 bytes go out as 45,
  // 45 and 10.
  const size_t take = std::min(kLineBytes, readBuffer_.size() - readPos_);
  Line = EncodeBase64Text(std::string_view(readBuffer_).substr(readPos_, take));
  readPos_ += take;
  More = readPos_ < readBuffer_.size() || attachmentLeft_ > 0;
}

void TSmtpCli::CloseAttachment() {
  attachment_.reset();
  readBuffer_.clear();
  readPos_ = 0;
  attachmentLeft_ = 0;
}

void RegisterSmtpCliClass() {
  static std::once_flag once;
  // Clients constructed at the same time on several threads wait here until the registration is
  // complete.
  std::call_once(once, [] {
    using C = TSmtpCli;
    using B = TCustomSmtpClient;
    TClassRegistrar<C>("TSmtpCli", "TComponent")
        .Prop("Host", &B::Host, &B::SetHost, std::string())
        .Prop("LocalAddr", &B::LocalAddr, &B::SetLocalAddr, std::string("0.0.0.0"))
        .Prop("Port", &B::Port, &B::SetPort, std::string("smtp"))
        .Prop("SignOn", &B::SignOn, &B::SetSignOn, std::string())
        .Prop("Username", &B::Username, &B::SetUsername, std::string())
        .Prop("Password", &B::Password, &B::SetPassword, std::string())
        .Enum("AuthType", static_cast<TSmtpAuthType (C::*)() const>(&B::AuthType), &B::SetAuthType,
              {"smtpAuthNone", "smtpAuthPlain", "smtpAuthLogin", "smtpAuthCramMD5"},
              std::optional{smtpAuthNone}, "TSmtpAuthType")
        .Prop("FromName", &B::FromName, &B::SetFromName, std::string())
        .Object("RcptName", static_cast<TStringList* (C::*)() const>(&B::RcptName), "TStrings")
        .Object("MailMessage", static_cast<TStringList* (C::*)() const>(&B::MailMessage),
                "TStrings")
        .Prop("HdrFrom", &B::HdrFrom, &B::SetHdrFrom, std::string())
        .Prop("HdrTo", &B::HdrTo, &B::SetHdrTo, std::string())
        .Prop("HdrCc", &B::HdrCc, &B::SetHdrCc, std::string())
        .Prop("HdrReplyTo", &B::HdrReplyTo, &B::SetHdrReplyTo, std::string())
        .Prop("HdrReturnPath", &B::HdrReturnPath, &B::SetHdrReturnPath, std::string())
        .Prop("HdrSubject", &B::HdrSubject, &B::SetHdrSubject, std::string())
        .Prop("HdrSender", &B::HdrSender, &B::SetHdrSender, std::string())
        .Prop("CharSet", &B::CharSet, &B::SetCharSet, std::string("iso-8859-1"))
        .Enum("ContentType", static_cast<TSmtpContentType (C::*)() const>(&B::ContentType),
              &B::SetContentType, {"smtpHTML", "smtpPlainText"}, std::optional{smtpPlainText},
              "TSmtpContentType")
        .Prop("ErrorMessage", &B::ErrorMessage, nullptr)
        .Prop("LastResponse", &B::LastResponse, nullptr)
        .Prop("OwnHeaders", &B::OwnHeaders, &B::SetOwnHeaders, false)
        .Object("EmailFiles", &C::EmailFiles, "TStrings");
  });
}
