/*
 * Checks that memory, string and file streams share one behaviour for seeking, reading, writing
 * and resizing, then pins what is special to single kinds. The shared test drives the three
 * through TStream pointers. ReadAll turns whatever lies behind the current position into a string,
 * so the position left by one step decides what the next one sees. StreamFileTest gives a test its
 * own temporary folder and removes it afterwards.
 */
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Reads from the current position, not from the start, and leaves the stream at its end; callers
// seek first. With nothing left it returns "" without calling ReadBuffer.
std::string ReadAll(TStream& s) {
  std::string out(static_cast<std::size_t>(s.Size() - s.Position()), '\0');
  if (!out.empty()) s.ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
  return out;
}

class StreamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/streams_testXXXXXX";
    // mkdtemp writes the final name over the X characters, so the template has to be a writable
    // array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string dir_;
};

// The same seek and read-back behaviour from every kind of stream.
TEST_F(StreamFileTest, SeekAndReadBackOnEveryStream) {
  auto memory = std::make_unique<TMemoryStream>();
  auto text = std::make_unique<TStringStream>();
  auto file = std::make_unique<TFileStream>(dir_ + "/f.bin", fmCreate | fmShareExclusive);
  for (TStream* s : {static_cast<TStream*>(memory.get()), static_cast<TStream*>(text.get()),
                     static_cast<TStream*>(file.get())}) {
    SCOPED_TRACE(s->ClassName());
    s->WriteBuffer("hello world", 11);
    EXPECT_EQ(s->Size(), 11);
    EXPECT_EQ(s->Position(), 11);
    EXPECT_EQ(s->Seek(-5, soFromCurrent), 6);
    EXPECT_EQ(ReadAll(*s), "world");
    EXPECT_EQ(s->Seek(-11, soFromEnd), 0);
    char c;
    ASSERT_EQ(s->Read(&c, 1), 1);
    EXPECT_EQ(c, 'h');
    s->Seek(-1, soFromCurrent);  // the tokenizer's step back
    ASSERT_EQ(s->Read(&c, 1), 1);
    EXPECT_EQ(c, 'h');
    s->SetPosition(6);
    s->WriteBuffer("W", 1);  // overwrites in place, the rest stays
    s->SetPosition(0);
    EXPECT_EQ(ReadAll(*s), "hello World");
    EXPECT_EQ(s->Read(&c, 1), 0);  // at the end
    EXPECT_THROW(s->ReadBuffer(&c, 1), EReadError);
    // Cutting to 5 bytes happens while the position is still 11, so the test seeks to 0 before it
    // reads back.
    s->SetSize(5);
    EXPECT_EQ(s->Size(), 5);
    s->SetPosition(0);
    EXPECT_EQ(ReadAll(*s), "hello");
  }
}

TEST(MemoryStreamTest, MemoryBlockAndGaps) {
  TMemoryStream s;
  EXPECT_EQ(s.Memory(), nullptr);
  // A memory stream accepts a position past its end: the position is 4 while the size is still 0,
  // and the one-byte write makes the size 5.
  s.Seek(4, soFromBeginning);
  s.WriteBuffer("x", 1);  // past the end: the gap reads as zeros
  ASSERT_EQ(s.Size(), 5);
  EXPECT_EQ(std::memcmp(s.Memory(), "\0\0\0\0x", 5), 0);
  s.Seek(-10, soFromCurrent);  // before the start: nothing to read
  char c;
  EXPECT_EQ(s.Read(&c, 1), 0);
  s.Clear();
  EXPECT_EQ(s.Memory(), nullptr);
  EXPECT_EQ(s.Size(), 0);
  EXPECT_THROW(s.SetSize(MaxStreamSize + 1), EStreamError);
}

TEST(StringStreamTest, SeekIsClippedAndTextCanBeReadInChunks) {
  TStringStream s("abcdef");
  // A string stream keeps the position within the text: 0 - 3 becomes 0, and 0 + 10 becomes 6, the
  // length.
  EXPECT_EQ(s.Seek(-3, soFromBeginning), 0);
  EXPECT_EQ(s.Seek(10, soFromCurrent), 6);
  s.SetPosition(2);
  EXPECT_EQ(s.ReadString(3), "cde");
  // Only one character is left at position 5, so the result is shorter than asked for. The
  // position is then 6 and WriteString appends.
  EXPECT_EQ(s.ReadString(3), "f");
  s.WriteString("gh");
  EXPECT_EQ(s.DataString(), "abcdefgh");
}

TEST_F(StreamFileTest, CopyFromAndFileRoundTrip) {
  TStringStream source(std::string(100000, 'z') + "end");
  TMemoryStream memory;
  EXPECT_EQ(memory.CopyFrom(&source, 0), 100003);  // 0: all of it, from the start
  source.SetPosition(100000);
  TStringStream tail;
  EXPECT_EQ(tail.CopyFrom(&source, 3), 3);
  EXPECT_EQ(tail.DataString(), "end");
  // The source already stands at its end, and an explicit count that cannot be met throws instead
  // of copying less.
  EXPECT_THROW(tail.CopyFrom(&source, 1), EReadError);

  std::string path = dir_ + "/copy.bin";
  memory.SaveToFile(path);
  TMemoryStream loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(loaded.Size(), 100003);
  EXPECT_EQ(loaded.Position(), 0);
  EXPECT_EQ(std::memcmp(static_cast<char*>(loaded.Memory()) + 100000, "end", 3), 0);

  TFileStream reader(path, fmOpenRead | fmShareDenyNone);
  EXPECT_EQ(reader.Size(), 100003);
  EXPECT_EQ(reader.Write("x", 1), 0);  // opened for reading only
}

TEST_F(StreamFileTest, FileErrorsUseThePlatformMessages) {
  std::string missing = dir_ + "/missing.txt";
  try {
    TFileStream f(missing, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + missing);
  }
  EXPECT_THROW(TFileStream(dir_, fmOpenRead), EFOpenError);  // a folder
  std::string bad = dir_ + "/no/such/folder/x.txt";
  try {
    TFileStream f(bad, fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + bad);
  }
}

}  // namespace
