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
  if (IndexOf(Function->Name()) < 0) functions_->Add(Function);
}

void TDbFunctionsList::Remove(std::string_view Name) {
  const int index = IndexOf(Name);
  if (index >= 0) functions_->Delete(index);
}

int TDbFunctionsList::IndexOf(std::string_view Name) {
  const std::string upper = UpperCase(Name);
  const int count = functions_->GetCount();
  for (int i = 0; i < count; ++i)
    if (UpperCase(FunctionAt(i)->Name()) == upper) return i;
  return -1;
}

void TDbFunctionsList::Clear() { functions_->Clear(); }
