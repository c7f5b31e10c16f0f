// "scripts/demo" run on a folder of its own: the first run prepares the
// server, the database and the settings files; stopping keeps the data; a
// second run keeps what the first stored and starts the program from its
// folder. The database is checked through the login the settings files give.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <string>

#include "tests/db/drivers/mysql/test_server.h"
#include "tests/demo/demo_support.h"

namespace {

// The value of a key in a section of an ini file ("" when absent); names
// compare without regard to case, as the program reads them.
std::string IniValue(const std::string& file, const std::string& section, const std::string& key) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  bool inSection = false;
  for (const std::string& line : Lines(ReadWholeFile(file))) {
    if (!line.empty() && line[0] == '[') {
      inSection = lower(line) == "[" + lower(section) + "]";
    } else if (inSection && lower(line.substr(0, line.find('='))) == lower(key)) {
      return line.substr(line.find('=') + 1);
    }
  }
  return "";
}

int Mode(const std::string& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

class DemoCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("command -v mariadb-install-db && command -v mariadb && "
                   "{ command -v mariadbd || test -x /usr/sbin/mariadbd; }")
            .status != 0) {
      if (TestServer::Required()) FAIL() << "the MariaDB server programs are not installed";
      GTEST_SKIP() << "the MariaDB server programs are not installed";
    }
    ASSERT_FALSE(dir_.Path().empty());
  }
  void TearDown() override { Demo("", "stop"); }

  // Runs scripts/demo with the demo folder in the scratch folder, no package
  // installation, no X display unless `env` sets one.
  CommandResult Demo(const std::string& env, const std::string& args = "") const {
    return RunCommand("env -u DISPLAY MX_DEMO_DIR=" + ShellQuote(dir_.Path()) +
                      " MX_DEMO_SKIP_SETUP=1 " + env + " bash " +
                      ShellQuote(SourceRoot() + "scripts/demo") + " " + args);
  }

  // The client with the login and server of the program's own ini file.
  MariadbClient ProgramLogin() const {
    const std::string ini = ProgramDir() + "mixolvar.ini";
    return MariadbClient("--protocol=tcp --host=" + ShellQuote(IniValue(ini, "LogOn", "IP")) +
                         " --port=" + ShellQuote(IniValue(ini, "LogOn", "SQLport")) +
                         " --user=" + ShellQuote(IniValue(ini, "LogOn", "User")) +
                         " --password=" + ShellQuote(IniValue(ini, "LogOn", "Password")));
  }
  std::string Database() const {
    return IniValue(ProgramDir() + "mixolvar.ini", "LogOn", "Database");
  }

  std::string ProgramDir() const { return dir_.Path() + "tervan/mixolvar/"; }

  ScratchDir dir_;
};

TEST_F(DemoCommandTest, PreparesEverythingKeepsTheDataAndStartsTheProgramFromItsFolder) {
  // First run, with no program built: everything is prepared, and the
  // message says what is missing.
  CommandResult run = Demo("MX_DEMO_PROGRAM=" + ShellQuote(dir_.Path() + "none"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("not built yet"), std::string::npos) << run.output;

  // The settings files, readable by the user only, in the layout the
  // program's relative paths expect.
  for (const char* file :
       {"tervan/mixolvar/mixolvar.ini", "tervan/mixolvar/smesnast.ini", "tervan/tervan05.ini",
        "tervan/dispo05/vtervan.ini", "tervan/obj05/vtervan.ini"})
    EXPECT_EQ(Mode(dir_.Path() + file), 0600) << file;
  EXPECT_EQ(ReadWholeFile(dir_.Path() + "tervan/dispo05/logo.bmp").substr(0, 2), "BM");
  for (const char* key : {"IP", "SQLport", "User", "Password", "Database"})
    EXPECT_EQ(IniValue(dir_.Path() + "tervan/tervan05.ini", "LogOn", key),
              IniValue(ProgramDir() + "mixolvar.ini", "LogOn", key))
        << key;
  EXPECT_EQ(IniValue(dir_.Path() + "tervan/dispo05/vtervan.ini", "TServisni", "ScEdit2_text"),
            reinterpret_cast<const char*>(u8"Osiva Vysočina s.r.o."));

  // The login of the settings reaches the demo database through a cp1250
  // connection, and the workstation of smesnast.ini has its person.
  const MariadbClient login = ProgramLogin();
  const std::string pc = IniValue(ProgramDir() + "smesnast.ini", "TForm2", "cpc_text");
  EXPECT_EQ(login.Run(Database(),
                      "SET CHARACTER SET cp1250;\n"
                      "select nazevpodni from adresar where ico = '26012341';\n"
                      "select jmeno from dealertopc where pc = '" +
                          pc + "';",
                      "cp1250"),
            "Zemědělská společnost Vysočina a.s.\nJana Dvořáková\n");

  // What this run stores must be there in the next one; a change the program
  // makes to its ini file must stay too.
  login.Run(Database(),
            "insert into kceny set ico = '26012341', druh = 101, odruda = 1, stupen = 'C1',"
            " pc = 4321.5, nomenkla = '1010011';\n"
            "delete from adresar where ico = '47112344';");
  std::ofstream(ProgramDir() + "mixolvar.ini", std::ios::app)
      << "\n[TForm6]\nRpPreview1_Zoom=120\n";

  run = Demo("", "stop");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(login.TryRun(Database(), "select 1").status, 0) << "the server still answers";

  // Second run with a program (a script that records its working folder,
  // its own folder and its arguments).
  const std::string fake = dir_.Path() + "fake-program";
  std::ofstream(fake) << "#!/bin/sh\n"
                         "{ pwd; cd \"$(dirname \"$0\")\" && pwd; echo \"$*\";"
                         "  test -f ../tervan05.ini && echo shared;"
                         "  test -f ../dispo05/vtervan.ini && echo service;"
                         "  test -f mixolvar.ini && test -f smesnast.ini && echo own; }"
                         " > \"$MX_DEMO_DIR/started.txt\"\n";
  chmod(fake.c_str(), 0755);
  run = Demo("DISPLAY=:99 MX_DEMO_PROGRAM=" + ShellQuote(fake));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadWholeFile(dir_.Path() + "started.txt"),
            dir_.Path() + "tervan/mixolvar\n" + dir_.Path() +
                "tervan/mixolvar\n/S\nshared\nservice\nown\n");

  EXPECT_EQ(ProgramLogin().Run(Database(),
                               "select count(*) from kceny where pc = 4321.5;\n"
                               "select count(*) from adresar;"),
            "1\n149\n");
  EXPECT_EQ(IniValue(ProgramDir() + "mixolvar.ini", "TForm6", "RpPreview1_Zoom"), "120");
  EXPECT_EQ(IniValue(ProgramDir() + "mixolvar.ini", "LogOn", "SQLport"),
            Lines(ReadWholeFile(dir_.Path() + "server/port")).at(0));

  // Without a display the program is not started, and the message says how
  // to get one.
  run = Demo("MX_DEMO_PROGRAM=" + ShellQuote(fake));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("xvfb-run"), std::string::npos) << run.output;
}

}  // namespace
