// Fuzz target for the PostgreSQL driver's readers of server and SQL text:
// the binary-text decoders (a backslash may end the text), the parser of
// access-control lists, and the tokenizer. The first byte chooses the
// reader; the rest is its input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_database_metadata.h"
#include "db/drivers/postgresql/postgresql_tokenizer.h"
#include "db/drivers/postgresql/postgresql_utils.h"
#include "platform/rtl/string_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      const std::string decoded = DecodeBinaryText(text);
      if (decoded.size() > text.size()) __builtin_trap();
      // What is encoded decodes back to itself.
      const std::string encoded = EncodeBinaryText(text);
      if (DecodeBinaryText(std::string_view(encoded).substr(1, encoded.size() - 2)) != text)
        __builtin_trap();
      break;
    }
    case 1:
      try {
        DecodeByteaText(text);
      } catch (const EDbSQLException&) {
        // A malformed hexadecimal text is refused.
      }
      break;
    case 2: {
      TStringList items;
      ParseAclArray(text, items);
      break;
    }
    default: {
      static Ref<IDbTokenizer> tokenizer(new TDbPostgreSQLTokenizer);
      const TDbTokenDynArray tokens = tokenizer->TokenizeText(text, 0);
      // The tokens spell the text again.
      std::string joined;
      for (const TDbToken& token : tokens) joined += token.Value;
      if (joined != text) __builtin_trap();
      break;
    }
  }
  return 0;
}
