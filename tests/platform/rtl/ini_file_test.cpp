#include "platform/rtl/ini_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"

namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ini-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/settings.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the file as UTF-8 (the test's texts are cp1250).
  void WriteRaw(const std::string& utf8) {
    std::ofstream(path_, std::ios::binary) << Cp1250ToUtf8(utf8);
  }
  std::string ReadBytes() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The file as cp1250 text.
  std::string ReadRaw() const { return Utf8ToCp1250(ReadBytes()); }
  // Runs a Python script with the file's path; returns what it printed.
  std::string Python(const std::string& script) {
    std::string file = dir_ + "/script.py";
    std::ofstream(file) << Cp1250ToUtf8(script);
    std::string out;
    FILE* p = popen(("python3 " + file + " " + path_).c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
    return out;
  }

  std::string dir_, path_;
};

// Reading a file people wrote: one fixture, a table of look-ups.
TEST_F(IniFileTest, ReadsSectionsKeysAndValuesByThePlatformsRules) {
  WriteRaw(
      "; comment\n"
      "orphan=before any section\n"
      "[Czech]\n"
      "name=Příliš žluťoučký kůň\n"
      "  Spaced Key  =   padded value   \n"
      "formula=a=b=c\n"
      "quoted=\"in quotes\"\n"
      "single='in single quotes'\n"
      "half=\"only at the start\n"
      "inner=say \"hi\" there\n"
      "empty=\n"
      "bare\n"
      "# hash comment=no\n"
      "dup=first\n"
      "DUP=second\n"
      "\n"
      "[Empty]\n"
      "\n"
      "[czech]\n"
      "later=hidden by the first section of the name\n"
      "[Numbers]\n"
      "hex=0x1F\n"
      "dollar=$10\n"
      "bad=12a\n"
      "yes=1\n"
      "no=0\n"
      "float=2.5\n");
  TIniFile ini(path_);
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  };
  const Case cases[] = {
      {"Czech", "name", "Příliš žluťoučký kůň"},
      {"CZECH", "NAME", "Příliš žluťoučký kůň"},
      {"Czech", "spaced key", "padded value"},
      {"Czech", "formula", "a=b=c"},
      {"Czech", "quoted", "in quotes"},
      {"Czech", "single", "in single quotes"},
      {"Czech", "half", "\"only at the start"},
      {"Czech", "inner", "say \"hi\" there"},
      {"Czech", "empty", ""},
      {"Czech", "bare", ""},
      {"Czech", "# hash comment", "<default>"},
      {"Czech", "dup", "first"},
      {"Czech", "later", "<default>"},
      {"Czech", "orphan", "<default>"},
      {"Empty", "anything", "<default>"},
      {"Missing", "name", "<default>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected)
        << c.section << "/" << c.key;

  EXPECT_EQ(ini.ReadInteger("Numbers", "hex", -1), 31);
  EXPECT_EQ(ini.ReadInteger("Numbers", "dollar", -1), 16);
  EXPECT_EQ(ini.ReadInteger("Numbers", "bad", -1), -1);
  EXPECT_TRUE(ini.ReadBool("Numbers", "yes", false));
  EXPECT_FALSE(ini.ReadBool("Numbers", "no", true));
  EXPECT_TRUE(ini.ReadBool("Numbers", "missing", true));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Numbers", "float", 0), 2.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Numbers", "bad", 7), 7);

  TStringList list;
  ini.ReadSections(&list);
  EXPECT_EQ(list.CommaText(), "Czech,Empty,Numbers");
  ini.ReadSection("czech", &list);
  EXPECT_EQ(list.Count(), 10);  // each key once, "dup" once
  EXPECT_EQ(list[0], "name");
  EXPECT_EQ(list[1], "Spaced Key");
  ini.ReadSectionValues("Numbers", &list);
  EXPECT_EQ(list[0], "hex=0x1F");
  EXPECT_FALSE(ini.SectionExists("Empty"));  // a section without keys
  EXPECT_TRUE(ini.SectionExists("numbers"));
  EXPECT_TRUE(ini.ValueExists("Czech", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("Czech", "nothing"));
}

// Writes change the line a read sees and keep everything else of the file.
TEST_F(IniFileTest, WritesKeepTheRestOfTheFile) {
  WriteRaw("; kept comment\r\n[A]\r\nx=1\r\nDup=one\r\ndup=two\r\n\r\n[B]\r\ny=2\r\n");
  TIniFile ini(path_);
  ini.WriteString("a", "DUP", "changed");
  ini.WriteString("A", "new", "v");
  ini.WriteString("C", "z", "3");
  ini.DeleteKey("B", "y");
  EXPECT_EQ(ReadRaw(),
            "; kept comment\r\n[A]\r\nx=1\r\nDup=changed\r\ndup=two\r\nnew=v\r\n\r\n[B]\r\n\r\n"
            "[C]\r\nz=3\r\n");
  ini.EraseSection("B");
  ini.EraseSection("a");
  EXPECT_EQ(ReadRaw(), "; kept comment\r\n[C]\r\nz=3\r\n");
}

// Each value written reads back byte for byte: every cp1250 byte, quotes,
// "=", blanks inside; line breaks never reach the file as line breaks.
TEST_F(IniFileTest, ValuesRoundTripAndCannotInjectLines) {
  std::string allBytes;
  for (int c = 1; c < 256; ++c)
    if (c != '\r' && c != '\n') allBytes += static_cast<char>(c);
  allBytes = "x" + allBytes + "x";  // no blanks at the ends
  const std::pair<std::string, std::string> values[] = {
      {"czech", "Žluťoučký kůň úpěl ďábelské ódy"},
      {"bytes", allBytes},
      {"equals", "a=b"},
      {"quoted", "\"\"abc\"\""},
      {"single", "''"},
  };
  {
    TIniFile ini(path_);
    for (const auto& [key, value] : values) ini.WriteString("Values", key, value);
    ini.WriteString("Values", "inject", "x\r\n[Evil]\nkey=1");
  }
  TIniFile again(path_);
  for (const auto& [key, value] : values) {
    std::string expected = value;
    if (key == "quoted") expected = "\"abc\"";  // one pair of quotes comes off
    if (key == "single") expected = "";
    EXPECT_EQ(again.ReadString("Values", key, "?"), expected) << key;
  }
  EXPECT_EQ(again.ReadString("Values", "inject", "?"), "x  [Evil] key=1");
  EXPECT_EQ(again.ReadString("Evil", "key", "none"), "none");
  EXPECT_TRUE(IsValidUtf8(ReadBytes()));
}

// What to write so that a value reads back unchanged: only values that the
// reader would trim or unquote get a pair of quotes more.
TEST_F(IniFileTest, QuotedValuesReadBackUnchanged) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},           {"", ""},
      {"\"abc\"", "\"\"abc\"\""}, {"'x'", "\"'x'\""},
      {"\"", "\"\"\""},            {"abc\"", "abc\""},
      {"\"abc", "\"abc"},           {"\"a'", "\"a'"},
      {" lead", "\" lead\""},       {"trail ", "\"trail \""},
      {"a = b ; c", "a = b ; c"}, {"Žluť", "Žluť"},
  };
  TIniFile ini(path_);
  for (const auto& [value, written] : cases) {
    EXPECT_EQ(IniQuotedValue(value), written) << value;
    ini.WriteString("S", "k", IniQuotedValue(value));
    EXPECT_EQ(TIniFile(path_).ReadString("S", "k", "?"), value) << value;
  }
}

// An update block writes all its changes at its end, in one go; one that is
// abandoned writes none.
TEST_F(IniFileTest, UpdateBlocksWriteAllOrNothing) {
  WriteRaw("[Old]\nkeep=1\ngone=2\n");
  {
    TIniFile ini(path_);
    ini.BeginUpdate();
    ini.WriteString("New", "a", "1");
    ini.BeginUpdate();
    ini.WriteString("New", "b", "2");
    ini.DeleteKey("Old", "gone");
    ini.EndUpdate();  // inner: nothing written yet
    EXPECT_EQ(ini.ReadString("New", "b", "?"), "2");
    EXPECT_EQ(ini.ReadString("Old", "gone", "none"), "none");
    EXPECT_EQ(ReadRaw(), "[Old]\nkeep=1\ngone=2\n");
    // Another writer meanwhile keeps its change.
    TIniFile(path_).WriteString("Other", "x", "y");
    ini.EraseSection("New");
    ini.WriteString("New", "c", "3");
    ini.EndUpdate();
  }
  EXPECT_EQ(ReadRaw(), "[Old]\nkeep=1\n\n[Other]\nx=y\n\n[New]\nc=3\n");
  {
    TIniFile ini(path_);
    ini.BeginUpdate();
    ini.WriteString("Old", "keep", "changed");
  }  // destroyed inside the block
  EXPECT_EQ(TIniFile(path_).ReadString("Old", "keep", "?"), "1");
}

// The file as another program reads it: Python's configparser sees the
// values we wrote, and what it writes reads back the same here.
TEST_F(IniFileTest, AgreesWithPythonConfigparserBothWays) {
  {
    TIniFile ini(path_);
    ini.WriteString("Česky", "text", "Příliš žluťoučký kůň");
    ini.WriteString("Česky", "formula", "x=1+2");
    ini.WriteString("Česky", "quoted", "say \"hi\"");
    ini.WriteString("Other", "empty", "");
  }
  std::string seen = Python(R"(
import configparser, sys
cp = configparser.ConfigParser(interpolation=None, strict=False)
cp.optionxform = str
cp.read(sys.argv[1], encoding='utf-8')
for s in cp.sections():
    for k, v in cp.items(s, raw=True):
        print(s + '|' + k + '|' + v)
)");
  EXPECT_EQ(Utf8ToCp1250(seen),
            "Česky|text|Příliš žluťoučký kůň\nČesky|formula|x=1+2\nČesky|quoted|say \"hi\"\n"
            "Other|empty|\n");

  fs::remove(path_);
  Python(R"(
import configparser, sys
cp = configparser.ConfigParser(interpolation=None)
cp.optionxform = str
cp['Nastavení'] = {'Jméno': 'Šárka Nováková', 'Path': r'C:\data\x.ini',
                   'Eq': 'a = b', 'Inner': 'it\'s "quoted" inside', 'Empty': ''}
cp['Prázdná'] = {}
with open(sys.argv[1], 'w', encoding='utf-8') as f:
    cp.write(f)
)");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("nastavení", "jméno", "?"), "Šárka Nováková");
  EXPECT_EQ(ini.ReadString("Nastavení", "Path", "?"), "C:\\data\\x.ini");
  EXPECT_EQ(ini.ReadString("Nastavení", "Eq", "?"), "a = b");
  EXPECT_EQ(ini.ReadString("Nastavení", "Inner", "?"), "it's \"quoted\" inside");
  EXPECT_EQ(ini.ReadString("Nastavení", "Empty", "?"), "");
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.Count(), 2);
  EXPECT_EQ(sections[1], "Prázdná");
}

// A writer killed at any moment leaves the old file or the new one, whole.
TEST_F(IniFileTest, AKilledWriterNeverLeavesHalfAFile) {
  auto content = [](int i) {
    return "[S]\nk=" + std::string(200000, static_cast<char>('a' + i % 26)) + "\n";
  };
  WriteRaw(content(0));
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TIniFile ini(path_);
      for (int i = 1; i < 1000; ++i)
        ini.WriteString("S", "k", std::string(200000, static_cast<char>('a' + i % 26)));
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + round * 2));
    kill(child, SIGKILL);
    int status;
    waitpid(child, &status, 0);
    std::string now = ReadRaw();
    bool whole = false;
    for (int i = 0; i < 26 && !whole; ++i) whole = now == content(i);
    ASSERT_TRUE(whole) << "round " << round << ": " << now.size() << " bytes";
  }
  // The next write clears what the killed writers left.
  TIniFile(path_).WriteString("S", "k", "done");
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// Two writers of one file, each with its own object, lose nothing.
TEST_F(IniFileTest, ConcurrentWritersKeepEachOthersKeys) {
  auto writer = [this](int id) {
    TIniFile ini(path_);
    for (int i = 0; i < 40; ++i)
      ini.WriteString("W", "w" + std::to_string(id) + "_" + std::to_string(i), "v");
  };
  std::thread a(writer, 1), b(writer, 2);
  a.join();
  b.join();
  TStringList keys;
  TIniFile(path_).ReadSection("W", &keys);
  EXPECT_EQ(keys.Count(), 80);
}

TEST_F(IniFileTest, KeepsPermissionsAndReportsUnwritableFiles) {
  WriteRaw("[A]\npassword=x\n");
  chmod(path_.c_str(), 0600);
  TIniFile(path_).WriteString("A", "password", "y");
  struct stat st {};
  stat(path_.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  TIniFile missing(dir_ + "/no/such/folder/x.ini");
  EXPECT_EQ(missing.ReadString("A", "b", "def"), "def");
  EXPECT_THROW(missing.WriteString("A", "b", "c"), EIniFileException);
}

// Another process's change is seen by an object that read the file before.
TEST_F(IniFileTest, ReadsSeeChangesMadeByOthers) {
  TIniFile reader(path_);
  EXPECT_EQ(reader.ReadString("A", "k", "none"), "none");
  TIniFile(path_).WriteString("A", "k", "one");
  EXPECT_EQ(reader.ReadString("A", "k", "none"), "one");
  WriteRaw("[A]\nk=two\n");
  EXPECT_EQ(reader.ReadString("A", "k", "none"), "two");
}

}  // namespace
