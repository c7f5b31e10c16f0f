// The client-library loader: mapping the first loadable file of a list,
// the once-only load, releasing and mapping again, and the error that names
// every file tried.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbc/native_library_loader.h"
#include "tests/db/dbc/library_loader_checks.h"

namespace {

// Counts how often the loading step runs.
class CountingLoader : public TDbNativeLibraryLoader {
 public:
  using TDbNativeLibraryLoader::TDbNativeLibraryLoader;
  bool LoadNativeLibrary() override {
    ++Loads;
    return TDbNativeLibraryLoader::LoadNativeLibrary();
  }
  int Loads = 0;
};

// The C library is mapped into every process already.
const char* const kMapped = "libc.so.6";

TEST(NativeLibraryLoaderTest, TakesTheFirstLoadableFile) {
  CountingLoader loader({"libmx_absent_first.so", kMapped});
  EXPECT_FALSE(loader.Loaded());
  loader.LoadIfNeeded();
  EXPECT_TRUE(loader.Loaded());
  EXPECT_NE(loader.GetAddress("strlen"), nullptr);
  EXPECT_EQ(loader.GetAddress("mx_no_such_entry_point"), nullptr);

  // A loaded library is not looked for again.
  loader.LoadIfNeeded();
  EXPECT_EQ(loader.Loads, 1);
}

TEST(NativeLibraryLoaderTest, FreeThenLoadMapsAgain) {
  CountingLoader loader({kMapped});
  loader.LoadIfNeeded();
  loader.FreeNativeLibrary();
  EXPECT_FALSE(loader.Loaded());
  EXPECT_EQ(loader.GetAddress("strlen"), nullptr);
  loader.LoadIfNeeded();
  EXPECT_TRUE(loader.Loaded());
  EXPECT_NE(loader.GetAddress("strlen"), nullptr);
  EXPECT_EQ(loader.Loads, 2);
}

TEST(NativeLibraryLoaderTest, NoLoadableFileNamesEveryFileTried) {
  CountingLoader loader({"libmx_absent_a.so", "libmx_absent_b.so.2"});
  for (int attempt = 1; attempt <= 2; ++attempt) {  // a failed load may be retried
    ExpectNoLibraryFound(loader, "libmx_absent_a.so, libmx_absent_b.so.2");
    EXPECT_FALSE(loader.Loaded());
    EXPECT_EQ(loader.Loads, attempt);
  }
}

}  // namespace
