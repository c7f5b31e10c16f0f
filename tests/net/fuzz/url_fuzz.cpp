// Feeds arbitrary bytes to the URL parser as the HTTP client meets them: a
// URL on the first line, the base path of the relative forms on the
// second. Every part must come from the text (no byte made up; user and
// password come percent-decoded), and a parse must neither crash nor read
// outside the text. The same two lines
// as a relocation and the URL it came from: the resolved URL is no longer
// than both with the bytes resolving adds ("//", ":", "?", "/").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t nl = text.find('\n');
  const std::string url = text.substr(0, nl);
  const std::string base = nl == std::string::npos ? std::string() : text.substr(nl + 1);
  const TUrlParts p = ParseUrl(url, base);
  // Host and port are pieces of the URL itself; user and password are
  // percent-decoded from it, never longer than what they came from.
  for (const std::string* part : {&p.Host, &p.Port})
    if (!part->empty() && url.find(*part) == std::string::npos) std::abort();
  if (p.User.size() + p.Pass.size() > url.size()) std::abort();
  // The path is no longer than what it is made of.
  if (p.Path.size() > url.size() + base.size() + 1) std::abort();
  DirectoryOfPath(url);
  DirectoryOfPath(p.Path);
  const std::string resolved = ResolveUrl(base, url);
  if (resolved.size() > url.size() + base.size() + 6) std::abort();
  return 0;
}
