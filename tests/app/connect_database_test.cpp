// The connection and the history row against the demo database: the row in
// both table layouts with the compiled-in version, values that need
// escaping stored exactly, the probe-port rule, a wrong password, an
// unreachable server; and the small routines of the row's values.

#include "app/connect_database.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "db/components/connection.h"
#include "tests/app/app_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

// A loopback port on which nobody listens (bound and closed again).
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

class ConnectDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { MX_REQUIRE_DEMO(); }
  TConnectRequest Request(const std::string& pc) const {
    return {std::to_string(TestServer::Get().Port), "", pc, "10", "Mixolvar", SuiteDemo().Name()};
  }
  static std::string Rows(const std::string& pc) {
    return SuiteDemo().Run("select count(*) from historiem where pc = '" + pc + "'");
  }
};

TEST_F(ConnectDatabaseTest, HistoryRowInBothLayouts) {
  const std::string version = GetExeVersion();
  EXPECT_EQ(version, std::string(MX_VERSION) + ".0");
  // The current layout, with values that end a literal or a statement.
  {
    auto connection = MakeConnection("");
    TConnectRequest request = Request("3\"");
    request.CostCentre = "1';";
    ASSERT_TRUE(ConnectDatabase(connection.get(), request));
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(connection->Database(), SuiteDemo().Name());
    EXPECT_EQ(SuiteDemo().Run("select concat_ws('|', modul, stredisko, mverze, "
                              "timestampdiff(minute, datumcas, now()) < 2, "
                              "mdatumcas is not null, ipadr regexp '^[0-9.]+$') "
                              "from historiem where pc = '3\"'"),
              "Mixolvar|1';|" + version + "|1|1|1\n");
  }
  // The older layout of 9 columns: the positional insert.
  SuiteDemo().Apply("scenarios/historiem_9_columns.sql");
  {
    auto connection = MakeConnection("");
    ASSERT_TRUE(ConnectDatabase(connection.get(), Request("97")));
    EXPECT_EQ(SuiteDemo().Run("select concat_ws('|', modul, stredisko, poznamka, "
                              "datumcas is not null, uzivatel <> '', pocitac <> '') "
                              "from historiem where pc = '97'"),
              "Mixolvar|10||1|1|1\n");
  }
}

TEST_F(ConnectDatabaseTest, FailuresWriteNoRow) {
  struct Case {
    const char* name;
    std::string port, probe, password;
    bool staysOpen;
  } cases[] = {
      {"probe port answers", "", std::to_string(TestServer::Get().Port), "", true},
      {"wrong password", "", "", "wrong-password", false},
      {"unreachable server", std::to_string(FreePort()), "", "", false},
      {"port is no number", "33o6", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = MakeConnection("");
    if (!c.password.empty()) connection->SetPassword(c.password);
    TConnectRequest request = Request("96");
    if (!c.port.empty()) request.PortText = c.port;
    request.ProbePortText = c.probe;
    EXPECT_FALSE(ConnectDatabase(connection.get(), request));
    EXPECT_EQ(connection->Connected(), c.staysOpen);
    EXPECT_EQ(Rows("96"), "0\n");
  }
  // Names that would change the connection URL are refused before anything
  // is opened: a database name cannot log in as another user or change the
  // code page, nor a host name the port or database.
  struct Unsafe {
    std::string database, host;
  } unsafe[] = {{"tervan?UID=root;PWD=", ""},
                {SuiteDemo().Name() + "?codepage=latin1", ""},
                {SuiteDemo().Name() + ";PWD=", ""},
                {"", "127.0.0.1/mysql?UID=root"},
                {"", "127.0.0.1:1"}};
  for (const Unsafe& u : unsafe) {
    SCOPED_TRACE(u.database + " " + u.host);
    auto connection = MakeConnection("");
    if (!u.host.empty()) connection->SetHostName(u.host);
    TConnectRequest request = Request("96");
    if (!u.database.empty()) request.Database = u.database;
    EXPECT_FALSE(ConnectDatabase(connection.get(), request));
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(Rows("96"), "0\n");
  }
  // A probe port where nobody answers is passed over.
  auto connection = MakeConnection("");
  TConnectRequest request = Request("96");
  request.ProbePortText = std::to_string(FreePort());
  EXPECT_TRUE(ConnectDatabase(connection.get(), request));
  EXPECT_EQ(connection->Port(), static_cast<int>(TestServer::Get().Port));
  EXPECT_EQ(Rows("96"), "1\n");
}

TEST(ConnectRoutinesTest, SmallRoutines) {
  EXPECT_EQ(IPAddressToText(htonl(0xC0A80A16)), "192.168.10.22");
  EXPECT_EQ(IPAddressToText(0xFFFFFFFF), "255.255.255.255");
  EXPECT_EQ(FormatVersion(GetFileVersion("/etc/hostname")), "-1.0.0.0");
  EXPECT_EQ(FormatVersion(GetFileVersion(std::string("  \0/etc/hostname", 16))),
            std::string(MX_VERSION) + ".0");
  struct TrimCase {
    const char* in;
    const char* out;
  } trims[] = {{"\"abc\"", "abc"}, {"\"\"\"", ""}, {"a\"b", "a\"b"}, {"", ""}};
  for (const TrimCase& t : trims) EXPECT_EQ(TrimChar(t.in, '"'), t.out) << t.in;
  for (const char* yes : {"1", "-2.5", "1e3", "0.000"}) EXPECT_TRUE(IsNumber(yes)) << yes;
  for (const char* no : {"", "1,5", "12a", "."}) EXPECT_FALSE(IsNumber(no)) << no;
  ScratchDir dir;
  EXPECT_FALSE(ForceDirs(""));
  EXPECT_TRUE(ForceDirs("C:\\"));
  EXPECT_TRUE(ForceDirs(dir.Path() + "a\\b\\c\\"));
  EXPECT_EQ(RunCommand("test -d " + ShellQuote(dir.Path() + "a/b/c")).status, 0);
  EXPECT_TRUE(ForceDirs(dir.Path() + "a"));
}

}  // namespace
