// The ini control: where values go (ini file or registry, sections, user
// sections, "#ROOT"), each scramble mode, and what an independent reader of
// the stores finds.
#include "ui/visual/ini_ctrl.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "platform/gui/application.h"
#include "platform/os/registry.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/paths.h"
#include "ui/visual/sys_info.h"
#include "ui/visual/vc_string_utils.h"

namespace {

const std::string kCzech = "Příliš žluťoučký kůň úpěl ďábelské ódy";

class VcIniCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vc-ini-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) oldConfig_ = old;
    hadConfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    app_.SetTitle("MixolVar");
  }
  void TearDown() override {
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::system(("rm -rf " + dir_).c_str());
  }
  // The registry file as another program reads it.
  std::string RegistryValue(const std::string& key, const std::string& name) {
    TIniFile file(SystemPath(RegistryFileName()));
    return file.ReadString(key, name, "<none>");
  }
  std::string IniPath() const { return dir_ + "/settings.INI"; }

  TApplication app_;
  std::string dir_, oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(VcIniCtrlTest, DefaultsWriteTheApplicationsRegistryKey) {
  TVcIniCtrl ini(nullptr);
  EXPECT_EQ(ini.GetRegistryKey(), "Software\\MixolVar\\");
  ini.WriteString("Grid", "Cols", "5;80;120");
  EXPECT_EQ(RegistryValue("HKEY_CURRENT_USER\\Software\\MixolVar\\Grid", "Cols"), "5;80;120");
  EXPECT_EQ(ini.ReadString("Grid", "Cols", "x"), "5;80;120");
  EXPECT_EQ(ini.ReadString("Grid", "Rows", "def"), "def");

  // "#ROOT" is the key itself; any other root and key path are taken.
  ini.WriteString("#ROOT", "Version", "3");
  EXPECT_EQ(RegistryValue("HKEY_CURRENT_USER\\Software\\MixolVar", "Version"), "3");
  ini.SetRegRoot(rpLocalMachine);
  ini.SetRegPath("Software\\Tervan");
  ini.WriteString("Ceník", "Šířka", kCzech);
  EXPECT_EQ(RegistryValue("HKEY_LOCAL_MACHINE\\Software\\Tervan\\Ceník", "Šířka"), kCzech);
  ini.DeleteKey("Ceník", "Šířka");
  EXPECT_EQ(RegistryValue("HKEY_LOCAL_MACHINE\\Software\\Tervan\\Ceník", "Šířka"), "<none>");
  // Reading never makes a key.
  ini.SetRegPath("Software\\Nowhere");
  EXPECT_EQ(ini.ReadString("A", "B", "d"), "d");
  EXPECT_FALSE(TRegistry(KEY_READ).KeyExists("\\Software\\Nowhere"));
}

TEST_F(VcIniCtrlTest, IniFileNamesAndSections) {
  TVcIniCtrl ini(nullptr);
  ini.SetTarget(itIniFile);
  // Beside the other settings of the system, under the program's name.
  EXPECT_EQ(ini.GetIniFileName(), "/etc/" + ExtractFileName(ProgramFileName()) + ".INI");
  ini.SetIniPrefix(ppProgram);
  ini.SetIniFile("/somewhere/else/settings");  // only the file name counts
  EXPECT_EQ(ini.IniFile(), "/somewhere/else/settings.INI");
  EXPECT_EQ(ini.GetIniFileName(), ProgramDirectory() + "settings.INI");
  ini.SetIniPrefix(ppFixed);
  ini.SetIniFile(IniPath());
  EXPECT_EQ(ini.GetIniFileName(), IniPath());

  ini.WriteString("Grid", "Cols", "1");
  ini.SetCommon(false);
  ini.SetUser("novák");
  ini.WriteString("Grid", "Cols", "2");
  ini.SetNetUser(true);
  EXPECT_EQ(ini.User(), SysUserName());
  ini.WriteString("Grid", "Cols", "3");
  TIniFile file(IniPath());
  EXPECT_EQ(file.ReadString("Grid", "Cols", ""), "1");
  EXPECT_EQ(file.ReadString("novák.Grid", "Cols", ""), "2");
  EXPECT_EQ(file.ReadString(SysUserName() + ".Grid", "Cols", ""), "3");

  // A blank section is the one used last, with its user prefix once.
  EXPECT_EQ(ini.ReadString("Grid", "Cols", ""), "3");
  EXPECT_EQ(ini.ReadString("  ", "Cols", ""), "3");
  ini.SetCommon(true);
  EXPECT_EQ(ini.ReadString("", "Cols", ""), "1");
  TVcIniCtrl fresh(nullptr);
  fresh.SetTarget(itIniFile);
  fresh.SetIniPrefix(ppFixed);
  fresh.SetIniFile(IniPath());
  fresh.WriteString("", "First", "x");  // nothing used yet: "Common"
  EXPECT_EQ(file.ReadString("Common", "First", ""), "x");
  EXPECT_EQ(fresh.LastSection(), "");
}

TEST_F(VcIniCtrlTest, EveryScrambleModeRoundTripsInBothStores) {
  for (TVcIniTarget target : {itIniFile, itRegistry}) {
    for (TVcIniCryptMode mode : {icmKey, icmTextKey, icmCustom}) {
      TVcIniCtrl ini(nullptr);
      ini.SetTarget(target);
      ini.SetIniPrefix(ppFixed);
      ini.SetIniFile(IniPath());
      ini.SetEncoded(true);
      ini.SetCryptMode(mode);
      ini.OnEncodeString = [](TObject*, std::string& s) { s = "<" + s + ">"; };
      ini.OnDecodeString = [](TObject*, std::string& s) { s = s.substr(1, s.size() - 2); };
      const std::string ident = "v" + std::to_string(target) + std::to_string(mode);
      // The scrambled forms of these start or end with a blank, a control
      // character or a quote, which the stores keep only when protected.
      const std::string edge1(1, static_cast<char>(' ' ^ (ini.EncKey() >> 8)));
      const std::string edge2(1, static_cast<char>('"' ^ (ini.EncKey() >> 8)));
      for (const std::string& value : {kCzech, std::string(), edge1, edge2, std::string(" a ")}) {
        ini.WriteString("Hesla", ident, value);
        EXPECT_EQ(ini.ReadString("Hesla", ident, "?"), value) << target << mode;
      }
      // A missing value gives the default.
      EXPECT_EQ(ini.ReadString("Hesla", "missing", kCzech), kCzech);
      ini.WriteString("Hesla", ident, kCzech);
    }
  }
  // What the stores hold: scrambled bytes, printable text, the event's form.
  TIniFile file(IniPath());
  EXPECT_EQ(file.ReadString("Hesla", "v00", ""), ScrambleString(kCzech, 60917));
  EXPECT_EQ(file.ReadString("Hesla", "v01", ""), EncodeText6(ScrambleString(kCzech, 60917)));
  EXPECT_EQ(file.ReadString("Hesla", "v02", ""), "<" + kCzech + ">");
  EXPECT_EQ(RegistryValue("HKEY_CURRENT_USER\\Software\\MixolVar\\Hesla", "v11"),
            EncodeText6(ScrambleString(kCzech, 60917)));
}

TEST_F(VcIniCtrlTest, ScrambledValuesTheStoresCannotKeepAreRefused) {
  TVcIniCtrl ini(nullptr);
  ini.SetIniPrefix(ppFixed);
  ini.SetIniFile(IniPath());
  ini.SetEncoded(true);
  // Scrambles to a line break first.
  const std::string value = std::string(1, static_cast<char>('\n' ^ (ini.EncKey() >> 8))) + "x";
  ASSERT_EQ(ScrambleString(value, ini.EncKey())[0], '\n');
  EXPECT_THROW(ini.WriteString("S", "k", value), ERegistryException);
  ini.SetTarget(itIniFile);
  EXPECT_THROW(ini.WriteString("S", "k", value), EIniFileException);
  EXPECT_FALSE(FileExists(IniPath()));
  // The printable mode stores it.
  ini.SetCryptMode(icmTextKey);
  ini.WriteString("S", "k", value);
  EXPECT_EQ(ini.ReadString("S", "k", ""), value);
  // A stored value without its length fails to decode.
  TIniFile(IniPath()).WriteString("S", "bad", "HF9S");
  EXPECT_THROW(ini.ReadString("S", "bad", ""), EConvertError);
}

TEST_F(VcIniCtrlTest, StoreErrorsReachTheCaller) {
  TVcIniCtrl ini(nullptr);
  ini.SetTarget(itIniFile);
  ini.SetIniPrefix(ppFixed);
  ini.SetIniFile("/nonexistent-folder/settings.INI");
  EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
  EXPECT_THROW(ini.WriteString("S", "k", "v"), EIniFileException);
}

TEST(VcIniCtrl, EntryLimits) {
  TVcIniCtrl ini(nullptr);
  int changes = 0;
  ini.OnChange = [&](TObject*) { ++changes; };
  ini.SetMaxEntries(30);
  ini.SetAlphaCounter(true);
  EXPECT_EQ(ini.MaxEntries(), 26);
  ini.SetMaxEntries(30);
  EXPECT_EQ(ini.MaxEntries(), 26);
  ini.SetMaxEntries(20);
  EXPECT_EQ(ini.MaxEntries(), 20);
  ini.SetMaxEntries(20);
  EXPECT_EQ(changes, 3);
}

}  // namespace
