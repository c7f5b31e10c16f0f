#pragma once
// This machine on the network: its host name and the workstation's address.

#include <cstdint>
#include <string>

// The host name (cp1250), "" when it cannot be read.
std::string LocalHostName();
// The workstation's IPv4 address in network order: the first address of an
// interface that is up and not loopback (the host name itself maps to a
// loopback address on many systems); without one, the first address the
// host name resolves to; INADDR_NONE (all bits set) when neither exists.
std::uint32_t LocalIPv4Address();
// Whether an address (network order) lies in 127.0.0.0/8.
bool IsLoopbackAddress(std::uint32_t address);
