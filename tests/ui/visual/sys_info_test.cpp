// System information: the component's answers against what other programs
// and the kernel report about the machine.
#include "ui/visual/sys_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/os/registry.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "ui/visual/sys_info_component.h"
#include "ui/visual/sys_locale.h"
#include "ui/visual/vc_classes.h"

namespace {

// Collects the command's standard output and strips line ends only from its end, so inner line
// breaks stay. A popen that fails gives an empty string, and the mismatch then shows in the
// caller's comparison.
std::string Shell(const char* command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
  std::string out;
  // fgets takes at most 255 characters a turn, so a longer line arrives in several pieces that are
  // simply joined.
  std::array<char, 256> buf;
  while (pipe && fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Returns the kernel's figure for one entry, in kilobytes, or 0 when the name is not found.
std::uint64_t MemInfoKb(const std::string& key) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  std::uint64_t kb = 0;
  std::string unit;
  // Each turn takes a name, a number and a unit. An entry without a unit makes the next turn fail
  // and ends the loop, so only entries that stand before the first such line can be found.
  while (in >> name >> kb >> unit)
    if (name == key + ":") return kb;
  return 0;
}

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so it must outlive the object; a string literal does.
  // The old value is copied, since the setenv below may invalidate what getenv returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    // An unset variable and an empty one are different states; this flag lets the destructor
    // remove the first and restore the second.
    had_ = old != nullptr;
    if (old) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(VcSysInfo, NamesMatchTheMachine) {
  TVcSysInfo info(nullptr);
  // The shell gives the system's UTF-8 bytes while the component answers in code page 1250, so the
  // expected text is converted first.
  EXPECT_EQ(info.CurrentUser(), Utf8ToCp1250(Shell("id -un")));
  std::string host = Shell("hostname");
  // Cut at the first dot, then to 15 characters: "longworkstation01.lan" becomes
  // "longworkstation01" and then "longworkstation". Without a dot, find gives npos and the whole
  // name goes on to the second cut.
  host = host.substr(0, host.find('.')).substr(0, 15);
  EXPECT_EQ(info.Computername(), Utf8ToCp1250(host));
  EXPECT_EQ(info.GetByIndex(0), info.CurrentUser());
  EXPECT_EQ(info.GetByIndex(12), info.Computername());
}

TEST(VcSysInfo, SystemTexts) {
  TVcSysInfo info(nullptr);
  std::string release = Shell("uname -r");
  // The inner find locates the first dot and the outer one the next: in "6.8.0-45" they are at 1
  // and 3, which leaves "6.8".
  std::string majorMinor = release.substr(0, release.find('.', release.find('.') + 1));
  EXPECT_EQ(info.GetByIndex(3), majorMinor);
  EXPECT_EQ(info.WinPath(), "/etc");
  EXPECT_EQ(info.GetByIndex(5), "/usr/lib");
  for (int i : {6, 7, 8}) EXPECT_EQ(info.GetByIndex(i), "0 %") << i;
  EXPECT_EQ(info.GetByIndex(10), "Windows NT");
  EXPECT_EQ(info.GetByIndex(11), GetTempDir());
  EXPECT_EQ(info.GetByIndex(16), "");
  // The version is the kernel's, never a Windows release.
  EXPECT_FALSE(OSIsWin2000());
  EXPECT_FALSE(OSIsWinXP());
  EXPECT_TRUE(OSIsNT());
  EXPECT_TRUE(info.GetBoolByIndex(9));
}

TEST(VcSysInfo, MemoryMatchesTheKernel) {
  TVcSysInfo info(nullptr);
  EXPECT_EQ(info.GetMemByIndex(1), static_cast<std::int64_t>(MemInfoKb("MemTotal")));
  // What is free moves; it stays within a few percent between two reads.
  std::int64_t available = static_cast<std::int64_t>(MemInfoKb("MemAvailable"));
  // Allows a twentieth of the value plus 1024 KB: with 8,000,000 KB available the two reads may
  // differ by 401,024 KB.
  EXPECT_NEAR(info.GetMemByIndex(2), available, available / 20 + 1024);
  EXPECT_EQ(info.GetMemByIndex(5),
            static_cast<std::int64_t>(MemInfoKb("MemTotal") + MemInfoKb("SwapTotal")));
  EXPECT_GT(info.GetMemByIndex(3), info.GetMemByIndex(4));
  EXPECT_EQ(info.GetMemByIndex(7), 0);
  EXPECT_EQ(info.GetMemByIndex(8), 0);
  // Starts outside the valid range, so a value that was never parsed could not pass for a load of
  // 0.
  int load = -1;
  ASSERT_EQ(std::sscanf(info.GetByIndex(9).c_str(), "%d %%", &load), 1) << info.GetByIndex(9);
  EXPECT_GE(load, 0);
  EXPECT_LE(load, 100);
}

TEST(VcSysInfo, EnvironmentIsOneListRefilledOnEachRead) {
  // The literal's bytes are code page 1250, as the list is expected to return them; only the
  // variable itself is set in UTF-8.
  ScopedEnv env("MX_VC_TEST_PLACE", Cp1250ToUtf8("Třebíč"));  // the environment is UTF-8
  TVcSysInfo info(nullptr);
  TStrings* first = info.GetEnvironment();
  // Kept as a number because the second read refills the same list, after which first shows the
  // new contents too.
  const int count = first->Count();
  EXPECT_GE(first->IndexOf("MX_VC_TEST_PLACE=" + std::string("Třebíč")), 0);
  // Removed behind the back of env, whose destructor only unsets or restores the variable and so
  // copes with its absence.
  unsetenv("MX_VC_TEST_PLACE");
  TStrings* second = info.GetEnvironment();
  EXPECT_EQ(second, first);
  // Exactly one entry less: the refill starts from an empty list and does not append to the old
  // entries.
  EXPECT_EQ(second->Count(), count - 1);
  EXPECT_LT(second->IndexOf("MX_VC_TEST_PLACE=" + std::string("Třebíč")), 0);
}

TEST(VcSysInfo, RegisteredNamesComeFromTheRegistryOrAreUnknown) {
  // A writable array, since mkdtemp replaces the six X characters in place.
  char dir[] = "/tmp/vc-registry-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // Set before the first registry access, so the test begins with an empty registry and leaves the
  // user's own alone.
  ScopedEnv config("XDG_CONFIG_HOME", dir);
  TVcSysInfo info(nullptr);
  EXPECT_EQ(info.GetByIndex(1), "(Unknown)");
  EXPECT_EQ(info.GetByIndex(2), "(Unknown)");
  {
    // The block ends the registry object's life before the component looks for the value again.
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The key does not exist yet in the fresh directory; the true argument has it created.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", true));
    reg.WriteString("RegisteredOwner", "Osiva Třebíč");
  }
  EXPECT_EQ(info.GetByIndex(2), "Osiva Třebíč");
  EXPECT_EQ(info.GetByIndex(1), "");  // the key exists, the value does not
  // Done while XDG_CONFIG_HOME still points to the scratch directory, because the file's path is
  // worked out at this moment.
  std::remove(MapFilePath(RegistryFileName()).c_str());
  Shell((std::string("rm -rf ") + dir).c_str());
}

TEST(VcSysInfo, TimeZoneAndLanguage) {
  ScopedEnv tz("TZ", "Europe/Prague");
  TVcSysInfo info(nullptr);
  // These two hold at any date, so the component has to report standard time even in summer.
  EXPECT_EQ(info.GetByIndex(15), "CET");
  // Minutes to add to local time to get UTC: Prague is one hour ahead, hence -60.
  EXPECT_EQ(info.GetIntByIndex(9), -60);
  {
    // LC_ALL overrides the other locale variables. The component already exists here, so the
    // language must be determined at the call and not in the constructor.
    ScopedEnv lang("LC_ALL", "cs_CZ.UTF-8");
    EXPECT_EQ(info.GetIntByIndex(8), 0x0405);
    EXPECT_EQ(info.GetByIndex(14), "Czech");
  }
  // The low ten bits of an identifier are the language and the rest the country variant: 0x0C07 is
  // language 7 with variant 3, 0x0407 the same language with variant 1. Code set and modifier
  // suffixes play no part, and what is not recognised falls back to US English.
  struct Case {
    const char* locale;
    std::uint16_t id;
    const char* name;
  } cases[] = {
      {"cs_CZ.UTF-8", 0x0405, "Czech"},
      {"de_AT@euro", 0x0C07, "German (Austria)"},
      {"de_DE", 0x0407, "German (Germany)"},
      {"en_GB.UTF-8", 0x0809, "English (United Kingdom)"},
      {"csb_PL", 0x0409, "English (United States)"},  // not Czech
      {"C", 0x0409, "English (United States)"},
      {"", 0x0409, "English (United States)"},
  };
  for (const Case& c : cases) {
    TVcLanguage l = LanguageOfLocale(c.locale);
    EXPECT_EQ(l.Id, c.id) << c.locale;
    EXPECT_EQ(l.Name, c.name) << c.locale;
  }
}

TEST(VcSysInfo, ScreenAndProcessor) {
  TVcSysInfo info(nullptr);
  // The count is capped: a machine with 300 configured processors reports 255.
  EXPECT_EQ(info.ProcessorNumber(), std::min(255L, sysconf(_SC_NPROCESSORS_CONF)));
  EXPECT_GT(info.GetIntByIndex(10), 0);
  EXPECT_GT(info.GetIntByIndex(11), 0);
  EXPECT_EQ(info.GetIntByIndex(12), 96);
  EXPECT_EQ(info.GetIntByIndex(1), 0);  // no property there
}

TEST(VcLocale, Items) {
  // Written items live for the whole process, so values left by another test have to go first.
  ResetVcLocaleInfo();
  TVcSysInfo info(nullptr);
  // The C locale (the test machine's) in the platform's forms.
  EXPECT_EQ(info.GetLocaleByIndex(15), ".");
  EXPECT_EQ(info.GetLocaleByIndex(17), ",");
  EXPECT_EQ(info.GetLocaleByIndex(24), "MM/dd/yy");
  EXPECT_EQ(info.GetLocaleByIndex(27), "HH:mm:ss");
  EXPECT_EQ(info.GetLocaleByIndex(26), ":");
  EXPECT_EQ(info.GetLocaleByIndex(14), "/");
  EXPECT_EQ(info.GetLocaleByIndex(10), "1");
  // 28 and -1 both answer with this fixed text instead of failing.
  EXPECT_EQ(info.GetLocaleByIndex(28), "Hallo");
  EXPECT_EQ(info.GetLocaleByIndex(-1), "Hallo");
  // A written value holds for the process, cut to 2047 characters.
  info.SetLocaleByIndex(15, ",");
  EXPECT_EQ(info.GetLocaleByIndex(15), ",");
  info.SetLocaleByIndex(18, std::string(3000, 'd'));
  EXPECT_EQ(info.GetLocaleByIndex(18).size(), 2047u);
  ResetVcLocaleInfo();
  EXPECT_EQ(info.GetLocaleByIndex(15), ".");
  // The identifiers do not follow the order of the indices: the first item has a higher one than
  // item 27.
  EXPECT_EQ(VcLocaleItemId(0), 4105);
  EXPECT_EQ(VcLocaleItemId(27), 4099);
}

// Each item is a named property of the component, for code and for form
// readers alike, reading and writing the item of its index.
TEST(VcLocale, ItemsAreNamedProperties) {
  ResetVcLocaleInfo();
  RegisterVcClasses();
  TVcSysInfo info(nullptr);
  EXPECT_EQ(info.LocaleCalendarType(), info.GetLocaleByIndex(0));
  EXPECT_EQ(info.LocaleDecimalSeparator(), ".");
  EXPECT_EQ(info.LocaleShortTimeFormat(), "HH:mm:ss");
  // Reads each item both by name and by index, which shows a name tied to the wrong item wherever
  // the values differ.
  for (int i = 0; i < kVcLocaleItemCount; ++i)
    EXPECT_EQ(GetPropText(&info, VcLocaleItemName(i)), info.GetLocaleByIndex(i)) << i;
  const struct {
    const char* name;
    int index;
  } cases[] = {{"LocaleCalendarType", 0}, {"LocaleDecimalSeparator", 15},
               {"LocaleThousandSeparator", 21}, {"LocaleShortTimeFormat", 27}};
  for (const auto& c : cases) {
    // The text carries the index, as in "x15", so a write that lands on another item cannot go
    // unnoticed.
    SetPropText(&info, c.name, "x" + std::to_string(c.index));
    EXPECT_EQ(info.GetLocaleByIndex(c.index), "x" + std::to_string(c.index)) << c.name;
    // Not stored even right after a write: the value belongs to the process and is not saved with
    // a form.
    EXPECT_FALSE(GetPropInfo(&info, c.name)->IsStored(&info)) << c.name;
  }
  info.SetLocaleTimeSeparator(".");
  EXPECT_EQ(GetPropText(&info, "LocaleTimeSeparator"), ".");
  ResetVcLocaleInfo();
}

// Padding decides the number of letters: %d gives "dd", while %-d and the space-padded %e give
// "d". Combined formats such as %D and %r are spelled out. %Z has no picture and vanishes, so "%Z
// %%" leaves the space and a percent sign.
TEST(VcLocale, PicturesOfFormats) {
  struct Case {
    const char* format;
    const char* picture;
  } cases[] = {
      {"%d.%m.%Y", "dd.MM.yyyy"},
      {"%-d.%-m.%Y", "d.M.yyyy"},
      {"%m/%d/%y", "MM/dd/yy"},
      {"%D", "MM/dd/yy"},
      {"%F", "yyyy-MM-dd"},
      {"%e %B %Y", "d MMMM yyyy"},
      {"%A %b", "dddd MMM"},
      {"%H:%M:%S", "HH:mm:ss"},
      {"%I:%M:%S %p", "hh:mm:ss tt"},
      {"%T", "HH:mm:ss"},
      {"%r", "hh:mm:ss tt"},
      {"%k:%M", "H:mm"},
      {"%Z %%", " %"},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureOfFormat(c.format), c.picture) << c.format;
}

// Identification answers of made-up processors.
struct FakeCpu {
  // Static, because the reader gets a plain function with no object behind it; a test sets the
  // vendor before it reads.
  static inline std::string vendor;
  static inline bool extended = true;
  static bool Answer(std::uint32_t leaf, std::uint32_t r[4]) {
    // Registers a leaf does not fill read as zero, in the order EAX, EBX, ECX, EDX.
    r[0] = r[1] = r[2] = r[3] = 0;
    auto text = [](const char* s, std::uint32_t& reg) { std::memcpy(&reg, s, 4); };
    switch (leaf) {
      // The vendor's twelve characters go to EBX, EDX and ECX in that order: "Auth", "enti",
      // "cAMD". A shorter name would be read past its end.
      case 0:
        text(vendor.c_str(), r[1]);
        text(vendor.c_str() + 4, r[3]);
        text(vendor.c_str() + 8, r[2]);
        return true;
      case 1:
        r[0] = 0x00000F4A;                                       // family 15, model 4, stepping 10
        r[3] = (1u << 0) | (1u << 23) | (1u << 6) | (1u << 15);  // FPU, MMX, (PAE), CMOV
        return true;
      case 0x80000000u:
        // The highest extended leaf; 0x80000004 covers the feature leaf and the three name leaves.
        r[0] = extended ? 0x80000004u : 0x80000000u;
        return true;
      case 0x80000001u:
        r[3] = (1u << 11) | (1u << 31);  // SYSCALL, 3DNow
        return true;
      case 0x80000002u:
        // Sixteen characters fill all four registers with no terminator, so the zeros of the next
        // leaf end the name.
        text("Test", r[0]), text(" Pro", r[1]), text("cess", r[2]), text("or 1", r[3]);
        return true;
      case 0x80000003u:
      case 0x80000004u:
        return true;  // the name ends with zero bytes
      default:
        return false;
    }
  }
};

TEST(VcCPUInfo, RecordFromTheIdentificationLeaves) {
  FakeCpu::vendor = "AuthenticAMD";
  TVcCPURecord amd = ReadCPURecord(&FakeCpu::Answer);
  EXPECT_EQ(amd.VendorID, "AuthenticAMD");
  EXPECT_EQ(amd.Family, 15);
  EXPECT_EQ(amd.Model, 4);
  EXPECT_EQ(amd.Stepping, 10);
  EXPECT_EQ(amd.Features[cfFPU], 1);
  EXPECT_EQ(amd.Features[cfMMX], 1);
  EXPECT_EQ(amd.Features[cfConditionalMove], 1);
  EXPECT_EQ(amd.Features[cfMachineCheckException], 0);  // bit 6 is not one of them
  EXPECT_EQ(amd.Features[cfSysCallSysRet], 1);
  EXPECT_EQ(amd.Features[cfAMD3DNow], 1);
  // FPU and CMOV are both reported, yet together they do not count as this feature.
  EXPECT_EQ(amd.Features[cfFPConditionalMove], 0);
  EXPECT_EQ(amd.CPUName, "Test Processor 1");

  FakeCpu::vendor = "GenuineIntel";  // only the one vendor reports a name
  TVcCPURecord intel = ReadCPURecord(&FakeCpu::Answer);
  EXPECT_EQ(intel.CPUName, "");
  // The fake still sets bit 31 of the extended leaf, so the reader must disregard it for this
  // vendor.
  EXPECT_EQ(intel.Features[cfAMD3DNow], 0);
  EXPECT_EQ(intel.Features[cfMMX], 1);

  // A processor that answers no leaf gives an empty record, not an error.
  TVcCPURecord none = ReadCPURecord([](std::uint32_t, std::uint32_t*) { return false; });
  EXPECT_EQ(none.VendorID, "");
  EXPECT_EQ(none.Family, 0);
}

TEST(VcCPUInfo, ComponentHoldsTheMachinesRecord) {
  TVcSysInfo info(nullptr);
  TVcCPUInfoObject* cpu = info.ProcessorInfo();
  ASSERT_NE(cpu, nullptr);
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_TRUE(cpu->GetBoolByIndex(16));
  EXPECT_EQ(cpu->IDString().size(), 12u);
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  // Compares the first vendor line only; where the kernel lists none, this check does not run.
  while (std::getline(in, line))
    if (line.rfind("vendor_id", 0) == 0) {
      EXPECT_NE(line.find(cpu->IDString()), std::string::npos) << line;
      break;
    }
  EXPECT_TRUE(cpu->GetBoolByIndex(cfFPU));
#else
  EXPECT_FALSE(cpu->GetBoolByIndex(16));
#endif
}

}  // namespace
