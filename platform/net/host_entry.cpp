/*
 * The two lookups fill a THostResult from the system resolver and report failure as a WSA number
 * in Error. WriteHostEntry packs such a result into a caller's buffer, once HostEntrySize has
 * shown that it fits. The size sum and the write order must change together, because the writer
 * makes no further bounds check.
 */
#include "platform/net/host_entry.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "platform/net/winsock.h"

namespace {

// Four decimal numbers of at most 255 separated by dots, nothing else.
bool ParseDotted(const std::string& name, std::uint32_t& address) {
  in_addr a{};
  if (inet_pton(AF_INET, name.c_str(), &a) != 1) return false;
  address = a.s_addr;
  return true;
}

// Rounds the address up, not the bare offset, so it also holds for a base that is not itself
// aligned. With an aligned base and 8-byte pointers, offset 13 gives 16; the outer modulo keeps 16
// at 16 instead of 24.
std::size_t AlignUp(std::size_t offset, const char* base) {
  auto at = reinterpret_cast<std::uintptr_t>(base) + offset;
  std::uintptr_t align = alignof(char*);
  return offset + static_cast<std::size_t>((align - at % align) % align);
}

}  // namespace

THostResult ResolveHostName(const std::string& name) {
  THostResult r;
  std::uint32_t dotted;
  if (ParseDotted(name, dotted)) {
    r.Name = name;
    r.Addresses.push_back(dotted);
    return r;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Fixing one socket type keeps the resolver from listing an address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int rc = getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    // Must directly follow the failed call: for EAI_SYSTEM the translation reads errno.
    r.Error = WsaErrorFromGai(rc);
    return r;
  }
  r.Name = list->ai_canonname ? list->ai_canonname : name;
  for (addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    std::uint32_t v = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    if (std::find(r.Addresses.begin(), r.Addresses.end(), v) == r.Addresses.end())
      r.Addresses.push_back(v);
  }
  freeaddrinfo(list);
  if (r.Addresses.empty()) r.Error = WSANO_DATA;
  return r;
}

THostResult ResolveHostAddress(std::uint32_t address) {
  THostResult r;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  char host[NI_MAXHOST] = {};
  // NI_NAMEREQD makes an address without a name an error; otherwise its digits would come back as
  // the name.
  int rc = getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                       NI_NAMEREQD);
  if (rc != 0) {
    r.Error = WsaErrorFromGai(rc);
    return r;
  }
  r.Name = host;
  r.Addresses.push_back(address);
  return r;
}

// With 8-byte pointers, one address and the name "localhost" need 32 + 16 + 8 + 16 + 4 + 10 = 86
// bytes.
int HostEntrySize(const THostResult& r) {
  // Record, alias list (one null), address list, addresses, name; plus the
  // worst alignment padding of the two pointer arrays.
  std::size_t size = sizeof(hostent) + 2 * alignof(char*) + sizeof(char*) +
                     (r.Addresses.size() + 1) * sizeof(char*) + r.Addresses.size() * 4 +
                     r.Name.size() + 1;
  return static_cast<int>(size);
}

bool WriteHostEntry(const THostResult& r, char* buf, int buflen) {
  if (!buf || buflen < HostEntrySize(r)) return false;
  auto* h = reinterpret_cast<hostent*>(buf);
  std::size_t at = AlignUp(sizeof(hostent), buf);
  auto** aliases = reinterpret_cast<char**>(buf + at);
  aliases[0] = nullptr;
  at += sizeof(char*);
  auto** list = reinterpret_cast<char**>(buf + at);
  at += (r.Addresses.size() + 1) * sizeof(char*);
  for (std::size_t i = 0; i < r.Addresses.size(); ++i) {
    std::memcpy(buf + at, &r.Addresses[i], 4);
    list[i] = buf + at;
    at += 4;
  }
  list[r.Addresses.size()] = nullptr;
  std::memcpy(buf + at, r.Name.c_str(), r.Name.size() + 1);
  // The stored pointers lead into buf itself, so the entry cannot be copied elsewhere byte by
  // byte.
  h->h_name = buf + at;
  h->h_aliases = aliases;
  h->h_addrtype = AF_INET;
  h->h_length = 4;
  h->h_addr_list = list;
  return true;
}
