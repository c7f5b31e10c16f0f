#pragma once
// Shared by the expression tests: texts of values and of postfix forms, so
// that tables of cases read as text → expected text.

#include <string>

#include "db/core/db_variant.h"
#include "db/core/expression_parser.h"
#include "db/core/text_utils.h"

// "null", "TRUE"/"FALSE", "7" (integer), "3.5f" (float), "'abc'" (8-bit
// text), "d:<days>" (date-time); other kinds by their number.
inline std::string ValueText(const TDbVariant& v) {
  switch (v.Kind) {
    case vkNull:
      return "null";
    case vkBoolean:
      return v.Boolean ? "TRUE" : "FALSE";
    case vkInteger:
      return std::to_string(v.Integer);
    case vkFloat:
      return FloatToSqlText(v.Float) + "f";
    case vkString:
      return "'" + v.String + "'";
    case vkDateTime:
      return "d:" + FloatToSqlText(v.DateTime);
    default:
      return "kind " + std::to_string(static_cast<int>(v.Kind));
  }
}

// The symbol of an operator kind in a postfix text.
inline const char* OperatorText(TDbExpressionTokenKind kind) {
  switch (kind) {
    case ekPlus:
      return "+";
    case ekMinus:
      return "-";
    case ekMultiply:
      return "*";
    case ekDivide:
      return "/";
    case ekModulo:
      return "%";
    case ekPower:
      return "^";
    case ekEqual:
      return "=";
    case ekNotEqual:
      return "<>";
    case ekGreater:
      return ">";
    case ekLess:
      return "<";
    case ekGreaterOrEqual:
      return ">=";
    case ekLessOrEqual:
      return "<=";
    case ekAnd:
      return "AND";
    case ekOr:
      return "OR";
    case ekXor:
      return "XOR";
    case ekNot:
      return "NOT";
    case ekLike:
      return "LIKE";
    case ekNotLike:
      return "NOTLIKE";
    case ekIsNull:
      return "ISNULL";
    case ekIsNotNull:
      return "ISNOTNULL";
    case ekNegate:
      return "NEG";
    default:
      return "?";
  }
}

// The postfix form as one line: constants as ValueText, variables by name,
// functions as "name()", operators by OperatorText, separated by blanks.
inline std::string PostfixText(const TDbExpressionTokenList& tokens) {
  std::string text;
  for (const auto& token : tokens) {
    if (!text.empty()) text += ' ';
    if (token->Kind == ekConstant)
      text += ValueText(token->Value);
    else if (token->Kind == ekVariable)
      text += token->Value.String;
    else if (token->Kind == ekFunction)
      text += token->Value.String + "()";
    else
      text += OperatorText(token->Kind);
  }
  return text;
}
