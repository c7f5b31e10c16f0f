#include "db/drivers/sqlite/sqlite_tokenizer.h"

#include <memory>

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

TDbSQLiteTokenizer::TDbSQLiteTokenizer() {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbSQLiteSymbolState>());
  SetNumberState(std::make_unique<TDbSQLiteNumberState>());
  SetQuoteState(std::make_unique<TDbSQLiteQuoteState>());
  SetWordState(std::make_unique<TDbSQLiteWordState>());
  SetCommentState(std::make_unique<TDbSQLiteCommentState>());

  SetCharacterState(0, 255, GetSymbolState());
  SetCharacterState(0, 32, GetWhitespaceState());
  SetCharacterState('a', 'z', GetWordState());
  SetCharacterState('A', 'Z', GetWordState());
  SetCharacterState('_', '_', GetWordState());
  SetCharacterState('0', '9', GetNumberState());
  SetCharacterState('.', '.', GetNumberState());
  for (char c : {'"', '\'', '[', ']'}) SetCharacterState(c, c, GetQuoteState());
  SetCharacterState('/', '/', GetCommentState());
  SetCharacterState('-', '-', GetCommentState());
}
