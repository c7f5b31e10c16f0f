#include "platform/rtl/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/export/external_tools.h"

namespace {

std::string Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SafeFile, SavedOverAFileKeepsItsPermissionsAndLinksStayLinks) {
  ScratchDir dir;
  const std::string p = dir.Path();
  struct Case {
    const char* what;
    std::string name;    // saved under this name
    std::string target;  // the file that gets the data
    std::string link;    // made as a link to `target` first ("" none)
    unsigned mode;       // of the target before
  };
  const Case cases[] = {
      {"a plain file, read-only for others", p + "plain.xls", p + "plain.xls", "", 0640},
      {"an absolute link", p + "abs.xls", p + "data/abs-target.xls", p + "data/abs-target.xls",
       0600},
      {"a relative link", p + "rel.xls", p + "data/rel-target.xls", "data/rel-target.xls", 0644},
  };
  std::filesystem::create_directory(p + "data");
  for (const Case& c : cases) {
    std::ofstream(c.target) << "old";
    chmod(c.target.c_str(), c.mode);
    if (!c.link.empty()) std::filesystem::create_symlink(c.link, c.name);
    WriteFileSafely(c.name, "new contents");
    EXPECT_EQ(Read(c.target), "new contents") << c.what;
    struct stat st;
    ASSERT_EQ(stat(c.target.c_str(), &st), 0) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
    if (!c.link.empty()) {
      EXPECT_TRUE(std::filesystem::is_symlink(c.name)) << c.what << ": still a link";
    }
  }
  // Nothing but the files themselves is left in the folders.
  EXPECT_EQ(dir.Listing(), "abs.xls data plain.xls rel.xls");
}

}  // namespace
