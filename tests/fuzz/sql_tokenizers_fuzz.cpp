// Fuzz target of the SQL tokenizers and statement analysers of every
// engine's dialect. The first byte chooses the dialect (its value modulo 6:
// MySQL, PostgreSQL, SQLite, Firebird, T-SQL, Oracle); the rest is the SQL
// text. Any text must give tokens that spell it again, its pieces around the
// parameter markers must spell it again with "?" between them, and the analyser's
// sections, joins and SELECT schema must end in a result or the layer's
// error, never in a crash, a read outside the text or an endless loop.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "db/core/select_schema.h"
#include "db/core/sybase_statement_analyser.h"
#include "db/core/sybase_tokenizer.h"
#include "db/drivers/interbase/interbase_statement_analyser.h"
#include "db/drivers/interbase/interbase_tokenizer.h"
#include "db/drivers/mysql/mysql_statement_analyser.h"
#include "db/drivers/mysql/mysql_tokenizer.h"
#include "db/drivers/oracle/oracle_prepared_statement.h"
#include "db/drivers/oracle/oracle_statement_analyser.h"
#include "db/drivers/oracle/oracle_tokenizer.h"
#include "db/drivers/postgresql/postgresql_statement_analyser.h"
#include "db/drivers/postgresql/postgresql_tokenizer.h"
#include "db/drivers/sqlite/sqlite_statement_analyser.h"
#include "db/drivers/sqlite/sqlite_tokenizer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"

namespace {

struct Dialect {
  Ref<IDbTokenizer> tokenizer;
  Ref<IDbStatementAnalyser> analyser;
};

template <typename Tokenizer, typename Analyser>
Dialect Make() {
  return {Ref<IDbTokenizer>(new Tokenizer), Ref<IDbStatementAnalyser>(new Analyser)};
}

const Dialect& DialectOf(int which) {
  static const Dialect dialects[] = {
      Make<TDbMySQLTokenizer, TDbMySQLStatementAnalyser>(),
      Make<TDbPostgreSQLTokenizer, TDbPostgreSQLStatementAnalyser>(),
      Make<TDbSQLiteTokenizer, TDbSQLiteStatementAnalyser>(),
      Make<TDbInterbaseTokenizer, TDbInterbaseStatementAnalyser>(),
      Make<TDbSybaseTokenizer, TDbSybaseStatementAnalyser>(),
      Make<TDbOracleTokenizer, TDbOracleStatementAnalyser>(),
  };
  return dialects[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int which = data[0] % 6;
  const std::string sql(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Dialect& dialect = DialectOf(which);

  // Every character of the text is in exactly one token, as written.
  std::string joined;
  for (const TDbToken& token : dialect.tokenizer->TokenizeText(sql, 0)) joined += token.Value;
  if (joined != sql) __builtin_trap();
  // Cutting the text at its markers loses and moves nothing else.
  std::string rejoined;
  for (const std::string& fragment : SplitAtParameterMarkers(dialect.tokenizer.Get(), sql))
    rejoined += fragment + "?";
  rejoined.pop_back();
  if (rejoined != sql) __builtin_trap();
  dialect.tokenizer->TokenizeText(sql, tzoSkipComments | tzoUnifyWhitespace | tzoUnifyNumbers |
                                           tzoDecodeQuoted | tzoSkipEndToken);

  try {
    std::unique_ptr<TStringList> tokens =
        dialect.analyser->TokenizeSql(dialect.tokenizer, sql, true);
    std::unique_ptr<TObjectList> sections = dialect.analyser->SplitIntoSections(tokens.get());
    dialect.analyser->JoinTokens(tokens.get());
    dialect.analyser->JoinSections(sections.get());
    dialect.analyser->SelectSchemaFromSections(sections.get());
  } catch (const Exception&) {
    // A text the analyser cannot cut is refused with the layer's error.
  }
  if (which == 5) ConvertOracleParameterMarkers(dialect.tokenizer.Get(), sql);
  return 0;
}
