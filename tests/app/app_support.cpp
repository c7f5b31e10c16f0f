#include "tests/app/app_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
  if (!SuiteDemoSlot()) SuiteDemoSlot() = std::make_unique<DemoDatabase>();
  return *SuiteDemoSlot();
}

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
  folder_ = dir_.Path() + Cp1250ToUtf8(folder.empty() ? std::string("tervan/prog/") : folder);
  RunCommand("mkdir -p " + ShellQuote(folder_));
  program_ = folder_ + fileName;
  RunCommand("cp " + ShellQuote(MX_PROGRAM) + " " + ShellQuote(program_));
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
  for (pid_t pid : std::vector<pid_t>(running_)) Kill(pid);
}

pid_t ProgramInstall::Start(const std::vector<std::string>& args, const std::string& display,
                            bool askHeadless) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  const std::string log = folder_ + "output.txt";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0 &&
        std::string(*e).rfind("MIXOLVAR_HEADLESS=", 0) != 0 &&
        std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0)
      env.push_back(*e);
  env.push_back("XDG_RUNTIME_DIR=" + TestRuntimeFolder());
  if (!display.empty())
    env.push_back("DISPLAY=" + display);
  else if (askHeadless)
    env.push_back("MIXOLVAR_HEADLESS=1");  // asked for in so many words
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
  return pid;
}

bool ProgramInstall::WaitExit(pid_t pid, double seconds, int* status) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      std::erase(running_, pid);
      if (status) *status = st;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

void ProgramInstall::Kill(pid_t pid) {
  if (std::find(running_.begin(), running_.end(), pid) == running_.end()) return;
  kill(pid, SIGTERM);
  WaitExit(pid, 10);
}

std::string ProgramInstall::Output() const { return ReadWholeFile(folder_ + "output.txt"); }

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
