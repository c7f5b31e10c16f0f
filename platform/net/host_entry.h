#pragma once
// Host entries (hostent) laid out in a caller's buffer, as the lookups of
// the socket interface return them: the record, its alias and address lists
// and the texts, all inside the buffer. Internal to platform/net.

#include <netdb.h>

#include <cstdint>
#include <string>
#include <vector>

struct THostResult {
  int Error = 0;  // a WSA error number, 0 for success
  std::string Name;
  std::vector<std::uint32_t> Addresses;  // IPv4, network order
};

// Resolves a name to its IPv4 addresses (blocking). A dotted address is
// answered without asking the resolver.
THostResult ResolveHostName(const std::string& name);
// Resolves an IPv4 address (network order) to its name (blocking).
THostResult ResolveHostAddress(std::uint32_t address);

// The bytes a hostent of the result needs in a buffer.
int HostEntrySize(const THostResult& result);
// Lays the result out in `buf` (the record at its start, so `buf` must be
// aligned for pointers); false when it does not fit.
bool WriteHostEntry(const THostResult& result, char* buf, int buflen);
