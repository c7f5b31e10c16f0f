/*
 * Cuts a list's text into statements and collects the parameter names they share. An edit outside
 * an open update, or a changed dataset, tokenizer or switch, leads to RebuildAll, which drops both
 * results and reads the whole text again. Statements store positions in the name list, not names,
 * so the two are valid only together, and a statement pointer obtained earlier dangles after a
 * rebuild. SetText, Changing and SourceText cooperate through the kept copy of the text, so that
 * the rebuild reads what was set and not the lines joined again.
 */
#include "db/components/sql_strings.h"

#include "db/components/abstract_ro_dataset.h"
#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "db/components/dataset_utils.h"
#include "db/core/messages.h"
#include "db/core/tokenizer.h"
#include "db/core/tokenizer_states.h"
#include "platform/data/params.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/text.h"

// --- TDbSQLStatement -----------------------------------------------------------------

std::string TDbSQLStatement::ParamNames(int32_t Index) const {
  if (paramIndices_.empty()) return std::string();
  if (Index < 0 || Index >= ParamCount()) RaiseRangeError();
  return params_->Strings(paramIndices_[static_cast<size_t>(Index)]);
}

std::vector<std::string> TDbSQLStatement::ParamNamesArray() const {
  std::vector<std::string> names;
  names.reserve(paramIndices_.size());
  for (int32_t index : paramIndices_) names.push_back(params_->Strings(index));
  return names;
}

// --- TDbSQLStrings -------------------------------------------------------------------

TDbSQLStrings::TDbSQLStrings() : params_(std::make_unique<TStringList>()) {}

TDbSQLStrings::~TDbSQLStrings() = default;

// Only a different pointer causes a rebuild. When the same dataset comes to have another
// tokenizer, ReadAgainIfReadOtherwise is the call that notices.
void TDbSQLStrings::SetDataset(TObject* Value) {
  if (Value == dataset_) return;
  dataset_ = Value;
  RebuildAll();
}

void TDbSQLStrings::SetTokenizer(const Ref<IDbTokenizer>& Value) {
  if (Value.Get() == tokenizer_.Get()) return;
  tokenizer_ = Value;
  RebuildAll();
}

void TDbSQLStrings::SetParamCheck(bool Value) {
  if (Value == paramCheck_) return;
  paramCheck_ = Value;
  RebuildAll();
}

void TDbSQLStrings::SetMultiStatements(bool Value) {
  if (Value == multiStatements_) return;
  multiStatements_ = Value;
  RebuildAll();
}

// Because the match ignores case, the first spelling stays: after ":Id", a later ":ID" finds the
// entry "Id" and adds none.
int32_t TDbSQLStrings::FindParam(const std::string& Name) const {
  for (int i = 0; i < params_->Count(); ++i)
    if (SameText(params_->Strings(i), Name)) return i;
  return -1;
}

TDbSQLStatement* TDbSQLStrings::Statements(int32_t Index) const {
  if (Index < 0 || Index >= StatementCount()) Error("List index out of bounds (%d)", Index);
  return statements_[static_cast<size_t>(Index)].get();
}

void TDbSQLStrings::Changed() {
  // When the rebuild throws, the inherited call is not reached and no change notification goes
  // out.
  if (UpdateCount() == 0) RebuildAll();
  TStringList::Changed();
}

void TDbSQLStrings::Changing() {
  if (!settingText_) {
    hasAsSet_ = false;
    asSet_.clear();
  }
  TStringList::Changing();
}

void TDbSQLStrings::SetText(std::string_view Value) {
  // Value may be a view of the text kept now; copy it before replacing.
  std::string text(Value);
  // Stored before the inherited call, because the rebuild that the change sets off already reads
  // SourceText; settingText_ keeps Changing from dropping the copy in the meantime.
  asSet_ = text;
  hasAsSet_ = true;
  settingText_ = true;
  try {
    TStringList::SetText(text);
  } catch (...) {
    // The lines may no longer match the copy after a failure, so it is dropped and SourceText goes
    // back to the lines.
    settingText_ = false;
    hasAsSet_ = false;
    asSet_.clear();
    throw;
  }
  settingText_ = false;
}

std::string TDbSQLStrings::SourceText() const { return hasAsSet_ ? asSet_ : Text(); }

void TDbSQLStrings::UpdateParams(TParams* Params) const {
  TParams saved;
  saved.Assign(Params);
  Params->Clear();
  for (int i = 0; i < params_->Count(); ++i)
    Params->CreateParam(ftUnknown, params_->Strings(i), ptUnknown);
  Params->AssignValues(&saved);
}

Ref<IDbTokenizer> TDbSQLStrings::ChooseTokenizer() const {
  if (auto* dataset = dynamic_cast<TDbAbstractRODataset*>(dataset_)) {
    if (TDbConnection* connection = dataset->Connection()) {
      if (Ref<IDbTokenizer> tokenizer = connection->GetTokenizer()) return tokenizer;
    }
  }
  return tokenizer_ ? tokenizer_ : SharedSqlTokenizer();
}

bool TDbSQLStrings::ReadAgainIfReadOtherwise() {
  // A null readWith_ means the last read needed no tokenizer, so another one could not alter the
  // result. Tokenizers are compared by identity.
  if (!readWith_ || ChooseTokenizer().Get() == readWith_.Get()) return false;
  RebuildAll();
  return true;
}

void TDbSQLStrings::RebuildAll() {
  params_->Clear();
  statements_.clear();
  readWith_ = nullptr;
  const std::string text = SourceText();

  // A cheap test that may say yes too often: the colon in '12:30' also sends the text through the
  // tokenizer, which then finds no parameter inside the literal.
  const bool hasParams = paramCheck_ && text.find(':') != std::string::npos;
  const bool hasSeparators = multiStatements_ && text.find(';') != std::string::npos;
  // This path also keeps comments and whitespace, and an empty text gives one statement with empty
  // SQL, so callers must be ready for a blank one.
  if (!hasParams && !hasSeparators) {
    // Nothing to find: the text goes to the engine exactly as written.
    statements_.push_back(
        std::make_unique<TDbSQLStatement>(text, params_.get(), std::vector<int32_t>()));
    return;
  }

  const Ref<IDbTokenizer> tokenizer = ChooseTokenizer();
  readWith_ = tokenizer;
  const TDbTokenDynArray tokens = tokenizer->TokenizeText(text, tzoSkipComments);

  std::string sql;
  std::vector<int32_t> indices;
  // Each run of whitespace becomes one blank, or one line feed when it holds
  // a line end: a line comment the tokenizer did not take for one (the
  // shared tokenizer knows no "#") must still end where the engine ends it,
  // not swallow the rest of the statement.
  char pendingSpace = 0;
  auto flushSpace = [&] {
    if (pendingSpace) sql += pendingSpace;
    pendingSpace = 0;
  };
  // Blank statements are dropped: "a; ;b" gives "a" and "b". The vector is cleared even after the
  // move, since a moved-from vector has unspecified contents.
  auto finishStatement = [&] {
    std::string trimmed = Trim(sql);
    if (!trimmed.empty())
      statements_.push_back(
          std::make_unique<TDbSQLStatement>(std::move(trimmed), params_.get(), std::move(indices)));
    sql.clear();
    indices.clear();
    pendingSpace = 0;
  };

  for (size_t i = 0; i < tokens.size(); ++i) {
    const TDbToken* token = &tokens[i];
    if (token->TokenType == tkWhitespace) {
      const bool lineEnd = token->Value.find_first_of("\r\n") != std::string::npos;
      // A line feed outranks a blank: it replaces a pending blank, but a later blank does not
      // replace it.
      if (lineEnd || !pendingSpace) pendingSpace = lineEnd ? '\n' : ' ';
      continue;
    }
    // In "a::b" the first colon is skipped and the second is added as plain text, giving "a:b"; b
    // is not taken for a name, because the loop is already past both colons.
    if (paramCheck_ && token->Value == ":" && i + 1 < tokens.size()) {
      const TDbToken& next = tokens[i + 1];
      if (next.TokenType != tkEndOfText && next.Value != ":") {
        // Whitespace is no name either, so ": ico" raises.
        if (next.TokenType != tkWord && next.TokenType != tkQuoted)
          throw EDbDatabaseError(SIncorrectTokenFollowedByColon);
        flushSpace();
        sql += '?';
        std::string name = next.Value;
        const char first = name.empty() ? '\0' : name[0];
        // Decoding comes before the lookup, so a quoted and an unquoted spelling of one name share
        // an entry.
        if (first == '"' || first == '\'' || first == '[' || first == '`')
          name = tokenizer->GetQuoteState()->DecodeQuoted(name, first);
        // For ":a + :b + :a" the names become a, b and the indices 0, 1, 0, while the text reads
        // "? + ? + ?".
        int32_t index = FindParam(name);
        if (index < 0) index = params_->Add(name);
        indices.push_back(index);
        ++i;
        continue;
      }
      // "::" or a colon at the very end: the first colon is dropped and the
      // token after it is read like any other.
      token = &tokens[++i];
    }
    // The end token closes the last statement, so the text needs no final ";".
    if (token->TokenType == tkEndOfText || (multiStatements_ && token->Value == ";")) {
      finishStatement();
      continue;
    }
    flushSpace();
    sql += token->Value;
  }
}
