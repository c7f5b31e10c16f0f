/*
 * Builds the keyed digest from two nested MD5 passes: the inner pad and the text are hashed first,
 * then the outer pad and that digest. Digests are raw bytes that may include zeros; HexDigits
 * makes them printable.
 */
#include "net/hmac_md5.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/rtl/exceptions.h"

namespace {
constexpr size_t kBlockSize = 64;
}  // namespace

std::string Md5Digest(std::string_view Data) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), Data.data(), Data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
    throw Exception("MD5 digest is not available");
  return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string HmacMd5(std::string_view Key, std::string_view Text) {
  std::string key = Key.size() > kBlockSize ? Md5Digest(Key) : std::string(Key);
  // Bytes behind a short key keep the bare pad value, the same as XOR with zero padding.
  std::string inner(kBlockSize, '\x36'), outer(kBlockSize, '\x5C');
  for (size_t i = 0; i < key.size(); ++i) {
    inner[i] = static_cast<char>(key[i] ^ 0x36);
    outer[i] = static_cast<char>(key[i] ^ 0x5C);
  }
  return Md5Digest(outer + Md5Digest(inner.append(Text)));
}

std::string HexDigits(std::string_view Bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(Bytes.size() * 2);
  for (char c : Bytes) {
    // Unsigned, so that byte 0xAF gives the indexes 10 and 15 ("af") even where char is signed.
    const auto u = static_cast<unsigned char>(c);
    out += kHex[u >> 4];
    out += kHex[u & 15];
  }
  return out;
}
