// Base driver behaviour: URL acceptance by protocol prefix, versions, and the
// tokenizer and statement analyser made on first use.

#include "db/dbc/abstract_driver.h"

#include "db/core/generic_statement_analyser.h"
#include "db/core/generic_tokenizer.h"
#include "db/core/text_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

// Gives engine drivers their shared behaviour: a driver supplies its protocols and Connect, and
// URL acceptance is built from that protocol list. Tokenizers and the analyser go through
// KeptOrMade, which fills a slot once under the driver's lock and then hands out the same object.
// The lock is held while the maker runs, so a MakeTokenizer override must not ask for a kept
// tokenizer or analyser.
std::vector<std::string> TDbAbstractDriver::GetSupportedProtocols() {
  throw EAbstractError("Abstract Error");
}

Ref<IDbConnection> TDbAbstractDriver::Connect(const std::string&, TStrings*) { return nullptr; }

bool TDbAbstractDriver::AcceptsURL(const std::string& url) {
  // The closing colon makes the protocol match whole: "dbc:ab:" is not taken for protocol "a".
  for (const std::string& protocol : GetSupportedProtocols())
    if (StartsWithText(url, Format("dbc:%s:", protocol))) return true;
  return false;
}

std::unique_ptr<TStrings> TDbAbstractDriver::GetPropertyInfo(const std::string&, TStrings*) {
  return nullptr;
}

int32_t TDbAbstractDriver::GetMajorVersion() { return 1; }

int32_t TDbAbstractDriver::GetMinorVersion() { return 0; }

Ref<IDbTokenizer> TDbAbstractDriver::MakeTokenizer(const TDbTextRules& rules) {
  return Ref<IDbTokenizer>(new TDbGenericSQLTokenizer(rules));
}

Ref<IDbTokenizer> TDbAbstractDriver::GetTokenizer() {
  return KeptOrMade(tokenizer_, [this] { return MakeTokenizer({}); });
}

Ref<IDbTokenizer> TDbAbstractDriver::GetTokenizerFor(const TDbTextRules& rules) {
  // Default rules share GetTokenizer's object; the others get one slot per combination, whose
  // string and double-quote rules must index 0 to 2.
  if (rules == TDbTextRules{}) return GetTokenizer();
  return KeptOrMade(ruledTokenizers_[rules.Utf8 ? 1 : 0][rules.Strings][rules.DoubleQuotes],
                    [this, &rules] { return MakeTokenizer(rules); });
}

Ref<IDbStatementAnalyser> TDbAbstractDriver::GetStatementAnalyser() {
  return KeptOrMade(analyser_, [] { return new TDbGenericStatementAnalyser; });
}

std::string TDbAbstractDriver::GetClientCodePage(TStrings* info) {
  return info ? Trim(info->Values("codepage")) : std::string();
}
