#include "net/mail_address.h"

#include <idn2.h>

#include "platform/rtl/code_page.h"
#include "platform/rtl/text.h"

namespace {

bool IsAscii(std::string_view Text) {
  for (char c : Text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// "local@domain" split at the last "@"; no "@": all local part.
void SplitAddress(std::string_view Address, std::string_view& Local, std::string_view& Domain) {
  const size_t at = Address.rfind('@');
  Local = at == std::string_view::npos ? Address : Address.substr(0, at);
  Domain = at == std::string_view::npos ? std::string_view() : Address.substr(at + 1);
}

}  // namespace

bool LocalPartNeedsUtf8(std::string_view Address) {
  std::string_view local, domain;
  SplitAddress(Address, local, domain);
  return !IsAscii(local);
}

bool DomainToAscii(std::string_view Domain, std::string& Ascii) {
  if (IsAscii(Domain)) {
    Ascii.assign(Domain);
    return true;
  }
  if (Domain.empty() || Domain.front() == '.' || Domain.back() == '.' ||
      Domain.find("..") != std::string_view::npos)
    return false;
  // Host names: letters, digits and hyphens in each label (STD3), the
  // letters mapped as TR46 maps them (upper to lower case, composed).
  const int flags = IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL | IDN2_USE_STD3_ASCII_RULES;
  char* out = nullptr;
  int rc = idn2_to_ascii_8z(Cp1250ToUtf8(Domain).c_str(), &out, flags);
  const std::string ascii = rc == IDN2_OK && out ? out : "";
  idn2_free(out);
  if (ascii.empty()) return false;
  // The mapping also drops and replaces characters (a blank, "_", a micro
  // sign that becomes a Greek letter): the name must read back as the one
  // written, but for case, or it would be another domain's.
  out = nullptr;
  rc = idn2_to_unicode_8z8z(ascii.c_str(), &out, 0);
  const bool same = rc == IDN2_OK && out && Cp1250ToUtf8(AnsiLowerCase(Domain)) == out;
  idn2_free(out);
  if (!same) return false;
  Ascii = ascii;
  return true;
}

bool AddressOnWire(std::string_view Address, bool Utf8, std::string& Wire, std::string& Why) {
  std::string_view local, domain;
  SplitAddress(Address, local, domain);
  const bool asciiLocal = IsAscii(local);
  if (!asciiLocal && !Utf8) {
    Why = "its local part holds letters outside ASCII, and the server does not offer SMTPUTF8";
    return false;
  }
  std::string asciiDomain;
  if (!DomainToAscii(domain, asciiDomain)) {
    Why = "its domain is no valid internationalized domain name";
    return false;
  }
  Wire = asciiLocal ? std::string(local) : Cp1250ToUtf8(local);
  if (Address.find('@') != std::string_view::npos) Wire += "@" + asciiDomain;
  return true;
}
