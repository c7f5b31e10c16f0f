#pragma once
// Mail addresses in the form they go out in. Addresses inside the system
// are system text (Windows-1250), and a letter outside ASCII cannot go on
// the wire as such a byte: a server would take it as another address.
//   - The domain goes out in ASCII: a domain with other letters in its
//     IDNA form (each such label "xn--...", RFC 5891, with the mapping of
//     Unicode TR46: "Osiva-Žďár.example" and "osiva-žďár.example" are one
//     name).
//   - The local part is never changed: one with other letters goes out in
//     UTF-8, and only in a transaction of the SMTPUTF8 extension (RFC
//     6531); outside one it cannot go out at all.
// Thread rule: plain functions, safe on any thread.

#include <string>
#include <string_view>

// The local part of an address ("local@domain": all before the last "@";
// an address without "@" is all local part) holds a byte outside ASCII.
bool LocalPartNeedsUtf8(std::string_view Address);

// The ASCII form of a domain (system text): unchanged when it is ASCII,
// else its IDNA form. False when it is no valid internationalized domain
// name (a letter outside what names may hold, an empty label, ...).
bool DomainToAscii(std::string_view Domain, std::string& Ascii);

// The form of an address on the wire: the domain by DomainToAscii, the
// local part unchanged, in UTF-8 when Utf8 (it is ASCII otherwise). False,
// with Why saying what stands in the way, when the address cannot go out
// as written: a local part outside ASCII without Utf8, or a domain that is
// no valid name.
bool AddressOnWire(std::string_view Address, bool Utf8, std::string& Wire, std::string& Why);
