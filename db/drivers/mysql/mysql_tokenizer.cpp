#include "db/drivers/mysql/mysql_tokenizer.h"

#include "db/core/text_utils.h"

// --- Comments ------------------------------------------------------------

namespace {

// Whether the server runs the text of the comment "/*!" (or "/*M!")
// followed by `version` (five or six digits, or empty) as SQL. Without a
// version it always does. With one, it does when it is at least that
// version (taken here for every version the driver can meet), but MariaDB
// leaves the MySQL-only versions 5.7 to 9.x commented out, unless the
// comment is its own "/*M!".
bool RunsVersionComment(const std::string& version, bool mariaDB) {
  if (version.empty()) return true;
  const long number = std::stol(version);
  return mariaDB || number < 50700 || number > 99999;
}

}  // namespace

TDbToken TDbMySQLCommentState::NextToken(TStream& stream, char firstChar, TDbTokenizer* tokenizer) {
  char c;
  TDbToken comment;
  if (firstChar == '-') {
    if (ReadDashComment(stream, true, comment)) return comment;
  } else if (firstChar == '#') {
    return {"#" + ReadLineComment(stream, true), tkComment};
  } else if (firstChar == '/') {
    if (ReadChar(stream, c)) {
      if (c == '*') return BlockComment(stream);
      MoveBack(stream, 1);
    }
  } else if (firstChar == '*') {
    // The end of a comment whose text runs as SQL. Outside one the server
    // reads "*/" as an error, but "*/*" is "*" and a comment ("2*/**/3").
    if (ReadChar(stream, c)) {
      if (c == '/') {
        char after;
        const bool more = ReadChar(stream, after);
        if (more) MoveBack(stream, 1);
        if (!more || after != '*') return {"*/", tkComment};
      }
      MoveBack(stream, 1);
    }
  }
  return SymbolToken(stream, firstChar, tokenizer, std::string(1, firstChar));
}

TDbToken TDbMySQLCommentState::BlockComment(TStream& stream) {
  std::string opener = "/*";
  char c;
  bool mariaDB = false;
  if (ReadChar(stream, c)) {
    char bang;
    if (c == '!') {
      opener += '!';
    } else if (c == 'M' && ReadChar(stream, bang)) {
      if (bang == '!') {
        mariaDB = true;
        opener += "M!";
      } else {
        MoveBack(stream, 2);
      }
    } else {
      MoveBack(stream, 1);
    }
  }
  if (opener.size() == 2) return {opener + ReadBlockComment(stream), tkComment};
  std::string version;
  while (version.size() < 6 && ReadChar(stream, c)) {
    if (c < '0' || c > '9') {
      MoveBack(stream, 1);
      break;
    }
    version += c;
  }
  if (version.size() < 5 && !version.empty()) {
    // Fewer than five digits are no version: the text starts with them.
    MoveBack(stream, static_cast<int>(version.size()));
    version.clear();
  }
  // The text runs as SQL: the opener is a comment token of its own, the
  // text is tokenized as any other, and its "*/" is a comment token again.
  if (RunsVersionComment(version, mariaDB)) return {opener + version, tkComment};
  // Left commented out: one comment, in which the server lets one "/*"
  // open a comment of its own.
  return {opener + version + ReadNestedBlockComment(stream, 2), tkComment};
}

// --- Symbols, words and the tokenizer ------------------------------------

// The generic SQL symbols and word characters serve as they are.
TDbMySQLSymbolState::TDbMySQLSymbolState() = default;

TDbMySQLWordState::TDbMySQLWordState() = default;

TDbMySQLTokenizer::TDbMySQLTokenizer(const TDbTextRules& rules) {
  SetWhitespaceState(std::make_unique<TDbWhitespaceState>());
  SetSymbolState(std::make_unique<TDbMySQLSymbolState>());
  SetNumberState(std::make_unique<TDbMySQLNumberState>());
  SetQuoteState(std::make_unique<TDbMySQLQuoteState>(rules.Strings != srStandard,
                                                     rules.DoubleQuotes == dqName));
  SetWordState(std::make_unique<TDbMySQLWordState>());
  SetCommentState(std::make_unique<TDbMySQLCommentState>());

  SetSQLCharacterStates(*this);
  SetCharacterState('#', '#', GetCommentState());
  SetCharacterState('-', '-', GetCommentState());
  SetCharacterState('*', '*', GetCommentState());
  SetIdentifierLetters(*this, rules.Utf8);
}
