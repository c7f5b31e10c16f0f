#pragma once
// TDbSQLScriptParser: cuts the text of an SQL script into statements with a
// tokenizer, so that a delimiter inside a quoted string or a comment ends
// nothing. Four ways end a statement:
//   dtDefault   a ";" token
//   dtGo        a token GO (any letter case); a word GOTO is no delimiter
//   dtSetTerm   the current Delimiter, which a statement "SET TERM x" changes
//               (such statements are not kept); a delimiter of several
//               characters is found where its first character starts a
//               token run ("1 ^^" ends a statement, "1^^" does not)
//   dtEmptyLine an empty line; a final ";" of a statement is removed
// An empty statement (";;", "; ;", a line of only ";", a statement of only
// comments) is skipped: it is never kept, so never sent.
// With CleanupStatements comments are dropped, whitespace runs become one
// blank and statements are trimmed; without it statements keep their
// comments, line breaks and leading whitespace as written.
//
// ParseText keeps text after the last delimiter as UncompletedStatement (the
// next ParseText continues it); CompleteStatement turns a remainder that
// holds more than whitespace and comments into the last statement.
//
// Thread rule: a parser belongs to its processor's thread.

#include <cstdint>
#include <memory>
#include <string>

#include "db/core/tokenizer.h"
#include "platform/rtl/interfaces.h"
#include "platform/rtl/string_list.h"

enum TDbDelimiterType : uint8_t { dtDefault, dtGo, dtSetTerm, dtEmptyLine };

class TDbSQLScriptParser : public TObject {
 public:
  TDbSQLScriptParser();
  ~TDbSQLScriptParser() override;

  const std::string& Delimiter() const { return delimiter_; }
  void SetDelimiter(const std::string& Value) { delimiter_ = Value; }
  TDbDelimiterType DelimiterType() const { return delimiterType_; }
  void SetDelimiterType(TDbDelimiterType Value) { delimiterType_ = Value; }
  bool CleanupStatements() const { return cleanupStatements_; }
  void SetCleanupStatements(bool Value) { cleanupStatements_ = Value; }
  const Ref<IDbTokenizer>& Tokenizer() const { return tokenizer_; }
  void SetTokenizer(const Ref<IDbTokenizer>& Value) { tokenizer_ = Value; }
  const std::string& UncompletedStatement() const { return uncompleted_; }

  int32_t StatementCount() const { return statements_->Count(); }
  std::string Statements(int32_t Index) const { return statements_->Strings(Index); }

  // Empties the statements and the remainder; Delimiter goes back to ";".
  void Clear();
  // Empties the statements and the remainder; Delimiter stays.
  void ClearUncompleted();
  // Parses Text, continuing the remainder of the previous parse, into the
  // complete statements; the text after the last delimiter becomes the new
  // remainder. Without a tokenizer: Exception "Tokenizer is not defined".
  void ParseText(const std::string& Text);
  // Ends the script: a remainder with more than whitespace and comments is
  // handled as a statement that ended with the text (kept, or taken as a
  // SET TERM), and the remainder is emptied.
  void CompleteStatement();

 private:
  // A statement text that a delimiter ended: trimmed as the settings say,
  // then kept, or taken as a new delimiter; one that holds nothing but
  // whitespace and comments is dropped.
  void EndStatement(std::string Text);
  // Whether Text holds more than whitespace and comments.
  bool HoldsSql(const std::string& Text) const;

  std::string delimiter_ = ";";
  TDbDelimiterType delimiterType_ = dtDefault;
  bool cleanupStatements_ = true;
  Ref<IDbTokenizer> tokenizer_;
  std::string uncompleted_;
  std::unique_ptr<TStringList> statements_;
};
