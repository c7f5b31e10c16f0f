// Identifier quoting by the catalog's naming rules.

#include "db/dbc/default_identifier_convertor.h"

#include "platform/rtl/text.h"

namespace {

// Decides whether an identifier needs quotes, and adds or removes them, by asking the catalog
// object on each call. Quote leaves the decision to IsCaseSensitive, ExtractQuote leaves it to
// IsQuoted, and both get the pair of quote characters from QuoteCharacters. The letter tests cover
// ASCII alone, so the bytes of an accented UTF-8 letter count as special and force quotes.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Words that always need quotes, whatever the engine's keywords are.
constexpr char kReservedWords[] =
    ",insert,update,delete,select,drop,create,from,set,values,where,order,group,by,having,into,"
    "as,table,index,primary,key,on,is,null,char,varchar,integer,number,";

}  // namespace

TDbDefaultIdentifierConvertor::TDbDefaultIdentifierConvertor(
    const Ref<IDbDatabaseMetadata>& Metadata)
    : Metadata(Metadata) {}

bool TDbDefaultIdentifierConvertor::IsCaseSensitive(const std::string& value) {
  IDbDatabaseMetadata& catalog = *Metadata;
  bool result = false;
  if (!value.empty()) {
    // Digits and underscores fit either case: "ab_1" stays lower, "AB_1" stays upper, and "Ab" is
    // neither and so counts as mixed. A name without letters, such as "_1", keeps both flags and
    // is judged as lower case.
    bool lower = true;
    bool upper = true;
    bool special = false;
    for (char c : value) {
      const bool common = IsDigit(c) || c == '_';
      lower = lower && (common || IsLower(c));
      upper = upper && (common || IsUpper(c));
      special = special || !(common || IsLower(c) || IsUpper(c));
    }
    if (special) return true;
    if (lower)
      result = !catalog.StoresLowerCaseIdentifiers();
    else if (upper)
      result = !catalog.StoresUpperCaseIdentifiers();
    else
      result = !catalog.StoresMixedCaseIdentifiers();
  }
  if (!result) {
    // Commas around the list and around the name make whole words match: "order" is found as
    // ",order,", but "ord" is not. This needs the catalog's keywords separated by commas without
    // spaces.
    const std::string words = kReservedWords + LowerCase(catalog.GetSQLKeywords()) + ",";
    result = Pos("," + LowerCase(value) + ",", words) > 0;
  }
  return result;
}

bool TDbDefaultIdentifierConvertor::IsQuoted(const std::string& value) {
  const std::string quote = Metadata->GetIdentifierQuoteString();
  return !quote.empty() && !value.empty() && value[0] == quote[0];
}

namespace {

// The quote characters of a quote string: the opening one and the closing
// one (the same for a one-character string); none for an empty string.
bool QuoteCharacters(const std::string& quote, char& open, char& close) {
  if (quote.empty()) return false;
  open = quote[0];
  // A quote string "[]" gives "[" and "]".
  close = quote.size() >= 2 ? quote[1] : quote[0];
  return true;
}

}  // namespace

std::string TDbDefaultIdentifierConvertor::Quote(const std::string& value) {
  if (!IsCaseSensitive(value)) return value;
  char open, close;
  // An engine without a quote string gets the name unchanged, even when it needs quotes.
  if (!QuoteCharacters(Metadata->GetIdentifierQuoteString(), open, close)) return value;
  std::string result(1, open);
  for (char c : value) {
    // Just the closing character is doubled: with "[]", the name a]b becomes [a]]b].
    if (c == close) result += close;
    result += c;
  }
  result += close;
  return result;
}

std::string TDbDefaultIdentifierConvertor::ExtractQuote(const std::string& value) {
  IDbDatabaseMetadata& catalog = *Metadata;
  if (IsQuoted(value)) {
    // The outer quotes must go before doubled ones are undone, or the final quote could pair with
    // an inner one. A lone quote character gives an empty name.
    std::string result = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
    char open = 0, close = 0;
    if (QuoteCharacters(catalog.GetIdentifierQuoteString(), open, close))
      result = StringReplace(result, std::string(2, close), std::string(1, close), rfReplaceAll);
    if (!catalog.StoresMixedCaseQuotedIdentifiers()) {
      if (catalog.StoresLowerCaseQuotedIdentifiers())
        result = LowerCase(result);
      else if (catalog.StoresUpperCaseQuotedIdentifiers())
        result = UpperCase(result);
    }
    return result;
  }
  // Unquoted names follow their own set of catalog answers. If the catalog claims none of the
  // three storage forms, the text stays as it is.
  if (!catalog.StoresMixedCaseIdentifiers()) {
    if (catalog.StoresLowerCaseIdentifiers()) return LowerCase(value);
    if (catalog.StoresUpperCaseIdentifiers()) return UpperCase(value);
  }
  return value;
}
