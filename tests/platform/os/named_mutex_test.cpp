#include "platform/os/named_mutex.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/os/last_error.h"

namespace {

namespace fs = std::filesystem;

class NamedMutexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mutex-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    old_ = old ? old : "";
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    const char* display = std::getenv("DISPLAY");
    display_ = display ? std::optional<std::string>(display) : std::nullopt;
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    SetDisplay(display_ ? display_->c_str() : nullptr);
    if (old_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    fs::remove_all(dir_);
  }
  static void SetDisplay(const char* display) {
    if (display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
  }
  std::string dir_, old_;
  std::optional<std::string> display_;
};

// A child process that takes the mutex, says so through a pipe and waits
// to be killed.
pid_t Holder(const char* name) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    TNamedMutex m(name);
    char c = m.AlreadyExisted() ? 'E' : 'N';
    if (write(fds[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(fds[1]);
  char c = 0;
  if (read(fds[0], &c, 1) != 1 || c != 'N') pid = -1;
  close(fds[0]);
  return pid;
}

TEST_F(NamedMutexTest, ASecondProcessSeesItUntilTheFirstIsKilled) {
  pid_t first = Holder("MIXOLVAR.EXE");
  ASSERT_GT(first, 0);
  {
    TNamedMutex second("MIXOLVAR.EXE");
    ASSERT_TRUE(second.Valid());
    EXPECT_TRUE(second.AlreadyExisted());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    TNamedMutex otherName("mixolvar.exe");  // names are case-sensitive
    EXPECT_FALSE(otherName.AlreadyExisted());
  }
  kill(first, SIGKILL);
  int status;
  waitpid(first, &status, 0);
  TNamedMutex again("MIXOLVAR.EXE");
  EXPECT_FALSE(again.AlreadyExisted());
  // Every holder keeps it: with `again` alive a new one sees it.
  EXPECT_TRUE(TNamedMutex("MIXOLVAR.EXE").AlreadyExisted());
  EXPECT_EQ(fs::path(again.LockFile()).parent_path(), fs::path(dir_) / "tervan");
}

// Copies started at the same moment: exactly one finds the mutex new.
TEST_F(NamedMutexTest, OfCopiesStartedTogetherExactlyOneIsFirst) {
  for (int round = 0; round < 10; ++round) {
    std::string name = "RACE" + std::to_string(round);
    int go[2], report[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(done), 0);
    std::vector<pid_t> kids;
    for (int k = 0; k < 4; ++k) {
      pid_t pid = fork();
      if (pid == 0) {
        close(go[1]);
        close(done[1]);
        char c;
        if (read(go[0], &c, 1) < 0) _exit(1);  // released together
        TNamedMutex m(name);
        c = m.AlreadyExisted() ? 'E' : 'N';
        if (write(report[1], &c, 1) != 1) _exit(1);
        // Held until every child has tested (EOF once the parent has read
        // all the reports).
        if (read(done[0], &c, 1) < 0) _exit(1);
        _exit(0);
      }
      kids.push_back(pid);
    }
    close(go[0]);
    close(report[1]);
    close(done[0]);
    close(go[1]);  // EOF releases every child at once
    int firsts = 0;
    char c;
    for (int k = 0; k < 4 && read(report[0], &c, 1) == 1; ++k) firsts += c == 'N';
    close(report[0]);
    close(done[1]);  // every child has tested: they let go
    for (pid_t pid : kids) waitpid(pid, nullptr, 0);
    EXPECT_EQ(firsts, 1) << "round " << round;
  }
}

TEST_F(NamedMutexTest, NamesStayInsideTheFolder) {
  TNamedMutex m("Global\\..\\..\\etc/passwd");
  ASSERT_TRUE(m.Valid());
  EXPECT_EQ(fs::path(m.LockFile()).parent_path(), fs::path(dir_) / "tervan");
  EXPECT_EQ(fs::path(m.LockFile()).filename(), "mutex-..%5C..%5Cetc%2Fpasswd.lock");
  SetDisplay("../:1");
  TNamedMutex local("../x");
  EXPECT_EQ(fs::path(local.LockFile()).filename(), "mutex-..%2Fx@..%2F%3A1.lock");
}

// A mutex belongs to the desktop session (the X display) it was made in;
// a "Global\\" one spans them. A holder on display :1 is seen from:
TEST_F(NamedMutexTest, EachDisplayIsASessionOfItsOwn) {
  SetDisplay(":1");
  const pid_t local = Holder("MIXOLVAR.EXE"), global = Holder("Global\\TERVAN");
  ASSERT_GT(local, 0);
  ASSERT_GT(global, 0);
  struct Case {
    const char* display;  // null: none
    bool sameSession;
  } cases[] = {
      {":1", true},   {":1.0", true},         {"unix:1.1", true}, {":2", false},
      {":10", false}, {"otherhost:1", false}, {nullptr, false},
  };
  for (const Case& c : cases) {
    SetDisplay(c.display);
    EXPECT_EQ(DesktopSession().empty(), c.display == nullptr);
    EXPECT_EQ(TNamedMutex("MIXOLVAR.EXE").AlreadyExisted(), c.sameSession)
        << (c.display ? c.display : "no display");
    EXPECT_EQ(TNamedMutex("Local\\MIXOLVAR.EXE").AlreadyExisted(), c.sameSession);
    EXPECT_TRUE(TNamedMutex("Global\\TERVAN").AlreadyExisted());
    EXPECT_FALSE(TNamedMutex("TERVAN").AlreadyExisted());
  }
  for (pid_t pid : {local, global}) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

}  // namespace
