/*
 * Keeps the named values of expressions in a vector of owned objects, in the order they were
 * added. Access by index goes through one bounds check in At, while access by name scans from the
 * front with IndexOf. Add refuses a name already held, so names stay unique and the scan can stop
 * at its first match.
 */
#include "db/core/expression_variables.h"

#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "platform/rtl/text.h"

TDbVariable& TDbVariablesList::At(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, Index));
  return *variables_[static_cast<size_t>(Index)];
}

std::string TDbVariablesList::NameAt(int Index) { return At(Index).Name; }

TDbVariant TDbVariablesList::ValueAt(int Index) { return At(Index).Value; }

void TDbVariablesList::SetValueAt(int Index, const TDbVariant& Value) { At(Index).Value = Value; }

TDbVariant TDbVariablesList::ValueOf(std::string_view Name) {
  const int index = IndexOf(Name);
  return index >= 0 ? variables_[static_cast<size_t>(index)]->Value : NullVariant();
}

void TDbVariablesList::SetValueOf(std::string_view Name, const TDbVariant& Value) {
  const int index = IndexOf(Name);
  if (index >= 0)
    variables_[static_cast<size_t>(index)]->Value = Value;
  else
    Add(Name, Value);
}

void TDbVariablesList::Add(std::string_view Name, const TDbVariant& Value) {
  if (IndexOf(Name) >= 0) throw Exception(Format(SVariableAlreadyExists, Name));
  // The caller's spelling is not kept: after adding "Price", NameAt returns "PRICE".
  variables_.push_back(std::make_unique<TDbVariable>(UpperCase(Name), Value));
}

void TDbVariablesList::Remove(std::string_view Name) {
  const int index = IndexOf(Name);
  // Erasing moves the later variables down by one, so an index obtained earlier may now name
  // another variable or none.
  if (index >= 0) variables_.erase(variables_.begin() + index);
}

// Stored names are upper-cased, so they equal the upper-cased name exactly
// when they equal the name without regard to ASCII letter case.
int TDbVariablesList::IndexOf(std::string_view Name) {
  for (size_t i = 0; i < variables_.size(); ++i)
    if (SameText(variables_[i]->Name, Name)) return static_cast<int>(i);
  return -1;
}

void TDbVariablesList::ResetValues() {
  for (auto& variable : variables_) variable->Value = NullVariant();
}
