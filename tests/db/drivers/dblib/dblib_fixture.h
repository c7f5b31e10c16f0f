#pragma once
// The tests' own TDS server (tds_responder.py) on loopback, started for
// each test and stopped after it, with a client configuration of the test's
// own: a freetds.conf in the test's folder, named by FREETDSCONF, whose
// server "resp" is the responder (protocol version 7.4), "resp71" the same
// responder spoken to in version 7.1, and "closed" a loopback port nobody
// listens on. The responder logs every login, batch and call it receives.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <string>
#include <vector>

#include "db/dbc/dbc_interfaces.h"

struct TResponderEntry {
  std::string Kind;  // "login", "batch", "rpc", "attention"
  std::string Text;  // the batch text or the procedure name
  std::string Json;  // the whole logged line
};

class DBLibFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A closed connection to the responder ("dbc:<protocol>://resp/<database>").
  Ref<IDbConnection> Connection(const std::string& protocol = "mssql",
                                const std::string& properties = "UID=sa;PWD=secret",
                                const std::string& database = "shop");
  Ref<IDbConnection> Open(const std::string& protocol = "mssql");
  // Everything the responder logged so far.
  std::vector<TResponderEntry> Log();
  // The batch texts logged so far.
  std::vector<std::string> Batches();
  // Forgets what was logged so far.
  void ClearLog();

  std::string Folder;

 private:
  pid_t responder_ = -1;
  int responderInput_ = -1;
};
