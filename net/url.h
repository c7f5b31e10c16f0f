#pragma once
// Taking URLs apart, as the HTTP client does for the document it is asked
// for, for its proxy setting and for each relocation.
//   ParseUrl        the scheme, user, password, host, port and path (the
//                   query stays with the path); "./x" and "../x" are taken
//                   relative to the base path and give only a path
//   DirectoryOfPath the path up to and including its last "/" or ":" before
//                   any "?" (empty when there is none)
// A scheme is recognised before "://" when it is a letter followed by
// letters, digits, "+", "-" and "." in any case, and given in lower case;
// a URL beginning with "/" is a path, one beginning with "//" keeps its
// host in the path. An IPv6 literal in brackets stays whole as the host.
// User and password come percent-decoded ("u%40x" is "u@x").

#include <string>
#include <string_view>

struct TUrlParts {
  std::string Proto, User, Pass, Host, Port, Path;
};

TUrlParts ParseUrl(const std::string& Url, const std::string& BasePath = {});
std::string DirectoryOfPath(const std::string& Path);
std::string ResolveUrl(const std::string& Base, const std::string& Ref);
// "%" and two hexadecimal digits stand for their byte; any other "%" stays.
std::string PercentDecoded(std::string_view Text);
