/*
 * Takes URL text apart by plain string searches and joins references to a base. There are two
 * separate paths: ParseUrl cuts one URL into connection fields, while ResolveUrl splits base and
 * reference with SplitRef, picks components from each and glues them into one string. ParseUrl
 * decodes user and password; ResolveUrl leaves percent codes as they stand. Nothing is kept
 * between calls, and no error is raised for malformed input.
 */
#include "net/url.h"

#include <cctype>

namespace {

// Only s is folded, so the prefix must be given in lower case: "HTTP:x" matches "http:".
bool StartsNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The base cut after its last "/" ("/" when it has none).
std::string CutAfterLastSlash(const std::string& b) {
  const size_t s = b.rfind('/');
  return s == std::string::npos ? std::string("/") : b.substr(0, s + 1);
}

// Accepts lower case only and does not ask for a leading letter; both callers fold the text first
// and test its first character themselves.
bool SchemeChars(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
      return false;
  return true;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A URL's components (RFC 3986, section 3), the fragment left out.
struct TRef {
  // The flags tell an absent component from an empty one: "a?" has a query, though an empty one,
  // and ResolveUrl writes its "?" back.
  bool hasScheme = false, hasAuthority = false, hasQuery = false;
  std::string scheme, authority, path, query;
};

TRef SplitRef(std::string s) {
  TRef r;
  // The fragment goes first, since a ":" or "?" inside it would otherwise be taken for a scheme or
  // query mark.
  const size_t hash = s.find('#');
  if (hash != std::string::npos) s.resize(hash);
  const size_t colon = s.find(':');
  // In "a/b:c" the colon comes after a "/", so it belongs to the path. With no "/" or "?" the
  // search gives npos, which is above any colon position.
  if (colon != std::string::npos && colon > 0 && colon < s.find_first_of("/?")) {
    std::string scheme = s.substr(0, colon);
    for (char& c : scheme)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (scheme[0] >= 'a' && scheme[0] <= 'z' && SchemeChars(scheme)) {
      r.hasScheme = true;
      r.scheme = scheme;
      s = s.substr(colon + 1);
    }
  }
  if (s.compare(0, 2, "//") == 0) {
    const size_t end = s.find_first_of("/?", 2);
    r.hasAuthority = true;
    // For "//h:80/x" end is 6, so the authority is the 4 characters "h:80" and "/x" remains.
    r.authority = s.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    s = end == std::string::npos ? std::string() : s.substr(end);
  }
  const size_t q = s.find('?');
  if (q != std::string::npos) {
    r.hasQuery = true;
    r.query = s.substr(q + 1);
    s.resize(q);
  }
  r.path = s;
  return r;
}

// RFC 3986, section 5.2.4.
std::string RemoveDotSegments(std::string in) {
  std::string out;
  // Each pass shortens the input, so the loop ends. "/a/b/../c" moves "/a" and "/b" to the output,
  // then "/../c" becomes "/c" and takes "/b" back, giving "/a/c".
  while (!in.empty()) {
    if (in.compare(0, 3, "../") == 0) {
      in.erase(0, 3);
    } else if (in.compare(0, 2, "./") == 0) {
      in.erase(0, 2);
    } else if (in.compare(0, 3, "/./") == 0) {
      // Two of the three characters go; the second "/" stays to begin the next segment.
      in.erase(0, 2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
      in = in.size() == 3 ? std::string("/") : in.substr(3);
      // The last segment goes together with its "/". With nothing left to drop, the output stays
      // empty, so ".." cannot climb above the root.
      const size_t s = out.rfind('/');
      out.resize(s == std::string::npos ? 0 : s);
    } else if (in == "." || in == "..") {
      in.clear();
    } else {
      const size_t next = in.find('/', 1);
      out += in.substr(0, next);
      in = next == std::string::npos ? std::string() : in.substr(next);
    }
  }
  return out;
}

}  // namespace

std::string PercentDecoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // The length test comes before the digits are read, so a cut-off "%4" at the end is copied as
    // it is. Decoding is a single pass: "%2541" gives "%41", not "A".
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The more the reference states itself, the less comes from the base. Base path "/a/b" with
// reference "../c" is joined to "/a/../c" and reduced to "/c".
std::string ResolveUrl(const std::string& Base, const std::string& Ref) {
  const TRef b = SplitRef(Base);
  TRef r = SplitRef(Ref);
  // "http:p" from an http base: a relative reference written the old way.
  if (r.hasScheme && r.scheme == b.scheme && !r.hasAuthority) r.hasScheme = false;
  TRef t;
  if (r.hasScheme) {
    t = r;
    t.path = RemoveDotSegments(r.path);
  } else {
    t.hasScheme = b.hasScheme;
    t.scheme = b.scheme;
    if (r.hasAuthority) {
      t.hasAuthority = true;
      t.authority = r.authority;
      t.path = RemoveDotSegments(r.path);
      t.hasQuery = r.hasQuery;
      t.query = r.query;
    } else {
      t.hasAuthority = b.hasAuthority;
      t.authority = b.authority;
      // Without a path of its own the reference means the base document: "?p" replaces the query,
      // and an empty reference keeps it.
      if (r.path.empty()) {
        t.path = b.path;
        t.hasQuery = r.hasQuery || b.hasQuery;
        t.query = r.hasQuery ? r.query : b.query;
      } else {
        if (r.path[0] == '/') {
          t.path = RemoveDotSegments(r.path);
        } else if (b.hasAuthority && b.path.empty()) {
          // The "/" keeps the reference from running into the host name when the base has no path.
          t.path = RemoveDotSegments("/" + r.path);
        } else {
          const size_t s = b.path.rfind('/');
          t.path = RemoveDotSegments(
              (s == std::string::npos ? std::string() : b.path.substr(0, s + 1)) + r.path);
        }
        t.hasQuery = r.hasQuery;
        t.query = r.query;
      }
    }
  }
  // A host with no path gets the root path, so a query never follows the host directly.
  if (t.hasAuthority && t.path.empty()) t.path = "/";
  std::string out;
  if (t.hasScheme) out += t.scheme + ":";
  if (t.hasAuthority) out += "//" + t.authority;
  out += t.path;
  if (t.hasQuery) out += "?" + t.query;
  return out;
}

std::string DirectoryOfPath(const std::string& Path) {
  const size_t q = Path.find('?');
  const std::string head = q == std::string::npos ? Path : Path.substr(0, q);
  // The query was cut off first so that its slashes do not count: "/a/b?x=/c" gives "/a/".
  const size_t s = head.find_last_of("/:");
  return s == std::string::npos ? std::string() : head.substr(0, s + 1);
}

TUrlParts ParseUrl(const std::string& Url, const std::string& BasePath) {
  TUrlParts p;
  const std::string& u = Url;
  if (u.empty()) return p;
  if (u.compare(0, 2, "./") == 0) {
    p.Path = CutAfterLastSlash(BasePath) + u.substr(2);
    return p;
  }
  if (u.compare(0, 3, "../") == 0) {
    // The base loses its file name first, then one directory for each "../": "/a/b/c" with
    // "../../x" goes through "/a/b/" and "/a/" to "/", giving "/x". At "/" further steps change
    // nothing.
    std::string b = CutAfterLastSlash(BasePath);
    std::string rest = u;
    while (rest.compare(0, 3, "../") == 0) {
      rest = rest.substr(3);
      // Drop the last "/" and cut after the one before it.
      if (!b.empty() && b.back() == '/') b.pop_back();
      b = CutAfterLastSlash(b);
    }
    p.Path = b + rest;
    return p;
  }
  std::string rest;
  const size_t sep = u.find("://");
  // A scheme is case-insensitive (RFC 3986, 3.1): it is kept in lower case.
  if (sep != std::string::npos && SchemeChars(LowerAscii(u.substr(0, sep))) &&
      std::isalpha(static_cast<unsigned char>(u[0]))) {
    p.Proto = LowerAscii(u.substr(0, sep));
    rest = u.substr(sep + 3);
  } else if (u[0] == '/') {
    p.Proto = "http";
    if (u.size() < 2 || u[1] != '/') {
      p.Path = u;
      return p;
    }
    // One slash is left in front, so the authority found below is empty and "//h/x" gives the path
    // "/h/x".
    rest = u.substr(1);
  } else if (StartsNoCase(u, "http:")) {
    p.Proto = "http";
    if (u.size() < 7 || u[6] != '/') {
      p.Path = u.substr(5);
      return p;
    }
    rest = u.substr(6);
  } else if (StartsNoCase(u, "mailto:")) {
    p.Proto = "mailto";
    rest = u.substr(u.find(':') + 1);
  } else {
    rest = u;
  }
  const size_t end = rest.find_first_of("/?");
  const std::string authority = end == std::string::npos ? rest : rest.substr(0, end);
  if (end != std::string::npos) p.Path = rest.substr(end);
  // The last "@" divides, so an unencoded "@" in a password stays with the password.
  const size_t at = authority.rfind('@');
  const std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
  if (at != std::string::npos) {
    const std::string user = authority.substr(0, at);
    // The first colon divides: "a:b:c" is user "a" and password "b:c". Splitting before decoding
    // keeps an encoded colon inside the name.
    const size_t colon = user.find(':');
    // User and password are percent-encoded in a URL (RFC 3986, 3.2.1):
    // "%40" is how a "@" of a user name or a password is written.
    p.User = PercentDecoded(user.substr(0, colon));
    if (colon != std::string::npos) p.Pass = PercentDecoded(user.substr(colon + 1));
  }
  // A bracketed IPv6 literal keeps its colons.
  size_t searchFrom = 0;
  // In "[::1]:80" the bracket closes at 4 and the last colon is at 5, so the port is "80". In
  // "[::1]" the last colon is at 2, before the bracket, and the whole text is the host.
  if (!hostPort.empty() && hostPort[0] == '[') {
    const size_t close = hostPort.find(']');
    if (close != std::string::npos) searchFrom = close;
  }
  const size_t colon = hostPort.rfind(':');
  if (colon != std::string::npos && colon >= searchFrom) {
    p.Host = hostPort.substr(0, colon);
    p.Port = hostPort.substr(colon + 1);
  } else {
    p.Host = hostPort;
  }
  return p;
}
