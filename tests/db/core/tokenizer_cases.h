#pragma once
// Shared by the tokenizer tests: printing tokens, the usual options and
// tokens, and a fixture that runs a tokenizer over a table of cases.

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "db/core/tokenizer.h"

inline void PrintTo(const TDbToken& token, std::ostream* os) {
  *os << "{" << static_cast<int>(token.TokenType) << ", \"" << token.Value << "\"}";
}

inline constexpr TDbTokenizeOptions kCompact = tzoSkipWhitespace | tzoSkipEndToken;
inline const TDbToken kBlank{" ", tkWhitespace};

// A table test of the tokenizer `Tokenizer`: each case has an Input, the
// Options to tokenize it with and the Expected tokens.
template <typename Tokenizer, typename Case>
class TokenizerCaseTest : public testing::TestWithParam<Case> {
 protected:
  // The tokens of the current case.
  TDbTokenDynArray Tokenize() {
    const Case& c = this->GetParam();
    return tokenizer_->TokenizeText(c.Input, c.Options);
  }

  Ref<IDbTokenizer> tokenizer_{new Tokenizer};
};

// A text and the number of parameter markers its engine counts in it (the
// engine's own client gives the same count; tests/db/conformance asks it).
using TMarkerCount = std::pair<const char*, int>;

// Checks that `tokenizer` finds as many markers in each text as its engine.
inline void ExpectMarkerCounts(IDbTokenizer& tokenizer, const std::vector<TMarkerCount>& cases) {
  for (const auto& [sql, count] : cases)
    EXPECT_EQ(static_cast<int>(SplitAtParameterMarkers(&tokenizer, sql).size()) - 1, count) << sql;
}
