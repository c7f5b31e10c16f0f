#pragma once
// Routines on header fields of mail messages and MIME parts, shared by the
// message composer and parser, the attachments and the POP3 client.
//
// Header names are compared in upper case, values keep their case. A KEY
// of a field carries its colon ("SUBJECT:"). Texts are system text
// (Windows-1250); decoded header words are converted from the charset they
// name.
// Thread rule: the routines keep no state between calls; any thread may
// call them.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TStrings;

// Finds the field KEY in a block of header lines: leading empty lines are
// skipped and the block ends at the first empty line. A line whose upper-case
// form begins with KEY is the field; each following line that begins with a
// blank or a tab continues it and is appended without its line break (RFC
// 5322 unfolding, so words on both sides of a fold stay apart). True when
// found; Value receives the whole field with its key.
bool FindHeader(std::string_view Key, const TStrings* Lines, std::string& Value);
bool FindHeader(std::string_view Key, std::span<const std::string_view> Lines, std::string& Value);

// The text after the first occurrence of KEY (upper case) in the upper-case
// form of Field, trimmed, cut at the first ";" and trimmed again; "" when KEY
// does not occur. For a field key ("CONTENT-TYPE:") this is the value
// without its parameters; for a parameter name it begins with "=".
std::string HeaderParam(std::string_view Key, std::string_view Field);

// The value of a field: what follows its first ":", trimmed.
std::string HeaderValue(std::string_view Field);

// The parameter `Name` (any case) of a field such as
// `Content-Type: text/plain; charset="utf-8"`, unquoted; parameters split
// over several pieces or carrying a charset (RFC 2231: name*=, name*0=,
// name*1*=) are joined, decoded and converted to system text. "" when the
// field has no such parameter.
std::string HeaderParamValue(std::string_view Field, std::string_view Name);

// Removes the header block (the lines up to the first blank line) and the
// blank lines after it.
void StripPartHeader(TStrings* Lines);

// Decodes the encoded words of RFC 2047 ("=?charset?B?...?=" and
// "=?charset?Q?...?=", letters in any case) into system text. Blanks
// between two encoded words go; a word with another encoding letter is
// dropped; text that only looks like the start of an encoded word stays as
// it is.
std::string DecodeHeaderWords(std::string_view Text);

// Encoded words (Base64 form) for system text that holds characters outside
// printable ASCII or "=?", or begins with a blank (a reader drops the blanks
// before a field's value), or always, with Always: the text converted to
// `Charset`, cut into words of at most 75 characters without splitting a
// character. Other text comes back as one piece unchanged. The pieces go on separate
// header lines (each after the first begins with a blank).
std::vector<std::string> EncodeHeaderWords(std::string_view Text, std::string_view Charset,
                                           bool Always = false);

// The longest line of a message header without its CR LF (RFC 5322,
// 2.1.1).
constexpr size_t kMaxHeaderLine = 998;
// One header line as lines of at most kMaxHeaderLine bytes: folded (a line
// break put before white space, which unfolding takes out again) as late
// as each line allows; in an address list (AddressList) after a comma
// between addresses where one is near, a blank added in front of the
// address that follows. False (Lines untouched) when a word is too long to
// fit on a line of its own; a line that fits comes back whole.
bool FoldHeaderLine(std::string_view Line, bool AddressList, std::vector<std::string>& Lines);

// Address texts are read with quoted strings kept whole: a parenthesis,
// comma, apostrophe or angle bracket inside quotes is part of the name.
// The bare address of an address text: what lies between "<" and ">"
// outside quotes when both are there, else the text without its comments
// in parentheses. With Brackets, the result is enclosed in "<" and ">".
std::string AddressOf(std::string_view Text, bool Brackets);
// The display name of an address text: a quoted name whole (quotes and
// escapes undone); else the text of a comment in parentheses when there
// is one; else the text outside "<...>" (single quotes around it as a
// whole removed), trimmed. With Quotes, the result is enclosed in double
// quotes (quotes and backslashes escaped).
std::string DisplayNameOf(std::string_view Text, bool Quotes);
// The elements of an address list: it is split at commas outside quoted
// names, angle brackets and comments; empty elements are left out.
std::vector<std::string_view> SplitAddressList(std::string_view Text);
// An address list as `"name" <address>` pairs joined by ", ".
std::string NormalizeAddressList(std::string_view Text);
// A display name for a header field: in double quotes (quotes and
// backslashes escaped) when it is printable ASCII without "=?", else
// encoded words in `Charset` (a reader may take "=?" for an encoded word's
// start even inside quotes). The pieces go on separate header lines, as
// EncodeHeaderWords'.
std::vector<std::string> DisplayNameWords(std::string_view Name, std::string_view Charset);
// An address list (system text) for a header field: unchanged when it is
// printable ASCII without "=?"; otherwise every element as its display name
// (DisplayNameWords) followed by its address in angle brackets, elements
// separated by commas. The pieces go on separate header lines. `Address`,
// when given, gives the form each address goes out in.
std::vector<std::string> EncodeAddressList(
    std::string_view Text, std::string_view Charset,
    const std::function<std::string(const std::string&)>& Address = {});
// A parameter of a part header: name="value" for printable ASCII (quotes
// and backslashes escaped), else the charset form of RFC 2231 in UTF-8
// (name*=utf-8''...).
std::string FormatHeaderParam(std::string_view Name, std::string_view Value);
// Whether every character is printable ASCII (32 to 126).
bool IsPrintableAscii(std::string_view Text);

// Without one leading and one trailing quote (double or single).
std::string Unquote(std::string_view Text);
// Without any occurrence of C.
std::string RemoveChar(std::string_view Text, char C);

// "--" followed by the boundary parameter of a Content-Type field: the line
// that separates the parts of a multipart body. "" when there is none.
std::string ExtractBoundary(std::string_view Field);

// A new message identifier "<SAK.yyyy.mm.dd.letters@Domain>" with 16
// random letters.
std::string MakeMessageId(std::string_view Domain);
// A new boundary: "--_SAK_bound_" followed by 12 random letters.
std::string MakeBoundary();

// The decimal number in word `Word` (1-based, words separated by blanks) of
// a reply text, with "(", ")", "{" and "}" removed; `Default` when there is
// no such word or it is not a number.
int ReplyNumber(std::string_view Text, int Word, int Default);

// True for four decimal numbers 0 to 255 joined by ".".
bool IsDottedQuad(std::string_view Text);

// The folder for temporary files, with its closing separator.
std::string TempFolder();
