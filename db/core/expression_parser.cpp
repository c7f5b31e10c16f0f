/*
 * Turns an expression text into postfix tokens in two passes. BuildInitialTokens converts the
 * tokenizer's output into typed tokens and gathers the names; the grammar methods then walk those
 * tokens with one shared cursor, tokenIndex_, each level calling the next tighter one and
 * appending an operator to resultTokens_ only after its operands. ParsePrimary re-enters
 * ParseLogical for parentheses and arguments. For example, "a + b * 2" yields a b 2 * +.
 */
#include "db/core/expression_parser.h"

#include <array>
#include <utility>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/variant_manager.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/text.h"

namespace {

struct TOperator {
  std::string_view Text;
  TDbExpressionTokenKind Kind;
};

// Token texts of the operators and keywords, searched in this order with an
// exact comparison (keywords are looked up upper-cased).
constexpr std::array<TOperator, 25> kOperators = {{
    {"(", ekLeftParen},    {")", ekRightParen}, {"[", ekLeftBracket}, {"]", ekRightBracket},
    {"+", ekPlus},         {"-", ekMinus},      {"*", ekMultiply},    {"/", ekDivide},
    {"%", ekModulo},       {"^", ekPower},      {"=", ekEqual},       {"<>", ekNotEqual},
    {"!=", ekNotEqual},    {">", ekGreater},    {"<", ekLess},        {">=", ekGreaterOrEqual},
    {"<=", ekLessOrEqual}, {"AND", ekAnd},      {"OR", ekOr},         {"XOR", ekXor},
    {"NOT", ekNot},        {"IS", ekIs},        {"NULL", ekNull},     {"LIKE", ekLike},
    {",", ekComma},
}};

// Returns ekNone for a text not in the table, which BuildInitialTokens reports as an unknown
// symbol.
TDbExpressionTokenKind OperatorKind(std::string_view text) {
  for (const TOperator& op : kOperators)
    if (op.Text == text) return op.Kind;
  return ekNone;
}

bool IsOneOf(const TDbExpressionToken* token, std::initializer_list<TDbExpressionTokenKind> kinds) {
  // Callers pass the current or next token unchecked, so the end of the input simply counts as no
  // match.
  if (!token) return false;
  for (TDbExpressionTokenKind kind : kinds)
    if (token->Kind == kind) return true;
  return false;
}

[[noreturn]] void RaiseParseError(const std::string& message) { throw TDbParseError(message); }

}  // namespace

TDbExpressionParser::TDbExpressionParser(Ref<IDbTokenizer> tokenizer)
    : tokenizer_(std::move(tokenizer)) {}

// Only constants are converted; variable and function tokens also hold vkString values, but their
// names keep their bytes.
void TDbExpressionParser::ReadTextConstantsAsUtf8() {
  for (const std::unique_ptr<TDbExpressionToken>& token : resultTokens_)
    if (token->Kind == ekConstant && token->Value.Kind == vkString)
      token->Value = DbUnicodeString(Utf8ToUtf16(token->Value.String));
}

void TDbExpressionParser::Clear() {
  expression_.clear();
  initialTokens_.clear();
  resultTokens_.clear();
  tokenIndex_ = 0;
  variables_.Clear();
  // A parse that threw skipped the decrements in ParseLogical, so without this reset the next
  // parse would start with levels already used up.
  nesting_ = 0;
}

void TDbExpressionParser::Parse(std::string_view text) {
  Clear();
  expression_ = Trim(text);
  if (expression_.empty()) return;
  BuildInitialTokens();
  ParseLogical();
  // The grammar stops at the first token it cannot continue with. In "a b" that is b, and
  // accepting the text here would silently drop it.
  if (HasToken())
    RaiseParseError(
        Format(SSyntaxErrorNear, LenientVariantManager()->ToString(CurrentToken()->Value)));
}

// --- Cursor ---------------------------------------------------------------

bool TDbExpressionParser::HasToken() const {
  return tokenIndex_ < static_cast<int>(initialTokens_.size());
}

TDbExpressionToken* TDbExpressionParser::CurrentToken() const {
  return HasToken() ? initialTokens_[static_cast<size_t>(tokenIndex_)].get() : nullptr;
}

TDbExpressionToken* TDbExpressionParser::PeekNextToken() const {
  const size_t next = static_cast<size_t>(tokenIndex_) + 1;
  return next < initialTokens_.size() ? initialTokens_[next].get() : nullptr;
}

// The cursor moves only when the whole sequence fits, so after a failed IS NULL the caller can
// still try IS NOT NULL from the same token.
bool TDbExpressionParser::MatchTokenKinds(std::initializer_list<TDbExpressionTokenKind> kinds) {
  size_t index = static_cast<size_t>(tokenIndex_);
  for (TDbExpressionTokenKind kind : kinds) {
    if (index >= initialTokens_.size() || initialTokens_[index]->Kind != kind) return false;
    ++index;
  }
  tokenIndex_ = static_cast<int>(index);
  return true;
}

void TDbExpressionParser::RequireToken() const {
  if (!HasToken()) RaiseParseError(SUnexpectedExprEnd);
}

void TDbExpressionParser::Emit(TDbExpressionTokenKind kind) {
  resultTokens_.push_back(std::make_unique<TDbExpressionToken>(kind, NullVariant()));
}

// Copies the token because initialTokens_ keeps owning the original.
void TDbExpressionParser::EmitCopy(const TDbExpressionToken& token) {
  resultTokens_.push_back(std::make_unique<TDbExpressionToken>(token.Kind, token.Value));
}

// --- Tokens ---------------------------------------------------------------

void TDbExpressionParser::BuildInitialTokens() {
  // With whitespace, comments and the end marker left out, the grammar needs no cases for them,
  // and running past the last token means the end of the text.
  const std::unique_ptr<TStringList> list = tokenizer_->TokenizeTextToList(
      expression_, tzoSkipWhitespace | tzoSkipComments | tzoSkipEndToken | tzoDecodeQuoted);
  const Ref<IDbVariantManager>& manager = DefaultVariantManager();
  initialTokens_.reserve(static_cast<size_t>(list->Count()));
  for (int i = 0; i < list->Count(); ++i) {
    const std::string text = list->Strings(i);
    TDbExpressionTokenKind kind = ekNone;
    TDbVariant value;
    switch (TokenKindOf(*list, i)) {
      case tkFloat:
        kind = ekConstant;
        manager->SetFloat(value, SqlTextToFloat(text));
        break;
      case tkInteger:
        kind = ekConstant;
        manager->SetInteger(value, StrToInt(text));
        break;
      case tkSymbol:
        kind = OperatorKind(text);
        break;
      case tkQuoted:
        kind = ekConstant;
        manager->SetString(value, text);
        break;
      case tkWord: {
        kind = ekVariable;
        manager->SetString(value, text);
        bool known = false;
        // The first spelling is the one recorded: "Price + PRICE" adds just "Price", while each
        // token keeps its own spelling.
        for (int j = 0; j < variables_.Count() && !known; ++j)
          known = SameText(variables_.Strings(j), text);
        if (!known) variables_.Add(text);
        break;
      }
      case tkKeyword: {
        const std::string upper = UpperCase(text);
        if (upper == "TRUE" || upper == "FALSE") {
          kind = ekConstant;
          manager->SetBoolean(value, upper == "TRUE");
        } else {
          kind = OperatorKind(upper);
        }
        break;
      }
      default:
        break;
    }
    // Raised before any grammar method runs, so resultTokens_ is still empty after this error.
    if (kind == ekNone) RaiseParseError(Format(SUnknownSymbol, text));
    initialTokens_.push_back(std::make_unique<TDbExpressionToken>(kind, std::move(value)));
  }
}

// --- Grammar --------------------------------------------------------------

bool TDbExpressionParser::ParseOperator(std::initializer_list<TDbExpressionTokenKind> operators,
                                        void (TDbExpressionParser::*operand)()) {
  if (!IsOneOf(CurrentToken(), operators)) return false;
  // The kind is saved first because parsing the operand moves the cursor away from the operator.
  const TDbExpressionTokenKind kind = CurrentToken()->Kind;
  AdvanceToken();
  (this->*operand)();
  Emit(kind);
  return true;
}

void TDbExpressionParser::ParseLogical() {
  RequireToken();
  // The outermost call counts as a level too: 199 nested parentheses pass and the 200th raises.
  if (nesting_ >= MaxNesting) RaiseParseError(SExpressionTooDeep);
  ++nesting_;
  ParseNot();
  // The three operators share one level, so "a OR b AND c" gives a b OR c AND, which means (a OR
  // b) AND c.
  while (ParseOperator({ekAnd, ekOr, ekXor}, &TDbExpressionParser::ParseNot)) {
  }
  --nesting_;
}

void TDbExpressionParser::ParseNot() {
  RequireToken();
  if (CurrentToken()->Kind == ekNot) {
    AdvanceToken();
    // NOT covers the whole comparison: "NOT a = b" becomes a b = NOT. A second NOT directly after
    // the first reaches ParsePrimary and raises a syntax error.
    ParseComparison();
    Emit(ekNot);
  } else {
    ParseComparison();
  }
}

void TDbExpressionParser::ParseComparison() {
  RequireToken();
  ParseAdditive();
  while (ParseOperator({ekEqual, ekNotEqual, ekGreater, ekLess, ekGreaterOrEqual, ekLessOrEqual},
                       &TDbExpressionParser::ParseAdditive)) {
  }
}

void TDbExpressionParser::ParseAdditive() {
  RequireToken();
  ParseMultiplicative();
  for (;;) {
    // LIKE ranks with plus and minus, so "a LIKE b + c" groups as (a LIKE b) + c; a composed
    // pattern needs parentheses.
    if (ParseOperator({ekPlus, ekMinus, ekLike}, &TDbExpressionParser::ParseMultiplicative))
      continue;
    // NOT after an operand is accepted only together with LIKE; otherwise it stays unread and the
    // loop ends.
    if (MatchTokenKinds({ekNot, ekLike})) {
      ParseMultiplicative();
      Emit(ekNotLike);
    } else if (MatchTokenKinds({ekIs, ekNull})) {
      // The test has no right operand, so the operator applies directly to the operand already
      // emitted.
      Emit(ekIsNull);
    } else if (MatchTokenKinds({ekIs, ekNot, ekNull})) {
      Emit(ekIsNotNull);
    } else {
      break;
    }
  }
}

void TDbExpressionParser::ParseMultiplicative() {
  RequireToken();
  ParsePower();
  while (ParseOperator({ekMultiply, ekDivide, ekModulo}, &TDbExpressionParser::ParsePower)) {
  }
}

void TDbExpressionParser::ParsePower() {
  RequireToken();
  ParsePrimary();
  // Powers group from the left: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2, or 64. The sign belongs to the
  // primary, so "-2 ^ 2" negates 2 before raising it.
  while (ParseOperator({ekPower}, &TDbExpressionParser::ParsePrimary)) {
  }
}

void TDbExpressionParser::ParsePrimary() {
  RequireToken();
  bool negate = false;
  if (CurrentToken()->Kind == ekPlus) {
    AdvanceToken();
  } else if (CurrentToken()->Kind == ekMinus) {
    CurrentToken()->Kind = ekNegate;
    negate = true;
    AdvanceToken();
  }
  RequireToken();

  TDbExpressionToken* token = CurrentToken();
  // Only the following parenthesis tells a call from a variable; the name was already added to
  // variables_ in the first pass.
  if (token->Kind == ekVariable && IsOneOf(PeekNextToken(), {ekLeftParen}))
    token->Kind = ekFunction;

  switch (token->Kind) {
    case ekVariable:
    case ekConstant:
      EmitCopy(*token);
      AdvanceToken();
      break;
    case ekLeftParen:
      AdvanceToken();
      ParseLogical();
      RequireToken();
      if (CurrentToken()->Kind != ekRightParen) RaiseParseError(SRightBraceExpected);
      AdvanceToken();
      break;
    case ekFunction: {
      AdvanceToken();
      if (!IsOneOf(CurrentToken(), {ekLeftParen})) RaiseParseError(SInternalError);
      int count = 0;
      do {
        // Steps over the opening parenthesis on the first round and over a comma on later ones. A
        // closing parenthesis right after it ends the list, so "f()" has count 0.
        AdvanceToken();
        if (!HasToken() || CurrentToken()->Kind == ekRightParen) break;
        ++count;
        ParseLogical();
      } while (IsOneOf(CurrentToken(), {ekComma}));
      // Checked before the kind is read, since CurrentToken is null at the end of the text; "f(a"
      // therefore reports an unexpected end.
      RequireToken();
      if (CurrentToken()->Kind != ekRightParen) RaiseParseError(SRightBraceExpected);
      AdvanceToken();
      // The count follows the arguments and precedes the function, the order Invoke relies on:
      // "f(a, b)" becomes a b 2 f.
      resultTokens_.push_back(std::make_unique<TDbExpressionToken>(ekConstant, DbInteger(count)));
      EmitCopy(*token);
      break;
    }
    default:
      RaiseParseError(SSyntaxError);
  }
  // Emitted last so that it applies to the complete primary, such as a call or a group: "-(a + b)"
  // becomes a b + and then ekNegate.
  if (negate) Emit(ekNegate);
}
