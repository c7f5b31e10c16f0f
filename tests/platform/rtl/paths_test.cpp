#include "platform/rtl/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/code_page.h"

namespace {

namespace fs = std::filesystem;

// Takes u8 literals, which are UTF-8 by definition, so names made this way do not depend on the
// encoding of plain literals.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A fresh folder with a few files in mixed case, made with the standard
// library (UTF-8 names), and the current directory set to it.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be a writable array, since mkdtemp puts the real name in place of the X characters.
    char templ[] = "/tmp/mx_paths_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    root_ = templ;
    fs::create_directories(root_ / "Obj05" / "Sub");
    fs::create_directories(root_ / "work");
    Write(root_ / "Tervan05.INI", "ini");
    Write(root_ / "Obj05" / "Cennab.PDF", "pdf");
    Write(root_ / fs::path(Utf8(u8"Příloha.txt")), "czech");
    // Saved before the change below, so that TearDown can return there.
    saved_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    // Leaves the folder before it is deleted, so the process is not left in a directory that no
    // longer exists.
    fs::current_path(saved_);
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is written by the time
  // this returns.
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  // The system path (cp1250) of a file in the folder.
  std::string Sys(const std::string& relative) const {
    // Only the root is converted here; the relative part must already be in cp1250.
    return SystemPath(root_.string()) + "/" + relative;
  }

  fs::path root_, saved_;
};

TEST_F(PathsTest, WindowsStylePathsMapToExistingNamesIgnoringCase) {
  const std::string r = root_.string();
  struct Case {
    std::string input, expected;
  };
  // Each part of a path is matched against the names on disk. From the first part that is missing,
  // the rest is kept as written with only the slashes turned. A drive prefix is dropped and a
  // trailing separator is kept.
  const Case cases[] = {
      {"..\\tervan05.ini", "../Tervan05.INI"},
      {"..\\obj05\\", "../Obj05/"},
      {"..\\OBJ05\\cennab.pdf", "../Obj05/Cennab.PDF"},
      {"..\\obj05\\new.pdf", "../Obj05/new.pdf"},  // not there: kept as written
      {"..\\missing\\Deeper\\x.TXT", "../missing/Deeper/x.TXT"},
      {"..\\příloha.TXT", "../" + Utf8(u8"Příloha.txt")},  // cp1250 in, UTF-8 out
      {".\\", "./"},
      {r + "\\obj05\\sub", r + "/Obj05/Sub"},
      {"C:" + r + "\\OBJ05", r + "/Obj05"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MapFilePath(c.input), c.expected) << c.input;
}

TEST_F(PathsTest, FileOperationsFindFilesInAnyCase) {
  EXPECT_TRUE(FileExists("..\\TERVAN05.ini"));
  EXPECT_TRUE(FileExists("..\\příloha.txt"));
  EXPECT_FALSE(FileExists("..\\obj05"));  // a folder, not a file
  EXPECT_TRUE(DirectoryExists("..\\obj05"));
  EXPECT_FALSE(DirectoryExists("..\\tervan05.ini"));
  // The fixture wrote the three letters "pdf" into this file.
  EXPECT_EQ(FileSize("../obj05/CENNAB.pdf"), 3);
  EXPECT_EQ(FileSize("../none"), -1);

  EXPECT_TRUE(ForceDirectories("..\\OBJ05\\a\\b\\"));
  EXPECT_TRUE(fs::is_directory(root_ / "Obj05" / "a" / "b"));
  EXPECT_FALSE(fs::exists(root_ / "OBJ05"));  // the existing folder was used

  EXPECT_TRUE(CreateDir("..\\new"));
  // The folder exists by now, and that counts as a failure.
  EXPECT_FALSE(CreateDir("..\\new"));
  EXPECT_TRUE(RemoveDir("..\\NEW"));

  // Rename: never over another file, but a change of case is allowed.
  Write(root_ / "other.txt", "other");
  // The target matches other.txt when case is ignored, so the rename is refused and both files
  // stay.
  EXPECT_FALSE(RenameFile("..\\tervan05.ini", "..\\OTHER.TXT"));
  EXPECT_TRUE(fs::exists(root_ / "other.txt"));
  // Ignoring case, both names mean Tervan05.INI. The source is looked up on disk, but the new name
  // must be taken as written, or nothing would change.
  EXPECT_TRUE(RenameFile("..\\tervan05.ini", "..\\tervan05.ini"));
  EXPECT_TRUE(fs::exists(root_ / "tervan05.ini"));
  EXPECT_TRUE(RenameFile("..\\tervan05.ini", "..\\renamed.ini"));
  EXPECT_TRUE(FileExists("..\\Renamed.INI"));

  EXPECT_TRUE(DeleteFile("..\\RENAMED.ini"));
  EXPECT_FALSE(fs::exists(root_ / "renamed.ini"));
  EXPECT_FALSE(DeleteFile("..\\renamed.ini"));
  // A folder is not deleted by DeleteFile, even when its name is found.
  EXPECT_FALSE(DeleteFile("..\\obj05"));
}

// Whether a folder can take a new file, asked with the system's (cp1250)
// spelling of a name the file system holds in UTF-8.
TEST_F(PathsTest, DirectoryWriteErrorFindsCzechFoldersAndSaysWhy) {
  fs::create_directories(root_ / fs::path(Utf8(u8"nabídky")));
  fs::create_directories(root_ / fs::path(Utf8(u8"jen čtení")));
  fs::permissions(root_ / fs::path(Utf8(u8"jen čtení")),
                  fs::perms::owner_read | fs::perms::owner_exec);
  // The expected result is 0 when the folder can take a file, otherwise the errno code that gives
  // the reason.
  const struct {
    std::string folder;
    int error;
  } cases[] = {
      {Sys("nabídky"), 0},
      {Sys("nabídky/"), 0},
      {"..\\NABÍDKY\\", 0},  // the platform's spelling, any case
      {Sys("chybí"), ENOENT},
      {Sys("chybí/nabídky"), ENOENT},
      {Sys("příloha.txt"), ENOTDIR},
      // Root may write where the rights say no.
      {Sys("jen čtení"), geteuid() == 0 ? 0 : EACCES},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryWriteError(c.folder), c.error) << c.folder;
  // Gives the owner full rights again before TearDown removes the tree.
  fs::permissions(root_ / fs::path(Utf8(u8"jen čtení")), fs::perms::owner_all);
}

TEST(PathTextTest, PartsOfFileNames) {
  EXPECT_EQ(ExtractFilePath("..\\obj05\\cennab.pdf"), "..\\obj05\\");
  EXPECT_EQ(ExtractFilePath("/a/b.c"), "/a/");
  // The drive colon ends the path part just as a slash does.
  EXPECT_EQ(ExtractFilePath("C:x"), "C:");
  EXPECT_EQ(ExtractFilePath("name"), "");
  EXPECT_EQ(ExtractFileName("..\\obj05\\cennab.pdf"), "cennab.pdf");
  EXPECT_EQ(ExtractFileName("/a/b/"), "");
  EXPECT_EQ(ExtractFileExt("..\\obj05\\cennab.PDF"), ".PDF");
  // A dot in a folder name does not start an extension; only the part after the last separator
  // counts.
  EXPECT_EQ(ExtractFileExt("dir.d/name"), "");
  EXPECT_EQ(ExtractFileExt("a.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("a/b.txt", ".ini"), "a/b.ini");
  EXPECT_EQ(ChangeFileExt("dir.d/name", ".ini"), "dir.d/name.ini");
  EXPECT_EQ(ChangeFileExt("a.txt", ""), "a");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("..\\x\\"), "..\\x\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/"), "/tmp");
  EXPECT_EQ(ExpandFileName("/a/b/../c/./d"), "/a/c/d");
  // A ".." at the root stays at the root, so the second one has no effect, and the trailing
  // separator survives.
  EXPECT_EQ(ExpandFileName("\\a\\..\\..\\b\\"), "/b/");
  EXPECT_EQ(ExpandFileName("x"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "x");
}

TEST(PathTextTest, ProgramAndTemporaryFolders) {
  const std::string dir = ProgramDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // This is the name of the test program itself, so renaming the build target means changing it
  // here too.
  EXPECT_EQ(ExtractFileName(ProgramFileName()), "tests_platform_rtl");
  EXPECT_TRUE(DirectoryExists(dir));

  const char* saved = std::getenv("TMPDIR");
  // Copied before setenv runs, since that may invalidate the pointer from getenv. The pointer is
  // still used below, but only to tell whether the variable was set.
  const std::string savedValue = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(GetTempDir(), "/var/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempDir(), "/tmp/");
  // If the variable was not set at the start, the unsetenv above has already restored that state.
  if (saved) setenv("TMPDIR", savedValue.c_str(), 1);
}

}  // namespace
