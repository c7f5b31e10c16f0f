#pragma once
// TDbDefaultIdentifierConvertor: quotes and unquotes identifiers by the
// answers of a catalog object (how the engine stores identifiers, its quote
// string and its keywords), read at the moment of each call so that a
// driver's overrides apply.
//
// An identifier needs quotes when it holds a character other than an ASCII
// letter, digit or "_", when its letter case is one the engine does not
// store, or when it is a reserved word (a fixed list plus the engine's
// keywords, compared without regard to ASCII letter case).

#include <string>

#include "db/core/abstract_object.h"
#include "db/core/identifier_convertor.h"
#include "db/dbc/dbc_interfaces.h"

class TDbDefaultIdentifierConvertor : public TDbAbstractObject,
                                      public virtual IDbIdentifierConvertor {
 public:
  // Holds a counted reference to the catalog object.
  explicit TDbDefaultIdentifierConvertor(const Ref<IDbDatabaseMetadata>& Metadata);

  bool IsCaseSensitive(const std::string& value) override;
  // The last character is not examined.
  bool IsQuoted(const std::string& value) override;
  // A closing quote character inside the identifier is doubled, so that a
  // name holding one still ends where it should ("a`b" becomes `a``b`).
  std::string Quote(const std::string& value) override;
  // Drops the first and the last character of a quoted identifier, undoes
  // the doubling of inner closing quotes, then folds the case as the engine
  // stores such identifiers.
  std::string ExtractQuote(const std::string& value) override;

 private:
  Ref<IDbDatabaseMetadata> Metadata;
};
