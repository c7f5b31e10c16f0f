#include "net/attached_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "net/mail_message.h"
#include "net/mime_error.h"
#include "net/temp_file.h"
#include "platform/gui/application.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "tests/export/external_tools.h"

namespace {

std::string BodyOf(const TAttachedFile& file) {
  TMemoryStream* body = file.Body();
  if (!body) return "<nil>";
  return std::string(static_cast<const char*>(body->Memory()), static_cast<size_t>(body->Size()));
}

void WriteAttachmentFile(const std::string& name, const std::string& data) {
  std::ofstream(name, std::ios::binary) << data;
}

std::string RandomAttachment(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// Points the temporary folder at a scratch folder for one test.
class TempDirScope {
 public:
  explicit TempDirScope(const std::string& dir) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TempDirScope() {
    if (old_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

}  // namespace

TEST(AttachedFile, EncodesFilesIntoLinesAndBody) {
  ScratchDir dir;
  TempDirScope temp(dir.Path());
  struct Case {
    size_t size;
    int lines;
    size_t lastLine;
  } cases[] = {{1024, 18, 76}, {0, 0, 0}, {1, 1, 4}, {57, 1, 76}, {70000, 1229, 8}};
  for (const Case& c : cases) {
    const std::string data = RandomAttachment(c.size, static_cast<unsigned>(c.size));
    const std::string path = dir.Path() + "file.bin";
    WriteAttachmentFile(path, data);
    TAttachedFiles files;
    TAttachedFile* file = files.Add(path);
    EXPECT_EQ(file->FileName, "file.bin");
    EXPECT_EQ(file->ContentType, "application/octet-stream");
    file->EncodeBase64();
    TStringList* lines = file->EncodedLines();
    ASSERT_EQ(lines->Count(), c.lines) << c.size;
    if (c.lines > 0) {
      EXPECT_EQ(lines->Strings(c.lines - 1).size(), c.lastLine) << c.size;
    }
    EXPECT_TRUE(BodyOf(*file) == data) << c.size;

    // The coded lines decode back to the bytes, also through the coreutils coder.
    WriteAttachmentFile(path + ".b64", lines->Text());
    // (-i: the CR of each line end is not in its alphabet)
    const CommandResult decoded = RunCommand("base64 -d -i " + ShellQuote(path + ".b64"));
    EXPECT_EQ(decoded.status, 0);
    EXPECT_TRUE(decoded.output == data) << c.size;
    TAttachedFile back;
    back.EncodedLines()->Assign(lines);
    back.DecodeBase64();
    EXPECT_TRUE(BodyOf(back) == data) << c.size;
  }
  // Nothing is left in the temporary folder.
  EXPECT_EQ(dir.Listing(), "file.bin file.bin.b64");
  TAttachedFiles named;
  EXPECT_EQ(named.Add("/x/cennab.pdf")->ContentType, "application/pdf");
}

TEST(AttachedFile, UUDecodeStopsAtTheEndMarks) {
  struct Case {
    std::vector<const char*> lines;
    std::string body;
  } cases[] = {
      {{"begin 644 cat.txt", "#8V%T", "`", "end"}, "cat"},
      {{"begin 644 cat.txt", "#8V%T", "end"}, "cat"},
      {{"begin 644 cat.txt", "#8V%T", " END "}, "cat"},
      {{"begin 644 cat.txt", "#8V%T"}, "cat"},  // no end line: the last line ends it
      {{"begin 644 cat.txt", "#8V%T", "`", "#8V%T", "end"}, "cat"},
      {{"begin 644 empty", "end"}, ""},
      {{"begin 644 x", "", "#8V%T"}, "cat"},              // an empty line carries nothing
      {{"begin 644 x", "#8V"}, std::string("c\0\0", 3)},  // stripped blanks count as zero
  };
  for (const Case& c : cases) {
    TAttachedFile file;
    for (const char* l : c.lines) file.EncodedLines()->Add(l);
    file.UUDecode();
    EXPECT_EQ(BodyOf(file), c.body) << c.lines.size() << " lines";
  }

  TAttachedFile bad;
  bad.SetBody("kept");
  for (const char* l : {"begin 644 x", "#8V%T", "#8v%t"}) bad.EncodedLines()->Add(l);
  EXPECT_THROW(
      {
        try {
          bad.UUDecode();
        } catch (const EMimeError& e) {
          EXPECT_EQ(e.Message(), "Oops...");
          throw;
        }
      },
      EMimeError);
  EXPECT_EQ(BodyOf(bad), "kept");
}

// An attachment in a folder with Czech letters, named in the system's
// spelling, with the temporary folder's name holding them too: read, coded
// under its own name, and written back under a Czech name on disk (UTF-8).
TEST(AttachedFile, CzechLettersInTheFoldersAndTheName) {
  ScratchDir dir;
  const std::string folder = dir.Path() + "přílohy Říčany/";  // cp1250
  ASSERT_TRUE(ForceDirectories(folder));
  ASSERT_TRUE(ForceDirectories(dir.Path() + "dočasné"));
  TempDirScope temp(Cp1250ToUtf8(dir.Path() + "dočasné"));
  const std::string data = RandomAttachment(5000, 3);
  WriteAttachmentFile(Cp1250ToUtf8(folder + "nabídka č. 7.pdf"), data);
  TAttachedFiles files;
  TAttachedFile* file = files.Add(folder + "nabídka č. 7.pdf");
  EXPECT_EQ(file->FileName, "nabídka č. 7.pdf");
  EXPECT_EQ(file->ContentType, "application/pdf");
  file->EncodeBase64();
  EXPECT_TRUE(BodyOf(*file) == data);
  file->SaveToFile(folder + "kopie ž.pdf");
  EXPECT_TRUE(ReadWholeFile(Cp1250ToUtf8(folder + "kopie ž.pdf")) == data);
}

TEST(AttachedFile, SaveToFileWritesTheWholeBody) {
  ScratchDir dir;
  TAttachedFile file;
  EXPECT_THROW(
      {
        try {
          file.SaveToFile(dir.Path() + "x");
        } catch (const EMimeError& e) {
          EXPECT_EQ(e.Message(), "AttachedFile.Body = nil");
          throw;
        }
      },
      EMimeError);
  file.SetBody(std::string("a\0b", 3));
  file.GetBody()->Seek(0, soFromEnd);  // the position does not matter
  file.SaveToFile(dir.Path() + "x");
  EXPECT_EQ(ReadWholeFile(dir.Path() + "x"), std::string("a\0b", 3));
  EXPECT_EQ(file.GetBody()->Position(), 0);
}

TEST(AttachedFile, CleanFileNameKeepsNamesInsideTheFolder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"setup.eee", "setup.eee"},
      {"../../etc/passwd", "....etcpasswd"},
      {"..\\..\\windows\\x.exe", "....windowsx.exe"},
      {"C:\\boot.ini", "Cboot.ini"},
      {"a*b?c\"d<e>f|g:h", "abcdefgh"},
      {"..", "attachment"},
      {".", "attachment"},
      {"", "attachment"},
      {" / ", "attachment"},
      {"line\r\nbreak\t.txt", "linebreak.txt"},
      {"P\xF8\xEDloha.pdf", "P\xF8\xEDloha.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanFileName(c.in), c.out) << c.in;
}

// Temporary files are new, unique and owner-only, and go with their stream.
TEST(AttachedFile, TemporaryFilesAreUniqueAndPrivate) {
  ScratchDir dir;
  std::string first, second;
  {
    TempDirScope temp(dir.Path());
    TTempFileStream a("sak_b64e_");
    TTempFileStream b("sak_b64e_");
    first = a.FileName();
    second = b.FileName();
    EXPECT_NE(first, second);
    struct stat st {};
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    a.Write("hello", 5);
    EXPECT_EQ(a.Size(), 5);
    a.SetPosition(1);
    char buffer[8] = {};
    EXPECT_EQ(a.Read(buffer, 8), 4);
    EXPECT_STREQ(buffer, "ello");
  }
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(second));

  // A link planted under the old fixed name is not followed.
  const std::string victim = dir.Path() + "victim";
  WriteAttachmentFile(victim, "untouched");
  std::filesystem::create_symlink(victim, dir.Path() + "sak_b64e.$$$");
  {
    TempDirScope temp(dir.Path());
    const std::string path = dir.Path() + "in.bin";
    WriteAttachmentFile(path, "payload");
    TAttachedFiles files;
    files.Add(path)->EncodeBase64();
  }
  EXPECT_EQ(ReadWholeFile(victim), "untouched");
  TempDirScope missing(dir.Path() + "missing/");
  EXPECT_THROW(TTempFileStream("x"), EFCreateError);
}

// While an encoding runs, window messages are handled between blocks; a
// handler sets CancelEncoding, and the encoding stops without leaving a
// temporary file or changing the item.
TEST(AttachedFile, EncodingCanBeCancelledFromAMessageHandler) {
  ScratchDir dir;
  TempDirScope temp(dir.Path());
  const std::string path = dir.Path() + "big.bin";
  WriteAttachmentFile(path, RandomAttachment(1 << 20, 7));

  TApplication app(nullptr);
  app.Initialize();
  TAttachedFiles files;
  TAttachedFile* file = files.Add(path);
  std::string seen;
  unsigned mode = 0;
  HWND wnd = AllocateHWnd([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) {
      for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("sak_b64e_", 0) == 0) {
          seen = name;
          struct stat st {};
          if (stat(entry.path().c_str(), &st) == 0) mode = st.st_mode & 0777;
        }
      }
      file->CancelEncoding = true;
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  });
  PostMessage(wnd, WM_USER);
  file->EncodeBase64();
  DeallocateHWnd(wnd);

  EXPECT_FALSE(seen.empty());  // the handler ran while the temporary file existed
  EXPECT_EQ(mode, 0600u);
  EXPECT_EQ(file->EncodedLines()->Count(), 0);
  EXPECT_EQ(file->Body(), nullptr);
  EXPECT_EQ(dir.Listing(), "big.bin");
}

// Cancelling an attachment's encoding while a message is composed leaves no
// message behind, rather than one with a cut-off attachment.
TEST(AttachedFile, CancelledEncodingStopsComposing) {
  ScratchDir dir;
  TempDirScope temp(dir.Path());
  const std::string path = dir.Path() + "big.bin";
  WriteAttachmentFile(path, RandomAttachment(1 << 20, 8));
  TApplication app(nullptr);
  app.Initialize();
  TMailMsg msg;
  msg.SetFrom("a@b.cz");
  TAttachedFile* file = msg.AttachedFiles()->Add(path);
  HWND wnd = AllocateHWnd([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != WM_USER) return DefWindowProc(h, m, w, l);
    file->CancelEncoding = true;
    return 0;
  });
  PostMessage(wnd, WM_USER);
  EXPECT_THROW(msg.FillRawMail(), EAbort);
  DeallocateHWnd(wnd);
  EXPECT_EQ(msg.RawMail()->Count(), 0);
  EXPECT_EQ(dir.Listing(), "big.bin");
}
