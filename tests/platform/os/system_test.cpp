/*
 * Checks the platform layer's Win32- and Delphi-style calls against what Linux itself reports:
 * system facts, time zones, file dates, temporary files and a registry kept in an ini file.
 * Expected values come from libc calls, or from files and keys the tests create. Environment
 * variables are process-wide state, so small scope guards set and restore them, and the time zone,
 * temporary folder and registry location are steered that way. Guards rely on reverse destruction
 * order, so a folder is declared before the variable that points to it.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/os/file_info.h"
#include "platform/os/registry.h"
#include "platform/os/system_info.h"
#include "platform/os/temp_files.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied because setenv may invalidate the pointer getenv returned. had_
    // keeps a variable that was set but empty apart from one that was not set.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
    // localtime_r need not reread TZ by itself, so the C library is told after each change, here
    // and in the destructor.
    tzset();
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
    tzset();
  }

 private:
  // Holds the caller's pointer, not a copy, so the name must outlive the guard; the tests pass
  // literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/sys-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(SystemInfo, NamesMemoryAndEnvironmentAsTheSystemReportsThem) {
  EXPECT_EQ(GetUserName(), Utf8ToCp1250(getpwuid(geteuid())->pw_name));
  char host[256] = {};
  // One byte less than the buffer keeps its last zero, so a cut host name is still terminated.
  gethostname(host, sizeof host - 1);
  std::string computer = GetComputerName();
  EXPECT_FALSE(computer.empty());
  EXPECT_LE(computer.size(), 15u);
  // rfind from position 0 tests for a prefix: the computer name is the host name, possibly cut to
  // the 15 characters checked above.
  EXPECT_EQ(std::string(host).rfind(computer, 0), 0u);
  EXPECT_EQ(GetWindowsDirectory(), "/etc");

  MEMORYSTATUSEX m;
  ASSERT_TRUE(GlobalMemoryStatusEx(m));
  struct sysinfo si {};
  sysinfo(&si);
  // totalram counts units of mem_unit bytes; widening it first keeps the product in 64 bits.
  std::uint64_t total = std::uint64_t{si.totalram} * si.mem_unit;
  EXPECT_NEAR(static_cast<double>(m.ullTotalPhys), static_cast<double>(total), 64.0 * 1024 * 1024);
  EXPECT_LE(m.ullAvailPhys, m.ullTotalPhys);
  EXPECT_LE(m.dwMemoryLoad, 100u);
  EXPECT_GE(m.ullTotalPageFile, m.ullTotalPhys);
  EXPECT_LT(m.ullAvailVirtual, m.ullTotalVirtual);

  // The value goes in as UTF-8 and is expected back in code page 1250.
  setenv("MX_SYSINFO_TEST", Cp1250ToUtf8("Žluť=ano").c_str(), 1);
  auto env = GetEnvironmentStrings();
  EXPECT_NE(std::find(env.begin(), env.end(), "MX_SYSINFO_TEST=Žluť=ano"), env.end());
  unsetenv("MX_SYSINFO_TEST");

  TOsVersionInfo v;
  ASSERT_TRUE(GetOsVersion(v));
  EXPECT_EQ(v.PlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(
      v.Release.rfind(std::to_string(v.MajorVersion) + "." + std::to_string(v.MinorVersion), 0),
      0u);
  SYSTEM_INFO si2;
  GetSystemInfo(si2);
  // Counts configured processors, which can be more than those online.
  EXPECT_EQ(si2.dwNumberOfProcessors, static_cast<std::uint32_t>(sysconf(_SC_NPROCESSORS_CONF)));
  EXPECT_EQ(si2.dwPageSize, static_cast<std::uint32_t>(sysconf(_SC_PAGESIZE)));
#if defined(__x86_64__)
  std::uint32_t r[4];
  ASSERT_TRUE(CpuId(0, r));
  // CPUID leaf 0 spells the vendor in the order EBX, EDX, ECX, hence elements 1, 3, 2: "Genu",
  // "ineI", "ntel".
  std::string vendor(reinterpret_cast<char*>(&r[1]), 4);
  vendor += std::string(reinterpret_cast<char*>(&r[3]), 4) +
            std::string(reinterpret_cast<char*>(&r[2]), 4);
  EXPECT_TRUE(vendor == "GenuineIntel" || vendor == "AuthenticAMD") << vendor;
  EXPECT_EQ(si2.dwProcessorType, PROCESSOR_AMD_X8664);
#endif
}

// The mail date's offset: Bias + DaylightBias in summer, Bias + StandardBias
// otherwise, whatever the zone.
TEST(SystemInfo, TimeZoneBiasGivesTheUtcOffset) {
  struct Case {
    const char* zone;
    int bias;
    int daylightBias;
    const char* standardName;
  };
  // Bias is in minutes and positive west of Greenwich: Prague at UTC+1 has -60, New York at UTC-5
  // has 300.
  const Case cases[] = {{"Europe/Prague", -60, -60, "CET"},
                        {"America/New_York", 300, -60, "EST"},
                        {"UTC", 0, 0, "UTC"},
                        {"Asia/Kolkata", -330, 0, "IST"}};
  for (const Case& c : cases) {
    ScopedEnv tz("TZ", c.zone);
    TIME_ZONE_INFORMATION info;
    std::uint32_t id = GetTimeZoneInformation(info);
    EXPECT_EQ(info.Bias, c.bias) << c.zone;
    EXPECT_EQ(info.StandardName, c.standardName) << c.zone;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // New York in summer: -(300 - 60) = -240 minutes, times 60 gives -14400 seconds, the sign and
    // unit of tm_gmtoff. The id decides which extra bias counts, so the check holds in either
    // season.
    int offset =
        -(info.Bias + (id == TIME_ZONE_ID_DAYLIGHT ? info.DaylightBias : info.StandardBias));
    EXPECT_EQ(offset * 60, local.tm_gmtoff) << c.zone;
    if (c.daylightBias) {
      EXPECT_EQ(info.DaylightBias, c.daylightBias) << c.zone;
    } else {
      // A zone without summer time must report neither season.
      EXPECT_EQ(id, TIME_ZONE_ID_UNKNOWN) << c.zone;
    }
  }
}

TEST(FileInfo, DatesAndTheProgramsVersion) {
  TempDir dir;
  std::string file = dir.Path() + "/Soubor.TXT";
  std::ofstream(file) << "x";
  // Set before the date is stored, because a TDateTime carries no zone: 13:45:30 is read as Prague
  // time, two hours ahead of UTC in July.
  ScopedEnv tz("TZ", "Europe/Prague");
  TDateTime when = EncodeDate(2024, 7, 15) + EncodeTime(13, 45, 30, 250);
  ASSERT_TRUE(FileSetDate(dir.Path() + "/soubor.txt", when));  // found in any case
  struct stat st {};
  stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mtim.tv_sec, 1721043930);  // 11:45:30 UTC, summer time
  TDateTime back = 0;
  ASSERT_TRUE(FileAge(file, back));
  // A TDateTime counts days, so this allows one millisecond; the 250 ms must survive the round
  // trip.
  EXPECT_NEAR(back, when, 1.0 / MSecsPerDay);
  EXPECT_FALSE(FileAge(dir.Path() + "/none", back));
  EXPECT_FALSE(FileAge(dir.Path(), back));  // a folder is no file

  TFileVersion v = ProgramVersion();
  EXPECT_EQ(IntToStr(v.Major) + "." + IntToStr(v.Minor) + "." + IntToStr(v.Release), MX_VERSION);
  TFileVersion own;
  EXPECT_TRUE(GetFileVersion("", own));
  EXPECT_TRUE(GetFileVersion(ProgramFileName(), own));
  EXPECT_EQ(own.Minor, v.Minor);
  // own still holds the program's version from the call above; after a failure its Major has to be
  // 0.
  EXPECT_FALSE(GetFileVersion(file, own));
  EXPECT_EQ(own.Major, 0);
}

TEST(TempFiles, GuidsAndPrivateUniqueFiles) {
  // The fixed 4 is the version of a random GUID, and 8, 9, A or B its variant; letters must be
  // upper case.
  std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string g = GUIDToString(CreateGuid());
    ASSERT_TRUE(std::regex_match(g, form)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 1000u);

  TempDir dir;
  ScopedEnv tmp("TMPDIR", dir.Path());
  std::string a = CreateTempFile("sak_msg", ".$$$");
  // The same prefix and extension again must give a different name.
  std::string b = CreateTempFile("sak_msg", ".$$$");
  EXPECT_NE(a, b);
  EXPECT_EQ(ExtractFilePath(a), dir.Path() + "/");
  struct stat st {};
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  // The file already exists, empty, and only its owner may read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  // Nested over the first guard: it restores dir's path, then the outer guard restores the
  // original value.
  ScopedEnv none("TMPDIR", dir.Path() + "/missing");
  EXPECT_THROW(CreateTempFile("x", ".tmp"), EInOutError);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty configuration
// folder. dir_ must stay declared before config_, whose initializer reads its path.
class RegistryTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedEnv config_{"XDG_CONFIG_HOME", dir_.Path()};
};

TEST_F(RegistryTest, KeysAndValuesLiveInTheUsersIniFile) {
  {
    // The inner scope destroys this object before the file is opened below.
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("Software\\Tervan\\Grid", false));
    ASSERT_TRUE(reg.OpenKey("Software\\Tervan\\Grid", true));
    reg.WriteString("Cols", "1;2;3");
    reg.WriteInteger("Width", 640);
    reg.WriteBool("Visible", true);
    ASSERT_TRUE(reg.OpenKey("Sub", true));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Tervan\\Grid\\Sub");
  }
  // The file another program would read.
  TIniFile file(SystemPath(RegistryFileName()));
  // The ini section is the root key's name joined to the full key path.
  EXPECT_EQ(file.ReadString("HKEY_CURRENT_USER\\Software\\Tervan\\Grid", "Cols", "?"), "1;2;3");
  EXPECT_EQ(file.ReadString("hkey_current_user\\software\\tervan\\grid", "width", "?"), "640");

  TRegistry reg(KEY_READ);
  // A leading backslash starts from the root key instead of the open one. This key was made only
  // as a parent of Grid.
  EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\tervan"));
  ASSERT_TRUE(reg.OpenKey("\\software\\TERVAN\\grid", false));
  EXPECT_EQ(reg.ReadString("COLS"), "1;2;3");
  EXPECT_EQ(reg.ReadInteger("Width"), 640);
  EXPECT_TRUE(reg.ReadBool("Visible"));
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_THROW(reg.ReadInteger("Cols"), ERegistryException);
  EXPECT_THROW(reg.WriteString("Cols", "x"), ERegistryException);  // read-only
  TStringList names;
  reg.GetValueNames(&names);
  // Names keep the order and spelling in which they were written, and the subkey Sub is not among
  // them.
  EXPECT_EQ(names.CommaText(), "Cols,Width,Visible");
  reg.OpenKey("\\Software", false);
  // The list is reused: the old value names must be gone, and only direct subkeys appear.
  reg.GetKeyNames(&names);
  EXPECT_EQ(names.CommaText(), "Tervan");

  TRegistry writer;
  // Deleting a key takes its whole subtree with it.
  EXPECT_TRUE(writer.DeleteKey("\\Software\\Tervan"));
  EXPECT_FALSE(writer.KeyExists("\\Software\\Tervan\\Grid\\Sub"));
  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.OpenKey("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", false));
}

// A registry value comes back exactly as written, whatever its edges:
// the store beneath it trims and unquotes, the registry does not.
TEST_F(RegistryTest, ValuesKeepTheirQuotesAndBlanks) {
  const std::string values[] = {"\"quoted\"", "'single'", "  padded  ", "\"", " ", "a=b;c",
                                "Žluťoučký kůň", "\"\"twice\"\""};
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Edges", true));
  for (std::size_t i = 0; i < std::size(values); ++i)
    reg.WriteString("v" + std::to_string(i), values[i]);
  // The writer is still alive here, so its values must be visible to a second object before it is
  // destroyed.
  TRegistry again(KEY_READ);
  ASSERT_TRUE(again.OpenKey("Software\\Edges", false));
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(again.ReadString("v" + std::to_string(i)), values[i]) << values[i];
}

TEST_F(RegistryTest, ValuesKeepTheirBlanksQuotesAndControlCharacters) {
  // Adds a tab, a control character and an empty string to the edges, and reads back after the
  // writer is gone.
  const std::string values[] = {" lead", "trail ", "\tx\x01", "\"quoted\"",
                                "'q'",   "\"",     "",        "a \"b\" c"};
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tervan", true));
    for (std::size_t i = 0; i < std::size(values); ++i)
      reg.WriteString("v" + std::to_string(i), values[i]);
  }
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tervan", false));
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(reg.ReadString("v" + std::to_string(i)), values[i]) << i;
  // What people read in the file stays plain where it can.
  TIniFile file(SystemPath(RegistryFileName()));
  // Quotes inside a value, not around it, need no escaping, so a plain ini reader sees v7
  // unchanged.
  EXPECT_EQ(file.ReadString("HKEY_CURRENT_USER\\Software\\Tervan", "v7", "?"), "a \"b\" c");
}

TEST_F(RegistryTest, RegIniFileSectionsAreSubkeys) {
  TRegIniFile ini("Software\\Mixolvar");
  ini.WriteString("Grid", "Cols", "5");
  ini.WriteInteger("Grid", "Rows", 7);
  ini.WriteString("", "Root", "r");  // the key itself
  EXPECT_EQ(ini.ReadString("grid", "cols", "?"), "5");
  EXPECT_EQ(ini.ReadInteger("Grid", "Rows", 0), 7);
  EXPECT_EQ(ini.ReadString("", "Root", "?"), "r");
  EXPECT_EQ(ini.ReadString("Other", "Cols", "def"), "def");
  TStringList list;
  ini.ReadSections(&list);
  // The value written to the key itself adds no section.
  EXPECT_EQ(list.CommaText(), "Grid");
  // Here DeleteKey removes one value of a section; on TRegistry it removes a key.
  ini.DeleteKey("Grid", "Cols");
  EXPECT_FALSE(ini.ValueExists("Grid", "Cols"));
  ini.EraseSection("Grid");
  EXPECT_EQ(ini.ReadInteger("Grid", "Rows", -1), -1);

  TRegIniFile readOnly("Software\\Nothing", KEY_READ);
  EXPECT_EQ(readOnly.ReadString("Software", "x", "def"), "def");
  // Opening a missing key read-only must not create it.
  EXPECT_FALSE(TRegistry().KeyExists("\\Software\\Nothing"));
}

TEST_F(RegistryTest, ClassesRootNamesContentTypes) {
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  ASSERT_TRUE(reg.OpenKey(".pdf", false));
  EXPECT_EQ(reg.ReadString("Content Type"), "application/pdf");
  // The backslash is needed because .pdf is now the open key; the extension matches in any case.
  ASSERT_TRUE(reg.OpenKey("\\.PNG", false));
  EXPECT_EQ(reg.ReadString("Content Type"), "image/png");
  EXPECT_FALSE(reg.OpenKey("\\.no-such-extension", false));
}

}  // namespace
