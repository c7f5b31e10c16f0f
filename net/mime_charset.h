#pragma once
// Character sets of mail text. Text inside the system is Windows-1250; mail
// names the charset of its header words and text parts. These convert
// between the two: the common charsets by table, any other that the C
// library's converter knows through it. Characters the target lacks become
// "?". A charset nobody knows leaves the bytes as they are.
// Thread rule: the routines keep no state between calls; any thread may
// call them.

#include <string>
#include <string_view>

// Text in `Charset` (a MIME charset name, any case) as system text.
std::string CharsetToSystem(std::string_view Text, std::string_view Charset);
// System text in `Charset`.
std::string SystemToCharset(std::string_view Text, std::string_view Charset);
