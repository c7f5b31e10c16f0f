#pragma once
// The functions of expressions: IDbFunction, its base class
// TDbAbstractFunction, and the list IDbFunctionsList / TDbFunctionsList,
// which finds functions by name without regard to ASCII letter case.
//
// Argument passing: before Invoke the evaluator pushes the arguments from
// left to right and then their count (vkInteger). A function reads them
// where they are (PeekAt(0) is the count n, argument k of n is PeekAt(n - k
// + 1)) and leaves them; the evaluator removes them after Invoke.
// Thread rule: functions are stateless and may be shared; a list may be
// shared as far as nobody changes it meanwhile.

#include <string>
#include <string_view>
#include <vector>

#include "db/core/collection_interfaces.h"
#include "db/core/db_variant.h"
#include "db/core/execution_stack.h"

class IDbFunction : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{E9B3AFF9-6CD9-49C8-AB66-C8CF60ED8686}")

  virtual std::string Name() = 0;
  // The result of the call whose arguments lie on `Stack`; conversions go
  // through `VariantManager`.
  virtual TDbVariant Invoke(TDbExecutionStack& Stack,
                            const Ref<IDbVariantManager>& VariantManager) = 0;
};
MX_REGISTER_INTERFACE(IDbFunction);

class TDbAbstractFunction : public TInterfacedObject, public virtual IDbFunction {
 public:
  std::string Name() final { return name_; }
  // The base has no behaviour: calling it raises EAbstractError.
  TDbVariant Invoke(TDbExecutionStack& Stack,
                    const Ref<IDbVariantManager>& VariantManager) override;

  // The argument count on the stack (read with the strict manager). When it
  // is not `Expected`, raises TDbExpressionError "%d parameters were
  // expected but %d were found"; a count beyond 32 bits raises ERangeError.
  int CheckArgumentCount(const TDbExecutionStack& Stack, int Expected);

 protected:
  explicit TDbAbstractFunction(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

class IDbFunctionsList : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{54453054-F012-475B-84C3-7E5C46187FDB}")

  virtual int Count() = 0;
  // Bad indexes raise EListError "List index out of bounds (%d)".
  virtual std::string NameAt(int Index) = 0;
  virtual Ref<IDbFunction> FunctionAt(int Index) = 0;
  // Appends the function unless one of the same name is there already (then
  // nothing happens).
  virtual void Add(const Ref<IDbFunction>& Function) = 0;
  // Removes the function of that name; nothing when there is none.
  virtual void Remove(std::string_view Name) = 0;
  // The index of the function of that name, or -1.
  virtual int IndexOf(std::string_view Name) = 0;
  virtual void Clear() = 0;
};
MX_REGISTER_INTERFACE(IDbFunctionsList);

class TDbFunctionsList : public TInterfacedObject, public virtual IDbFunctionsList {
 public:
  TDbFunctionsList();

  int Count() override;
  std::string NameAt(int Index) override;
  Ref<IDbFunction> FunctionAt(int Index) override;
  void Add(const Ref<IDbFunction>& Function) override;
  void Remove(std::string_view Name) override;
  int IndexOf(std::string_view Name) override;
  void Clear() override;

 private:
  Ref<IDbCollection> functions_;
  // The functions' names upper-cased, in the collection's order: names are
  // fixed for a function's life, so look-ups need not ask each function.
  std::vector<std::string> upperNames_;
};
