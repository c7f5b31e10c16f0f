#pragma once
// The expression parser: a recursive-descent parser that turns the tokens of
// an expression text into a postfix (reverse Polish) list of expression
// tokens, and collects the names of the variables (and functions) used.
// Thread rule: a parser belongs to one thread at a time.
//
// Precedence, lowest first; every binary level is left-associative:
//   AND OR XOR  |  NOT (one, before a comparison)  |  = <> != > < >= <=
//   + - LIKE, NOT LIKE, IS NULL, IS NOT NULL  |  * / %  |  ^
//   unary + and - (one, before a primary)  |  constants, names, f(...), (...)

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/core/db_variant.h"
#include "db/core/tokenizer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"

// The failure of every parse.
MX_DECLARE_EXCEPTION(TDbParseError, Exception);

enum TDbExpressionTokenKind : uint8_t {
  ekNone,
  ekLeftParen,
  ekRightParen,
  ekLeftBracket,
  ekRightBracket,
  ekPlus,
  ekMinus,  // two operands
  ekMultiply,
  ekDivide,
  ekModulo,
  ekPower,
  ekEqual,
  ekNotEqual,
  ekGreater,
  ekLess,
  ekGreaterOrEqual,
  ekLessOrEqual,
  ekAnd,
  ekOr,
  ekXor,
  ekIs,
  ekNull,
  ekNot,
  ekLike,
  ekNotLike,    // made by the parser
  ekIsNull,     // made by the parser
  ekIsNotNull,  // made by the parser
  ekComma,
  ekNegate,    // unary minus, made by the parser
  ekFunction,  // function call, made by the parser
  ekVariable,
  ekConstant
};

// One token of an expression. Constants hold their value; variables and
// functions their name (vkString, as written); all others a null value.
class TDbExpressionToken : public TObject {
 public:
  TDbExpressionToken(TDbExpressionTokenKind kind, TDbVariant value)
      : Kind(kind), Value(std::move(value)) {}

  TDbExpressionTokenKind Kind;
  TDbVariant Value;
};

using TDbExpressionTokenList = std::vector<std::unique_ptr<TDbExpressionToken>>;

class TDbExpressionParser : public TObject {
 public:
  // Parentheses and argument lists nest at most this deep; a deeper text
  // raises TDbParseError SExpressionTooDeep instead of exhausting the stack.
  static constexpr int MaxNesting = 200;

  explicit TDbExpressionParser(Ref<IDbTokenizer> tokenizer);

  // Forgets the text, both token lists and the variable names.
  void Clear();
  // Parses `text` (trimmed of characters 0 to 32); a blank text leaves no
  // tokens. Raises TDbParseError (see the messages below) or, for a number
  // it cannot read, EConvertError. After a failure the parser keeps the
  // trimmed text and the tokens made before the error.
  void Parse(std::string_view text);

  const Ref<IDbTokenizer>& Tokenizer() const { return tokenizer_; }
  void SetTokenizer(Ref<IDbTokenizer> value) { tokenizer_ = std::move(value); }
  const std::string& Expression() const { return expression_; }
  // The postfix form.
  const TDbExpressionTokenList& ResultTokens() const { return resultTokens_; }
  // Makes every text constant of the postfix form a wide text, its bytes
  // read as UTF-8 (the form of an expression over a UTF-8 session's texts).
  void ReadTextConstantsAsUtf8();
  // The names of variables and functions in order of first appearance, each
  // once (names that differ only in ASCII letter case are one name).
  const TStringList& Variables() const { return variables_; }

 private:
  bool HasToken() const;
  TDbExpressionToken* CurrentToken() const;
  TDbExpressionToken* PeekNextToken() const;
  void AdvanceToken() { ++tokenIndex_; }
  // True (and past them) when the next tokens have exactly these kinds.
  bool MatchTokenKinds(std::initializer_list<TDbExpressionTokenKind> kinds);
  void RequireToken() const;
  void Emit(TDbExpressionTokenKind kind);
  void EmitCopy(const TDbExpressionToken& token);

  // When the current token is one of `operators`: past it, `operand`, and
  // the operator emitted after it; true. Otherwise false, nothing read.
  bool ParseOperator(std::initializer_list<TDbExpressionTokenKind> operators,
                     void (TDbExpressionParser::*operand)());
  void BuildInitialTokens();
  void ParseLogical();
  void ParseNot();
  void ParseComparison();
  void ParseAdditive();
  void ParseMultiplicative();
  void ParsePower();
  void ParsePrimary();

  Ref<IDbTokenizer> tokenizer_;
  std::string expression_;
  TDbExpressionTokenList initialTokens_;
  int tokenIndex_ = 0;
  TDbExpressionTokenList resultTokens_;
  TStringList variables_;
  int nesting_ = 0;  // open parentheses and argument lists
};

// The text of a parse error for an expression nested too deeply.
inline constexpr char SExpressionTooDeep[] = "Expression is nested too deeply";
