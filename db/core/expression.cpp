/*
 * Turns an expression text into postfix tokens once and computes its value by running those tokens
 * over a stack. The setters hand the text to the parser; the evaluation methods all end in
 * EvaluateOnStack, which walks the parser's tokens, pushes constants and variable values, and
 * replaces operands by results obtained from the variant manager. Names are looked up during the
 * run, so lists may change between evaluations without a new parse. A text has to be set before
 * evaluating, because an empty token list yields no result and raises an error.
 */
#include "db/core/expression.h"

#include "db/core/default_functions.h"
#include "db/core/expression_tokenizer.h"
#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "db/core/wildcard.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/text.h"

// The parser is built from tokenizer_, which must therefore stay declared before parser_ in the
// class.
TDbExpression::TDbExpression()
    : tokenizer_(new TDbExpressionTokenizer()),
      defaultVariables_(new TDbVariablesList()),
      defaultFunctions_(new TDbDefaultFunctionsList()),
      variantManager_(new TDbSoftVariantManager()),
      parser_(std::make_unique<TDbExpressionParser>(tokenizer_)) {}

TDbExpression::~TDbExpression() = default;

// The parser has its own reference to the tokenizer, so both must be replaced together.
void TDbExpression::SetTokenizer(const Ref<IDbTokenizer>& Value) {
  tokenizer_ = Value;
  parser_->SetTokenizer(Value);
}

void TDbExpression::SetExpression(std::string_view Value) {
  // Parsing comes first: when it raises, no variable has been declared yet.
  parser_->Parse(Value);
  if (autoVariables_) DeclareVariables(defaultVariables_);
}

void TDbExpression::SetUtf8Expression(std::string_view Value) {
  SetExpression(Value);
  // Works on the constants the parse has just produced, so it has to follow SetExpression.
  parser_->ReadTextConstantsAsUtf8();
}

TDbVariant TDbExpression::Evaluate() {
  return EvaluateWithFunctions(defaultVariables_, defaultFunctions_);
}

TDbVariant TDbExpression::EvaluateWith(const Ref<IDbVariablesList>& Variables) {
  return EvaluateWithFunctions(Variables, defaultFunctions_);
}

TDbVariant TDbExpression::EvaluateWithFunctions(const Ref<IDbVariablesList>& Variables,
                                                const Ref<IDbFunctionsList>& Functions) {
  TDbExecutionStack stack;
  return EvaluateOnStack(Variables, Functions, stack);
}

TDbVariant TDbExpression::EvaluateOnStack(const Ref<IDbVariablesList>& Variables,
                                          const Ref<IDbFunctionsList>& Functions,
                                          TDbExecutionStack& Stack) {
  IDbVariantManager& m = *variantManager_;
  // Used for argument counts alone, so that a manager given to SetVariantManager has no say in how
  // many values are removed.
  IDbVariantManager& strict = *DefaultVariantManager();
  // Drops what an earlier evaluation left behind when it ended in an exception.
  Stack.Clear();
  for (const auto& token : parser_->ResultTokens()) {
    switch (token->Kind) {
      case ekConstant:
        Stack.Push(token->Value);
        break;
      case ekVariable: {
        const std::string& name = token->Value.String;  // names are vkString
        const int index = Variables->IndexOf(name);
        if (index < 0) throw TDbExpressionError(Format(SVariableWasNotFound, name));
        Stack.Push(Variables->ValueAt(index));
        break;
      }
      case ekFunction: {
        const std::string& name = token->Value.String;
        const int index = Functions->IndexOf(name);
        if (index < 0) throw TDbExpressionError(Format(SFunctionWasNotFound, name));
        // The function reads its arguments in place and must leave them there. For two arguments
        // the stack holds a, b, 2: the result is kept aside while the count and then both
        // arguments are popped, and is pushed last.
        TDbVariant result = Functions->FunctionAt(index)->Invoke(Stack, variantManager_);
        const int count = RangeChecked<int32_t>(strict.ToInteger(Stack.Pop()));
        for (int i = 0; i < count; ++i) Stack.Pop();
        Stack.Push(std::move(result));
        break;
      }
      case ekNot:
        Stack.Push(m.Not(Stack.Pop()));
        break;
      case ekNegate:
        Stack.Push(m.Negate(Stack.Pop()));
        break;
      case ekIsNull:
        Stack.Push(DbBoolean(m.IsNull(Stack.Pop())));
        break;
      case ekIsNotNull:
        Stack.Push(DbBoolean(!m.IsNull(Stack.Pop())));
        break;
      case ekNone:
      case ekLeftParen:
      case ekRightParen:
      case ekLeftBracket:
      case ekRightBracket:
      case ekIs:
      case ekNull:
      case ekComma:
        throw TDbExpressionError(SInternalError);
      default: {
        // Two operands: the one pushed first is the left one.
        const TDbVariant right = Stack.Pop();
        const TDbVariant left = Stack.Pop();
        switch (token->Kind) {
          case ekPlus:
            Stack.Push(m.Add(left, right));
            break;
          case ekMinus:
            Stack.Push(m.Subtract(left, right));
            break;
          case ekMultiply:
            Stack.Push(m.Multiply(left, right));
            break;
          case ekDivide:
            Stack.Push(m.Divide(left, right));
            break;
          case ekModulo:
            Stack.Push(m.Modulo(left, right));
            break;
          case ekPower:
            Stack.Push(m.Power(left, right));
            break;
          case ekEqual:
            Stack.Push(m.Equal(left, right));
            break;
          case ekNotEqual:
            Stack.Push(m.NotEqual(left, right));
            break;
          case ekGreater:
            Stack.Push(m.Greater(left, right));
            break;
          case ekLess:
            Stack.Push(m.Less(left, right));
            break;
          case ekGreaterOrEqual:
            Stack.Push(m.GreaterOrEqual(left, right));
            break;
          case ekLessOrEqual:
            Stack.Push(m.LessOrEqual(left, right));
            break;
          case ekAnd:
            Stack.Push(m.And(left, right));
            break;
          case ekOr:
            Stack.Push(m.Or(left, right));
            break;
          case ekXor:
            Stack.Push(m.Xor(left, right));
            break;
          case ekLike:
          case ekNotLike: {
            // The right operand is the pattern and the left one the text; both are compared as
            // strings.
            const bool match = MatchWildcard(m.ToString(right), m.ToString(left));
            Stack.Push(DbBoolean(token->Kind == ekLike ? match : !match));
            break;
          }
          default:
            throw TDbExpressionError(SInternalError);
        }
      }
    }
  }
  // Exactly one value may remain: none means there were no tokens, more means operands that no
  // operator took.
  if (Stack.Count() != 1) throw TDbExpressionError(SInternalError);
  return Stack.Pop();
}

void TDbExpression::DeclareVariables(const Ref<IDbVariablesList>& Variables) {
  const TStringList& names = parser_->Variables();
  for (int i = 0; i < names.Count(); ++i) {
    const std::string name = names.Strings(i);
    // A variable already in the list keeps its value, so setting a new text does not reset values
    // given before.
    if (Variables->IndexOf(name) < 0) Variables->Add(name, NullVariant());
  }
}

// Empties the list object itself, so a list given to SetDefaultVariables is emptied for its other
// holders too. Functions, tokenizer and variant manager stay.
void TDbExpression::Clear() {
  parser_->Clear();
  defaultVariables_->Clear();
}
