#pragma once
// The statement analyser: a heuristic over the token list of a query text
// (no SQL parsing). The tokens are cut into keyword-introduced sections
// (SELECT, FROM, WHERE, ...); the SELECT list becomes field references and
// the FROM list table references of a SELECT schema. Whatever cannot be
// read is left out; nothing raises.
//
// Keywords are compared with the upper-cased texts of word tokens; a
// keyword of several words is written with "*" between them ("GROUP*BY").

#include <memory>
#include <string>

#include "db/core/abstract_object.h"
#include "db/core/statement_analyser.h"

class TStringList;
class TStrings;
class TObjectList;
class TDbSelectSchema;

// One section: its keyword ("" for tokens before the first keyword) and its
// tokens with their kinds, keyword words included.
class TDbStatementSection : public TObject {
 public:
  TDbStatementSection(std::string name, std::unique_ptr<TStringList> tokens);
  ~TDbStatementSection() override;

  std::string Name;
  std::unique_ptr<TStringList> Tokens;
};

class TDbGenericStatementAnalyser : public TDbAbstractObject, public virtual IDbStatementAnalyser {
 public:
  TDbGenericStatementAnalyser();
  ~TDbGenericStatementAnalyser() override;

  std::unique_ptr<TStringList> TokenizeSql(const Ref<IDbTokenizer>& tokenizer,
                                           const std::string& sql, bool cleanUp) override;
  std::unique_ptr<TObjectList> SplitIntoSections(TStrings* tokens) override;
  std::string JoinTokens(TStrings* tokens) override;
  std::string JoinSections(TObjectList* sections) override;
  Ref<IDbSelectSchema> SelectSchemaFromSections(TObjectList* sections) override;
  Ref<IDbSelectSchema> SelectSchemaFromSql(const Ref<IDbTokenizer>& tokenizer,
                                           const std::string& sql) override;

 protected:
  // The keyword lists; an engine's analyser fills them with its own.
  std::unique_ptr<TStringList> SectionNames;
  std::unique_ptr<TStringList> SelectOptions;
  std::unique_ptr<TStringList> FromJoins;
  std::unique_ptr<TStringList> FromClauses;

 private:
  // Whether up to three words from `index` form a keyword of `keywords`;
  // `span` receives the number of tokens the keyword covers.
  bool MatchKeyword(TStrings* tokens, int index, TStringList* keywords, std::string& keyword,
                    int& span);
  void FillFieldRefs(TDbSelectSchema& schema, TStrings* tokens);
  void FillTableRefs(TDbSelectSchema& schema, TStrings* tokens);
};

// A new string list holding the texts in order.
std::unique_ptr<TStringList> ArrayToStrings(std::initializer_list<const char*> texts);
