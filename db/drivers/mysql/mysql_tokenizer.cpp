#include "db/drivers/mysql/mysql_tokenizer.h"

#include "db/core/text_utils.h"

namespace {

// What may follow "--" for it to start a comment: a blank or a control
// character. The server reads "--" without one as two minus signs.
bool EndsDoubleDash(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 32 || u == 127;
}

}  // namespace

// --- Comments ------------------------------------------------------------

TDbToken TDbMySQLCommentState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  char c;
  if (firstChar == '-') {
    if (ReadChar(stream, c)) {
      if (c == '-') {
        char after;
        if (!ReadChar(stream, after)) return {"--", tkComment};
        MoveBack(stream, 1);
        if (EndsDoubleDash(after)) return {"--" + ReadLineComment(stream), tkComment};
      }
      MoveBack(stream, 1);
    }
  } else if (firstChar == '#') {
    return {"#" + ReadLineComment(stream), tkComment};
  } else if (firstChar == '/') {
    if (ReadChar(stream, c)) {
      if (c == '*') return {"/*" + ReadBlockComment(stream), tkComment};
      MoveBack(stream, 1);
    }
  }
  return SymbolToken(stream, firstChar, tokenizer, std::string(1, firstChar));
}

// --- Symbols, words and the tokenizer ------------------------------------

// The generic SQL symbols and word characters serve as they are.
TDbMySQLSymbolState::TDbMySQLSymbolState() = default;

TDbMySQLWordState::TDbMySQLWordState() = default;

TDbMySQLTokenizer::TDbMySQLTokenizer() {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbMySQLSymbolState>());
  SetNumberState(std::make_unique<TDbMySQLNumberState>());
  SetQuoteState(std::make_unique<TDbMySQLQuoteState>());
  SetWordState(std::make_unique<TDbMySQLWordState>());
  SetCommentState(std::make_unique<TDbMySQLCommentState>());

  SetSQLCharacterStates(*this);
  SetCharacterState('#', '#', GetCommentState());
  SetCharacterState('-', '-', GetCommentState());
}
