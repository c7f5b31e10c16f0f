// Fuzz target of the SQL text readers: any text, read as the SQL of a list
// (with and without parameters and statement splitting) and as a script
// (every way a statement ends, cleaned or untouched, with the generic and
// the MySQL tokenizer), gives statements or the layer's error. The first
// input byte chooses the settings. Every marker of a statement names one
// of the list's parameters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "db/components/database_error.h"
#include "db/components/script_parser.h"
#include "db/components/sql_strings.h"
#include "db/core/generic_tokenizer.h"
#include "db/drivers/mysql/mysql_tokenizer.h"

namespace {

void ReadAsList(const std::string& text, uint8_t settings) {
  TDbSQLStrings list;
  list.SetParamCheck((settings & 1) != 0);
  list.SetMultiStatements((settings & 2) != 0);
  try {
    list.SetText(text);
  } catch (const EDbDatabaseError&) {
    return;  // a colon before something that is no name
  }
  for (int32_t i = 0; i < list.StatementCount(); ++i) {
    const TDbSQLStatement* statement = list.Statements(i);
    for (int32_t index : statement->ParamIndices())
      if (index < 0 || index >= list.ParamCount()) std::abort();
    if (static_cast<int32_t>(statement->ParamNamesArray().size()) != statement->ParamCount())
      std::abort();
  }
}

void ReadAsScript(const std::string& text, uint8_t settings, const Ref<IDbTokenizer>& tokenizer) {
  TDbSQLScriptParser parser;
  parser.SetTokenizer(tokenizer);
  parser.SetDelimiterType(static_cast<TDbDelimiterType>((settings >> 2) & 3));
  parser.SetCleanupStatements((settings & 16) != 0);
  if (settings & 32) parser.SetDelimiter("^^");
  parser.ParseText(text);
  parser.CompleteStatement();
  if (!parser.UncompletedStatement().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const Ref<IDbTokenizer> generic(new TDbGenericSQLTokenizer);
  static const Ref<IDbTokenizer> mysql(new TDbMySQLTokenizer);
  const uint8_t settings = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ReadAsList(text, settings);
  ReadAsScript(text, settings, (settings & 64) ? mysql : generic);
  return 0;
}
