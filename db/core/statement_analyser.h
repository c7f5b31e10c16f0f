#pragma once
// IDbStatementAnalyser: finds the tables and columns behind a SELECT text
// by a heuristic over its tokens. Each driver hands out its own (the
// generic analyser or an engine's, with the engine's keywords); the SELECT
// schema it produces is declared in db/core/select_schema.h.

#include <memory>
#include <string>

#include "platform/rtl/interfaces.h"

class IDbTokenizer;
class IDbSelectSchema;
class TStrings;
class TStringList;
class TObjectList;

class IDbStatementAnalyser : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{967635B6-411B-4DEF-990C-9C6C01F3DC0A}")

  // The text's tokens with their kinds (cleanUp: comments skipped,
  // whitespace unified); the caller owns the list.
  virtual std::unique_ptr<TStringList> TokenizeSql(const Ref<IDbTokenizer>& tokenizer,
                                                   const std::string& sql, bool cleanUp) = 0;
  // The tokens cut into keyword-introduced sections; the caller owns them.
  virtual std::unique_ptr<TObjectList> SplitIntoSections(TStrings* tokens) = 0;
  virtual std::string JoinTokens(TStrings* tokens) = 0;
  virtual std::string JoinSections(TObjectList* sections) = 0;
  virtual Ref<IDbSelectSchema> SelectSchemaFromSections(TObjectList* sections) = 0;
  // The SELECT schema of the text, or null when the text is no SELECT.
  virtual Ref<IDbSelectSchema> SelectSchemaFromSql(const Ref<IDbTokenizer>& tokenizer,
                                                   const std::string& sql) = 0;
};
MX_REGISTER_INTERFACE(IDbStatementAnalyser);
