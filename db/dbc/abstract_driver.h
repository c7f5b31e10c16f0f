#pragma once
// TDbAbstractDriver: the base of every engine's driver. A driver names its
// protocols (GetSupportedProtocols) and opens its connections (Connect);
// URL acceptance, version numbers, the tokenizer and the statement analyser
// come from here.

#include <mutex>
#include <string>
#include <vector>

#include "db/core/tokenizer.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

class TDbAbstractDriver : public TInterfacedObject, public virtual IDbDriver {
 public:
  // Every driver supplies its protocols; the base raises EAbstractError.
  std::vector<std::string> GetSupportedProtocols() override;
  // The base makes no connection (null).
  Ref<IDbConnection> Connect(const std::string& url, TStrings* info) override;
  // True when the URL begins with "dbc:<protocol>:" for one of the
  // supported protocols (exact, with letter case).
  bool AcceptsURL(const std::string& url) override;
  // The base describes no properties (null).
  std::unique_ptr<TStrings> GetPropertyInfo(const std::string& url, TStrings* info) override;
  int32_t GetMajorVersion() override;
  int32_t GetMinorVersion() override;
  // The dialect's tokenizer (MakeTokenizer of the default rules), made on
  // the first call and kept.
  Ref<IDbTokenizer> GetTokenizer() override;
  // GetTokenizer for the default rules; else MakeTokenizer's, made on the
  // first call for the rules and kept.
  Ref<IDbTokenizer> GetTokenizerFor(const TDbTextRules& rules) override;
  // The generic statement analyser, made on the first call and kept.
  Ref<IDbStatementAnalyser> GetStatementAnalyser() override;
  // The base: the property "codepage", trimmed (the character set the
  // engines that take one set on their session). A driver that hands every
  // text in one code page of its own says which.
  std::string GetClientCodePage(TStrings* info) override;

 protected:
  // `kept`, made by `make` on the first call. A driver is one object of the
  // program that the connections of every thread ask: first calls of two
  // threads may meet, and the driver's lock lets one of them make it.
  // A new tokenizer of the driver's dialect reading by `rules`; the base's
  // is the generic SQL tokenizer.
  virtual Ref<IDbTokenizer> MakeTokenizer(const TDbTextRules& rules);

  template <class T, class TMake>
  Ref<T> KeptOrMade(Ref<T>& kept, TMake make) {
    const std::lock_guard<std::mutex> lock(keptGuard_);
    if (!kept) kept = Ref<T>(make());
    return kept;
  }

 private:
  std::mutex keptGuard_;
  Ref<IDbTokenizer> tokenizer_;
  // By the character set (cp1250, UTF-8) and the string rule.
  Ref<IDbTokenizer> ruledTokenizers_[2][3][3];
  Ref<IDbStatementAnalyser> analyser_;
};
