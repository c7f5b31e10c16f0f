#pragma once
// MD5 digests (from the crypto library) and the keyed digest of RFC 2104
// that CRAM-MD5 authentication answers with.
// Thread rule: the routines keep no state between calls; any thread may
// call them.

#include <string>
#include <string_view>

// The 16 bytes of the MD5 digest of Data.
std::string Md5Digest(std::string_view Data);
// The 16 bytes of HMAC-MD5 of Text under Key; a key longer than 64 bytes
// is replaced by its MD5 digest first.
std::string HmacMd5(std::string_view Key, std::string_view Text);
// Bytes as lower-case hexadecimal digits, high nibble first.
std::string HexDigits(std::string_view Bytes);
