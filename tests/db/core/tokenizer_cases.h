#pragma once
// Shared by the tokenizer tests: printing tokens, the usual options and
// tokens, and a fixture that runs a tokenizer over a table of cases.

#include <gtest/gtest.h>

#include <ostream>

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
