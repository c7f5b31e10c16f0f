#pragma once
// SQL text held by a component: TDbSQLStrings is a string list that, after
// every change, cuts its text into statements and finds the named
// parameters in it. A parameter is a colon followed by a name (":ico"); in
// the statement text sent to the engine it becomes a "?" marker, and each
// statement records, marker by marker, which parameter name it stands for.
// "::" writes one literal colon; with ParamCheck off a colon is ordinary
// text. With MultiStatements on, ";" ends a statement. Comments are left
// out of the statement text and each run of whitespace becomes one blank,
// or one line feed where it holds a line end (so a comment the tokenizer
// did not know, such as "#" to the shared one, still ends where the engine
// ends it).
//
// Thread rule: a list belongs to the thread of the component that holds it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/core/tokenizer.h"
#include "platform/rtl/interfaces.h"
#include "platform/rtl/string_list.h"

class TParams;

// One statement of an SQL list: its text with "?" markers and, per marker
// in text order, the position of its name in the list's parameter names.
class TDbSQLStatement : public TObject {
 public:
  TDbSQLStatement(std::string SQL, const TStrings* Params, std::vector<int32_t> ParamIndices)
      : sql_(std::move(SQL)), params_(Params), paramIndices_(std::move(ParamIndices)) {}

  const std::string& SQL() const { return sql_; }
  const std::vector<int32_t>& ParamIndices() const { return paramIndices_; }
  // The number of markers.
  int32_t ParamCount() const { return static_cast<int32_t>(paramIndices_.size()); }
  // The name behind marker Index (0-based); "" for a statement without
  // markers; outside the markers of one that has some: ERangeError.
  std::string ParamNames(int32_t Index) const;
  // The name of every marker in marker order (a name used twice appears
  // twice).
  std::vector<std::string> ParamNamesArray() const;

 private:
  std::string sql_;
  const TStrings* params_;  // the owning list's names, not owned
  std::vector<int32_t> paramIndices_;
};

class TDbSQLStrings : public TStringList {
 public:
  TDbSQLStrings();
  ~TDbSQLStrings() override;

  // The component the text belongs to (not owned). When it is a query
  // dataset with a connection component whose driver is known, that
  // driver's tokenizer reads the text; otherwise Tokenizer, and without one
  // the shared SQL tokenizer.
  TObject* Dataset() const { return dataset_; }
  void SetDataset(TObject* Value);
  // The tokenizer of a list that belongs to no dataset (the script runner
  // gives its connection's); null for the shared one.
  const Ref<IDbTokenizer>& Tokenizer() const { return tokenizer_; }
  void SetTokenizer(const Ref<IDbTokenizer>& Value);
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool Value);
  bool MultiStatements() const { return multiStatements_; }
  void SetMultiStatements(bool Value);

  // Distinct parameter names in order of first appearance.
  const TStrings* Params() const { return params_.get(); }
  int32_t ParamCount() const { return params_->Count(); }
  std::string ParamNames(int32_t Index) const { return params_->Strings(Index); }
  // The position of Name among the parameter names (case-insensitive), or
  // -1.
  int32_t FindParam(const std::string& Name) const;

  int32_t StatementCount() const { return static_cast<int32_t>(statements_.size()); }
  // Statement Index (0-based); outside the statements: EListError.
  TDbSQLStatement* Statements(int32_t Index) const;

  // Makes Params hold one parameter (of unknown type) per name of the text,
  // in order; a parameter whose name remains keeps its value.
  void UpdateParams(TParams* Params) const;

  // Rebuilds as RebuildAll when the text was read with another tokenizer
  // than the one that reads it now (the session's rules became known or
  // changed since); true when it did.
  bool ReadAgainIfReadOtherwise();

  // Keeps the whole text as given, byte for byte, beside the lines it is
  // cut into: a line break inside a string literal is part of a value and
  // must reach the engine as written, not as the list's CR LF.
  void SetText(std::string_view Value) override;
  // The text the statements are read from: as last set whole by SetText
  // while no line was changed since; otherwise the lines, each followed by
  // CR LF.
  std::string SourceText() const;

  // Rebuilds the statements and names from the current text. A colon
  // followed by something other than a name raises EDbDatabaseError
  // "Incorrect token followed by ":"" and leaves what was built before it.
  void RebuildAll();

 protected:
  // Rebuilds (unless an update is open), then notifies (OnChange), so a
  // change handler always sees statements that match the text.
  void Changed() override;
  // Any change but SetText's own drops the text kept as set.
  void Changing() override;

 private:
  Ref<IDbTokenizer> ChooseTokenizer() const;

  TObject* dataset_ = nullptr;
  Ref<IDbTokenizer> tokenizer_;
  // The tokenizer the text was last read with (null: it needed none).
  Ref<IDbTokenizer> readWith_;
  // The text as last set whole, while it still matches the lines.
  std::string asSet_;
  bool hasAsSet_ = false;
  bool settingText_ = false;
  bool paramCheck_ = true;
  bool multiStatements_ = true;
  std::vector<std::unique_ptr<TDbSQLStatement>> statements_;
  std::unique_ptr<TStringList> params_;
};
