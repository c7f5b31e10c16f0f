/*
 * Pins how string lists split and join text, look up name=value lines, quote delimited text, sort,
 * report changes and convert files. Tests fill a list through one entry point, such as SetText or
 * SetCommaText, and compare a snapshot made by Lines. Several tests build on the state left by
 * their earlier steps, so the indexes and event counts they expect depend on the order of the
 * calls. TCountingList hooks into Changed to observe update blocks from inside the class.
 */
#include "platform/rtl/string_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/streams.h"

namespace {

// Copies the lines into a vector, so that a whole list is compared at once and a failure prints
// both sides.
std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

using V = std::vector<std::string>;

TEST(StringListTest, TextSplitsAtEveryLineBreakAndJoinsWithCrLf) {
  struct Case {
    std::string text;
    V lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n", {""}},
      {std::string("x\0y\nz", 5), {std::string("x\0y", 3), "z"}},
  };
  // A CR LF pair counts as one break, but LF CR as two, which is why "a\n\rb" has an empty line in
  // the middle. A break at the very end adds no further line. The case with a zero byte passes its
  // length, since a plain literal would end at that byte.
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << c.text;
  }
  TStringList list;
  list.SetText("a\nb\rc");
  // The last line gets a CR LF as well, although the text that was set had no break at its end.
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\n");
}

TEST(StringListTest, NamesAndValues) {
  TStringList list;
  list.SetText("Host=localhost\nport=3306\nplain\nEmpty=\nkey=a=b\nPORT=9");
  struct Case {
    const char* name;
    const char* value;
  };
  // Names match without regard to case and the first match wins, so PORT finds "port=3306" and not
  // the later "PORT=9". The value starts after the first equals sign, so "key=a=b" gives "a=b". A
  // line without a sign, an empty value and a missing name all read as "".
  const Case reads[] = {{"host", "localhost"}, {"PORT", "3306"}, {"plain", ""},
                        {"Empty", ""},         {"key", "a=b"},   {"missing", ""}};
  for (const Case& c : reads) EXPECT_EQ(list.Values(c.name), c.value) << c.name;
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.Names(4), "key");
  EXPECT_EQ(list.ValueFromIndex(4), "a=b");
  EXPECT_EQ(list.IndexOfName("KEY"), 4);

  // The whole line is rewritten, so the name takes the new spelling too: "port" becomes "Port".
  // The later "PORT=9" stays.
  list.SetValues("Port", "3307");   // replaces the first matching line
  list.SetValues("defaults", "x");  // appends
  list.SetValues("key", "");        // an empty value deletes the line
  EXPECT_EQ(Lines(list),
            (V{"Host=localhost", "Port=3307", "plain", "Empty=", "PORT=9", "defaults=x"}));

  // A sorted list keeps its order when a value changes.
  TStringList sorted;
  sorted.SetSorted(true);
  sorted.SetText("a=1\nb=2\nc=3");
  // SetStrings throws on a sorted list, as the collation test shows, but SetValues has to work on
  // one.
  sorted.SetValues("b", "9");
  sorted.SetValues("a", "x");
  EXPECT_EQ(Lines(sorted), (V{"a=x", "b=9", "c=3"}));
}

TEST(StringListTest, CommaTextQuotesWhatNeedsIt) {
  struct Case {
    V lines;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a b", "c,d", "say \"hi\"", ""}, "\"a b\",\"c,d\",\"say \"\"hi\"\"\","},
      {{"a", "", "b"}, "a,,b"},
  };
  for (const Case& c : cases) {
    TStringList list;
    for (const std::string& s : c.lines) list.Add(s);
    // A list with one empty line is written as two quotes, because an empty text already stands
    // for a list without lines. Beside other lines an empty one needs no quotes, as in "a,,b".
    EXPECT_EQ(list.CommaText(), c.text);
    TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(Lines(back), c.lines) << c.text;
  }
  struct Parse {
    std::string text;
    V lines;
  };
  const Parse parses[] = {
      {"  a , b ", {"a", "b"}}, {"a b", {"a", "b"}},  // a blank separates, too
      {"a,", {"a", ""}},        {",a", {"", "a"}},   {"\"x\"\"y\",z", {"x\"y", "z"}},
  };
  // These go one way only, since the list would write the same lines differently: "  a , b " would
  // come back as "a,b".
  for (const Parse& p : parses) {
    TStringList list;
    list.SetCommaText(p.text);
    EXPECT_EQ(Lines(list), p.lines) << p.text;
  }
  TStringList list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  list.SetDelimitedText("a;'b;c'");
  EXPECT_EQ(Lines(list), (V{"a", "b;c"}));
  EXPECT_EQ(list.DelimitedText(), "a;'b;c'");
}

TEST(StringListTest, SortedListsUseTheCzechCollation) {
  TStringList list;
  // The lines go in unsorted and SetSorted puts them in order. In Czech "č" follows "c" as a
  // letter of its own, and "ch" sorts after "h", so "chata" comes behind "hrad".
  for (const char* s : {"dům", "čert", "chata", "hrad", "zebra", "Žába", "cesta"}) list.Add(s);
  list.SetSorted(true);
  EXPECT_EQ(Lines(list), (V{"cesta", "čert", "dům", "hrad", "chata", "zebra", "Žába"}));
  EXPECT_EQ(list.IndexOf("ČERT"), 1);
  int index = -1;
  // When nothing matches, Find still sets the index to the place where the text would be inserted.
  EXPECT_FALSE(list.Find("ch", index));
  EXPECT_EQ(index, 4);  // before "chata"
  EXPECT_THROW(list.Insert(0, "x"), EListError);
  EXPECT_THROW(list.SetStrings(0, "x"), EListError);

  // Duplicates.
  EXPECT_EQ(list.Add("HRAD"), 3);  // dupIgnore: the existing line's index
  // "HRAD" equals "hrad" while case is ignored, so nothing was added.
  EXPECT_EQ(list.Count(), 7);
  list.SetDuplicates(dupAccept);
  list.Add("HRAD");
  EXPECT_EQ(list.Count(), 8);
  list.SetDuplicates(dupError);
  try {
    list.Add("zebra");
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  list.SetCaseSensitive(true);  // resorts: lower case first among equals
  // Both spellings are in the list since dupAccept. Only a case-sensitive search tells them apart.
  EXPECT_EQ(list.IndexOf("HRAD"), list.IndexOf("hrad") + 1);
}

TEST(StringListTest, CustomSortAndObjects) {
  TStringList list;
  TStringList marker;
  list.AddObject("b", &marker);
  list.AddTagged("ccc", 3);
  list.AddTagged("a", 42);
  // Orders by length: "ccc" against "a" gives 3 - 1 = 2, so "ccc" goes behind. "a" and "b" compare
  // as 0 and may stand either way round, so the checks below look lines up by text instead of by a
  // fixed index.
  list.CustomSort([](TStringList* l, int i, int j) {
    return static_cast<int>(l->Strings(i).size()) - static_cast<int>(l->Strings(j).size());
  });
  EXPECT_EQ(Lines(list).back(), "ccc");
  EXPECT_EQ(list.Tags(list.IndexOf("a")), 42);
  EXPECT_EQ(list.Objects(list.IndexOf("b")), &marker);
  EXPECT_EQ(list.IndexOfObject(&marker), list.IndexOf("b"));

  TStringList copy;
  copy.Assign(&list);
  EXPECT_TRUE(copy.Equals(&list));
  EXPECT_EQ(copy.Tags(copy.IndexOf("ccc")), 3);
  // With lines p, q, ccc the move gives q, ccc, p and the exchange gives ccc, q, p, so the order
  // differs from the source whichever way the tie fell.
  copy.Move(0, 2);
  copy.Exchange(0, 1);
  EXPECT_FALSE(copy.Equals(&list));
}

// Counts the change calls the way a statement list that rebuilds on change
// would see them.
class TCountingList : public TStringList {
 public:
  int rebuilds = 0;

 protected:
  // Counts only calls that come while no update block is open. The inherited method still has to
  // run for the normal change handling.
  void Changed() override {
    if (UpdateCount() == 0) ++rebuilds;
    TStringList::Changed();
  }
};

TEST(StringListTest, ChangeProtocolFiresOncePerUpdateBlock) {
  TCountingList list;
  int changes = 0;
  int changings = 0;
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  };
  list.OnChanging = [&](TObject*) { ++changings; };

  list.Add("a");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(changings, 1);

  list.SetText("x\ny\nz");  // one block
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(changings, 2);
  EXPECT_EQ(list.rebuilds, 2);

  // Blocks nest: the first EndUpdate lowers the count from 2 to 1 and stays silent, the second
  // reaches 0 and reports the Add and the Delete as one change.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("1");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  list.EndUpdate();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(list.rebuilds, 3);

  list.Clear();
  list.Clear();  // nothing to clear: no event
  EXPECT_EQ(changes, 4);
  list.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringListTest, FilesAreUtf8OutsideAndCp1250Inside) {
  char dir_template[] = "/tmp/string_list_testXXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  std::string dir = dir_template;
  std::string file = dir + "/list.txt";

  TStringList list;
  list.Add("Příliš žluťoučký kůň");
  list.Add("Name=Value");
  list.SaveToFile(file);
  std::ifstream in(file, std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  // In memory "ř" is the single cp1250 byte F8; in the file it is the UTF-8 pair C5 99. The bytes
  // are spelled out because a Czech literal here would itself be cp1250.
  EXPECT_EQ(raw.str(),
            "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD "
            "k\xC5\xAF\xC5\x88\r\nName=Value\r\n");

  TStringList back;
  back.LoadFromFile(file);
  EXPECT_EQ(Lines(back), Lines(list));

  // A file with a byte-order mark, and a file that is not UTF-8 (taken as
  // cp1250 bytes).
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBFk\xC5\xAF\xC5\x88\n";
  back.LoadFromFile(file);
  EXPECT_EQ(Lines(back), (V{"kůň"}));
  // The bytes F9 and F2 are "ů" and "ň" in cp1250 but do not form valid UTF-8. The temporary
  // ofstream closes at the end of the statement, so the file is complete before it is loaded.
  std::ofstream(file, std::ios::binary) << "k\xF9\xF2\n";
  back.LoadFromFile(file);
  EXPECT_EQ(Lines(back), (V{"kůň"}));

  EXPECT_THROW(back.LoadFromFile(dir + "/missing.txt"), EFOpenError);
  // rmdir removes only an empty folder, so the file goes first.
  unlink(file.c_str());
  rmdir(dir.c_str());
}

TEST(StringListTest, StreamsCarryTheBytesFromThePosition) {
  TStringStream stream("skip|one\r\ntwo");
  // Loading starts behind the five bytes of "skip|", so the prefix must not show up in the first
  // line.
  stream.SetPosition(5);
  TStringList list;
  list.LoadFromStream(&stream);
  EXPECT_EQ(Lines(list), (V{"one", "two"}));
  TStringStream out;
  list.SaveToStream(&out);
  EXPECT_EQ(out.DataString(), "one\r\ntwo\r\n");
}

}  // namespace
