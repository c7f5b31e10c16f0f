#pragma once
// IDbIdentifierConvertor: decides whether an identifier needs quotes for the
// server to take it letter for letter, and adds or removes them. Each
// engine's catalog hands out one that follows its own naming rules; the
// SELECT analysis uses it to bring names into the form the server stores.

#include <string>

#include "platform/rtl/interfaces.h"

class IDbIdentifierConvertor : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{2EB07B9B-1E96-4A42-8084-6F98D9140B27}")

  // Whether the identifier must be quoted to keep its letters and case.
  virtual bool IsCaseSensitive(const std::string& value) = 0;
  // Whether the identifier starts with the quote character.
  virtual bool IsQuoted(const std::string& value) = 0;
  // The identifier, quoted when IsCaseSensitive says so.
  virtual std::string Quote(const std::string& value) = 0;
  // The identifier without its quotes, in the case the server stores.
  virtual std::string ExtractQuote(const std::string& value) = 0;
};
MX_REGISTER_INTERFACE(IDbIdentifierConvertor);
