#include "net/base64_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "tests/export/external_tools.h"

namespace {

// Codes `data` through the encoding filter in writes of the given sizes
// (cycled), then finishes.
std::string Encode(const std::string& data, std::vector<size_t> pieces = {1u << 30}) {
  TStringStream out;
  TBase64EncodingStream encoder(&out);
  size_t p = 0, k = 0;
  while (p < data.size()) {
    const size_t n = std::min(pieces[k++ % pieces.size()], data.size() - p);
    encoder.Write(data.data() + p, static_cast<int32_t>(n));
    p += n;
  }
  encoder.Finish();
  return out.DataString();
}

std::string Decode(const std::string& text, std::vector<size_t> pieces = {1u << 30}) {
  TStringStream out;
  TBase64DecodingStream decoder(&out);
  size_t p = 0, k = 0;
  while (p < text.size()) {
    const size_t n = std::min(pieces[k++ % pieces.size()], text.size() - p);
    decoder.Write(text.data() + p, static_cast<int32_t>(n));
    p += n;
  }
  return out.DataString();
}

std::string RandomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// A target that fails once it holds `limit` bytes.
class FailingStream : public TStringStream {
 public:
  explicit FailingStream(size_t limit) : limit_(limit) {}
  int32_t Write(const void* Buffer, int32_t Count) override {
    if (DataString().size() + static_cast<size_t>(Count) > limit_) return 0;
    return TStringStream::Write(Buffer, Count);
  }

 private:
  size_t limit_;
};

}  // namespace

TEST(Base64Stream, EncodesGroupsFillAndLines) {
  std::string Line;  // 57 "a" bytes: 76 characters
  for (int i = 0; i < 19; ++i) Line += "YWFh";
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"M", "TQ=="},
      {"Ma", "TWE="},
      {"Man", "TWFu"},
      {"\xff\xfe\xfd", "//79"},
      {std::string(57, 'a'), Line + "\r\n"},      // one full line
      {std::string(58, 'a'), Line + "\r\nYQ=="},  // and "=="-ended text on the next
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.in), c.out) << c.in.size() << " bytes";
    EXPECT_EQ(Encode(c.in, {1}), c.out) << c.in.size() << " bytes written one by one";
  }
}

TEST(Base64Stream, WriteAndSeekReportTheCharacterCount) {
  TStringStream out;
  TBase64EncodingStream encoder(&out);
  EXPECT_EQ(encoder.Write("abcd", 4), 4);  // one group; one byte waits
  EXPECT_EQ(encoder.Write("ef", 2), 8);    // the second group completes
  EXPECT_EQ(encoder.Seek(0, soFromCurrent), 8);
  EXPECT_EQ(encoder.Seek(0, soFromEnd), 8);
  EXPECT_EQ(encoder.Seek(8, soFromBeginning), 8);
  EXPECT_THROW(encoder.Seek(1, soFromBeginning), EStreamError);
  EXPECT_THROW(encoder.Seek(-1, soFromCurrent), EStreamError);
  char buffer[4];
  EXPECT_THROW(encoder.Read(buffer, 4), EStreamError);

  TBase64DecodingStream decoder(&out);
  EXPECT_THROW(decoder.Read(buffer, 4), EStreamError);
  EXPECT_THROW(decoder.Seek(0, soFromCurrent), EStreamError);
}

TEST(Base64Stream, DecodesGroupsAcrossWrites) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TW\r\nFu", "Man"},
      {"TWFu\r\nTWFu", "ManMan"},
      {"TWF", ""},          // a partial group is held, then dropped
      {"T W\tF u", "Man"},  // characters outside the alphabet are passed over
      {"TWFu\x80\xff!TQ==", "ManM"},
      {"TQ==TWE=", "MMa"},  // coding continues after a filled group
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.in), c.out) << c.in;
    EXPECT_EQ(Decode(c.in, {1}), c.out) << c.in << " written one by one";
    EXPECT_EQ(Decode(c.in, {2, 3}), c.out) << c.in << " written in pieces";
  }

  // Write answers the bytes that this call produced.
  TStringStream out;
  TBase64DecodingStream decoder(&out);
  EXPECT_EQ(decoder.Write("TW", 2), 0);
  EXPECT_EQ(decoder.Write("FuTW", 4), 3);
  EXPECT_EQ(decoder.Write("E=", 2), 2);
  EXPECT_EQ(out.DataString(), "ManMa");
}

// Random data of many sizes, fed in pieces of odd sizes, matches the
// coreutils coder byte for byte (it ends lines with LF and closes the last
// line; the filters use CR LF after every full line only).
TEST(Base64Stream, MatchesCoreutilsOverRandomData) {
  ScratchDir dir;
  std::mt19937 rng(20240517);
  const std::vector<size_t> sizes = {1,   2,   3,    4,    56,   57,   58,    113,
                                     114, 115, 1023, 1024, 1025, 4096, 65537, 200003};
  std::vector<std::string> inputs;
  std::string script;
  for (size_t i = 0; i < sizes.size(); ++i) {
    inputs.push_back(RandomBytes(rng, sizes[i]));
    const std::string file = dir.Path() + "in" + std::to_string(i);
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(inputs[i].data(), 1, inputs[i].size(), f);
    fclose(f);
    script += "base64 -w 76 " + ShellQuote(file) + " > " + ShellQuote(file + ".b64") + " && ";
  }
  ASSERT_EQ(RunCommand(script + "true").status, 0);
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string expected = ReadWholeFile(dir.Path() + "in" + std::to_string(i) + ".b64");
    ASSERT_FALSE(expected.empty());
    expected.pop_back();  // the closing LF
    std::string crlf;
    for (char c : expected) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (sizes[i] % 57 == 0) crlf += "\r\n";  // a full last line ends like every line
    EXPECT_EQ(Encode(inputs[i], {7, 1000, 1, 64}), crlf) << sizes[i] << " bytes";
    EXPECT_EQ(Decode(expected + "\n", {5, 77, 1, 4096}), inputs[i]) << sizes[i] << " bytes";
  }
}

// A failing target is reported, not swallowed: a short attachment would
// otherwise go out as if it were whole.
TEST(Base64Stream, FailingTargetRaises) {
  FailingStream small(10);
  TBase64EncodingStream encoder(&small);
  const std::string data(300, 'x');
  EXPECT_THROW(encoder.Write(data.data(), static_cast<int32_t>(data.size())), EWriteError);
  EXPECT_EQ(encoder.CharCount(), 0);

  FailingStream tiny(2);
  TBase64DecodingStream decoder(&tiny);
  EXPECT_THROW(decoder.Write("TWFuTWFu", 8), EWriteError);

  FailingStream none(0);
  TBase64EncodingStream last(&none);
  last.Write("a", 1);  // held until the end
  EXPECT_THROW(last.Finish(), EWriteError);
}

TEST(Base64Stream, WholeTextHelpers) {
  EXPECT_EQ(EncodeBase64Text(std::string(60, 'a')).find('\r'), std::string::npos);
  EXPECT_EQ(EncodeBase64Text("Ma"), "TWE=");
  EXPECT_EQ(DecodeBase64Text("TWE="), "Ma");
  EXPECT_EQ(DecodeBase64Text(""), "");
}
