#include "platform/rtl/library_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/paths.h"

namespace {

using Names = std::vector<std::string>;

TEST(LibraryLoaderTest, WindowsNamesMapToLinuxLibraries) {
  const Names mysql = {"libmariadb.so.3", "libmariadb.so", "libmysqlclient.so"};
  for (const char* name : {"libmysql.dll", "libmysql320.dll", "libmysql323.dll", "libmysql40.dll",
                           "libmysql41.dll", "LIBMYSQL41.DLL", "libmysql50.dll", "libmysql51.dll"})
    EXPECT_EQ(LinuxLibraryNames(name), mysql) << name;
  EXPECT_EQ(LinuxLibraryNames("gds32.dll"), (Names{"libfbclient.so.2", "libgds.so"}));
  // Without a row the name is used as it is.
  EXPECT_EQ(LinuxLibraryNames("libz.so.1"), (Names{"libz.so.1"}));
  EXPECT_TRUE(LinuxLibraryNames("").empty());
}

TEST(LibraryLoaderTest, LoadsByPlainNameAndFindsEntryPoints) {
  HMODULE z = LoadLibrary("libz.so.1");
  ASSERT_NE(z, nullptr) << LastLibraryError();
  using ZlibVersion = const char* (*)();
  auto version = reinterpret_cast<ZlibVersion>(GetProcAddress(z, "zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
  EXPECT_EQ(GetProcAddress(z, "no_such_entry_point"), nullptr);

  // Already mapped: GetModuleHandle finds it, and its handle is counted too.
  HMODULE again = GetModuleHandle("libz.so.1");
  EXPECT_EQ(again, z);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_TRUE(FreeLibrary(z));
}

TEST(LibraryLoaderTest, LoadsTheMySqlClientByItsWindowsName) {
  HMODULE client = LoadLibraryA("libmysql41.dll");
  ASSERT_NE(client, nullptr) << LastLibraryError();
  EXPECT_NE(GetProcAddress(client, "mysql_init"), nullptr);
  EXPECT_NE(GetProcAddress(client, "mysql_real_connect"), nullptr);
  HMODULE mapped = GetModuleHandleA("libmysql323.dll");  // same library, other generation
  EXPECT_EQ(mapped, client);
  FreeLibrary(mapped);
  EXPECT_TRUE(FreeLibrary(client));
}

// A library named by a path in the system's spelling, in a folder whose
// name holds Czech letters (UTF-8 on disk).
TEST(LibraryLoaderTest, LoadsByAPathWithCzechLetters) {
  char folder[] = "/tmp/mx_lib_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = std::string(folder) + "/knihovny Žďár";  // cp1250
  ASSERT_TRUE(ForceDirectories(dir));
  // The system's zlib, copied there: its file found from a loaded entry.
  HMODULE system = LoadLibrary("libz.so.1");
  ASSERT_NE(system, nullptr) << LastLibraryError();
  Dl_info info{};
  ASSERT_NE(dladdr(GetProcAddress(system, "zlibVersion"), &info), 0);
  std::filesystem::copy_file(info.dli_fname, MapFilePath(dir) + "/libz.so.1");
  FreeLibrary(system);
  HMODULE z = LoadLibrary(dir + "\\libz.so.1");
  EXPECT_NE(z, nullptr) << LastLibraryError();
  if (z) {
    EXPECT_NE(GetProcAddress(z, "zlibVersion"), nullptr);
    EXPECT_TRUE(FreeLibrary(z));
  }
  std::filesystem::remove_all(folder);
}

TEST(LibraryLoaderTest, MissingLibrariesFailCleanly) {
  EXPECT_EQ(LoadLibrary("libnosuchthing.so.9"), nullptr);
  EXPECT_FALSE(LastLibraryError().empty());
  EXPECT_EQ(LoadLibrary("libpq73.dll"), nullptr);  // mapped to a name that does not exist
  EXPECT_EQ(GetModuleHandle("libnosuchthing.so.9"), nullptr);
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace

namespace {
int BuiltinAnswer() { return 42; }
int BuiltinOther() { return 7; }
}  // namespace

// A module the platform provides itself is found by its name in any case,
// answers its registered entry points only, and survives FreeLibrary.
TEST(LibraryLoaderTest, BuiltinModulesAnswerTheirEntryPoints) {
  RegisterBuiltinLibrary("Builtin-Test.dll", {{"Answer", reinterpret_cast<void*>(&BuiltinAnswer)}});
  HMODULE module = LoadLibrary("BUILTIN-TEST.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandle("builtin-test.dll"), module);
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "Answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "answer"), nullptr);  // entry points keep their case

  // Registering again adds entries to the same module.
  RegisterBuiltinLibrary("builtin-test.dll", {{"Other", reinterpret_cast<void*>(&BuiltinOther)}});
  EXPECT_EQ(LoadLibrary("builtin-test.dll"), module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_NE(GetProcAddress(module, "Other"), nullptr);
  EXPECT_NE(GetProcAddress(module, "Answer"), nullptr);
}
