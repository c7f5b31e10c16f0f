#pragma once
// Quoted-printable decoding (RFC 2045) for message bodies and the Q form of
// encoded header words (RFC 2047).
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

// The Q form of encoded header words ("_" is a blank).
std::string DecodeQuotedPrintable(std::string_view Text);
// Quoted-printable bodies ("_" stays).
std::string DecodeQuotedPrintableBody(std::string_view Text);
