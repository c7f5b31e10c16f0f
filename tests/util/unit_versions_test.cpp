/*
 * Checks the registry that groups version records by module. A registry local to the test shows
 * how records are grouped, repeated and released; the process-wide one shows what the library's
 * units enter at start-up. A few small routines for module paths, texts and file versions follow.
 */
#include "util/unit_versions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/paths.h"

namespace {

// The registry hands back the addresses of these records, so they live at namespace scope and
// outlast each test.
const TUnitVersionInfo kFirst{"first.cpp", "1.2", "2006-01-02", "util"};
const TUnitVersionInfo kSecond{"second.cpp", "1.7", "2006-03-04", "util"};

// Logs each module it is told to release; the log belongs to the test.
struct Released : TUnitVersioningProvider {
  std::vector<std::uintptr_t>* log;
  explicit Released(std::vector<std::uintptr_t>* l) : log(l) {}
  void ReleaseModule(std::uintptr_t Instance) override { log->push_back(Instance); }
};

TEST(UnitVersions, RecordsPerModuleOnceEach) {
  TUnitVersioning registry;
  std::vector<std::uintptr_t> released;
  registry.AddProvider(std::make_unique<Released>(&released));
  registry.Add(0, &kFirst);
  registry.Add(0, &kFirst);  // the same record again
  registry.Add(0, &kSecond);
  // The same record may stand under a second module: repeats are dropped only within one module.
  registry.Add(0x1000, &kSecond);
  ASSERT_EQ(registry.ModuleCount(), 2);
  EXPECT_EQ(registry.ModuleRecords(0), (std::vector<const TUnitVersionInfo*>{&kFirst, &kSecond}));
  registry.UnregisterModule(0);
  ASSERT_EQ(registry.ModuleCount(), 1);
  // Indexes close up after a removal, so the module that was second is now at 0.
  EXPECT_EQ(registry.ModuleInstance(0), 0x1000u);
  EXPECT_EQ(released, std::vector<std::uintptr_t>{0});

  // The process's registry, with a module of its own beside the program's.
  constexpr std::uintptr_t kLibrary = 0x2000;
  // Counted first because the library's own units are already registered here; the test must leave
  // the same number behind.
  const int before = GetVersionRegistry().ModuleCount();
  RegisterVersionRecord(kLibrary, kFirst);
  EXPECT_EQ(GetVersionRegistry().ModuleCount(), before + 1);
  UnregisterVersionModule(kLibrary);
  EXPECT_EQ(GetVersionRegistry().ModuleCount(), before);
}

// The library's units are in the process's registry from start-up, under
// the program's module, each once.
TEST(UnitVersions, LibraryUnitsRegisterAtStartUp) {
  TUnitVersioning& registry = GetVersionRegistry();
  std::vector<std::string> units;
  for (int i = 0; i < registry.ModuleCount(); ++i)
    if (registry.ModuleInstance(i) == 0)
      for (const TUnitVersionInfo* info : registry.ModuleRecords(i)) units.push_back(info->RCSfile);
  // Sorting brings equal names together, which adjacent_find needs, and makes the result
  // independent of the order in which the units registered.
  std::vector<std::string> sorted = units;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // A search from the end limited to position 0 is a test for the prefix.
  for (const std::string& unit : units) EXPECT_EQ(unit.rfind("util/", 0), 0u) << unit;
  // Every unit of the library, the busy gradient's base among them.
  const std::vector<std::string> library = {
      "util/db_search.cpp",         "util/ex_graphic_control.cpp",
      "util/form_placement.cpp",    "util/form_storage.cpp",
      "util/helpers.cpp",           "util/props_storage.cpp",
      "util/running_processes.cpp", "util/sys_tray_icon.cpp",
      "util/text_utils.cpp",        "util/unit_versions.cpp",
      "util/util_classes.cpp",      "util/waiting_gradient.cpp",
      "util/window_hook.cpp",       "util/window_utils.cpp"};
  // The comparison is exact: a unit that starts or stops registering needs its line in the list
  // changed, kept in sorted order.
  EXPECT_EQ(sorted, library);
}

TEST(UnitVersions, SmallRoutines) {
  EXPECT_EQ(GetModulePathText(0), ProgramFileName());
  EXPECT_NE(GetModulePathText(reinterpret_cast<std::uintptr_t>(&CutAtNul)), "");
  // The length 7 is given because a string built from the bare literal would already end at the
  // zero byte.
  EXPECT_EQ(CutAtNul(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(CutAtNul("abc"), "abc");
  TFixedFileInfo info;
  ASSERT_TRUE(ReadFixedFileVersion(ProgramFileName(), info));
  EXPECT_EQ(info.Signature, 0xFEEF04BDu);
  EXPECT_FALSE(ReadFixedFileVersion("/etc/hostname", info));
}

}  // namespace
