#pragma once
// TSmtpCli: the SMTP component placed on forms. It adds to TCustomSmtpClient
// the body of the message: the lines of MailMessage, then those of
// OnGetData, and with EmailFiles a multipart message whose first part is
// the text and whose further parts are the files, coded in Base64 lines of
// 60 characters read 45 bytes at a time (a file is never loaded whole).
// It publishes the client's properties and events.
//
// A file that cannot be opened or read while the message is sent ends the
// transfer without its final ".", so the server delivers nothing and the
// request fails with "500 Message not sent: " and the file error.
//
// Thread rule: a client belongs to the thread that created it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/smtp_client.h"

class TFileStream;

// May change the name and content type of attachment FileNumber (0-based).
using TSmtpAttachmentContentType = std::function<void(
    TObject* Sender, int FileNumber, std::string& FileName, std::string& ContentType)>;
// May add lines to the part header of attachment FileNumber.
using TSmtpAttachHeader = std::function<void(TObject* Sender, int FileNumber,
                                             const std::string& FileName, TStrings* HdrLines)>;

class TSmtpCli : public TCustomSmtpClient {
 public:
  explicit TSmtpCli(TComponent* AOwner = nullptr);
  ~TSmtpCli() override;

  // Files to attach, one path per line. Setting copies the lines, trimmed,
  // without empty ones; a file that does not exist raises SmtpException
  // "File not found '<name>'" (the names before it stay). Lines added to
  // the list directly are not checked.
  TStringList* EmailFiles() const { return emailFiles_.get(); }
  void SetEmailFiles(const TStrings* Value);

  TSmtpAttachmentContentType OnAttachContentType;
  TSmtpAttachHeader OnAttachHeader;

  // Prepares the body, then sends DATA and the message.
  void Data() override;

 protected:
  virtual void NotifyAttachContentType(int FileNumber, std::string& FileName,
                                       std::string& ContentType);
  virtual void NotifyAttachHeader(int FileNumber, const std::string& FileName, TStrings* HdrLines);
  void NotifyGetData(int LineNum, std::string& MsgLine, int MaxLen, bool& More) override;
  // With files attached, the header's Content-Type becomes the multipart
  // one with the boundary.
  void NotifyHeaderLine(std::string& Msg, int Size) override;
  bool MultipartBody() const override { return !boundary_.empty(); }

  virtual void OpenAttachment(const std::string& FileName);
  // The next Base64 line of the open file (60 characters from 45 bytes, the
  // last one shorter; an empty file gives one empty line); More is false
  // once the file's end is reached.
  virtual void ReadAttachmentLine(std::string& Line, bool& More);
  virtual void CloseAttachment();

 private:
  void PrepareMessage();
  void ProduceLine(std::string& MsgLine, bool& More);
  void AddPrepared(const std::string& Line, bool IsText = false);

  std::unique_ptr<TStringList> emailFiles_;
  std::unique_ptr<TStringList> prepared_;  // lines to send first; tag 1: message text
  int preparedIndex_ = 0;
  int attachIndex_ = 0;
  std::string boundary_;
  std::unique_ptr<TFileStream> attachment_;
  std::string readBuffer_;  // bytes of the open file read ahead
  size_t readPos_ = 0;
  int64_t attachmentLeft_ = 0;  // bytes of the file not yet read into the buffer
  bool bodyFromEvent_ = false;
  int getDataCount_ = 0;
};

// Registers TSmtpCli with its published properties (once; the constructor
// calls it).
void RegisterSmtpCliClass();
