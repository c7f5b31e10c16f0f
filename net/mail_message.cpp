#include "net/mail_message.h"

#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "net/attached_file.h"
#include "net/base64_stream.h"
#include "net/mail_address.h"
#include "net/mail_message_list.h"
#include "net/message_pump.h"
#include "net/mime_charset.h"
#include "net/mime_error.h"
#include "net/mime_headers.h"
#include "net/protocol_line.h"
#include "net/quoted_printable.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

using LineSpan = std::span<const std::string_view>;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// --- Composing ---------------------------------------------------------------

// A header field whose value may need encoded words: the first piece on the
// field's line, further pieces on continuation lines.
void AddEncodedField(std::vector<std::string>& h, const std::string& name,
                     const std::vector<std::string>& pieces) {
  h.push_back(name + pieces.front());
  for (size_t i = 1; i < pieces.size(); ++i) h.push_back(" " + pieces[i]);
}

// The Subject field's pieces: encoded words where its text needs them, and
// for all of it when a word is too long for a header line.
std::vector<std::string> SubjectPieces(const std::string& subject, const std::string& charset,
                                       bool always) {
  std::vector<std::string> pieces = EncodeHeaderWords(subject, charset, always);
  std::vector<std::string> folded;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!FoldHeaderLine((i == 0 ? "Subject: " : " ") + pieces[i], false, folded))
      return EncodeHeaderWords(subject, charset, true);
  return pieces;
}

// An address of a composed header as it goes out: its domain in ASCII
// (IDNA), its local part as written. A message cannot carry a local part
// outside ASCII nor a domain that is no name: EMimeError names the field.
std::string AddressOut(const std::string& field, const std::string& address) {
  std::string wire, why;
  if (!AddressOnWire(address, false, wire, why))
    throw EMimeError("Header field " + field + " holds an address that cannot be used as written: " +
                     address.substr(0, 200) + " (" + why + ").");
  return wire;
}

// An address list for a header field: as written when it is printable
// ASCII, else every display name in encoded words and every domain in
// ASCII (EncodeAddressList).
std::vector<std::string> AddressListPieces(const std::string& field, const std::string& list,
                                           const std::string& charset) {
  return EncodeAddressList(list, charset, [&field](const std::string& Address) {
    return AddressOut(field, Address);
  });
}

// Base64 lines of 76 characters for the bytes.
void AppendBase64Lines(std::string_view bytes, std::vector<std::string>& out) {
  TStringStream coded;
  {
    TBase64EncodingStream encoder(&coded);
    encoder.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    encoder.Finish();
  }
  const std::string& text = coded.DataString();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    out.emplace_back(text, start, end - start);
    start = end + 2;
  }
}

// --- Parsing -------------------------------------------------------------------

// A part of a message: its lines, and whether a boundary line ended it (the
// line break before a boundary belongs to the boundary, not to the part).
struct Part {
  LineSpan lines;
  bool delimited = false;
};

// A header field line: a name of printable characters without blanks,
// followed by a colon.
bool LooksLikeField(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c <= 32 || c > 126) return false;
  }
  return true;
}

// The header block of a part: the lines up to the first empty line, or up
// to the first line that is neither a field nor its continuation (then the
// body begins with it). A mailbox separator line ("From " and a sender)
// may open the block of a whole message. Returns the block's length;
// bodyStart receives the index of the body's first line.
size_t HeaderBlock(LineSpan lines, bool message, size_t& bodyStart) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty()) {
      bodyStart = i + 1;
      return i;
    }
    if (i > 0 && IsBlank(line[0])) continue;
    if (LooksLikeField(line) || (message && i == 0 && StartsWith(line, "From "))) continue;
    bodyStart = i;
    return i;
  }
  bodyStart = lines.size();
  return lines.size();
}

// The text a part's lines carry.
std::string ContentOf(LineSpan lines, bool delimited) {
  size_t size = 0;
  for (std::string_view l : lines) size += l.size() + 2;
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    text.append(lines[i]);
    if (i + 1 < lines.size() || !delimited) text += "\r\n";
  }
  return text;
}

// Whether `line` is the boundary `d` (transport padding of blanks allowed
// after it, as RFC 2046 asks).
bool IsBoundaryLine(std::string_view line, std::string_view d) {
  if (!StartsWith(line, d)) return false;
  for (char c : line.substr(d.size()))
    if (!IsBlank(c)) return false;
  return true;
}

// The uuencode start line "begin NNN name" at or after `from`: more than 10
// characters, "begin" in any case, a mode above 0 and below 777 at
// characters 7 to 9; the name is characters 11 to 74.
std::optional<size_t> FindUUBegin(const std::vector<std::string_view>& lines, size_t from,
                                  std::string& name) {
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string_view l = lines[i];
    if (l.size() <= 10 || LowerCase(l.substr(0, 5)) != "begin") continue;
    int mode;
    if (!TryStrToInt(l.substr(6, 3), mode) || mode <= 0 || mode >= 777) continue;
    name = Trim(l.substr(10, 64));
    return i;
  }
  return std::nullopt;
}

// The name of a received attachment: the one the message gives, or else the
// subject with an extension for the picture and page types; cleaned for
// saving in a folder.
std::string AttachmentName(std::string name, const std::string& type, const std::string& subject) {
  if (name.empty()) {
    name = subject;
    if (type == "TEXT/HTML")
      name = ChangeFileExt(name, ".html");
    else if (type == "IMAGE/JPEG")
      name = ChangeFileExt(name, ".jpeg");
    else if (type == "IMAGE/GIF")
      name = ChangeFileExt(name, ".gif");
  }
  return CleanFileName(name);
}

class MessageParser {
 public:
  explicit MessageParser(TMailMsg* msg) : msg_(msg) {}

  void ParsePart(Part part, bool message);

 private:
  void SplitMultipart(LineSpan body, const std::string& boundary, bool delimited);
  void StoreAttachment(LineSpan lines, bool delimited, const std::string& type, std::string name,
                       const std::string& encoding);
  void AddText(LineSpan lines, bool delimited, const std::string& encoding,
               const std::string& charset);
  void AddTextLines(std::string_view text);

  // Multiparts and embedded messages inside each other deeper than this
  // are refused instead of exhausting the stack.
  static constexpr int MaxNesting = 100;

  TMailMsg* msg_;
  int depth_ = 0;
};

void MessageParser::ParsePart(Part part, bool message) {
  if (depth_ >= MaxNesting) throw EMimeError("Message parts are nested too deeply.");
  ++depth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  size_t bodyStart;
  const size_t headerEnd = HeaderBlock(part.lines, message, bodyStart);
  const LineSpan header = part.lines.first(headerEnd);
  const LineSpan body = part.lines.subspan(bodyStart);

  std::string contentType, disposition, encodingField;
  FindHeader("CONTENT-TYPE:", header, contentType);
  FindHeader("CONTENT-DISPOSITION:", header, disposition);
  FindHeader("CONTENT-TRANSFER-ENCODING:", header, encodingField);
  std::string type = UpperCase(HeaderParam("CONTENT-TYPE:", contentType));
  if (type.find('/') == std::string::npos) type = "TEXT/PLAIN";
  std::string name = HeaderParamValue(contentType, "name");
  if (name.empty()) name = HeaderParamValue(disposition, "filename");
  name = Trim(DecodeHeaderWords(Unquote(Trim(name))));
  std::string encoding = UpperCase(HeaderParam("CONTENT-TRANSFER-ENCODING:", encodingField));
  if (encoding.empty()) encoding = "7BIT";
  const bool coded =
      encoding == "BASE64" || encoding == "QUOTED-PRINTABLE" || encoding == "X-UUENCODE";

  if (StartsWith(type, "TEXT/")) {
    if (!name.empty() || type == "TEXT/HTML")
      StoreAttachment(body, part.delimited, type, name, encoding);
    else
      AddText(body, part.delimited, encoding, HeaderParamValue(contentType, "charset"));
  } else if (StartsWith(type, "MULTIPART/")) {
    SplitMultipart(body, ExtractBoundary(contentType), part.delimited);
  } else if (encoding == "X-UUENCODE" || !name.empty()) {
    StoreAttachment(body, part.delimited, type, name, encoding);
  } else if (type == "MESSAGE/RFC822") {
    // The embedded message's header becomes the part header.
    ParsePart({body, part.delimited}, false);
  } else if (!coded) {
    AddTextLines(ContentOf(body, part.delimited));
  } else {
    StoreAttachment(body, part.delimited, type, name, encoding);
  }
}

void MessageParser::SplitMultipart(LineSpan body, const std::string& boundary, bool delimited) {
  if (boundary.empty()) {
    // A multipart without a boundary cannot be split: its body is text.
    AddTextLines(ContentOf(body, delimited));
    return;
  }
  const std::string end = boundary + "--";
  size_t i = 0;
  while (i < body.size() && !IsBoundaryLine(body[i], boundary)) ++i;
  if (i == body.size()) return;  // no part at all
  size_t start = i + 1;
  for (size_t j = start; j < body.size(); ++j) {
    if (IsBoundaryLine(body[j], end)) {
      ParsePart({body.subspan(start, j - start), true}, false);
      return;  // what follows the closing line is the epilogue
    }
    if (IsBoundaryLine(body[j], boundary)) {
      ParsePart({body.subspan(start, j - start), true}, false);
      start = j + 1;
    }
  }
  // No closing line: the last part runs to the end of the lines (also when
  // a boundary was the very last line, which leaves it empty); its last
  // line break is taken as the missing boundary's, as other readers do.
  ParsePart({body.subspan(start), true}, false);
}

void MessageParser::AddTextLines(std::string_view text) {
  TStringList* target = msg_->Text();
  target->BeginUpdate();
  size_t p = 0;
  while (p < text.size()) {
    const size_t start = p;
    while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
    target->Add(std::string(text.substr(start, p - start)));
    if (p < text.size() && text[p] == '\r') ++p;
    if (p < text.size() && text[p] == '\n') ++p;
  }
  target->EndUpdate();
}

void MessageParser::AddText(LineSpan body, bool delimited, const std::string& encoding,
                            const std::string& charset) {
  // The transfer encoding is undone first: uuencoded blocks are looked for
  // in the text the part carries, not in its coded form. A final empty line
  // that only held the boundary's line break goes with the content rule.
  std::string text = ContentOf(body, delimited);
  if (encoding == "QUOTED-PRINTABLE")
    text = DecodeQuotedPrintableBody(text);
  else if (encoding == "BASE64")
    text = DecodeBase64Text(text);
  std::vector<std::string_view> lines;
  for (size_t p = 0; p < text.size();) {
    const size_t start = p;
    while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
    lines.emplace_back(text.data() + start, p - start);
    if (p < text.size() && text[p] == '\r') ++p;
    if (p < text.size() && text[p] == '\n') ++p;
  }
  // Uuencoded blocks inside the text become attachments; their "end" line
  // stays in the text.
  std::string name;
  size_t from = 0;
  bool found = false;
  while (auto begin = FindUUBegin(lines, from, name)) {
    const size_t s = *begin;
    size_t e = s + 1;
    while (e < lines.size() && LowerCase(Trim(lines[e])) != "end") ++e;
    std::vector<std::string_view> block{lines[s]};
    for (size_t k = s + 1; k < e; ++k)
      if (!lines[k].empty()) block.push_back(lines[k]);
    TAttachedFiles* files = msg_->AttachedFiles();
    const int index = files->Count();
    TAttachedFile* item =
        files->Add(AttachmentName(name, "APPLICATION/OCTET-STREAM", msg_->Subject()));
    try {
      item->UUDecode(block);
    } catch (const EMimeError&) {
      // Not a uuencoded block after all: it stays in the text.
      files->Delete(index);
      from = s + 1;
      continue;
    }
    lines.erase(lines.begin() + static_cast<ptrdiff_t>(s),
                lines.begin() + static_cast<ptrdiff_t>(e));
    from = s;
    found = true;
  }
  if (found) {
    std::string rest;
    for (std::string_view l : lines) {
      rest.append(l);
      rest += "\r\n";
    }
    text = std::move(rest);
  }
  AddTextLines(CharsetToSystem(text, charset));
}

void MessageParser::StoreAttachment(LineSpan lines, bool delimited, const std::string& type,
                                    std::string name, const std::string& encoding) {
  TAttachedFile* item =
      msg_->AttachedFiles()->Add(AttachmentName(std::move(name), type, msg_->Subject()));
  if (encoding == "BASE64") {
    item->DecodeBase64(lines);
  } else if (encoding == "X-UUENCODE") {
    while (!lines.empty() && Trim(lines.front()).empty()) lines = lines.subspan(1);
    try {
      item->UUDecode(lines);
    } catch (const EMimeError&) {
      // Undecodable: the attachment keeps the coded text as it came.
      item->SetBody(ContentOf(lines, delimited));
    }
  } else if (encoding == "QUOTED-PRINTABLE") {
    item->SetBody(DecodeQuotedPrintableBody(ContentOf(lines, delimited)));
  } else {
    item->SetBody(ContentOf(lines, delimited));
  }
}

}  // namespace

// --- TMailMsg ----------------------------------------------------------------

TMailMsg::TMailMsg(TComponent* AOwner)
    : TComponent(AOwner),
      charSet_("windows-1250"),
      text_(std::make_unique<TStringList>()),
      extraHeaders_(std::make_unique<TStringList>()),
      rawMail_(std::make_unique<TStringList>()),
      headers_(std::make_unique<TStringList>()),
      attachedFiles_(std::make_unique<TAttachedFiles>()) {
  RegisterMailClasses();
}

TMailMsg::~TMailMsg() = default;

void TMailMsg::SetText(TStrings* Value) { text_->Assign(Value); }

void TMailMsg::SetExtraHeaders(TStrings* Value) { extraHeaders_->Assign(Value); }

void TMailMsg::FillRawMail() {
  rawMail_->Clear();
  std::vector<std::string> h, b;
  for (int i = 0; i < text_->Count(); ++i) b.push_back(text_->Strings(i));

  h.push_back("Message-Id: " + MakeMessageId("a.b.c"));
  h.push_back("Date: " + Date);
  h.push_back("X-Priority: " + std::to_string(static_cast<int>(priority_) + 1));
  if (from_.find('@') == std::string::npos) throw EMimeError("\"From\" address not complete.");
  // The values that go out in encoded words are looked at as they were
  // given: once encoded, a line break in them would pass every later check
  // and come back out of the reader's decoding as a line of its own.
  const std::pair<const char*, const std::string*> values[] = {
      {"From", &userName_}, {"From", &from_}, {"Reply-To", &replyTo_},
      {"To", &sendTo_},     {"CC", &cc_},     {"Subject", &subject_}};
  for (const auto& [field, value] : values) {
    const std::string bad = LineBreakOrNul(*value);
    if (!bad.empty()) throw EMimeError("Header field " + std::string(field) + " contains " + bad + ".");
  }
  if (!userName_.empty()) {
    std::vector<std::string> pieces = DisplayNameWords(userName_, charSet_);
    pieces.back() += " <" + AddressOut("From", from_) + ">";
    AddEncodedField(h, "From: ", pieces);
  } else {
    h.push_back("From: " + AddressOut("From", from_));
  }
  if (!InReplyTo.empty()) h.push_back("In-Reply-To: " + InReplyTo);
  if (!replyTo_.empty())
    AddEncodedField(h, "Reply-To: ", AddressListPieces("Reply-To", replyTo_, charSet_));
  h.push_back("X-Mailer: " + xMailer_);
  AddEncodedField(h, "To: ", AddressListPieces("To", sendTo_, charSet_));
  if (!cc_.empty()) AddEncodedField(h, "CC: ", AddressListPieces("CC", cc_, charSet_));
  h.push_back("MIME-Version: 1.0");

  std::string encoding = "8Bit";
  if (textEncoding_ == teBase64) {
    // The subject goes out encoded; the property keeps the plain text.
    AddEncodedField(h, "Subject: ", SubjectPieces(subject_, charSet_, true));
    std::string text;
    for (const std::string& line : b) text += line + "\r\n";
    b.clear();
    AppendBase64Lines(SystemToCharset(text, charSet_), b);
    encoding = "base64";
  } else {
    AddEncodedField(h, "Subject: ", SubjectPieces(subject_, charSet_, false));
    bool longLine = false;
    for (std::string& line : b) {
      line = SystemToCharset(line, charSet_);
      if (line.size() > kMaxHeaderLine) longLine = true;
    }
    if (longLine) {
      // A line longer than a message line may be (RFC 5322, 2.1.1) goes
      // out in quoted-printable form, folded by soft line breaks: cut, it
      // would arrive as other lines than were written.
      std::vector<std::string> coded;
      for (const std::string& line : b)
        for (std::string& piece : EncodeQuotedPrintableLine(line)) coded.push_back(std::move(piece));
      b.swap(coded);
      encoding = "quoted-printable";
    }
    // The SMTP transfer takes a line beginning with "." as its own.
    for (std::string& line : b)
      if (!line.empty() && line[0] == '.') line.insert(0, 1, '.');
  }

  if (attachedFiles_->Count() == 0) {
    h.push_back("Content-Type: text/plain; charset=" + charSet_);
    h.push_back("Content-Transfer-Encoding: " + encoding);
  } else {
    const std::string boundary = MakeBoundary();
    const std::string d = "--" + boundary;
    h.push_back("Content-Type: multipart/mixed; boundary=\"" + boundary + "\"");
    b.insert(b.begin(), {d, "Content-Type: text/plain; charset=" + charSet_,
                         "Content-Transfer-Encoding: " + encoding, ""});
    for (int i = 0; i < attachedFiles_->Count(); ++i) {
      TAttachedFile* file = attachedFiles_->GetItem(i);
      file->EncodeBase64();
      // A cancelled encoding leaves the file's lines incomplete: no message
      // is made from them.
      if (file->CancelEncoding) Abort();
      b.push_back(d);
      b.push_back("Content-Type: " + file->ContentType + "; " +
                  FormatHeaderParam("name", file->FileName));
      b.push_back("Content-Transfer-Encoding: base64");
      b.push_back("Content-Disposition: attachment; " +
                  FormatHeaderParam("filename", file->FileName));
      b.push_back("");
      PumpMessages();
      TStringList* lines = file->EncodedLines();
      for (int k = 0; k < lines->Count(); ++k) b.push_back(lines->Strings(k));
    }
    b.push_back("");
    b.push_back(d + "--");
    b.push_back("");
  }
  for (int i = 0; i < extraHeaders_->Count(); ++i) h.push_back(extraHeaders_->Strings(i));
  // Every field is lines of the header as composed: a CR, LF or NUL in a
  // value (or an extra line) would end it there and start a field of the
  // caller's making; a line longer than a header line may be is folded.
  std::vector<std::string> header;
  std::string name;
  for (const std::string& line : h) {
    if (line.empty() || (line[0] != ' ' && line[0] != '\t')) name = line.substr(0, line.find(':'));
    const std::string bad = LineBreakOrNul(line);
    if (!bad.empty()) throw EMimeError("Header field " + name + " contains " + bad + ".");
    const bool list = name == "From" || name == "To" || name == "CC" || name == "Reply-To";
    if (!FoldHeaderLine(line, list, header))
      throw EMimeError("Header field " + name + " holds a word too long for a line.");
  }
  h.swap(header);

  rawMail_->BeginUpdate();
  for (std::string& line : h) rawMail_->Add(line);
  rawMail_->Add("");
  for (std::string& line : b) rawMail_->Add(line);
  rawMail_->EndUpdate();
}

void TMailMsg::SetRawMail(const TStrings* Lines) {
  rawMail_->Assign(const_cast<TStrings*>(Lines));
  Parse();
}

void TMailMsg::Parse() {
  if (rawMail_->Count() == 0) return;
  // One buffer holds the message; the parser works on views of its lines.
  const std::string raw = rawMail_->Text();
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<size_t>(rawMail_->Count()));
  for (size_t p = 0; p < raw.size();) {
    const size_t start = p;
    while (p < raw.size() && raw[p] != '\r' && raw[p] != '\n') ++p;
    lines.emplace_back(raw.data() + start, p - start);
    if (p < raw.size() && raw[p] == '\r') ++p;
    if (p < raw.size() && raw[p] == '\n') ++p;
  }

  size_t bodyStart;
  const size_t headerEnd = HeaderBlock(lines, true, bodyStart);
  const LineSpan header = LineSpan(lines).first(headerEnd);
  headers_->BeginUpdate();
  for (std::string_view l : header) headers_->Add(std::string(l));
  headers_->EndUpdate();

  std::string field;
  // The sender of a mailbox separator line, unless a From field follows.
  if (!header.empty() && StartsWith(header[0], "From "))
    from_ = Trim(std::string_view(header[0]).substr(5, 72));
  if (FindHeader("FROM:", header, field)) from_ = DecodeHeaderWords(HeaderValue(field));
  if (FindHeader("SENDER:", header, field)) Sender = NormalizeAddressList(HeaderValue(field));
  if (FindHeader("MESSAGE-ID:", header, field)) MessageId = HeaderValue(field);
  if (FindHeader("IN-REPLY-TO:", header, field)) InReplyTo = HeaderValue(field);
  if (FindHeader("RETURN-PATH:", header, field)) ReturnPath = HeaderValue(field);
  if (FindHeader("REPLY-TO:", header, field)) replyTo_ = NormalizeAddressList(HeaderValue(field));
  if (FindHeader("TO:", header, field)) sendTo_ = NormalizeAddressList(HeaderValue(field));
  if (FindHeader("CC:", header, field)) cc_ = NormalizeAddressList(HeaderValue(field));
  if (FindHeader("DATE:", header, field)) Date = HeaderValue(field);
  if (FindHeader("SUBJECT:", header, field)) subject_ = DecodeHeaderWords(HeaderValue(field));
  ContentType = FindHeader("CONTENT-TYPE:", header, field)
                    ? UpperCase(HeaderParam("CONTENT-TYPE:", field))
                    : std::string();
  if (ContentType.empty()) ContentType = "TEXT/PLAIN";
  ContentEncoding = FindHeader("CONTENT-TRANSFER-ENCODING:", header, field)
                        ? UpperCase(HeaderParam("CONTENT-TRANSFER-ENCODING:", field))
                        : std::string();
  if (ContentEncoding.empty()) ContentEncoding = "7BIT";

  MessageParser(this).ParsePart({lines, false}, true);
  if (clearRawMailAfterParse_) rawMail_->Clear();
}

// --- Registration ----------------------------------------------------------------

void RegisterMailClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    TClassRegistrar<TMailMsg>("TMailMsg", "TComponent")
        .Prop("UserName", &TMailMsg::UserName, &TMailMsg::SetUserName)
        .Prop("From", &TMailMsg::From, &TMailMsg::SetFrom)
        .Prop("ReplyTo", &TMailMsg::ReplyTo, &TMailMsg::SetReplyTo)
        .Prop("SendTo", &TMailMsg::SendTo, &TMailMsg::SetSendTo)
        .Prop("CC", &TMailMsg::CC, &TMailMsg::SetCC)
        .Prop("BCC", &TMailMsg::BCC, &TMailMsg::SetBCC)
        .Prop("Subject", &TMailMsg::Subject, &TMailMsg::SetSubject)
        .Object("Text", &TMailMsg::Text, "TStrings")
        .Object("ExtraHeaders", &TMailMsg::ExtraHeaders, "TStrings")
        .Enum("Priority", &TMailMsg::Priority, &TMailMsg::SetPriority,
              {"prHighest", "prHigh", "prNormal", "prLow", "prLowest"}, std::optional{prNormal},
              "TPriority")
        .Prop("CharSet", &TMailMsg::CharSet, &TMailMsg::SetCharSet)
        .Prop("ClearRawMailAfterParse", &TMailMsg::ClearRawMailAfterParse,
              &TMailMsg::SetClearRawMailAfterParse, true)
        .Enum("TextEncoding", &TMailMsg::TextEncoding, &TMailMsg::SetTextEncoding,
              {"te8Bit", "teBase64"}, std::optional{te8Bit}, "TTextEncoding")
        .Prop("XMailer", &TMailMsg::XMailer, &TMailMsg::SetXMailer);
    TClassRegistrar<TMailMsgList>("TMailMsgList", "TComponent");
  });
}
