#include "db/drivers/interbase/interbase_sequence.h"

#include "db/dbc/dbc_interfaces.h"

namespace {

// The text enclosed in `quote`, the quotes inside doubled.
std::string Quoted(const std::string& text, char quote) {
  std::string result(1, quote);
  for (char c : text) {
    result += c;
    if (c == quote) result += c;
  }
  return result + quote;
}

// A generator name as the server stores it: an unquoted name upper-cased;
// a name given in double quotes as it stands inside them.
std::string StoredName(const std::string& name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    std::string inner;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
      inner += name[i];
      if (name[i] == '"' && i + 2 < name.size() && name[i + 1] == '"') ++i;
    }
    return inner;
  }
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

std::string TDbInterbase6Sequence::BuildQuery(int64_t step) {
  const std::string stored = StoredName(GetName());
  return "SELECT GEN_ID(" + Quoted(stored, '"') + ", " + std::to_string(step) +
         ") FROM rdb$generators WHERE rdb$generators.rdb$generator_name = " +
         Quoted(stored, '\'');
}

int64_t TDbInterbase6Sequence::ReadValue(int64_t step) {
  Ref<IDbStatement> statement = GetConnection()->CreateStatement();
  Ref<IDbResultSet> rows = statement->ExecuteQuery(BuildQuery(step));
  const int64_t value = rows->Next() ? rows->GetLong(1) : TDbAbstractSequence::GetCurrentValue();
  rows->Close();
  statement->Close();
  return value;
}

int64_t TDbInterbase6Sequence::GetCurrentValue() { return ReadValue(0); }

int64_t TDbInterbase6Sequence::GetNextValue() { return ReadValue(GetBlockSize()); }
