/*
 * Installs copies of the built program against a demo database, runs them as child processes and
 * keeps track of how they end. Start enters a process id in running_; WaitExit reaps it and moves
 * it to ended_ with its wait status, and Kill and the destructor take that same path. Once
 * watching is switched on, which must come before Start, a gdb process beside the copy writes a
 * log that Stacks and HowItEnded read. The demo database and the runtime folder are made on first
 * use and shared by the whole test process. The remaining functions poll the database or an X
 * display until an expected state shows or time runs out.
 */
#include "tests/app/app_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "db/components/connection.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/rtl/code_page.h"
#include "tests/db/drivers/mysql/test_server.h"

extern char** environ;

void RegisterAppTestDrivers() {
  static bool done = false;
  if (done) return;
  RegisterMySQLDriver();
  done = true;
}

// Registers the drivers itself, so a test can call this first without any set-up of its own.
std::unique_ptr<TDbConnection> MakeConnection(const std::string& database) {
  RegisterAppTestDrivers();
  const TestServer& server = TestServer::Get();
  auto connection = std::make_unique<TDbConnection>(nullptr);
  connection->SetProtocol("mysql-4.1");
  connection->SetHostName(server.Host);
  connection->SetPort(static_cast<int32_t>(server.Port));
  connection->SetDatabase(database);
  connection->SetUser(server.User);
  connection->SetPassword(server.Password);
  connection->Properties()->Add("Codepage=cp1250");
  connection->Properties()->Add("Compress=yes");
  return connection;
}

namespace {
// Empty until SuiteDemo fills it. Being a static, it is destroyed when the test process exits
// normally, and the database goes with it.
std::unique_ptr<DemoDatabase>& SuiteDemoSlot() {
  static std::unique_ptr<DemoDatabase> demo;
  return demo;
}
}  // namespace

const std::string& TestRuntimeFolder() {
  static ScratchDir dir;
  return dir.Path();
}

const DemoDatabase& SuiteDemo() {
  // A filled slot is not filled again, even when loading the demo failed; callers learn of that
  // from Loaded().
  if (!SuiteDemoSlot()) SuiteDemoSlot() = std::make_unique<DemoDatabase>();
  return *SuiteDemoSlot();
}

// An empty password or port stands for the test server's own, while an empty probePort is written
// as it is. The call creates the suite's demo database if it does not exist yet, since its name is
// needed.
std::string TestLogOn(const std::string& password, const std::string& port,
                      const std::string& probePort) {
  const TestServer& server = TestServer::Get();
  return "[LogOn]\nIP=" + server.Host + "\nUser=" + server.User +
         "\nPassword=" + (password.empty() ? server.Password : password) +
         "\nSQLport=" + (port.empty() ? std::to_string(server.Port) : port) +
         "\nOPENport=" + probePort + "\nDatabase=" + SuiteDemo().Name() + "\n";
}

ProgramInstall::ProgramInstall(const std::string& fileName, const Workstation& workstation,
                               const std::string& logOn, const std::string& folder) {
  // The folder must end in a slash, because file names are appended to it directly. With the
  // default, program_ becomes "tervan/prog/" plus the file name under the scratch folder, and
  // "../tervan05.ini" lands in "tervan/".
  folder_ = dir_.Path() + Cp1250ToUtf8(folder.empty() ? std::string("tervan/prog/") : folder);
  RunCommand("mkdir -p " + ShellQuote(folder_));
  program_ = folder_ + fileName;
  RunCommand("cp " + ShellQuote(MX_PROGRAM) + " " + ShellQuote(program_));
  // TestLogOn runs just when no section is given, so a test with a database of its own does not
  // create the suite's demo here.
  const std::string own = logOn.empty() ? TestLogOn() : logOn;
  std::ofstream(program_ + ".ini") << own;
  std::ofstream(folder_ + "../tervan05.ini") << own;
  auto flag = [](bool b) { return b ? "True" : "False"; };
  std::ofstream(folder_ + "smesnast.ini")
      << "[TForm2]\ncpc_Text=" << workstation.Pc << "\ncst_Text=10\nmj_Text=kg\n"
      << "povol_Checked=" << flag(workstation.SaleWrite)
      << "\npovol2_Checked=" << flag(workstation.PurchaseWrite)
      << "\npristupc_Checked=" << flag(workstation.SaleAccess)
      << "\npristupv_Checked=" << flag(workstation.PurchaseAccess) << "\n";
}

ProgramInstall::~ProgramInstall() {
  // Goes over a copy of the list, because Kill erases from running_ through WaitExit and would
  // invalidate the loop's iterators. The debuggers are ended afterwards, so they can still record
  // how the copies went.
  for (pid_t pid : std::vector<pid_t>(running_)) Kill(pid);
  for (const auto& [copy, watcher] : watchers_) {
    kill(watcher, SIGKILL);
    waitpid(watcher, nullptr, 0);
  }
}

pid_t ProgramInstall::Start(const std::vector<std::string>& args, const std::string& display,
                            bool askHeadless) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  const std::string log = folder_ + "output.txt";
  // Appending lets several copies of one installation share output.txt without wiping each other's
  // text. Standard error is duplicated from descriptor 1, so this open has to come before it.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> env;
  // Drops the inherited values of the variables set below; a leftover entry could otherwise win
  // over the new one. ASAN_OPTIONS is replaced just for watched copies.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0 &&
        std::string(*e).rfind("MIXOLVAR_HEADLESS=", 0) != 0 &&
        std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
        !(watch_ && std::string(*e).rfind("ASAN_OPTIONS=", 0) == 0))
      env.push_back(*e);
  env.push_back("XDG_RUNTIME_DIR=" + TestRuntimeFolder());
  if (watch_) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The added option stands last so that it overrides a detect_leaks setting already in the
    // inherited value.
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
  }
  if (!display.empty())
    env.push_back("DISPLAY=" + display);
  else if (askHeadless)
    env.push_back("MIXOLVAR_HEADLESS=1");  // asked for in so many words
  // These arrays point into the strings of `env` and `all`, so both vectors must be complete
  // before the pointers are taken and must stay unchanged until posix_spawn returns. The closing
  // null pointers mark the ends of the arrays.
  std::vector<char*> envp, argv;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> all{program_};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program_;
    return -1;
  }
  running_.push_back(pid);
  if (watch_) StartWatcher(pid);
  return pid;
}

namespace {

// What the watcher does: every signal but the fatal and ending ones passes
// unseen; at each stop (a signal, the application asked to end, exit or
// _exit called) the stacks of every thread and the signal's number and
// sender are written, and the copy goes on (the signal delivered) until it
// has ended. (Breakpoints, not a catch of the exit system call: that would
// stop the copy at every system call it makes.)
constexpr const char* kWatchScript = R"(set pagination off
set confirm off
set print thread-events off
set print inferior-events off
handle all nostop noprint pass
handle SIGSEGV SIGBUS SIGILL SIGFPE SIGABRT SIGTERM SIGQUIT SIGHUP stop print pass
handle SIGINT stop print nopass
set breakpoint pending on
break TApplication::Terminate
break exit
break _exit
define hook-stop
echo \n==== the program stopped\n
thread apply all bt 25
echo ==== stacks written\n
printf "stopped by signal %d, sent by process %d\n", $_siginfo.si_signo, $_siginfo._sifields._kill.si_pid
end
echo ==== watching\n
)";

// sigabbrev_np gives the name without its prefix, so 15 yields "TERM" and then "SIGTERM". For a
// number it does not know it returns null, and the number itself is used.
std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : std::to_string(signal);
}

}  // namespace

void ProgramInstall::StartWatcher(pid_t pid) {
  // Without gdb no entry is made in watchers_, so Watched answers false and the copy simply runs
  // unwatched.
  if (RunCommand("command -v gdb").status != 0) return;
  const std::string script = folder_ + "watch.gdb";
  std::ofstream(script) << kWatchScript;
  const std::string log = folder_ + "watch-" + std::to_string(pid) + ".txt";
  std::vector<std::string> all{"gdb", "-p", std::to_string(pid), "-batch", "-nx", "-x", script};
  // One round for each stop the copy may make before it has ended.
  for (int i = 0; i < 8; ++i) all.insert(all.end(), {"-ex", "continue"});
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With an empty standard input the debugger cannot wait on the test's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t watcher = -1;
  if (posix_spawnp(&watcher, "gdb", &actions, nullptr, argv.data(), environ) == 0)
    watchers_[pid] = watcher;
  posix_spawn_file_actions_destroy(&actions);
  // Until the debugger watches, an end would go unseen: the test goes on
  // once its breakpoints are set (the copy halts while the debugger reads
  // its symbols, then runs on), or after a minute without.
  for (int i = 0; i < 1200 && ReadWholeFile(log).find("==== watching") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::string ProgramInstall::WatchLog(pid_t pid) const {
  return ReadWholeFile(folder_ + "watch-" + std::to_string(pid) + ".txt");
}

// Depends on ended_, which WaitExit fills: a copy that is gone but was not waited for is reported
// as not ended. The output covers all copies of this installation, as they share one file.
std::string ProgramInstall::HowItEnded(pid_t pid) const {
  std::string how;
  if (auto it = ended_.find(pid); it == ended_.end())
    how = "the copy has not ended (or was not reaped)";
  else if (WIFEXITED(it->second))
    how = "the copy ended with exit status " + std::to_string(WEXITSTATUS(it->second));
  else if (WIFSIGNALED(it->second))
    how = "the copy was ended by signal " + std::to_string(WTERMSIG(it->second)) + " (" +
          SignalName(WTERMSIG(it->second)) + ")" + (WCOREDUMP(it->second) ? ", core dumped" : "");
  how += "\nits output:\n" + Output();
  if (watchers_.count(pid))
    how += "\nthe debugger's watch:\n" + WatchLog(pid);
  else
    how += "\n(no debugger watched it)";
  return how;
}

std::string ProgramInstall::Stacks(pid_t pid) {
  if (auto it = watchers_.find(pid); it != watchers_.end()) {
    // The log may already hold the marker from earlier stops, so the search starts at its present
    // end. SIGINT makes the debugger stop the copy, the script's hook-stop writes the stacks, and
    // the next "continue" lets it run on.
    const std::size_t before = WatchLog(pid).size();
    kill(it->second, SIGINT);
    std::string log;
    for (int i = 0; i < 1200; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      log = WatchLog(pid);
      if (log.find("==== stacks written", before) != std::string::npos) break;
    }
    // substr throws when the start lies past the end, hence the min. After a timeout this returns
    // whatever was added so far.
    return log.substr(std::min(before, log.size()));
  }
  if (RunCommand("command -v gdb").status != 0) return "";
  return RunCommand("timeout 60 gdb -p " + std::to_string(pid) +
                    " -batch -ex 'thread apply all bt 30' 2>&1 | grep '^#\\|^Thread'")
      .output;
}

bool ProgramInstall::WaitExit(pid_t pid, double seconds, int* status) {
  // A process can be reaped just once, so a later wait has to be answered from the stored status.
  if (auto it = ended_.find(pid); it != ended_.end()) {
    if (status) *status = it->second;
    return true;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Polls at least once, even for zero seconds. WNOHANG makes waitpid return 0 while the copy
  // still runs; on a timeout `status` is left untouched.
  do {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      std::erase(running_, pid);
      ended_[pid] = st;
      if (status) *status = st;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

void ProgramInstall::Kill(pid_t pid) {
  // A reaped id may already belong to another process, so just ids still in running_ are
  // signalled. A copy that outlasts the 10 seconds stays in that list.
  if (std::find(running_.begin(), running_.end(), pid) == running_.end()) return;
  kill(pid, SIGTERM);
  WaitExit(pid, 10);
}

void ProgramInstall::EndCopiesStartedElsewhere() {
  std::error_code error;
  // The links under /proc name the resolved path, so the program's own path must be resolved too
  // before the two can be compared.
  const std::filesystem::path program = std::filesystem::canonical(program_, error);
  auto others = [&] {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = static_cast<pid_t>(std::stol(name));
      std::error_code unreadable;
      if (std::filesystem::read_symlink(entry.path() / "exe", unreadable) == program &&
          std::find(running_.begin(), running_.end(), pid) == running_.end())
        found.push_back(pid);
    }
    return found;
  };
  for (pid_t pid : others()) kill(pid, SIGKILL);
  // These processes are not children of the test, so waitpid cannot wait for them; /proc is
  // scanned again until none is left, up to 200 times 50 ms.
  for (int i = 0; i < 200 && !others().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::string ProgramInstall::Output() const { return ReadWholeFile(folder_ + "output.txt"); }

// The comparison is exact and includes the client's line end, so a count is expected as "50000\n".
// The query runs at least once, and its status is not looked at: a failed query is one more answer
// that does not match.
std::string WaitForAnswer(const std::string& sql, const std::string& expected, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string answer;
  do {
    const CommandResult r = TestServerClient().TryRun(SuiteDemo().Name(), sql);
    answer = r.output;
    if (answer == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return answer;
}

namespace {

// The shell command that succeeds when window `window` of `display` exists.
std::string WindowCheckCommand(const std::string& display, const std::string& window) {
  return "DISPLAY=" + ShellQuote(display) + " timeout 20 xwininfo " +
         (window == "root" ? std::string("-root") : "-id " + ShellQuote(window)) +
         " >/dev/null 2>&1";
}

}  // namespace

bool WindowExists(const std::string& display, const std::string& window) {
  return RunCommand(WindowCheckCommand(display, window)).status == 0;
}

std::string ScreenReadCommand(const std::string& display, const std::string& window,
                              const std::string& target) {
  // The message goes to standard error because the target may be "png:-", where standard output
  // carries the picture. The closing `false` makes the command fail, as echo alone would succeed.
  return "if " + WindowCheckCommand(display, window) + "; then DISPLAY=" + ShellQuote(display) +
         " timeout 20 import -window " + ShellQuote(window) + " " + ShellQuote(target) +
         "; else echo " + ShellQuote("no window " + window) + " >&2; false; fi";
}

bool WaitPainted(const std::string& display, const std::string& window) {
  for (int i = 0; i < 50; ++i) {
    if (!WindowExists(display, window)) return false;
    const CommandResult colours = RunCommand(ScreenReadCommand(display, window, "png:-") +
                                             " | convert png:- -format '%k' info:");
    // "%k" is the number of different colours. A plain background gives 1 and is tried again; text
    // with smooth edges brings many shades. Empty output counts as 0.
    if (colours.status == 0 && std::atoi(colours.output.c_str()) > 16) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}
