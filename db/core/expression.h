#pragma once
// TDbExpression: an expression text parsed once into its postfix form and
// evaluated any number of times against a variables list, a functions list
// and a variant manager. Variables are bound by name at each evaluation.
//
//   Ref<IDbExpression> e(new TDbExpression());
//   e->SetExpression("price > 10 AND name LIKE 'A*'");
//   e->GetDefaultVariables()->SetValueOf("price", DbInteger(12));
//   e->GetDefaultVariables()->SetValueOf("name", DbString("Alfa"));
//   bool shown = e->GetVariantManager()->ToBoolean(e->Evaluate());
//
// Thread rule: one expression serves one evaluation at a time; evaluations
// that share a stack or a variables list whose values they change must not
// overlap.

#include <memory>
#include <string>
#include <string_view>

#include "db/core/db_variant.h"
#include "db/core/execution_stack.h"
#include "db/core/expression_functions.h"
#include "db/core/expression_parser.h"
#include "db/core/expression_variables.h"
#include "db/core/tokenizer.h"

class IDbExpression : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{26F9D379-5618-446C-8999-D50FBB2F8560}")

  virtual Ref<IDbTokenizer> GetTokenizer() = 0;
  // Takes effect at the next SetExpression.
  virtual void SetTokenizer(const Ref<IDbTokenizer>& Value) = 0;
  // The text last set, trimmed; empty after Clear.
  virtual std::string GetExpression() = 0;
  // Parses the text (TDbParseError or EConvertError when it does not
  // parse); with AutoVariables on, then declares its variables in the
  // default variables list.
  virtual void SetExpression(std::string_view Value) = 0;
  virtual Ref<IDbVariantManager> GetVariantManager() = 0;
  virtual void SetVariantManager(const Ref<IDbVariantManager>& Value) = 0;
  virtual Ref<IDbVariablesList> GetDefaultVariables() = 0;
  virtual void SetDefaultVariables(const Ref<IDbVariablesList>& Value) = 0;
  virtual Ref<IDbFunctionsList> GetDefaultFunctions() = 0;
  virtual void SetDefaultFunctions(const Ref<IDbFunctionsList>& Value) = 0;
  virtual bool GetAutoVariables() = 0;
  virtual void SetAutoVariables(bool Value) = 0;
  // Evaluation with the default lists, with given variables, with given
  // variables and functions (each on a stack of its own), and on a given
  // stack. Failures: TDbExpressionError ("Variable "%s" was not found",
  // "Function "%s" was not found", "Stack is empty", "Internal error" for
  // an empty expression), and the errors of operators, conversions and
  // functions unchanged.
  virtual TDbVariant Evaluate() = 0;
  virtual TDbVariant EvaluateWith(const Ref<IDbVariablesList>& Variables) = 0;
  virtual TDbVariant EvaluateWithFunctions(const Ref<IDbVariablesList>& Variables,
                                           const Ref<IDbFunctionsList>& Functions) = 0;
  virtual TDbVariant EvaluateOnStack(const Ref<IDbVariablesList>& Variables,
                                     const Ref<IDbFunctionsList>& Functions,
                                     TDbExecutionStack& Stack) = 0;
  // Adds each variable of the parsed text that `Variables` lacks, with a
  // null value, in order of first appearance.
  virtual void DeclareVariables(const Ref<IDbVariablesList>& Variables) = 0;
  // Forgets the text and its tokens and empties the default variables.
  virtual void Clear() = 0;
};
MX_REGISTER_INTERFACE(IDbExpression);

class TDbExpression : public TInterfacedObject, public virtual IDbExpression {
 public:
  // An empty expression with the expression tokenizer, an empty variables
  // list, the built-in functions, a lenient variant manager of its own and
  // AutoVariables on.
  TDbExpression();
  ~TDbExpression() override;

  Ref<IDbTokenizer> GetTokenizer() override { return tokenizer_; }
  void SetTokenizer(const Ref<IDbTokenizer>& Value) override;
  std::string GetExpression() override { return parser_->Expression(); }
  void SetExpression(std::string_view Value) override;
  Ref<IDbVariantManager> GetVariantManager() override { return variantManager_; }
  void SetVariantManager(const Ref<IDbVariantManager>& Value) override { variantManager_ = Value; }
  Ref<IDbVariablesList> GetDefaultVariables() override { return defaultVariables_; }
  void SetDefaultVariables(const Ref<IDbVariablesList>& Value) override {
    defaultVariables_ = Value;
  }
  Ref<IDbFunctionsList> GetDefaultFunctions() override { return defaultFunctions_; }
  void SetDefaultFunctions(const Ref<IDbFunctionsList>& Value) override {
    defaultFunctions_ = Value;
  }
  bool GetAutoVariables() override { return autoVariables_; }
  void SetAutoVariables(bool Value) override { autoVariables_ = Value; }
  TDbVariant Evaluate() override;
  TDbVariant EvaluateWith(const Ref<IDbVariablesList>& Variables) override;
  TDbVariant EvaluateWithFunctions(const Ref<IDbVariablesList>& Variables,
                                   const Ref<IDbFunctionsList>& Functions) override;
  TDbVariant EvaluateOnStack(const Ref<IDbVariablesList>& Variables,
                             const Ref<IDbFunctionsList>& Functions,
                             TDbExecutionStack& Stack) override;
  void DeclareVariables(const Ref<IDbVariablesList>& Variables) override;
  void Clear() override;

  // SetExpression for a text over a UTF-8 session's texts: its text
  // constants become the wide texts of their characters, as the session's
  // texts are given to its variables, so that comparisons follow the
  // characters (case, accents and the Czech order).
  void SetUtf8Expression(std::string_view Value);

  // The parser, with the postfix form and the variable names of the text.
  const TDbExpressionParser& Parser() const { return *parser_; }

 private:
  Ref<IDbTokenizer> tokenizer_;
  Ref<IDbVariablesList> defaultVariables_;
  Ref<IDbFunctionsList> defaultFunctions_;
  Ref<IDbVariantManager> variantManager_;
  std::unique_ptr<TDbExpressionParser> parser_;
  bool autoVariables_ = true;
};
