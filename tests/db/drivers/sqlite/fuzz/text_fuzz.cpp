// Fuzz target for the SQLite driver's readers of SQL and file text: the
// tokenizer (whose tokens must spell the text again), the decoding of
// binary texts, the conversion between the layer's text and the file's
// UTF-8, and the reading of declared column types. The first byte chooses
// the reader; the rest is its input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "db/drivers/sqlite/sqlite_tokenizer.h"
#include "db/drivers/sqlite/sqlite_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      static Ref<IDbTokenizer> tokenizer(new TDbSQLiteTokenizer);
      const TDbTokenDynArray tokens = tokenizer->TokenizeText(text, 0);
      std::string joined;
      for (const TDbToken& token : tokens) joined += token.Value;
      if (joined != text) __builtin_trap();
      break;
    }
    case 1: {
      // Any text decodes to at most its length; coded bytes decode back.
      if (DecodeSQLiteString(text).size() > text.size()) __builtin_trap();
      const std::string literal = EncodeSQLiteString(text);
      std::string inside;
      for (size_t i = 1; i + 1 < literal.size(); ++i) {
        inside += literal[i];
        if (literal[i] == '\'') ++i;
      }
      if (DecodeSQLiteString(inside) != text) __builtin_trap();
      break;
    }
    case 2: {
      // The layer's text reaches the file and comes back unchanged; a text
      // of the file is read without fault whatever its bytes.
      if (SQLiteTextToLayer(SQLiteSqlText(text)) != text) __builtin_trap();
      SQLiteTextToLayer(text);
      break;
    }
    default: {
      int32_t precision = 0, decimals = 0;
      ConvertSQLiteTypeToSQLType(text, precision, decimals);
      break;
    }
  }
  return 0;
}
