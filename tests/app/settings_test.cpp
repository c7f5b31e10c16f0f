// The settings read before connecting: the switches and the two LogOn
// sections, the workstation file, and what is said when the login is
// missing.

#include <fstream>

#include "app/startup_settings.h"
#include "tests/app/app_support.h"

namespace {

TEST(StartupSettingsTest, SwitchesAndLogOnSections) {
  ScratchDir dir;
  const std::string own = dir.Path() + "mixolvar.ini", shared = dir.Path() + "tervan05.ini";
  // Both files give a password and only this one gives a host, user and ports, so a result shows
  // which file each value came from. With /S the shared file's sdilene wins over tajne, while
  // db.local and 3307 stay.
  std::ofstream(own) << "[LogOn]\nIP=db.local\nUser=obchod\nPassword=tajne\nSQLport=3307\n"
                        "OPENport=3999\n";
  // Section and key are spelled in other case than in the first file, and the values must still be
  // found.
  std::ofstream(shared) << "[LOGON]\nPASSWORD=sdilene\nDatabase=sklad\n";
  // The longest database name kept: the last case passes 53 characters and expects the first 50
  // back.
  const std::string fifty(50, 'x');
  struct Case {
    std::vector<std::string> params;
    std::string expected;  // host|user|password|port|probe|database
  } cases[] = {
      {{}, "localhost|||3306||tervan"},
      // The probe port comes from the shared file only.
      {{"/s"}, "db.local|obchod|sdilene|3307||sklad"},
      {{"/S", "/d:Jaro2026"}, "db.local|obchod|sdilene|3307||Jaro2026"},
      {{"/D:a", "/D:b"}, "localhost|||3306||b"},
      {{"/D:" + fifty + "yyy"}, "localhost|||3306||" + fifty},
  };
  for (const Case& c : cases) {
    // Cases without /S expect the defaults although both files exist. The switch counts in either
    // case, and the last /D: wins, even over the shared file's Database.
    const TConnectionSettings s = ReadConnectionSettings(c.params, own, shared);
    EXPECT_EQ(s.HostName + "|" + s.User + "|" + s.Password + "|" + s.PortText + "|" +
                  s.ProbePortText + "|" + s.Database,
              c.expected);
  }
}

TEST(StartupSettingsTest, NoBuiltInLoginSaysWhatIsMissing) {
  TConnectionSettings s = ReadConnectionSettings({}, "/nonexistent/a.ini", "/nonexistent/b.ini");
  EXPECT_EQ(s.User, "");
  EXPECT_EQ(s.Password, "");
  EXPECT_NE(MissingConnectionSettings(s).find("/S"), std::string::npos);
  // With the files in use, the message names the missing key instead of the switch.
  s.FromIniFiles = true;
  EXPECT_NE(MissingConnectionSettings(s).find("User"), std::string::npos);
  // The password is still empty here, so a user name alone is enough to pass.
  s.User = "obchod";
  EXPECT_EQ(MissingConnectionSettings(s), "");
}

TEST(StartupSettingsTest, WorkstationFileAndItsDefaults) {
  ScratchDir dir;
  std::ofstream(dir.Path() + "smesnast.ini")
      << "[TForm2]\ncpc_Text=07\ncst_Text=20\nmj_Text=t\npovol_Checked=True\n"
         "pristupv_Checked=True\n";
  const TWorkstationSettings s = ReadWorkstationSettings(dir.Path() + "smesnast.ini");
  EXPECT_EQ(s.PcNumber + "|" + s.CostCentre + "|" + s.UnitOfMeasure + "|" + s.WorkPrefix(),
            "07|20|t|_07");
  EXPECT_TRUE(s.SaleWrite());
  EXPECT_FALSE(s.PurchaseWrite());
  EXPECT_EQ(s.PriceTable(), "kceny");
  // A missing file is no error: defaults stand in, and the price table differs from the one above.
  const TWorkstationSettings none = ReadWorkstationSettings(dir.Path() + "missing.ini");
  EXPECT_EQ(none.PcNumber + "|" + none.CostCentre + "|" + none.UnitOfMeasure, "99|99|kg");
  EXPECT_EQ(none.PriceTable(), "kcenyn");
  for (const char* pc : {"07", "1", "abc"}) EXPECT_TRUE(IsUsablePcNumber(pc)) << pc;
  // The number becomes part of table names such as _07_kvyber2, and in LIKE patterns _ and % are
  // wildcards.
  for (const char* pc : {"", "0_", "%", "1\"", "a b"}) EXPECT_FALSE(IsUsablePcNumber(pc)) << pc;
}

}  // namespace
