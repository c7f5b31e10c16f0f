/*
 * Reads the host name and picks an IPv4 address for this machine, from the interface list first
 * and from the resolver second.
 */
#include "platform/net/local_host.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include "platform/net/host_entry.h"
#include "platform/rtl/code_page.h"

std::string LocalHostName() {
  char name[256] = {};
  // The last byte is held back and stays zero, so a cut-off name is still terminated.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return Utf8ToCp1250(name);
}

bool IsLoopbackAddress(std::uint32_t address) { return (ntohl(address) >> 24) == 127; }

std::uint32_t LocalIPv4Address() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    std::uint32_t found = INADDR_NONE;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
      // An interface may have no address at all, so the null test comes first.
      if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
      if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
      std::uint32_t a = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
      if (IsLoopbackAddress(a)) continue;
      found = a;
      break;
    }
    // The address was copied out, so the list can go before the return.
    freeifaddrs(list);
    if (found != INADDR_NONE) return found;
  }
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return INADDR_NONE;
  THostResult r = ResolveHostName(name);
  return r.Error || r.Addresses.empty() ? INADDR_NONE : r.Addresses.front();
}
