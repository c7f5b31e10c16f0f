// Fuzz target of the expression parser and evaluator: any text either parses
// or raises the layer's errors, and a text that parses evaluates to a value
// or to the layer's errors. A parsed postfix form is always complete, so its
// evaluation never runs out of operands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "db/core/expression.h"
#include "db/core/generic_tokenizer.h"
#include "db/core/messages.h"
#include "platform/rtl/text.h"

namespace {

// Gives the text's variables values of several kinds, then evaluates it.
void Evaluate(IDbExpression& expression) {
  const Ref<IDbVariablesList> variables = expression.GetDefaultVariables();
  for (int i = 0; i < variables->Count(); ++i) {
    switch (i % 4) {
      case 0:
        variables->SetValueAt(i, DbInteger(i - 2));
        break;
      case 1:
        variables->SetValueAt(i, DbString("a*b"));
        break;
      case 2:
        variables->SetValueAt(i, DbFloat(0.5L * i));
        break;
      default:
        break;  // stays null
    }
  }
  try {
    expression.Evaluate();
  } catch (const TDbExpressionError& e) {
    // A complete postfix form never lacks an operand or leaves extra ones.
    if (e.Message() == SStackIsEmpty || e.Message() == SInternalError) std::abort();
  } catch (const Exception&) {
    // Arithmetic, conversion and argument errors are expected.
  }
}

void Run(IDbExpression& expression, const std::string& text) {
  try {
    expression.SetExpression(text);
  } catch (const Exception&) {
    return;  // TDbParseError, or EConvertError for an unreadable number
  }
  // An empty text has nothing to evaluate. LIKE is evaluated too: its
  // wildcard matcher must end in bounded time whatever the pattern.
  if (expression.GetExpression().empty()) return;
  Evaluate(expression);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Ref<IDbExpression> expression(new TDbExpression);
  Run(*expression, text);
  // Dataset filters read their texts with the generic SQL tokenizer.
  expression->SetTokenizer(new TDbGenericSQLTokenizer);
  Run(*expression, text);
  return 0;
}
