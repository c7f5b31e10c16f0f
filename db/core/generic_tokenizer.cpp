/*
 * Sets up SQL tokenizing through a table that maps a token's first character to the state object
 * that reads the rest. The states must be installed before the table is filled, because the
 * mapping functions fetch them from the tokenizer. Later mappings replace earlier ones, so the
 * general ranges come first and the exceptions after them. The word, quote and comment states here
 * then decide where their tokens end and which kind they get.
 */
#include "db/core/generic_tokenizer.h"

#include <algorithm>
#include <array>

#include "platform/rtl/text.h"

bool IsSQLQuoteChar(char c) { return c == '"' || c == '\'' || c == '`'; }

bool IsIdentifierLetter(unsigned char c, bool utf8) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (utf8) return true;
  // The cp1250 letters are the bytes that have another case, and ß.
  const char ch = static_cast<char>(c);
  return AnsiUpperChar(ch) != ch || AnsiLowerChar(ch) != ch || c == 0xDF;
}

// Changes two tables together: the character map decides which bytes start a word, and the word
// state's own set decides which continue it. It rewrites the whole range 0x80 to 0xFF, so it must
// run after SetSQLCharacterStates, which sends 192 to 255 to the word state regardless of
// character set.
void SetIdentifierLetters(TDbTokenizer& tokenizer, bool utf8) {
  TDbWordState* words = tokenizer.GetWordState();
  for (int c = 0x80; c <= 0xFF; ++c) {
    const bool letter = IsIdentifierLetter(static_cast<unsigned char>(c), utf8);
    if (words) words->SetWordChars(c, c, letter);
    tokenizer.SetCharacterState(c, c, letter && words ? static_cast<TDbTokenizerState*>(words)
                                                      : tokenizer.GetSymbolState());
  }
}

void SetSQLCharacterStates(TDbTokenizer& tokenizer) {
  // Gives every byte a state first; the narrower ranges below then override it.
  tokenizer.SetCharacterState(0, 255, tokenizer.GetSymbolState());
  tokenizer.SetCharacterState(0, 32, tokenizer.GetWhitespaceState());
  tokenizer.SetCharacterState('a', 'z', tokenizer.GetWordState());
  tokenizer.SetCharacterState('A', 'Z', tokenizer.GetWordState());
  tokenizer.SetCharacterState(192, 255, tokenizer.GetWordState());
  tokenizer.SetCharacterState('_', '_', tokenizer.GetWordState());
  tokenizer.SetCharacterState('$', '$', tokenizer.GetWordState());
  tokenizer.SetCharacterState('0', '9', tokenizer.GetNumberState());
  // The number state sees a point first, both in .5 and between the parts of a.b.
  tokenizer.SetCharacterState('.', '.', tokenizer.GetNumberState());
  tokenizer.SetCharacterState('"', '"', tokenizer.GetQuoteState());
  tokenizer.SetCharacterState('\'', '\'', tokenizer.GetQuoteState());
  tokenizer.SetCharacterState('`', '`', tokenizer.GetQuoteState());
  tokenizer.SetCharacterState('/', '/', tokenizer.GetCommentState());
}

TDbGenericSQLSymbolState::TDbGenericSQLSymbolState() {
  for (const char* symbol : {"<=", ">=", "<>", "<<", ">>"}) AddSymbol(symbol);
}

TDbGenericSQLWordState::TDbGenericSQLWordState() {
  SetWordChars('a', 'z', true);
  SetWordChars('A', 'Z', true);
  SetWordChars('0', '9', true);
  SetWordChars('$', '$', true);
  SetWordChars('_', '_', true);
  SetWordChars(192, 255, true);
}

TDbToken TDbGenericSQLWordState::NextToken(TStream& stream, char firstChar,
                                           TDbTokenizer* tokenizer) {
  static constexpr std::array<std::string_view, 9> kKeywords = {
      "AND", "OR", "NOT", "XOR", "LIKE", "IS", "NULL", "TRUE", "FALSE"};
  TDbToken token = TDbWordState::NextToken(stream, firstChar, tokenizer);
  const std::string upper = UpperCase(token.Value);
  // A keyword is no longer a tkWord, so the statement analyser does not take NULL in a SELECT list
  // for a column name.
  if (std::find(kKeywords.begin(), kKeywords.end(), upper) != kKeywords.end())
    token.TokenType = tkKeyword;
  return token;
}

// Returns the text with its quotes still on and its pairs still doubled. In 'it''s' the second
// inner quote clears the flag set by the first, so reading goes on; the last quote sets it again,
// and the next other character ends the string. Without a closing quote the token runs to the end
// of the stream.
TDbToken TDbGenericSQLQuoteState::NextToken(TStream& stream, char firstChar, TDbTokenizer*) {
  std::string text(1, firstChar);
  bool lastIsQuote = false;  // the last character taken is an unpaired quote
  char c;
  while (ReadChar(stream, c)) {
    if (lastIsQuote && c != firstChar) {
      MoveBack(stream, 1);  // the string was closed before this character
      break;
    }
    text += c;
    // A second quote completes a pair and stands for one quote character.
    lastIsQuote = !lastIsQuote && c == firstChar;
  }
  return {text, firstChar == '"' ? tkWord : tkQuoted};
}

std::string TDbGenericSQLQuoteState::EncodeQuoted(std::string_view text, char quoteChar) {
  if (!IsSQLQuoteChar(quoteChar)) return std::string(text);
  return AnsiQuotedStr(text, quoteChar);
}

std::string TDbGenericSQLQuoteState::DecodeQuoted(std::string_view text, char quoteChar) {
  // The length test matters for a lone quote character, which is both front and back of the text
  // but encloses nothing.
  if (!IsSQLQuoteChar(quoteChar) || text.size() < 2 || text.front() != quoteChar ||
      text.back() != quoteChar)
    return std::string(text);
  if (text.size() == 2) return std::string();
  return AnsiDequotedStr(text, quoteChar);
}

TDbToken TDbGenericSQLCommentState::NextToken(TStream& stream, char firstChar,
                                              TDbTokenizer* tokenizer) {
  if (firstChar != '-') return TDbCppCommentState::NextToken(stream, firstChar, tokenizer);
  TDbToken comment;
  if (ReadDashComment(stream, false, comment)) return comment;
  return SymbolToken(stream, firstChar, tokenizer, "-");
}

TDbGenericSQLTokenizer::TDbGenericSQLTokenizer(const TDbTextRules& rules) {
  SetCommentState(std::make_unique<TDbGenericSQLCommentState>());
  SetNumberState(std::make_unique<TDbNumberState>());
  SetQuoteState(std::make_unique<TDbGenericSQLQuoteState>());
  SetSymbolState(std::make_unique<TDbGenericSQLSymbolState>());
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetWordState(std::make_unique<TDbGenericSQLWordState>());

  SetSQLCharacterStates(*this);
  // Replaces the symbol mapping that SetSQLCharacterStates left for the dash, so that the comment
  // state can look for a second one.
  SetCharacterState('-', '-', GetCommentState());
  SetIdentifierLetters(*this, rules.Utf8);
}
