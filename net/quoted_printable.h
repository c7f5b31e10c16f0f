#pragma once
// Quoted-printable coding (RFC 2045) for message bodies, and decoding of the
// Q form of encoded header words (RFC 2047).
//
// Both forms: "=" and two hexadecimal digits (either case) give that byte;
// "=" at the end of a line (before CR LF, or before a lone LF) is a soft
// line break and goes with the line end; an "=" that is the last or the
// last but one character ends the text there; an "=" followed by anything
// else is kept as it stands. The header-word form also turns "_" into a
// blank; in a body "_" is an ordinary character.
// Thread rule: the routines keep no state between calls; any thread may
// call them.

#include <string>
#include <string_view>
#include <vector>

// The Q form of encoded header words ("_" is a blank).
std::string DecodeQuotedPrintable(std::string_view Text);
// Quoted-printable bodies ("_" stays).
std::string DecodeQuotedPrintableBody(std::string_view Text);

// The coded lines of one line of a text body (bytes of its charset, without
// its line end): "=" and bytes outside printable ASCII become "=" and two
// upper-case hexadecimal digits, as do a blank or tab that ends the line;
// lines longer than 76 characters are folded with soft line breaks ("=" at
// the end of a coded line) that never split a coded byte. An empty line
// gives one empty coded line.
std::vector<std::string> EncodeQuotedPrintableLine(std::string_view Line);
