/*
 * Checks a mail message class in both directions: raw lines handed to SetRawMail are parsed into
 * subject, addresses, text and attachments, and FillRawMail turns the same properties back into
 * raw lines. A Python script acts as the independent reader. Its output and the library's results
 * are brought into one form, a multimap of keys and encoded values, so that they can be compared
 * entry by entry. Further tests pin the composed line layout, the reading of malformed input, the
 * names under which attachments are saved, the message list's ownership and the published
 * properties. The tests that use the script need python3 and write into scratch folders.
 */
#include "net/mail_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/attached_file.h"
#include "net/mail_message_list.h"
#include "net/mime_error.h"
#include "net/mime_headers.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "tests/export/external_tools.h"
#include "tests/net/smtp_test_support.h"

namespace {

const std::string kReference = std::string(MX_SOURCE_DIR) + "/tests/net/mail_reference.py";

// A missing body gives "<nil>", which keeps it apart from an attachment with an empty body. The
// length is passed explicitly because bodies may hold NUL bytes; one test attaches three of them.
std::string BodyOf(const TAttachedFile* file) {
  TMemoryStream* body = file->Body();
  if (!body) return "<nil>";
  return std::string(static_cast<const char*>(body->Memory()), static_cast<size_t>(body->Size()));
}

// What a reader finds in a message, as "key hex" lines (the reference
// script's format).
using Findings = std::multimap<std::string, std::string>;

Findings ReadFindings(const std::string& text) {
  Findings f;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The split is at the first blank, so an attachment's value keeps its own blank between name
    // and body. A line without a blank is dropped. Entries with equal keys stay in the order they
    // were read, which makes the order of attachments part of a comparison.
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) f.emplace(line.substr(0, blank), line.substr(blank + 1));
  }
  return f;
}

// The same findings from the library: subject, sender, text and attachments.
Findings LibraryFindings(TMailMsg& msg) {
  Findings f;
  f.emplace("subject", HexOrDash(msg.Subject()));
  f.emplace("from", HexOrDash(msg.From()));
  std::string text;
  // The line break goes between lines and not after the last one, so the lines "a" and "b" give
  // "a\r\nb". The script's text has to follow the same convention for the two to match.
  for (int i = 0; i < msg.Text()->Count(); ++i) text += (i ? "\r\n" : "") + msg.Text()->Strings(i);
  f.emplace("text", HexOrDash(text));
  for (int i = 0; i < msg.AttachedFiles()->Count(); ++i) {
    const TAttachedFile* a = msg.AttachedFiles()->GetItem(i);
    // Name and body are encoded separately and joined by one blank, the shape that ReadFindings
    // leaves after cutting off the key.
    f.emplace("attachment", HexOrDash(a->FileName) + " " + HexOrDash(BodyOf(a)));
  }
  return f;
}

// SetRawMail does the parsing itself, so the message comes back already read. An EMimeError thrown
// there passes through to the caller, which DeepNestingIsRefused depends on.
std::unique_ptr<TMailMsg> ParseText(const std::string& raw) {
  TStringList lines;
  lines.SetText(raw);
  auto msg = std::make_unique<TMailMsg>();
  msg->SetRawMail(&lines);
  return msg;
}

// The bar makes empty lines visible: an empty line followed by "body" gives "|body". A list with
// one empty line and a list with none both give an empty string.
std::string Joined(const TStrings* lines) {
  std::string s;
  for (int i = 0; i < lines->Count(); ++i) s += (i ? "|" : "") + lines->Strings(i);
  return s;
}

// Ends each line with CR LF, the last one included. With unstuffDots, "..tecka" becomes ".tecka"
// and ".." becomes "."; a line that is a single dot is left alone because of the size check.
std::string RawText(const TMailMsg& msg, bool unstuffDots) {
  std::string s;
  for (int i = 0; i < msg.RawMail()->Count(); ++i) {
    std::string line = msg.RawMail()->Strings(i);
    // What an SMTP server stores: the transfer's extra dot goes.
    if (unstuffDots && line.size() > 1 && line[0] == '.') line.erase(0, 1);
    s += line + "\r\n";
  }
  return s;
}

}  // namespace

// Messages composed by Python's email package are read with the parts and
// bytes Python finds: nested multiparts, odd boundaries, quoted-printable
// and Base64 text, RFC 2231 names, embedded messages, uuencoded blocks in
// text (with and without "end", and inside quoted-printable and Base64
// text, where they are found after the transfer decoding), a missing closing boundary and a boundary
// as the last line.
TEST(MailMessage, ReadsWhatPythonFindsInItsOwnMessages) {
  ScratchDir dir;
  const CommandResult made =
      RunCommand("python3 " + ShellQuote(kReference) + " corpus " + ShellQuote(dir.Path()));
  // Without the corpus there is nothing to compare, so the test stops here and shows the script's
  // output.
  ASSERT_EQ(made.status, 0) << made.output;
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.path().extension() != ".eml") continue;
    const std::string name = entry.path().stem().string();
    // The expected findings lie beside the message under the same stem. Path() is joined directly
    // to the name, so it has to end with a separator.
    Findings expected = ReadFindings(ReadWholeFile(dir.Path() + name + ".expect"));
    // LibraryFindings reports subject, from, text and attachments. The script's other keys are
    // taken out first, or the sizes could not agree.
    for (const char* key : {"to", "cc", "reply-to", "x-priority", "message-id"})
      expected.erase(key);
    std::unique_ptr<TMailMsg> msg = ParseText(ReadWholeFile(entry.path().string()));
    const Findings found = LibraryFindings(*msg);
    EXPECT_EQ(found.size(), expected.size()) << name;
    // Both maps are sorted by key, so walking them in step pairs like with like. The loop ends
    // with the shorter map, which is why the sizes are checked separately. One missing entry
    // shifts the pairs after it, so the first mismatch is the one to look at. Values are cut to 80
    // characters to keep the output readable.
    for (auto f = found.cbegin(), e = expected.cbegin(); f != found.cend() && e != expected.cend();
         ++f, ++e)
      EXPECT_TRUE(*f == *e) << name << ": " << f->first << " " << f->second.substr(0, 80) << "... ("
                            << f->second.size() << ") instead of " << e->first << " "
                            << e->second.substr(0, 80) << "... (" << e->second.size() << ")";
    EXPECT_EQ(msg->RawMail()->Count(), 0) << name;  // cleared after the parse
    ++checked;
  }
  // A fixed count keeps the test from passing on an empty or shortened corpus, where the loop
  // would check too little. It has to change together with the number of messages the script
  // writes.
  EXPECT_EQ(checked, 13);
}

// A composed message is read by Python's email package with the same
// header fields, text and attachment bytes, in both text encodings and
// two charsets; and the library reads it back the same way.
TEST(MailMessage, ComposedMessagesReadTheSameInPython) {
  ScratchDir dir;
  const std::string pdf = dir.Path() + "cennab.pdf";
  const std::string bin = dir.Path() + "P\xF8\xEDloha \"1\".bin";
  std::string pdfBytes = "%PDF-1.4\n";
  // Since 7 and 256 share no factor, i * 7 % 256 runs through all 256 byte values in every 256
  // steps. The body therefore holds NUL, CR, LF and high bytes, which a text-minded encoder or
  // decoder would damage.
  for (int i = 0; i < 5000; ++i) pdfBytes += static_cast<char>(i * 7 % 256);
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the message is given its path.
  std::ofstream(pdf, std::ios::binary) << pdfBytes;
  // The file is created under the UTF-8 form of the name, while the message is later given the
  // same name in windows-1250 bytes.
  std::ofstream(std::filesystem::path(Cp1250ToUtf8(bin)), std::ios::binary) << std::string(3, '\0');

  struct Case {
    TTextEncoding encoding;
    const char* charset;
  } cases[] = {
      {te8Bit, "windows-1250"}, {te8Bit, "utf-8"}, {teBase64, "utf-8"}, {teBase64, "iso-8859-2"}};
  // The strings below are windows-1250 bytes, so the other charsets need a real conversion. The
  // letter at 0x9E in windows-1250, for example, sits at 0xBE in iso-8859-2, and in utf-8 it takes
  // two bytes.
  for (const Case& c : cases) {
    TMailMsg msg;
    msg.SetFrom("obchod@firma.cz");
    msg.SetUserName(
        "Obchodn\xED odd\xECle"
        "n\xED");
    msg.SetSendTo("eva@zakaznik.cz");
    msg.SetCC("petr@zakaznik.cz");
    msg.SetReplyTo("odpovedi@firma.cz");
    msg.SetXMailer("mixolvar");
    msg.SetPriority(prHighest);
    msg.SetTextEncoding(c.encoding);
    msg.SetCharSet(c.charset);
    // The literal is cut after some escapes because a hex escape takes in every hex digit that
    // follows: "\xED" directly before "dka" would be read as one escape, \xEDd, which does not fit
    // a char.
    const std::string subject =
        "Cenov\xE1 nab\xED"
        "dka \x9Elu\x9Dou\xE8k\xE9ho osiva; sez\xF3na 2024 a dlouh\xFD "
        "p\xF8"
        "edm\xECt, kter\xFD se nevejde na jeden \xF8\xE1"
        "dek hlavi\xE8ky";
    msg.SetSubject(subject);
    msg.Text()->Add("Dobr\xFD den,");
    // A leading dot is doubled for the transfer in 8-bit text, so this line checks that it comes
    // back single.
    msg.Text()->Add(".tecka na zacatku");
    msg.Text()->Add("");
    msg.Text()->Add(
        "v p\xF8\xEDloze nab\xED"
        "dka.");
    msg.ExtraHeaders()->Add("X-Offer: 17");
    msg.AttachedFiles()->Add(pdf);
    msg.AttachedFiles()->Add(bin);
    msg.FillRawMail();
    EXPECT_EQ(msg.Subject(), subject);  // the property keeps its text

    const std::string file = dir.Path() + "composed.eml";
    // The extra dots are removed just for 8-bit text. Base64 has no dot in its alphabet, so
    // encoded text gives no line that starts with one.
    std::ofstream(file, std::ios::binary) << RawText(msg, c.encoding == te8Bit);
    const CommandResult read =
        RunCommand("python3 " + ShellQuote(kReference) + " read " + ShellQuote(file));
    ASSERT_EQ(read.status, 0) << read.output;
    Findings python = ReadFindings(read.output);
    Findings expected = {
        {"subject", HexOrDash(subject)},
        {"from", HexOrDash(msg.UserName() + " <obchod@firma.cz>")},
        {"to", HexOrDash("eva@zakaznik.cz")},
        {"cc", HexOrDash("petr@zakaznik.cz")},
        {"reply-to", HexOrDash("odpovedi@firma.cz")},
        {"x-priority", HexOrDash("1")},
        {"text", HexOrDash("Dobr\xFD den,\r\n.tecka na zacatku\r\n\r\nv p\xF8\xEDloze nab\xED"
                     "dka.")},
        {"attachment", HexOrDash("cennab.pdf") + " " + HexOrDash(pdfBytes)},
        {"attachment", HexOrDash("P\xF8\xEDloha \"1\".bin") + " " + HexOrDash(std::string(3, '\0'))},
    };
    // The test sets no message id, so there is no fixed value to compare it with.
    python.erase("message-id");
    EXPECT_EQ(python, expected) << c.charset << (c.encoding == te8Bit ? " 8bit" : " base64");

    // Read back by the library (the stored form, without the transfer's dots).
    std::unique_ptr<TMailMsg> back = ParseText(RawText(msg, c.encoding == te8Bit));
    Findings ours = LibraryFindings(*back);
    // The two readers differ on the second file name: Python returns the quotes around the 1,
    // while the library drops them and gives "P\xF8\xEDloha 1.bin".
    Findings mine = {
        {"subject", HexOrDash(subject)},
        {"from", HexOrDash(msg.UserName() + " <obchod@firma.cz>")},
        {"text", expected.find("text")->second},
        {"attachment", HexOrDash("cennab.pdf") + " " + HexOrDash(pdfBytes)},
        {"attachment", HexOrDash("P\xF8\xEDloha 1.bin") + " " + HexOrDash(std::string(3, '\0'))},
    };
    EXPECT_EQ(ours, mine) << c.charset;
    // An address that came without a display name is given itself as the name.
    EXPECT_EQ(back->SendTo(), "\"eva@zakaznik.cz\" <eva@zakaznik.cz>");
  }
}

TEST(MailMessage, ComposedLayout) {
  ScratchDir dir;
  std::ofstream(dir.Path() + "a.txt") << "abc";
  std::ofstream(dir.Path() + "b.pdf") << "defg";
  TMailMsg msg;
  msg.SetFrom("a@b.cz");
  msg.Date = "Fri, 17 May 2024 10:00:00 +0200";
  msg.Text()->Add("text");
  msg.Text()->Add(".");
  msg.AttachedFiles()->Add(dir.Path() + "a.txt");
  msg.AttachedFiles()->Add(dir.Path() + "b.pdf");
  msg.FillRawMail();
  const TStringList* raw = msg.RawMail();
  std::string header;
  int i = 0;
  // Collects the field names up to the empty line that ends the header, and relies on FillRawMail
  // having put one there. To and Subject appear although neither was set, while CC and Reply-To do
  // not. The index stays on the empty line, so the body starts one further on.
  for (; raw->Strings(i) != ""; ++i)
    header += raw->Strings(i).substr(0, raw->Strings(i).find(':')) + " ";
  EXPECT_EQ(header,
            "Message-Id Date X-Priority From X-Mailer To MIME-Version Subject Content-Type ");
  EXPECT_EQ(raw->Strings(1), "Date: Fri, 17 May 2024 10:00:00 +0200");
  EXPECT_EQ(raw->Strings(2), "X-Priority: 3");
  std::string value;
  ASSERT_TRUE(FindHeader("CONTENT-TYPE:", raw, value));
  // The boundary is returned in the form it has on the separator lines, so the expected body uses
  // d as it is and closes with d + "--". Only its first 15 characters are pinned.
  const std::string d = ExtractBoundary(value);
  EXPECT_EQ(d.substr(0, 15), "----_SAK_bound_");
  std::vector<std::string> body;
  for (++i; i < raw->Count(); ++i) body.push_back(raw->Strings(i));
  // The text line "." goes out as "..", since a lone dot would end an SMTP transfer. The three
  // bytes "abc" fill one Base64 group, YWJj; the four bytes "defg" need a second, padded group,
  // ZGVmZw==.
  const std::vector<std::string> expected = {
      d,
      "Content-Type: text/plain; charset=windows-1250",
      "Content-Transfer-Encoding: 8Bit",
      "",
      "text",
      "..",
      d,
      "Content-Type: text/plain; name=\"a.txt\"",
      "Content-Transfer-Encoding: base64",
      "Content-Disposition: attachment; filename=\"a.txt\"",
      "",
      "YWJj",
      d,
      "Content-Type: application/pdf; name=\"b.pdf\"",
      "Content-Transfer-Encoding: base64",
      "Content-Disposition: attachment; filename=\"b.pdf\"",
      "",
      "ZGVmZw==",
      "",
      d + "--",
      "",
  };
  EXPECT_EQ(body, expected);

  // Without attachments: one text part; without an at sign: no message.
  TMailMsg plain;
  plain.SetFrom("a@b.cz");
  plain.SetSubject("Ahoj");
  plain.FillRawMail();
  ASSERT_TRUE(FindHeader("CONTENT-TYPE:", plain.RawMail(), value));
  EXPECT_EQ(value, "Content-Type: text/plain; charset=windows-1250");
  ASSERT_TRUE(FindHeader("SUBJECT:", plain.RawMail(), value));
  EXPECT_EQ(value, "Subject: Ahoj");
  plain.SetFrom("nobody");
  // The inner handler checks the wording and throws again, so that EXPECT_THROW can still see the
  // type.
  EXPECT_THROW(
      {
        try {
          plain.FillRawMail();
        } catch (const EMimeError& e) {
          EXPECT_EQ(e.Message(), "\"From\" address not complete.");
          throw;
        }
      },
      EMimeError);
  // The same object was filled successfully before, so a count of zero shows that the failed call
  // also removed the earlier lines.
  EXPECT_EQ(plain.RawMail()->Count(), 0);
}

// Hand-written messages for the reader's edge cases; each must parse
// cleanly (the sanitizer build catches any read past the lines).
TEST(MailMessage, ReadsBrokenAndOddMessages) {
  // Some results worth tracing: in "#8V%T" the "#" stands for 35 - 32 = 3 bytes, and the four
  // characters after it decode to "cat". The plan.txt block has characters outside the uuencode
  // range, so it returns to the text with its begin and end lines. In quoted-printable, "x_y=3D1="
  // followed by "2" gives "x_y=12": =3D is an equals sign, the final "=" joins the lines, and the
  // underscore stays, unlike in an encoded header word.
  struct Case {
    const char* name;
    std::string raw;
    std::string subject;
    // In a multipart, what stands before the first boundary and after the closing one is left out.
    // The line break before a boundary belongs to the boundary, so "  first", an empty line and
    // "--b--" give one line, with its leading blanks kept.
    std::string text;         // Text lines joined by "|"
    // An attachment without a name takes the subject, plus an extension where the type yields one:
    // image/gif gives "Logo firmy.gif", while the opendocument type gives plain "Smlouva".
    std::string attachments;  // "name=body" joined by "|"
  } cases[] = {
      {"subject with a semicolon", "Subject: Nabidka; sleva 5%\r\n\r\nx\r\n", "Nabidka; sleva 5%",
       "x", ""},
      {"folded subject", "Subject: Nabidka\r\n osiva\r\n\r\n", "Nabidka osiva", "", ""},
      {"uuencode begin as the last line", "Subject: s\r\n\r\ntext\r\nbegin 644 a.bin", "s", "text",
       "a.bin="},
      {"uuencode without end", "Subject: s\r\n\r\nbegin 644 cat.txt\r\n#8V%T\r\n", "s", "",
       "cat.txt=cat"},
      {"not uuencode after all", "Subject: s\r\n\r\nbegin 644 plan.txt\r\nwhat {} we do\r\nend\r\n",
       "s", "begin 644 plan.txt|what {} we do|end", ""},
      {"boundary as the last line",
       "Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nhello\r\n--b",
       "s", "hello", ""},
      {"multipart without boundary",
       "Subject: s\r\nContent-Type: multipart/mixed\r\n\r\nall of it\r\n", "s", "all of it", ""},
      {"multipart whose boundary never comes",
       "Subject: s\r\nContent-Type: multipart/mixed; boundary=zz\r\n\r\nlost\r\n", "s", "", ""},
      {"padded boundary lines and a preamble",
       "Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\npreamble\r\n--b \t\r\n"
       "Content-Type: text/plain\r\n\r\n  first\r\n\r\n--b--  \r\nepilogue\r\n",
       "s", "  first", ""},
      {"part without header",
       "Subject: s\r\nContent-Type: multipart/mixed; "
       "boundary=b\r\n\r\n--b\r\n\r\n\r\nbody\r\n--b--\r\n",
       "s", "|body", ""},
      {"header only", "Subject: s\r\nFrom: a@b", "s", "", ""},
      {"type without a slash", "Subject: s\r\nContent-Type: garbage\r\n\r\ntext\r\n", "s", "text",
       ""},
      {"attachment named after the subject",
       "Subject: Logo firmy\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n\r\n"
       "R0lG\r\n",
       "Logo firmy", "", "Logo firmy.gif=GIF"},
      {"quoted-printable attachment keeps underscores",
       "Subject: s\r\nContent-Type: application/x-a; name=a_b.txt\r\n"
       "Content-Transfer-Encoding: quoted-printable\r\n\r\nx_y=3D1=\r\n2\r\n",
       "s", "", "a_b.txt=x_y=12\r\n"},
      {"a binary type whose name holds \"text\"",
       "Subject: Smlouva\r\nContent-Type: application/vnd.oasis.opendocument.text\r\n"
       "Content-Transfer-Encoding: base64\r\n\r\nUEsDBA==\r\n",
       "Smlouva", "", std::string("Smlouva=PK\x03\x04", 12)},
      {"mailbox separator line",
       "From jan@firma.cz Fri May 17 10:00:00 2024\r\nSubject: s\r\n\r\nx\r\n", "s", "x", ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TMailMsg> msg = ParseText(c.raw);
    EXPECT_EQ(msg->Subject(), c.subject) << c.name;
    EXPECT_EQ(Joined(msg->Text()), c.text) << c.name;
    std::string attachments;
    for (int i = 0; i < msg->AttachedFiles()->Count(); ++i) {
      const TAttachedFile* a = msg->AttachedFiles()->GetItem(i);
      attachments += (i ? "|" : "") + a->FileName + "=" + BodyOf(a);
    }
    EXPECT_EQ(attachments, c.attachments) << c.name;
  }
  // Index 15 is the mailbox separator case, the last in the table; inserting a case before it
  // means changing this number.
  std::unique_ptr<TMailMsg> mbox = ParseText(cases[15].raw);
  // This message has no From field, so the rest of the separator line serves as the sender. Type
  // and encoding are absent as well and read as TEXT/PLAIN and 7BIT.
  EXPECT_EQ(mbox->From(), "jan@firma.cz Fri May 17 10:00:00 2024");
  EXPECT_EQ(mbox->ContentType, "TEXT/PLAIN");
  EXPECT_EQ(mbox->ContentEncoding, "7BIT");
  EXPECT_EQ(Joined(mbox->Headers()), "From jan@firma.cz Fri May 17 10:00:00 2024|Subject: s");
}

// Parts nested deeper than the reader takes are an error, not a stack
// overflow; nesting within the bound reads.
TEST(MailMessage, DeepNestingIsRefused) {
  // Each level opens a multipart whose first part is the next level, and no boundary is closed.
  // The empty line before "bottom" ends the innermost part's empty header.
  auto multipart = [](int depth) {
    std::string raw = "Subject: s\r\n";
    for (int i = 0; i < depth; ++i)
      raw += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n--b" +
             std::to_string(i) + "\r\n";
    return raw + "\r\nbottom\r\n";
  };
  // The empty line after each Content-Type ends one header, and the next Content-Type then starts
  // the header of the message embedded in it.
  auto embedded = [](int depth) {
    std::string raw = "Subject: s\r\n";
    for (int i = 0; i < depth; ++i) raw += "Content-Type: message/rfc822\r\n\r\n";
    return raw + "\r\nbottom\r\n";
  };
  EXPECT_EQ(Joined(ParseText(multipart(50))->Text()), "bottom");
  EXPECT_EQ(Joined(ParseText(embedded(50))->Text()), "bottom");
  // The two large depths would strain a reader that recurses without a bound; 101 multiparts test
  // the refusal much closer to the depth of 50 that still reads.
  for (const std::string& raw : {multipart(2000), embedded(3000), multipart(101)}) {
    try {
      ParseText(raw);
      ADD_FAILURE() << "no error for " << raw.size() << " bytes";
    } catch (const EMimeError& e) {
      EXPECT_EQ(e.Message(), "Message parts are nested too deeply.");
    }
  }
}

TEST(MailMessage, HeaderFieldsOfAReceivedMessage) {
  std::unique_ptr<TMailMsg> msg = ParseText(
      "Return-Path: <bounce@firma.cz>\r\n"
      "From: =?utf-8?B?UMWZw61sb2hh?= <p@firma.cz>\r\n"
      "Sender: x@y.cz (Robot)\r\n"
      "Reply-To: \"Nov\xE1k, Jan\" <jan@firma.cz>\r\n"
      "To: a@x.cz (Anna), b@y.cz (Bohus)\r\n"
      "Cc: c@z.cz\r\n"
      "Message-ID: <1@firma.cz>\r\n"
      "In-Reply-To: <0@firma.cz>\r\n"
      "Date: Fri, 17 May 2024 10:00:00 +0200\r\n"
      "Content-Type: Multipart/Mixed;\r\n boundary=\"b\"\r\n"
      "Content-Transfer-Encoding: 7bit\r\n"
      "\r\n--b--\r\n");
  EXPECT_EQ(msg->ReturnPath, "<bounce@firma.cz>");
  // The encoded word holds utf-8 and comes back in windows-1250: the bytes C5 99 become F8, and C3
  // AD become ED.
  EXPECT_EQ(msg->From(), "P\xF8\xEDloha <p@firma.cz>");
  EXPECT_EQ(msg->Sender, "\"Robot\" <x@y.cz>");
  EXPECT_EQ(msg->ReplyTo(), "\"Nov\xE1k, Jan\" <jan@firma.cz>");
  // Names given in parentheses are rewritten as quoted names before the address, one address at a
  // time. The Reply-To above keeps its form, including the comma inside the quotes.
  EXPECT_EQ(msg->SendTo(), "\"Anna\" <a@x.cz>, \"Bohus\" <b@y.cz>");
  EXPECT_EQ(msg->CC(), "\"c@z.cz\" <c@z.cz>");
  EXPECT_EQ(msg->MessageId, "<1@firma.cz>");
  EXPECT_EQ(msg->InReplyTo, "<0@firma.cz>");
  EXPECT_EQ(msg->Date, "Fri, 17 May 2024 10:00:00 +0200");
  EXPECT_EQ(msg->ContentType, "MULTIPART/MIXED");
  EXPECT_EQ(msg->ContentEncoding, "7BIT");
  // Headers holds lines, not fields: eleven fields, plus the folded boundary line of Content-Type.
  EXPECT_EQ(msg->Headers()->Count(), 12);

  // Keeping the raw lines on request.
  TStringList lines;
  lines.SetText("Subject: s\r\n\r\nx\r\n");
  TMailMsg kept;
  // This has to be set before SetRawMail, because the parse and the clearing after it happen
  // within that call.
  kept.SetClearRawMailAfterParse(false);
  kept.SetRawMail(&lines);
  EXPECT_EQ(kept.RawMail()->Count(), 3);
}

// Attachment names from a message cannot leave the folder they are saved
// into.
TEST(MailMessage, HostileAttachmentNamesStayInTheTargetFolder) {
  ScratchDir outer;
  const std::string target = outer.Path() + "target/";
  std::filesystem::create_directory(target);
  std::string raw = "Subject: ../../evil\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
  const char* names[] = {"../../escape.txt",
                         "..\\..\\escape2.txt",
                         "/etc/passwd_copy",
                         "..",
                         "C:\\autoexec.bat",
                         "a|b*c?.txt",
                         "=?utf-8?B?Li4vLi4vZW5jb2RlZA==?="};
  for (const char* n : names)
    raw += std::string("--b\r\nContent-Type: application/octet-stream; name=\"") + n +
           "\"\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n";
  raw +=
      "--b\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: "
      "base64\r\n\r\nQUJD\r\n--b--\r\n";
  std::unique_ptr<TMailMsg> msg = ParseText(raw);
  // Seven named parts and the image without a name, which takes its name from the subject.
  ASSERT_EQ(msg->AttachedFiles()->Count(), 8);
  for (int i = 0; i < msg->AttachedFiles()->Count(); ++i) {
    const TAttachedFile* a = msg->AttachedFiles()->GetItem(i);
    a->SaveToFile(target + a->FileName);
  }
  // A file written one level up would be listed here next to "target".
  EXPECT_EQ(outer.Listing(), "target");
  std::vector<std::string> saved;
  for (const auto& e : std::filesystem::directory_iterator(target)) {
    EXPECT_TRUE(e.is_regular_file());
    saved.push_back(e.path().filename().string());
  }
  // Directory iteration has no defined order, so the names are sorted before the comparison.
  std::sort(saved.begin(), saved.end());
  // Separators, the colon and the characters | * ? are removed while dots stay, so
  // "../../escape.txt" becomes "....escape.txt". A bare ".." becomes "attachment". The encoded
  // name is decoded first, to "../../encoded", and then treated the same way.
  EXPECT_EQ(saved, (std::vector<std::string>{"....encoded", "....escape.txt", "....escape2.txt",
                                             "....evil.gif", "Cautoexec.bat", "abc.txt",
                                             "attachment", "etcpasswd_copy"}));
}

TEST(MailMessage, MessageListOwnsWhatItDeletes) {
  TComponent owner(nullptr);
  TMailMsgList list;
  auto* a = new TMailMsg(&owner);
  auto* b = new TMailMsg(&owner);
  auto* c = new TMailMsg(&owner);
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(b), 1);
  EXPECT_EQ(list.Add(c), 2);
  EXPECT_EQ(list.GetItem(1), b);
  list.Delete(1);  // frees b
  // A destroyed message also leaves its owner, so the owner's count shows that Delete freed it and
  // did not just drop it from the list.
  EXPECT_EQ(owner.ComponentCount(), 2);
  delete a;  // its owner's doing: the list lets go of it
  EXPECT_EQ(list.Count(), 1);
  // The remaining message moves down to index 0, which puts index 1 out of range.
  EXPECT_EQ(list.GetItem(0), c);
  EXPECT_THROW(list.GetItem(1), EListError);
  list.Clear();
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(MailMessage, PublishedProperties) {
  // Registration has to come first, since the next line creates the class from its name alone.
  RegisterMailClasses();  // a program registers the classes its forms name
  std::unique_ptr<TComponent> made(CreateComponentByClassName("TMailMsg", nullptr));
  auto* msg = dynamic_cast<TMailMsg*>(made.get());
  ASSERT_NE(msg, nullptr);
  const TClassInfo* info = GetClassInfo(msg);
  ASSERT_NE(info, nullptr);
  const TPropertyInfo* priority = info->FindProperty("Priority");
  ASSERT_NE(priority, nullptr);
  EXPECT_EQ(priority->GetText(msg), "prNormal");
  // A property at its default is reported as not stored.
  EXPECT_FALSE(priority->IsStored(msg));
  // Setting by text goes through to the real property, as the typed getter confirms on the next
  // line.
  info->FindProperty("TextEncoding")->SetText(msg, "teBase64");
  EXPECT_EQ(msg->TextEncoding(), teBase64);
  EXPECT_EQ(info->FindProperty("CharSet")->GetText(msg), "windows-1250");
  EXPECT_EQ(info->FindProperty("ClearRawMailAfterParse")->GetText(msg), "True");
}

// A composed header holds no line a value did not make: a CR, LF or NUL in
// a field's value refuses the message (RawMail stays empty). Lines longer
// than 998 bytes fold, To between its addresses; a word too long for a line
// goes out in encoded words; Python reads each field back whole.
TEST(MailMessage, ComposedHeaderLinesAreTheirOwnAndFold) {
  using Setter = std::function<void(TMailMsg&, const std::string&)>;
  // Each setter appends the given text to a value that is valid on its own, so the appended part
  // is what causes the refusal. The first member must match the field name in the error message.
  const std::vector<std::pair<std::string, Setter>> fields = {
      {"From", [](TMailMsg& m, const std::string& v) { m.SetFrom("obchod@firma.cz" + v); }},
      {"To", [](TMailMsg& m, const std::string& v) { m.SetSendTo("eva@zakaznik.cz" + v); }},
      {"CC", [](TMailMsg& m, const std::string& v) { m.SetCC("petr@zakaznik.cz" + v); }},
      {"Reply-To", [](TMailMsg& m, const std::string& v) { m.SetReplyTo("o@firma.cz" + v); }},
      {"X-Mailer", [](TMailMsg& m, const std::string& v) { m.SetXMailer("mixolvar" + v); }},
      {"In-Reply-To", [](TMailMsg& m, const std::string& v) { m.InReplyTo = "<a@b>" + v; }},
      {"X-Own", [](TMailMsg& m, const std::string& v) { m.ExtraHeaders()->Add("X-Own: 1" + v); }},
  };
  // The explicit length of 4 is needed because a string built from the bare literal would end at
  // its leading NUL and be empty. The second member is the ending of the expected error message.
  const std::vector<std::pair<std::string, std::string>> injections = {
      {"\r\nBcc: evil@test.invalid", "a line break"},
      {"\nBcc: evil@test.invalid", "a line break"},
      {std::string("\0Bcc", 4), "a NUL byte"}};
  for (const auto& [name, set] : fields) {
    for (const auto& [injected, what] : injections) {
      SCOPED_TRACE(name + " with " + what);
      TMailMsg msg;
      // Valid sender and recipient are set first and the setter then replaces at most one of them,
      // so the error can name just the field under test.
      msg.SetFrom("obchod@firma.cz");
      msg.SetSendTo("eva@zakaznik.cz");
      set(msg, injected);
      try {
        msg.FillRawMail();
        ADD_FAILURE() << RawText(msg, false);
      } catch (const EMimeError& E) {
        EXPECT_EQ(E.Message(), "Header field " + name + " contains " + what + ".");
      }
      EXPECT_EQ(msg.RawMail()->Count(), 0);
    }
  }

  // Each piece carries the length reached so far ("nabidka smesi 0 ", then "nabidka smesi 16 "),
  // so lost or swapped pieces would show. The trailing blank is removed so that the subject ends
  // in a word.
  std::string words, to;
  while (words.size() < 1500) words += "nabidka smesi " + std::to_string(words.size()) + " ";
  words.pop_back();
  // Sixty addresses of 23 or 24 characters with their separators make 1549 characters, well over
  // the 998 allowed on one line.
  for (int i = 1; i <= 60; ++i)
    to += (i > 1 ? ", " : "") + ("odberatel" + std::to_string(i) + "@test.invalid");
  ScratchDir dir;
  // The first subject has blanks to fold at; the second is a single word of 1200 letters and has
  // none.
  for (const std::string& subject : {words, std::string(1200, 'x')}) {
    for (const TTextEncoding encoding : {te8Bit, teBase64}) {
      SCOPED_TRACE(subject.substr(0, 10));
      TMailMsg msg;
      msg.SetFrom("obchod@firma.cz");
      msg.SetSendTo(to);
      msg.SetSubject(subject);
      msg.SetTextEncoding(encoding);
      msg.Text()->Add("text");
      msg.FillRawMail();
      const std::string raw = RawText(msg, true);
      size_t longest = 0;
      for (int i = 0; i < msg.RawMail()->Count(); ++i)
        longest = std::max(longest, msg.RawMail()->Strings(i).size());
      EXPECT_LE(longest, 998u);
      // Looks for a fold right after a comma, with the next address starting the continuation line
      // behind one blank.
      EXPECT_NE(raw.find(",\r\n odberatel"), std::string::npos);
      const std::string file = dir.Path() + "folded.eml";
      std::ofstream(file, std::ios::binary) << raw;
      const CommandResult read =
          RunCommand("python3 " + ShellQuote(kReference) + " read " + ShellQuote(file));
      ASSERT_EQ(read.status, 0) << read.output;
      const Findings python = ReadFindings(read.output);
      EXPECT_EQ(python.find("subject")->second, HexOrDash(subject));
      EXPECT_EQ(python.find("to")->second, HexOrDash(to));
    }
  }
}
