#pragma once
// The FTP server's replies as the client (TCustomFtpCli) reads them: the
// bounds of what the control connection holds, and the numbers and texts
// taken out of a reply line.
// Thread rule: plain functions, safe on any thread.

#include <cstddef>
#include <cstdint>
#include <string>

// The longest reply line the control connection holds; a longer one ends
// the session.
constexpr int kFtpMaxReplyLine = 4095;
// The most bytes of one reply, all its lines together: a reply that goes
// on for ever ends the session.
constexpr int64_t kFtpMaxReply = 65536;

// The number at the start of a reply line after blanks and tabs, with its
// sign (at most 100000000); `end` is where the digits end, so that a "-"
// there marks a continuation line.
int FtpLeadingNumber(const std::string& s, size_t& end);
// The number at the start of a reply line.
int FtpReplyNumber(const std::string& s);
// The number of a SIZE reply ("213 <digits>"): decimal digits only,
// nothing but spaces behind them; false for anything else ("-5", "0x10",
// no number) and for more digits than a file size can hold.
bool FtpSizeReply(const std::string& line, int64_t& size);
// The six numbers of a passive reply: "227 Entering Passive Mode
// (h1,h2,h3,h4,p1,p2)", or the same without parentheses as some servers
// write it (the numbers start at the first digit behind the code). Each
// number has one to three digits and is at most 255; the list ends at its
// ")" or, without "(", at the end, a space or a full stop.
bool FtpPassiveNumbers(const std::string& reply, int (&nums)[6]);
// The directory a reply names in double quotes (a doubled quote stands
// for one), or empty.
std::string FtpQuotedText(const std::string& line);
