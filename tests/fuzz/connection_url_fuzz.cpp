// Fuzz target of the connection URLs every database driver takes apart:
// the protocol and the host, port, database, user, password and properties.
// Any text ends in the parts or the layer's error ("Incorrect connection
// URL", a port that is not an integer), never in a crash or a read outside
// the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/dbc/dbc_utils.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  try {
    ResolveUrlProtocol(url, {"mysql", "postgresql", "sqlite", "interbase-6", "firebird-2.0",
                             "oracle", "oracle-9i", "mssql", "sybase", "ado"});
  } catch (const Exception&) {
    // No protocol, or one no driver offers.
  }
  TStringList info, result;
  info.Add("username=fallback");
  info.Add("password=secret");
  std::string host, database, user, password;
  int32_t port = 0;
  try {
    ParseConnectionUrl(url, &info, host, port, database, user, password, result);
  } catch (const Exception&) {
    // A malformed URL or port.
  }
  return 0;
}
