/*
 * Splits SQL text of the SQLite dialect into tokens by giving each starting character a state
 * object that reads the rest of its token. The tokenizer's constructor creates the states first
 * and then maps characters to them. The quote and comment states handle only what differs here,
 * backticks and "--", and pass the rest to their Sybase bases.
 */
#include "db/drivers/sqlite/sqlite_tokenizer.h"

#include <memory>

TDbToken TDbSQLiteQuoteState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  TDbToken token = TDbSybaseQuoteState::NextToken(stream, firstChar, tokenizer);
  if (firstChar == '`') token.TokenType = tkWord;
  return token;
}

// Doubling keeps an inner backtick from ending the name: a`b becomes `a``b`.
std::string TDbSQLiteQuoteState::EncodeQuoted(std::string_view text, char quoteChar) {
  if (quoteChar != '`') return TDbSybaseQuoteState::EncodeQuoted(text, quoteChar);
  std::string quoted = "`";
  for (char c : text) {
    if (c == '`') quoted += c;
    quoted += c;
  }
  return quoted + "`";
}

std::string TDbSQLiteQuoteState::DecodeQuoted(std::string_view text, char quoteChar) {
  if (quoteChar != '`') return TDbSybaseQuoteState::DecodeQuoted(text, quoteChar);
  // The size test comes first because a single backtick is both front and back, and size() - 2
  // would wrap around.
  if (text.size() <= 1 || text.front() != '`' || text.back() != '`') return std::string(text);
  std::string inside;
  const std::string_view body = text.substr(1, text.size() - 2);
  for (size_t i = 0; i < body.size(); ++i) {
    inside += body[i];
    // Skips the second of a pair, so a``b gives a`b; an unpaired backtick is kept.
    if (body[i] == '`' && i + 1 < body.size() && body[i + 1] == '`') ++i;
  }
  return inside;
}

TDbToken TDbSQLiteCommentState::NextToken(TStream& stream, char firstChar,
                                          TDbTokenizer* tokenizer) {
  char c;
  if (firstChar == '-' && ReadChar(stream, c)) {
    if (c == '-') return {"--" + ReadLineComment(stream, true), tkComment};
    // The base state expects the stream just behind firstChar, so the character read ahead goes
    // back.
    MoveBack(stream, 1);
  }
  return TDbSybaseCommentState::NextToken(stream, firstChar, tokenizer);
}

TDbSQLiteSymbolState::TDbSQLiteSymbolState() {
  for (const char* symbol : {"<=", ">=", "<>", "!=", "==", "<<", ">>", "||"}) AddSymbol(symbol);
}

TDbSQLiteWordState::TDbSQLiteWordState() {
  SetWordChars(0, 255, false);
  SetWordChars('a', 'z', true);
  SetWordChars('A', 'Z', true);
  SetWordChars('0', '9', true);
  SetWordChars('_', '_', true);
}

TDbSQLiteTokenizer::TDbSQLiteTokenizer(const TDbTextRules& rules) {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbSQLiteSymbolState>());
  SetNumberState(std::make_unique<TDbSQLiteNumberState>());
  SetQuoteState(std::make_unique<TDbSQLiteQuoteState>());
  SetWordState(std::make_unique<TDbSQLiteWordState>());
  SetCommentState(std::make_unique<TDbSQLiteCommentState>());

  // The whole range goes to the symbol state first; the narrower ranges after it replace that, so
  // the order matters.
  SetCharacterState(0, 255, GetSymbolState());
  SetCharacterState(0, 32, GetWhitespaceState());
  SetCharacterState('a', 'z', GetWordState());
  SetCharacterState('A', 'Z', GetWordState());
  SetCharacterState('_', '_', GetWordState());
  SetCharacterState('0', '9', GetNumberState());
  SetCharacterState('.', '.', GetNumberState());
  for (char c : {'"', '\'', '[', ']', '`'}) SetCharacterState(c, c, GetQuoteState());
  SetCharacterState('/', '/', GetCommentState());
  SetCharacterState('-', '-', GetCommentState());
  SetIdentifierLetters(*this, rules.Utf8);
}
