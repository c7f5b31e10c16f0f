// The skin file reader over archives made by Info-ZIP zip and Python's
// zipfile: every kind of item, stored and deflated entries (stored, fixed
// and dynamic deflate blocks), password-protected entries, and damaged
// files, which must fail with the reader's message and never read outside
// the data.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/gui/bitmap.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "tests/export/external_tools.h"
#include "tests/ui/skin/memory_archive.h"
#include "tests/ui/skin/skin_builder.h"
#include "ui/skin/skin_archive.h"
#include "ui/skin/skin_file_reader.h"

namespace {

// A small picture with a pattern, as a BMP file.
TBitmap SamplePicture(int w, int h) {
  TBitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(x * 9, y * 13, (x ^ y) * 5));
  return b;
}

// The items every well-formed test skin carries. A large picture makes the
// deflate encoder choose dynamic codes; without it the data is small
// enough for fixed codes.
SkinItems StandardItems(bool largePicture) {
  SkinItems items;
  items.Int("SKIN2_TITLEBARBUTTONPOSX", -3)
      .Int("SKIN2_FORMCOLOR", 0x00C0FFEE)
      .Byte("SKIN2_BUTTONTRANS", 1)
      .Byte("SKIN2_TITLEFIVESECT", 0)
      .Text("SKIN2_NOTE", "Zelená louka")
      .Record("SKIN2_FUTUREKIND", 9, {1, 2, 3})  // a kind the reader passes over
      .Int("SKIN2_FORMCOLOR", 0x111111)          // a second item of a name: lookups see the first
      .Picture("SKIN2_BUTTON", SamplePicture(3, 2).SaveToBytes())
      .EndName("SKIN2_ENDRECORD");
  if (largePicture) items.Picture("SKIN2_TITLEBAR1", SamplePicture(300, 40).SaveToBytes());
  return items;
}

void ExpectStandardItems(const Tsk2SkinFileReader& r) {
  ASSERT_TRUE(r.Loaded());
  EXPECT_EQ(r.GetInteger("SKIN2_TITLEBARBUTTONPOSX"), -3);
  EXPECT_EQ(r.GetInteger("skin2_titlebarbuttonposx"), -3);  // names ignore letter case
  EXPECT_EQ(r.GetInteger("SKIN2_FORMCOLOR"), 0x00C0FFEE);
  EXPECT_TRUE(r.GetBool("SKIN2_BUTTONTRANS"));
  EXPECT_FALSE(r.GetBool("SKIN2_TITLEFIVESECT"));
  EXPECT_EQ(r.GetString("SKIN2_NOTE"), "Zelená louka");
  // Missing items, the end record's item and a name of another kind.
  EXPECT_EQ(r.GetInteger("SKIN2_MISSING"), -1);
  EXPECT_EQ(r.GetInteger("SKIN2_ENDRECORD"), -1);
  EXPECT_EQ(r.GetInteger("SKIN2_BUTTONTRANS"), -1);
  EXPECT_FALSE(r.GetBool("SKIN2_MISSING"));
  EXPECT_EQ(r.GetBitmap("SKIN2_MISSING"), nullptr);
  const TBitmap* picture = r.GetBitmap("skin2_button");
  ASSERT_NE(picture, nullptr);
  const TBitmap want = SamplePicture(3, 2);
  ASSERT_EQ(picture->GetWidth(), 3);
  ASSERT_EQ(picture->GetHeight(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) ASSERT_EQ(picture->GetPixel(x, y), want.GetPixel(x, y));
}

std::string Load(const std::string& file, const std::string& password, Tsk2SkinFileReader& r) {
  try {
    r.LoadFromFile(file, password);
    return "";
  } catch (const ESkinFileError& e) {
    return e.Message();
  }
}

}  // namespace

TEST(SkinFileReader, ArchivesOfZipAndPythonLoadEveryKindOfItem) {
  ScratchDir dir;
  const std::string small = dir.Path() + "small.dat", large = dir.Path() + "large.dat";
  WriteFileBytes(small, StandardItems(false).Build());
  WriteFileBytes(large, StandardItems(true).Build());

  struct Case {
    std::string name;
    std::string items;
    std::string zipOptions;  // Info-ZIP; empty: Python
    bool pythonDeflated = false;
    int pythonLevel = 0;
    std::string password;
    int blockType = -1;  // the first deflate block's type, -1: not checked
  };
  const std::vector<Case> cases = {
      {"zip deflated, fixed codes", small, "-9", false, 0, "", 1},
      {"zip deflated, dynamic codes", large, "-9", false, 0, "", 2},
      {"zip stored", small, "-0", false, 0, "", -1},
      {"zip -e deflated", large, "-9 -P 'síla hesla'", false, 0, "síla hesla", -1},
      {"zip -e stored", small, "-0 -P heslo", false, 0, "heslo", -1},
      {"python stored blocks", large, "", true, 0, "", 0},
      {"python fixed codes", small, "", true, 9, "", 1},
      {"python dynamic codes", large, "", true, 9, "", 2},
      {"python stored", small, "", false, 0, "", -1},
  };

  PythonZip python;
  std::vector<std::string> archives;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string archive = dir.Path() + "case" + std::to_string(i) + ".sk2";
    archives.push_back(archive);
    if (!cases[i].zipOptions.empty())
      ASSERT_EQ(ZipWithInfoZip(cases[i].items, archive, cases[i].zipOptions), 0) << cases[i].name;
    else
      python.Archive(cases[i].items, archive, "SKINDATA.SK2", cases[i].pythonDeflated,
                     cases[i].pythonLevel);
  }
  std::string error;
  ASSERT_TRUE(python.Run(dir.Path(), error)) << error;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    MarkAsSkin(archives[i]);
    const Bytes bytes = ReadFileBytes(archives[i]);
    if (cases[i].blockType >= 0) {
      EXPECT_EQ(FirstBlockType(bytes), cases[i].blockType);
    }
    Tsk2SkinFileReader reader;
    EXPECT_EQ(Load(archives[i], cases[i].password, reader), "");
    ExpectStandardItems(reader);
    if (cases[i].items == large) {
      EXPECT_NE(reader.GetBitmap("SKIN2_TITLEBAR1"), nullptr);
    }
  }
}

// An encrypted entry with no password or a wrong one is no error: the
// reader stays empty. (A wrong password passes the one check byte by chance
// once in 256 tries; the test asks Python for one that it refuses.)
TEST(SkinFileReader, WrongOrMissingPasswordLeavesTheReaderEmpty) {
  ScratchDir dir;
  const std::string items = dir.Path() + "items.dat", archive = dir.Path() + "locked.sk2";
  WriteFileBytes(items, StandardItems(false).Build());
  ASSERT_EQ(ZipWithInfoZip(items, archive, "-P tajne"), 0);
  PythonZip python;
  std::vector<std::pair<std::string, int>> candidates;
  for (const char* p : {"spatne", "Tajne", "tajne ", "x", "heslo", "12345"})
    candidates.push_back({p, python.ProbePassword(archive, p)});
  const int right = python.ProbePassword(archive, "tajne");
  std::string error;
  ASSERT_TRUE(python.Run(dir.Path(), error)) << error;
  ASSERT_TRUE(python.Accepted(right));
  MarkAsSkin(archive);

  std::vector<std::string> refused = {""};
  for (const auto& [password, probe] : candidates)
    if (!python.Accepted(probe)) refused.push_back(password);
  ASSERT_GE(refused.size(), 2u);
  for (const std::string& password : refused) {
    SCOPED_TRACE("'" + password + "'");
    Tsk2SkinFileReader reader;
    EXPECT_EQ(Load(archive, password, reader), "");
    EXPECT_FALSE(reader.Loaded());
    EXPECT_EQ(reader.GetInteger("SKIN2_TITLEBARBUTTONPOSX"), -1);
    EXPECT_EQ(ExtractZipEntry(archive, "SKINDATA.SK2", dir.Path() + "out", password),
              zeBadPassword);
  }
  Tsk2SkinFileReader reader(archive, "tajne");
  ExpectStandardItems(reader);

  // zip sets flag bit 3, so the check byte is the time's high byte. Without
  // the bit it is the CRC's high byte (the CRC itself is not examined).
  Bytes a = ReadFileBytes(archive);
  const std::size_t entry = GetU32(a, a.size() - 22 + 16);
  ASSERT_TRUE(a[entry + 8] & 8);
  a[entry + 8] &= static_cast<std::uint8_t>(~8);
  const std::uint8_t timeHigh = a[entry + 13];
  const std::string crcArchive = dir.Path() + "crc.sk2";
  for (int high : {static_cast<int>(timeHigh), timeHigh ^ 0x5A}) {
    a[entry + 19] = static_cast<std::uint8_t>(high);
    WriteFileBytes(crcArchive, a);
    Tsk2SkinFileReader byCrc;
    EXPECT_EQ(Load(crcArchive, "tajne", byCrc), "");
    EXPECT_EQ(byCrc.Loaded(), high == timeHigh);
  }
}

// A skin file, and the file its data is unpacked to, in a folder with
// Czech letters given in the system's spelling: found under their UTF-8
// names on disk.
TEST(SkinFileReader, FilesInAFolderWithCzechLetters) {
  ScratchDir dir;
  const Bytes items = StandardItems(false).Build();
  const std::string source = dir.Path() + "items.dat", archive = dir.Path() + "a.sk2";
  WriteFileBytes(source, items);
  ASSERT_EQ(ZipWithInfoZip(source, archive, "-9"), 0);
  MarkAsSkin(archive);
  const std::string folder = dir.Path() + "vzhled Žluťák/";  // cp1250
  ASSERT_TRUE(ForceDirectories(folder));
  std::filesystem::rename(archive, Cp1250ToUtf8(folder + "zelená louka.sk2"));
  Tsk2SkinFileReader reader;
  EXPECT_EQ(Load(folder + "zelená louka.sk2", "", reader), "");
  ExpectStandardItems(reader);
  EXPECT_EQ(ExtractZipEntry(folder + "zelená louka.sk2", "skindata.sk2", folder + "vybalená data",
                            ""),
            zeExtracted);
  EXPECT_EQ(ReadFileBytes(Cp1250ToUtf8(folder + "vybalená data")), items);
}

TEST(SkinFileReader, ExtractZipEntryWritesTheEntryOnlyWhenExtracted) {
  ScratchDir dir;
  const Bytes items = StandardItems(true).Build();
  const std::string source = dir.Path() + "items.dat", archive = dir.Path() + "a.sk2";
  WriteFileBytes(source, items);
  ASSERT_EQ(ZipWithInfoZip(source, archive, "-6"), 0);
  MarkAsSkin(archive);
  const std::string target = dir.Path() + "target";
  EXPECT_EQ(ExtractZipEntry(archive, "skindata.sk2", target, ""), zeExtracted);
  EXPECT_EQ(ReadFileBytes(target), items);
  EXPECT_EQ(ExtractZipEntry(archive, "OTHER.SK2", dir.Path() + "none", ""), zeFailed);
  EXPECT_EQ(ExtractZipEntry(dir.Path() + "missing.sk2", "SKINDATA.SK2", dir.Path() + "none", ""),
            zeFailed);
  EXPECT_FALSE(std::ifstream(dir.Path() + "none").good());
}

namespace {

// Damage done to a well-formed skin: to its item data before archiving, or
// to the archive's bytes after.
struct Damage {
  std::string name;
  std::function<void(Bytes&)> items;    // may be null
  std::function<void(Bytes&)> archive;  // may be null
  std::string entryName;
  std::string comment;
  bool markAsSkin;
  Damage(std::string name, std::function<void(Bytes&)> items,
         std::function<void(Bytes&)> archive = nullptr, std::string entryName = "SKINDATA.SK2",
         std::string comment = "", bool markAsSkin = true)
      : name(std::move(name)),
        items(std::move(items)),
        archive(std::move(archive)),
        entryName(std::move(entryName)),
        comment(std::move(comment)),
        markAsSkin(markAsSkin) {}
};

// Offsets in the archive made for the damage cases (a stored entry made by
// Python, so that the item data lies in the archive as it is).
std::size_t EndRecord(const Bytes& a) { return a.size() - 22; }
std::size_t Directory(const Bytes& a) { return GetU32(a, EndRecord(a) + 16); }
std::size_t EntryData(const Bytes& a) { return 30 + GetU16(a, 26) + GetU16(a, 28); }

// Replaces the stored entry's data by `deflate` and marks it deflated.
void PutDeflateStream(Bytes& a, const Bytes& deflate) {
  const std::size_t data = EntryData(a);
  const std::size_t oldSize = GetU32(a, 18);
  const std::ptrdiff_t shift =
      static_cast<std::ptrdiff_t>(deflate.size()) - static_cast<std::ptrdiff_t>(oldSize);
  Bytes out(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(data));
  out.insert(out.end(), deflate.begin(), deflate.end());
  out.insert(out.end(), a.begin() + static_cast<std::ptrdiff_t>(data + oldSize), a.end());
  out[8] = 8;
  PutU32(out, 18, static_cast<std::uint32_t>(deflate.size()));
  const std::size_t directory = Directory(a) + shift;
  out[directory + 10] = 8;
  PutU32(out, directory + 20, static_cast<std::uint32_t>(deflate.size()));
  PutU32(out, EndRecord(out) + 16, static_cast<std::uint32_t>(directory));
  a = out;
}

}  // namespace

TEST(SkinFileReader, DamagedFilesFailWithTheReadersMessage) {
  const std::string message = "Failed to read skin file!";
  SkinItems base = StandardItems(false);
  const std::size_t first = base.RecordOffset(0), second = base.RecordOffset(1);
  const std::vector<Damage> cases = {
      {"no skin signature", nullptr, nullptr, "SKINDATA.SK2", "", false},
      {"no SKINDATA.SK2 entry", nullptr, nullptr, "OTHER.SK2"},
      {"an archive comment", nullptr, nullptr, "SKINDATA.SK2", "made by hand"},
      {"a byte after the end record", nullptr, [](Bytes& a) { a.push_back(0); }},
      {"the directory beyond the end record", nullptr,
       [](Bytes& a) { PutU32(a, EndRecord(a) + 16, static_cast<std::uint32_t>(a.size())); }},
      {"a directory entry cut by the end record", nullptr,
       [](Bytes& a) {
         PutU32(a, EndRecord(a) + 16, static_cast<std::uint32_t>(EndRecord(a) - 20));
       }},
      {"a name running past the directory", nullptr, [](Bytes& a) { a[Directory(a) + 28] = 0xFF; }},
      {"the local header beyond the file", nullptr,
       [](Bytes& a) { PutU32(a, Directory(a) + 42, 0xFFFFFF00u); }},
      {"a local extra field longer than the file", nullptr,
       [](Bytes& a) {
         a[28] = 0xFF;
         a[29] = 0xFF;
       }},
      {"a stored size beyond the file", nullptr,
       [](Bytes& a) { PutU32(a, Directory(a) + 20, 0x7FFFFFFF); }},
      {"a deflate block of the reserved type", nullptr,
       [](Bytes& a) {
         PutDeflateStream(a, DeflateBits().Bits(1, 1).Bits(3, 2).Bits(0, 13).Finish());
       }},
      {"a deflate stream ending before its final block", nullptr,
       [](Bytes& a) {
         PutDeflateStream(a, DeflateBits().Bits(0, 1).Bits(1, 2).FixedLiteral('A').Finish());
       }},
      {"a back-reference before the start of the data", nullptr,
       [](Bytes& a) {
         // 'A', then 3 bytes from 5 back: only one byte exists.
         PutDeflateStream(a, DeflateBits()
                                 .Bits(1, 1)
                                 .Bits(1, 2)
                                 .FixedLiteral('A')
                                 .FixedLiteral(257)
                                 .FixedDistance(4)
                                 .Bits(0, 1)
                                 .FixedLiteral(256)
                                 .Finish());
       }},
      {"dynamic codes with too many length codes", nullptr,
       [](Bytes& a) {
         PutDeflateStream(a, DeflateBits().Bits(1, 1).Bits(2, 2).Bits(31, 5).Bits(0, 24).Finish());
       }},
      {"item data shorter than its header", [](Bytes& d) { d.resize(15); }},
      {"a header length below 24", [](Bytes& d) { PutU32(d, 12, 23); }},
      {"a header length beyond the data", [](Bytes& d) { PutU32(d, 12, 100000); }},
      {"the first record beyond the data",
       [](Bytes& d) { PutU32(d, 20, static_cast<std::uint32_t>(d.size() - 76)); }},
      {"item data beyond the end",
       [=](Bytes& d) { PutU32(d, first + 65, static_cast<std::uint32_t>(d.size() - 2)); }},
      {"an item size beyond the end", [=](Bytes& d) { PutU32(d, second + 69, 0xFFFFFFF0u); }},
      {"an integer of 3 bytes", [=](Bytes& d) { PutU32(d, first + 69, 3); }},
      {"a byte item of 2 bytes", [=](Bytes& d) { PutU32(d, base.RecordOffset(2) + 69, 2); }},
      {"a record pointing to itself",
       [=](Bytes& d) { PutU32(d, second + 73, static_cast<std::uint32_t>(second)); }},
      {"a chain back to its first record",
       [=](Bytes& d) { PutU32(d, second + 73, static_cast<std::uint32_t>(first)); }},
      {"a next record beyond the data", [=](Bytes& d) { PutU32(d, first + 73, 0xFFFFFFFFu); }},
      {"a picture whose height is the most negative number",
       [=](Bytes& d) { PutU32(d, GetU32(d, base.RecordOffset(7) + 65) + 22, 0x80000000u); }},
      {"a picture that is no picture",
       [=](Bytes& d) { d[GetU32(d, base.RecordOffset(7) + 65)] = 'X'; }},
  };
  ScratchDir dir;
  PythonZip python;
  std::vector<std::string> archives;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Bytes items = base.Build();
    if (cases[i].items) cases[i].items(items);
    const std::string input = dir.Path() + "items" + std::to_string(i);
    WriteFileBytes(input, items);
    archives.push_back(dir.Path() + "damaged" + std::to_string(i) + ".sk2");
    python.Archive(input, archives.back(), cases[i].entryName, false, 0, cases[i].comment);
  }
  std::string error;
  ASSERT_TRUE(python.Run(dir.Path(), error)) << error;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].markAsSkin) MarkAsSkin(archives[i]);
    if (cases[i].archive) {
      Bytes a = ReadFileBytes(archives[i]);
      cases[i].archive(a);
      WriteFileBytes(archives[i], a);
    }
    Tsk2SkinFileReader reader;
    EXPECT_EQ(Load(archives[i], "", reader), message);
    EXPECT_FALSE(reader.Loaded());
    EXPECT_EQ(reader.GetInteger("SKIN2_TITLEBARBUTTONPOSX"), -1);
  }
  Tsk2SkinFileReader reader;
  EXPECT_EQ(Load(dir.Path() + "no such file.sk2", "", reader), message);
  EXPECT_EQ(Load(dir.Path(), "", reader), message);  // a folder
}

// A small run-length coded picture claiming a large size, as a BMP file:
// its only code ends the picture at once.
Bytes ClaimingPicture(std::uint32_t side) {
  Bytes b(14 + 40 + 8, 0);
  b[0] = 'B';
  b[1] = 'M';
  b.insert(b.end(), {0, 1});  // end of picture
  PutU32(b, 2, static_cast<std::uint32_t>(b.size()));
  PutU32(b, 10, 14 + 40 + 8);
  PutU32(b, 14, 40);
  PutU32(b, 18, side);
  PutU32(b, 22, side);
  b[26] = 1;                  // planes
  b[28] = 8;                  // bits per pixel
  PutU32(b, 30, 1);           // RLE8
  PutU32(b, 34, 2);           // the coded size
  PutU32(b, 46, 2);           // two colours
  PutU32(b, 58, 0x00FFFFFF);  // the second one white
  return b;
}

// Many records pointing at one small picture that claims a large size: the
// reader's pictures together stay within its budget, and a file beyond it
// fails instead of holding gigabytes.
TEST(SkinFileReader, PicturesStayWithinTheReadersBudget) {
  struct Case {
    std::uint32_t side;
    int records;
    bool loads;
  } cases[] = {{1024, 20, true}, {4096, 200, false}, {8192, 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    SkinItems items;
    items.Picture("P0", ClaimingPicture(c.side));
    for (int i = 1; i < c.records; ++i) items.Record("P" + std::to_string(i), 0, {});
    items.EndName("END");
    Bytes data = items.Build();
    const std::size_t first = items.RecordOffset(0);
    for (int i = 1; i < c.records; ++i) {
      PutU32(data, items.RecordOffset(i) + 65, GetU32(data, first + 65));
      PutU32(data, items.RecordOffset(i) + 69, GetU32(data, first + 69));
    }
    const Bytes archive = MemorySkinArchive(data.data(), data.size(), 0, data.size());
    Tsk2SkinFileReader reader;
    try {
      reader.LoadFromData(archive.data(), archive.size(), "");
      EXPECT_TRUE(c.loads);
      ASSERT_NE(reader.GetBitmap("P19"), nullptr);
      EXPECT_EQ(reader.GetBitmap("P19")->GetWidth(), static_cast<int>(c.side));
    } catch (const ESkinFileError& e) {
      EXPECT_FALSE(c.loads);
      EXPECT_EQ(e.Message(), "Failed to read skin file!");
      EXPECT_FALSE(reader.Loaded());
    }
  }
}

TEST(SkinFileReader, ChainsEndAtTheRecordWithoutSuccessorAndCrcIsNotExamined) {
  ScratchDir dir;
  // Three records, the third without a successor: two items.
  SkinItems three;
  three.Int("A", 1).Int("B", 2).EndName("C");
  const std::string input = dir.Path() + "three", archive = dir.Path() + "three.sk2";
  WriteFileBytes(input, three.Build());
  ASSERT_EQ(ZipWithInfoZip(input, archive, "-9"), 0);
  MarkAsSkin(archive);
  // A CRC-32 that does not match the data is accepted.
  Bytes a = ReadFileBytes(archive);
  PutU32(a, 14, GetU32(a, 14) ^ 0x00FF00FFu);
  PutU32(a, GetU32(a, a.size() - 22 + 16) + 16, 0x12345678u);
  WriteFileBytes(archive, a);
  Tsk2SkinFileReader reader(archive, "");
  ASSERT_TRUE(reader.Loaded());
  EXPECT_EQ(reader.GetInteger("A"), 1);
  EXPECT_EQ(reader.GetInteger("B"), 2);
  EXPECT_EQ(reader.GetInteger("C"), -1);
}
