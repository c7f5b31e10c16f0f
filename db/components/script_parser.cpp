/*
 * Walks the tokens of a script and grows one statement string until the delimiter type in force
 * says it ends. ParseText does the walk and hands each finished text to EndStatement, which keeps
 * it, drops it or takes it as a new delimiter. Text left over waits in uncompleted_ for the next
 * ParseText or for CompleteStatement. A tokenizer must be set before ParseText, and the statements
 * must be read before the next call, which empties the list.
 */
#include "db/components/script_parser.h"

#include <algorithm>

#include "db/core/messages.h"
#include "db/core/tokenizer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"

namespace {

bool IsWhitespaceOrEnd(const TDbToken& Token) {
  return Token.TokenType == tkWhitespace || Token.TokenType == tkEndOfText;
}

}  // namespace

TDbSQLScriptParser::TDbSQLScriptParser() : statements_(std::make_unique<TStringList>()) {}

TDbSQLScriptParser::~TDbSQLScriptParser() = default;

void TDbSQLScriptParser::Clear() {
  ClearUncompleted();
  delimiter_.assign(1, ';');
}

void TDbSQLScriptParser::ClearUncompleted() {
  statements_->Clear();
  uncompleted_.clear();
}

bool TDbSQLScriptParser::HoldsSql(const std::string& Text) const {
  if (Trim(Text).empty()) return false;
  // Without a tokenizer comments cannot be told from SQL, so any text that is not blank counts.
  if (!tokenizer_) return true;
  return !tokenizer_->TokenizeText(Text, tzoSkipComments | tzoSkipWhitespace | tzoSkipEndToken)
              .empty();
}

void TDbSQLScriptParser::EndStatement(std::string Text) {
  if (cleanupStatements_) Text = Trim(Text);
  // An empty statement (";;", a line of only ";", only comments) is no
  // statement: the server would refuse it after the real ones ran.
  if (!HoldsSql(Text)) return;
  if (delimiterType_ == dtSetTerm) {
    // (A comment before or inside it leaves it a SET TERM.)
    std::string bare;
    for (const TDbToken& token :
         tokenizer_ ? tokenizer_->TokenizeText(Text, tzoSkipComments | tzoSkipEndToken)
                    : TDbTokenDynArray{{Text, tkUnknown}})
      bare += token.Value;
    bare = Trim(bare);
    if (UpperCase(bare).rfind("SET TERM ", 0) == 0) {
      // The prefix is 9 characters long, so "SET TERM ^^" leaves "^^". The walk in ParseText reads
      // delimiter_ afresh at each token, so the new one applies to the rest of the same script.
      delimiter_ = Trim(bare.substr(9));
      return;
    }
  }
  if (delimiterType_ == dtEmptyLine && !Text.empty() && Text.back() == ';') Text.pop_back();
  if (cleanupStatements_) Text = Trim(Text);
  // Tested again because the step above can empty the text: with dtEmptyLine a lone ";" passes the
  // first test and is nothing once its ";" is gone.
  if (!HoldsSql(Text)) return;
  statements_->Add(Text);
}

void TDbSQLScriptParser::ParseText(const std::string& Text) {
  if (!tokenizer_) throw Exception(STokenizerIsNotDefined);
  const TDbTokenDynArray tokens =
      tokenizer_->TokenizeText(Text, cleanupStatements_ ? tzoSkipComments : 0);

  std::string statement = uncompleted_;
  // The joining character keeps the last word of the old remainder apart from the first word of
  // the new text.
  if (!statement.empty()) statement += cleanupStatements_ ? " " : "\r";
  uncompleted_.clear();
  statements_->Clear();

  size_t i = 0;
  while (i < tokens.size()) {
    const TDbToken* token = &tokens[i];
    bool ends = false;
    switch (delimiterType_) {
      case dtDefault:
        ends = token->Value == ";";
        break;
      case dtGo:
        ends = UpperCase(token->Value) == "GO";
        break;
      // With delimiter "^^" and the tokens "1", "^", "^", the candidate grows to "1^" and fails;
      // "1" joins the statement and the first "^" is added as the current token, so nothing ends.
      // After a blank the candidate starts at "^" and matches.
      case dtSetTerm: {
        if (IsWhitespaceOrEnd(*token)) break;
        // Collect following tokens while the candidate is shorter than the
        // delimiter; whitespace or the end stops the collection.
        std::string candidate = token->Value;
        const size_t first = i;
        bool stoppedAtBreak = false;
        while (candidate.size() < delimiter_.size()) {
          if (i + 1 >= tokens.size()) break;
          if (IsWhitespaceOrEnd(tokens[i + 1])) {
            stoppedAtBreak = true;
            ++i;
            break;
          }
          ++i;
          candidate += tokens[i].Value;
        }
        ends = candidate == delimiter_;
        if (!ends) {
          if (stoppedAtBreak) {
            // The whole candidate is text; the whitespace or end is current.
            statement += candidate;
          } else if (i > first) {
            // The last token taken stays current and is added below.
            statement += candidate.substr(0, candidate.size() - tokens[i].Value.size());
          }
          token = &tokens[i];
        }
        break;
      }
      case dtEmptyLine: {
        if (token->TokenType != tkWhitespace) break;
        std::string collected = token->Value;
        // Whitespace may come as several tokens, so neighbours are gathered until two line breaks
        // are seen: "\n" followed by "  \n" makes an empty line.
        while (std::count(collected.begin(), collected.end(), '\n') <= 1 && i + 1 < tokens.size() &&
               tokens[i + 1].TokenType == tkWhitespace) {
          ++i;
          collected += tokens[i].Value;
        }
        if (std::count(collected.begin(), collected.end(), '\n') >= 2) {
          ends = true;
          break;
        }
        // A single line break: dropped, the statement goes on after a blank.
        if (!statement.empty()) statement = Trim(statement) + " ";
        if (i + 1 >= tokens.size()) {
          token = nullptr;
          break;
        }
        token = &tokens[++i];
        break;
      }
    }
    // A null token means that single whitespace closed the text; what was gathered so far becomes
    // the remainder.
    if (!token || token->TokenType == tkEndOfText) break;
    if (ends) {
      EndStatement(std::move(statement));
      // A moved-from string has unspecified content, so it is emptied before the next statement
      // grows in it.
      statement.clear();
    } else if (!cleanupStatements_ || token->TokenType != tkWhitespace) {
      statement += token->Value;
    } else if (!statement.empty()) {
      // Trimming before adding the blank keeps a run of whitespace tokens at one blank; whitespace
      // before the first word is dropped, as statement is still empty then.
      statement = Trim(statement) + " ";
    }
    ++i;
  }
  if (cleanupStatements_) statement = Trim(statement);
  if (!statement.empty()) uncompleted_ = statement;
}

void TDbSQLScriptParser::CompleteStatement() {
  std::string remainder = std::move(uncompleted_);
  uncompleted_.clear();
  // The remainder is already emptied at this point, so without a tokenizer it is dropped.
  if (remainder.empty() || !tokenizer_) return;
  EndStatement(std::move(remainder));
}
