/*
 * Checks command line splitting, program starts, the process list, document opening and mail
 * sending by running real child processes. The fixture puts a temporary bin folder at the front of
 * $PATH, where StandIn writes scripts that replace the desktop's helpers; a test calls the
 * function, then reads the recorded arguments back with ArgsOf. Text goes in as code page 1250 and
 * is compared in UTF-8 where it reaches a child or a file name. Tests that start long-running
 * children kill them, so none outlives its test for long.
 */
#include "platform/os/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/last_error.h"
#include "platform/os/mail_client.h"
#include "platform/os/process_list.h"
#include "platform/os/shell.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"

namespace {

namespace fs = std::filesystem;

// A file that does not exist gives an empty string, which the polling loop and the viewer's pid
// check rely on.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A temporary folder, and stand-ins for the desktop's helper programs put
// first in $PATH: each writes its arguments, one per line, to a file and
// ends with the exit code the test chose.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/os-test-XXXXXX";
    // mkdtemp replaces the Xs in pattern, so it must be a writable array, and creates the folder.
    dir_ = mkdtemp(pattern);
    oldPath_ = std::getenv("PATH");
    setenv("PATH", (dir_ + "/bin:" + oldPath_).c_str(), 1);
    fs::create_directory(dir_ + "/bin");
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }
  void StandIn(const std::string& name, int exitCode) {
    std::string path = dir_ + "/bin/" + name;
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // before it is run. Each run overwrites the .args file, so ArgsOf shows the latest call only.
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + dir_ +
                               "/" + name + ".args\nexit " + std::to_string(exitCode) + "\n";
    chmod(path.c_str(), 0755);
  }
  std::string ArgsOf(const std::string& name) { return ReadFile(dir_ + "/" + name + ".args"); }

  std::string dir_, oldPath_;
};

// Runs of blanks outside quotes separate words. Inside quotes a doubled quote stands for one
// literal quote, so "say ""hi""" becomes say "hi"; in x""y the pair merely opens and closes,
// leaving xy.
TEST(CommandLine, SplitsByThePlatformsRules) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"  prog  a   b ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" /s \"two words\"",
       {"C:\\Program Files\\x.exe", "/s", "two words"}},
      {"a\\\\\\\"b c", {"a\\\"b", "c"}},  // 3 backslashes + quote: one backslash, literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},       // 2 backslashes + quote: one backslash, quote acts
      {"a\\b \\\\x", {"a\\b", "\\\\x"}},  // backslashes not before a quote stay
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"x\"\"y", {"xy"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST_F(ProcessTest, RunsHiddenWaitsAndReturnsTheExitCode) {
  // Neither the expected 7 nor the -1 of a failed start, so the check proves that the code was
  // written.
  int code = -2;
  EXPECT_TRUE(RunProgram("/bin/sh -c \"exit 7\"", true, true, 10000, &code));
  EXPECT_EQ(code, 7);
  // Words reach the program as they were, in UTF-8; the current directory
  // is the one asked for.
  std::string out = dir_ + "/out.txt";
  // out.txt is a relative name, so it lands in dir_ only if the child really starts there. The
  // word after the script becomes $0, which shows how the argument's bytes arrived.
  auto p = StartProcess("/bin/sh -c \"pwd > out.txt; printf %s \\\"$0\\\" >> out.txt\" Žluťoučký",
                        true, dir_);
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->Wait(10000));
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_EQ(ReadFile(out), fs::canonical(dir_).string() + "\n" + Cp1250ToUtf8("Žluťoučký"));
}

TEST_F(ProcessTest, FailsToStartWithThePlatformsErrors) {
  // Executable but neither a binary nor a #! script, so the system cannot run it; the next file is
  // the reverse, a proper script without the execute permission.
  std::string text = dir_ + "/notes.txt";
  std::ofstream(text) << "no program\n";
  chmod(text.c_str(), 0755);
  std::string locked = dir_ + "/locked";
  std::ofstream(locked) << "#!/bin/sh\n";
  chmod(locked.c_str(), 0644);
  struct Case {
    std::string line;
    std::string dir;
    DWORD error;
  };
  const Case cases[] = {
      {"no-such-program-here --x", "", ERROR_FILE_NOT_FOUND},
      {dir_ + "/missing/prog", "", ERROR_FILE_NOT_FOUND},
      {"", "", ERROR_FILE_NOT_FOUND},
      {locked, "", ERROR_ACCESS_DENIED},
      {text, "", ERROR_BAD_EXE_FORMAT},
      {"/bin/true", dir_ + "/no-folder", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(StartProcess(c.line, true, c.dir)) << c.line;
    EXPECT_EQ(GetLastError(), c.error) << c.line;
    // A failed start must be known at once, not after waiting for a child to answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.line;
  }
  int code = 0;
  // Even with no usable time limit (-1) the call must return, and it must replace the 0 in code by
  // -1.
  EXPECT_FALSE(RunProgram("no-such-program-here", true, true, -1, &code));
  EXPECT_EQ(code, -1);
}

TEST_F(ProcessTest, AWaitEndsAtItsTimeAndTheChildIsReapedLater) {
  pid_t pid;
  {
    // The child lives 200 ms and the wait is 20 ms, so Wait gives up first and the exit code stays
    // at -1.
    auto p = StartProcess("/bin/sleep 0.2", true);
    ASSERT_TRUE(p);
    pid = p->Pid();
    EXPECT_FALSE(p->Wait(20));
    EXPECT_EQ(p->ExitCode(), -1);
  }  // not waited for: handed to the reaping list
  // Waits until the child has ended, leaving it unreaped.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  ASSERT_TRUE(StartProcess("/bin/true", true));  // reaps finished children
  // A child that ended but was not reaped keeps its /proc entry, so a missing entry proves the
  // reaping.
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

TEST_F(ProcessTest, ListsRunningProcessesWithTheirPaths) {
  auto child = StartProcess("/bin/sleep 5", true);
  ASSERT_TRUE(child);
  // A child that ended but was not reaped is not running.
  pid_t zombie = fork();
  // _exit leaves at once, without running the test program's exit handlers in the child.
  if (zombie == 0) _exit(0);
  siginfo_t ended{};  // waits until it has ended, without reaping it
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &ended, WEXITED | WNOWAIT), 0);
  std::vector<TProcessEntry> list;
  ASSERT_TRUE(ListProcesses(list));
  // Returns a pointer into list, valid as long as the list is not changed, or null if the process
  // is not in it.
  auto find = [&](int pid) -> const TProcessEntry* {
    for (const auto& e : list)
      if (e.ProcessID == pid) return &e;
    return nullptr;
  };
  const TProcessEntry* self = find(getpid());
  ASSERT_TRUE(self);
  EXPECT_EQ(self->ExeFile, ProgramFileName());
  EXPECT_EQ(self->Name, ExtractFileName(ProgramFileName()));
  const TProcessEntry* sleeper = find(child->Pid());
  ASSERT_TRUE(sleeper);
  // /bin or sleep itself may be a symbolic link, while the list reports the resolved file.
  EXPECT_EQ(sleeper->ExeFile, SystemPath(fs::canonical("/bin/sleep").string()));
  EXPECT_FALSE(find(zombie));
  int status;
  // The test forked this child itself, so it must reap it too.
  waitpid(zombie, &status, 0);
  kill(child->Pid(), SIGKILL);
  child->Wait(5000);
}

TEST_F(ProcessTest, ShellOpenHandsTargetsToTheOpenerAndReportsFailures) {
  StandIn("xdg-open", 0);
  std::string doc = dir_ + "/Nabídka.pdf";
  std::ofstream(Cp1250ToUtf8(doc)) << "%PDF";
  // By the platform's convention a result above 32 means success and lower values are error codes.
  EXPECT_GT(ShellExecute(0, "open", doc, "", "", 1), 32);
  EXPECT_EQ(ArgsOf("xdg-open"), Cp1250ToUtf8(doc) + "\n");
  EXPECT_GT(ShellExecute(0, "", "http://example.invalid/a b", "", "", 1), 32);
  EXPECT_EQ(ArgsOf("xdg-open"), "http://example.invalid/a b\n");
  // A relative name counts from the given folder.
  EXPECT_GT(ShellExecute(0, "open", "Nabídka.pdf", "", dir_, 1), 32);
  EXPECT_EQ(ArgsOf("xdg-open"), Cp1250ToUtf8(doc) + "\n");

  struct Case {
    std::string file;
    const char* verb;
    std::intptr_t result;
  };
  // A missing file in an existing folder and a missing folder give different codes; the last case
  // has an existing file but a verb that is not supported for it.
  const Case failures[] = {
      {dir_ + "/missing.pdf", "open", SE_ERR_FNF},
      {dir_ + "/no/such/folder/x.pdf", "open", SE_ERR_PNF},
      {"", "open", SE_ERR_FNF},
      {doc, "print", SE_ERR_NOASSOC},
  };
  for (const Case& c : failures)
    EXPECT_EQ(ShellExecute(0, c.verb, c.file, "", "", 1), c.result) << c.file;
  StandIn("xdg-open", 3);  // no program for the file
  EXPECT_LE(ShellExecute(0, "open", doc, "", "", 1), 32);
  // The opener's exit code decides the result: 2 is reported as a file not found.
  StandIn("xdg-open", 2);
  EXPECT_EQ(ShellExecute(0, "open", "mailto:x@example.invalid", "", "", 1), SE_ERR_FNF);

  // An opener that shows the document in the foreground (a viewer open for
  // a minute): the call does not wait for the viewer to close.
  {
    const std::string path = dir_ + "/bin/xdg-open";
    // exec keeps the shell's process id for sleep, so the id written to viewer.pid is the one to
    // kill.
    std::ofstream(path) << "#!/bin/sh\necho $$ > " + dir_ + "/viewer.pid\nexec sleep 60\n";
    chmod(path.c_str(), 0755);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_GT(ShellExecute(0, "open", doc, "", "", 1), 32);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    const int viewer = std::atoi(ReadFile(dir_ + "/viewer.pid").c_str());
    // An empty file reads as 0, and kill with 0 would signal the test's own process group.
    if (viewer > 0) kill(viewer, SIGKILL);
  }

  // A program file is started with the parameters.
  std::string prog = dir_ + "/setup.sh";
  // "$*" joins the parameters with blanks, so the quoted pair arrives as two words without its
  // quotes.
  std::ofstream(prog) << "#!/bin/sh\nprintf '%s' \"$*\" > " + dir_ + "/ran\n";
  chmod(prog.c_str(), 0755);
  EXPECT_GT(ShellExecute(0, "open", prog, "/quiet \"two words\"", "", 0), 32);
  // The program is not waited for, so its output is polled for up to 200 x 10 ms, two seconds.
  for (int i = 0; i < 200 && ReadFile(dir_ + "/ran").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(dir_ + "/ran"), "/quiet two words");
}

TEST_F(ProcessTest, MailClientGetsTheMessageAsArguments) {
  std::string pdf = dir_ + "/nabmxv.PDF";
  std::ofstream(pdf) << "%PDF";
  TMapiMessage m;
  m.Subject = "Cenová nabídka";
  m.NoteText = "V příloze cenová nabídka";
  // The sender is not among the arguments expected below, and the SMTP: prefix is missing from the
  // recipients there.
  m.Originator = TMapiRecipDesc{MAPI_ORIG, "", "SMTP:me@example.invalid"};
  m.Recips = {{MAPI_TO, "", "SMTP:a@example.invalid"}, {MAPI_CC, "", "c@example.invalid"}};
  m.Files = {{-1, dir_ + "/nabmxv.pdf", ""}};  // found whatever the case of its name

  StandIn("xdg-email", 0);
  ASSERT_TRUE(MapiAvailable());
  EXPECT_EQ(MAPISendMail(0, 0, m, MAPI_LOGON_UI | MAPI_DIALOG, 0), SUCCESS_SUCCESS);
  // The attachment appears under its real name on disk, ending in .PDF, and the copy recipient
  // comes as an option before the plain addressee.
  EXPECT_EQ(ArgsOf("xdg-email"),
            Cp1250ToUtf8("--utf8\n--subject\nCenová nabídka\n--body\nV příloze cenová nabídka\n"
                         "--attach\n" +
                         pdf + "\n--cc\nc@example.invalid\na@example.invalid\n"));

  struct Case {
    const char* what;
    TMapiMessage message;
    ULONG result;
  };
  // Each copy differs from the message that was just sent in one field, so a refusal can only come
  // from that field.
  TMapiMessage missing = m, badClass = m, badAddress = m, option = m;
  missing.Files[0].PathName = dir_ + "/gone.pdf";
  badClass.Recips[0].RecipClass = MAPI_ORIG;
  badAddress.Recips[0].Address = "SMTP:a@x\n--attach /etc/passwd";
  option.Recips[0].Address = "--attach=/etc/passwd";
  const Case cases[] = {{"missing attachment", missing, MAPI_E_ATTACHMENT_NOT_FOUND},
                        {"originator as recipient", badClass, MAPI_E_BAD_RECIPTYPE},
                        {"line break in address", badAddress, MAPI_E_INVALID_RECIPS},
                        {"address like an option", option, MAPI_E_INVALID_RECIPS}};
  for (const Case& c : cases) {
    // Without the earlier record, the file exists afterwards only if the client was started; a bad
    // message must be refused before that.
    fs::remove(dir_ + "/xdg-email.args");
    EXPECT_EQ(MAPISendMail(0, 0, c.message, 9, 0), c.result) << c.what;
    EXPECT_FALSE(fs::exists(dir_ + "/xdg-email.args")) << c.what << ": client was started";
  }
  StandIn("xdg-email", 3);
  EXPECT_EQ(MAPISendMail(0, 0, m, 9, 0), MAPI_E_FAILURE);
  setenv("PATH", (dir_ + "/bin").c_str(), 1);
  fs::remove(dir_ + "/bin/xdg-email");
  EXPECT_FALSE(MapiAvailable());
  EXPECT_EQ(MAPISendMail(0, 0, m, 9, 0), MAPI_E_FAILURE);
}

}  // namespace
