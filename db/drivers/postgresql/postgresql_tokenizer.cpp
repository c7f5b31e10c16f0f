#include "db/drivers/postgresql/postgresql_tokenizer.h"

#include <memory>
#include <string>

namespace {

bool IsTagStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || u >= 128;
}

bool IsTagChar(char c) { return IsTagStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

TDbToken TDbPostgreSQLQuoteState::NextToken(TStream& stream, char firstChar,
                                            TDbTokenizer* tokenizer) {
  if (firstChar == '$') {
    // "$tag$ ... $tag$" (the tag may be empty); anything else is the
    // symbol "$" ("$1" is a positional parameter).
    std::string tag(1, '$');
    char c;
    bool opened = false;
    while (ReadChar(stream, c)) {
      if (c == '$') {
        tag += c;
        opened = true;
        break;
      }
      if (!(tag.size() == 1 ? IsTagStart(c) : IsTagChar(c))) {
        MoveBack(stream, 1);
        break;
      }
      tag += c;
    }
    if (!opened) {
      MoveBack(stream, static_cast<int>(tag.size() - 1));
      return SymbolToken(stream, '$', tokenizer, "$");
    }
    std::string text = tag;
    while (ReadChar(stream, c)) {
      text += c;
      if (text.size() >= 2 * tag.size() &&
          text.compare(text.size() - tag.size(), tag.size(), tag) == 0)
        break;
    }
    return {text, tkQuoted};
  }
  // Without standard strings a backslash escapes inside '...'.
  if (firstChar == '\'' && !standardStrings_)
    return TDbMySQLQuoteState::NextToken(stream, firstChar, tokenizer);
  // A standard string or a quoted name: a doubled quote stands for one,
  // a backslash is an ordinary character.
  std::string text(1, firstChar);
  char c;
  while (ReadChar(stream, c)) {
    text += c;
    if (c != firstChar) continue;
    char next;
    if (!ReadChar(stream, next)) break;
    if (next == firstChar) {
      text += next;
      continue;
    }
    MoveBack(stream, 1);
    break;
  }
  return {text, firstChar == '"' ? tkWord : tkQuoted};
}

TDbToken TDbPostgreSQLWordState::NextToken(TStream& stream, char firstChar,
                                           TDbTokenizer* tokenizer) {
  // E'...' is a string with backslash escapes.
  if (firstChar == 'E' || firstChar == 'e') {
    char c;
    if (ReadChar(stream, c)) {
      if (c == '\'') {
        TDbToken token = escapes_.NextToken(stream, '\'', tokenizer);
        token.Value.insert(token.Value.begin(), firstChar);
        return token;
      }
      MoveBack(stream, 1);
    }
  }
  return TDbGenericSQLWordState::NextToken(stream, firstChar, tokenizer);
}

TDbToken TDbPostgreSQLCommentState::NextToken(TStream& stream, char firstChar,
                                              TDbTokenizer* tokenizer) {
  char c;
  if (ReadChar(stream, c)) {
    if (firstChar == '-' && c == '-') return {"--" + ReadLineComment(stream), tkComment};
    if (firstChar == '/' && c == '*') return {"/*" + ReadNestedBlockComment(stream), tkComment};
    MoveBack(stream, 1);
  }
  return SymbolToken(stream, firstChar, tokenizer, std::string(1, firstChar));
}

// "$" continues a name ("a$1", "x$q$" are names) but starts none: at the
// start of a token it opens a dollar-quoted string or is a symbol.
TDbPostgreSQLWordState::TDbPostgreSQLWordState() = default;

TDbPostgreSQLTokenizer::TDbPostgreSQLTokenizer(const TDbTextRules& rules) {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbPostgreSQLSymbolState>());
  SetNumberState(std::make_unique<TDbPostgreSQLNumberState>());
  SetQuoteState(std::make_unique<TDbPostgreSQLQuoteState>(rules.Strings != srBackslash));
  SetWordState(std::make_unique<TDbPostgreSQLWordState>());
  SetCommentState(std::make_unique<TDbPostgreSQLCommentState>());

  // The SQL map, without back-tick quotes; "$" starts a dollar-quoted
  // string or is a symbol.
  SetSQLCharacterStates(*this);
  SetCharacterState('$', '$', GetQuoteState());
  SetCharacterState('`', '`', GetSymbolState());
  SetCharacterState('-', '-', GetCommentState());
  SetIdentifierLetters(*this, rules.Utf8);
}
