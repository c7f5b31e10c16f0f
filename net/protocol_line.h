#pragma once
// What a text may hold on its way into one line of a protocol: a command
// line of SMTP, FTP or POP3, or the request line and a header line of
// HTTP. A CR or LF would end the line there and start another command or
// header of the sender's making; a NUL is cut or refused by servers in
// different places. Each client passes every line it sends through its
// own gate, which refuses a line this finds anything in.
// Thread rule: a plain function, safe on any thread.

#include <string>
#include <string_view>

// Empty when Text can go into one line; else what it holds that a line
// cannot: "a line break" (CR or LF) or "a NUL byte".
std::string LineBreakOrNul(std::string_view Text);
