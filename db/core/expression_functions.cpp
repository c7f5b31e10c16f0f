/*
 * Keeps a list of expression functions that are found by name, and offers the argument count check
 * a function can make on its stack. The list holds two parallel sequences, the function objects
 * and their upper-cased names; an index found in the names is used on the objects, so every change
 * must touch both.
 */
#include "db/core/expression_functions.h"

#include "db/core/collection.h"
#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/text.h"

// --- TDbAbstractFunction --------------------------------------------------

TDbVariant TDbAbstractFunction::Invoke(TDbExecutionStack&, const Ref<IDbVariantManager>&) {
  throw EAbstractError("Abstract Error");
}

int TDbAbstractFunction::CheckArgumentCount(const TDbExecutionStack& Stack, int Expected) {
  // The range check stops a count such as 4294967298 from wrapping to 2 and passing as the
  // expected number.
  const int count = RangeChecked<int32_t>(DefaultVariantManager()->ToInteger(Stack.PeekAt(0)));
  if (count != Expected) throw TDbExpressionError(Format(SParametersError, Expected, count));
  return count;
}

// --- TDbFunctionsList -----------------------------------------------------

TDbFunctionsList::TDbFunctionsList() : functions_(new TDbCollection()) {}

int TDbFunctionsList::Count() { return functions_->GetCount(); }

std::string TDbFunctionsList::NameAt(int Index) { return FunctionAt(Index)->Name(); }

Ref<IDbFunction> TDbFunctionsList::FunctionAt(int Index) {
  return RefCast<IDbFunction>(functions_->Get(Index));
}

void TDbFunctionsList::Add(const Ref<IDbFunction>& Function) {
  const std::string name = Function->Name();
  // The first function of a name stays: adding "sum" after "SUM" changes nothing, so replacing one
  // takes a Remove first.
  if (IndexOf(name) >= 0) return;
  functions_->Add(Function);
  upperNames_.push_back(UpperCase(name));
}

void TDbFunctionsList::Remove(std::string_view Name) {
  const int index = IndexOf(Name);
  if (index < 0) return;
  // Both sequences lose the same position, which keeps later names beside their functions; indexes
  // obtained earlier may now be off by one.
  functions_->Delete(index);
  upperNames_.erase(upperNames_.begin() + index);
}

// Equal to an upper-cased name exactly when equal to it without regard to
// ASCII letter case.
int TDbFunctionsList::IndexOf(std::string_view Name) {
  for (size_t i = 0; i < upperNames_.size(); ++i)
    if (SameText(upperNames_[i], Name)) return static_cast<int>(i);
  return -1;
}

void TDbFunctionsList::Clear() {
  functions_->Clear();
  upperNames_.clear();
}
