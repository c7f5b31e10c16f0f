// Retrieving 1,000 small messages from the private POP3 server
// (scripts/pop3-server; MX_POP3_* in the environment): the POP3 client
// (connect, log in, STAT, every message retrieved and parsed, QUIT)
// against Python's poplib retrieving the same messages in the same run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/mail_message_list.h"
#include "net/mail_pop.h"
#include "tests/export/external_tools.h"

namespace {

// Fills a maildir with 1,000 known messages once, then times whole sessions that fetch them all,
// each iteration on a new connection. The first benchmark to run triggers the filling through
// Shared(), outside its timed loop. A pass must bring back exactly this number of messages or the
// benchmark stops with an error, so the mailbox has to keep its contents between iterations.
constexpr int kMessages = 1000;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

struct Setup {
  bool ready = false;
  Setup() {
    if (Env("MX_POP3_PORT").empty()) return;
    const std::string box = Env("MX_POP3_MAILDIR");
    std::filesystem::remove_all(box + "/cur");
    std::filesystem::remove_all(box + "/new");
    std::filesystem::create_directories(box + "/cur");
    std::filesystem::create_directories(box + "/new");
    for (int i = 0; i < kMessages; ++i) {
      // The index in both parts keeps the names unique: message 5 is 1700000005.M5P1.bench.
      const std::string name = box + "/new/" + std::to_string(1700000000 + i) + ".M" +
                               std::to_string(i) + "P1.bench";
      // The last body line begins with a dot, which POP3 sends doubled, so dot-stuffing is part of
      // the work. The temporary stream closes the file at the end of the statement, before its
      // owner is changed.
      std::ofstream(name, std::ios::binary)
          << "From: update@test.invalid\r\nTo: tervan@test.invalid\r\nSubject: zprava " << i
          << "\r\n\r\nText zpravy cislo " << i << ".\r\n.tecka na zacatku\r\n";
      (void)!chown(name.c_str(), 65534, 65534);
    }
    (void)!chown((box + "/new").c_str(), 65534, 65534);
    (void)!chown((box + "/cur").c_str(), 65534, 65534);
    ready = true;
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void BM_MailPopRetrieveAll(benchmark::State& state) {
  if (!Shared().ready) {
    state.SkipWithError("no private POP3 server (MX_POP3_PORT)");
    return;
  }
  for (auto _ : state) {
    TMailPOP pop;
    pop.Host = Env("MX_POP3_HOST");
    pop.Port = Env("MX_POP3_PORT");
    pop.UserId = Env("MX_POP3_USER");
    pop.UserPasswd = Env("MX_POP3_PASS");
    pop.Connect();
    TMailMsgList list;
    // Evaluated left to right, so a failed step keeps the later ones from running; STAT and the
    // retrieval need a logged-in session.
    if (!pop.IsConnected() || !pop.Login() || !pop.GetStat() ||
        pop.RetrieveAll(&list) != kMessages) {
      state.SkipWithError("the retrieval failed");
      return;
    }
    pop.Disconnect();
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
// Wall time is the measure because the server's CPU time falls in another process.
BENCHMARK(BM_MailPopRetrieveAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PythonPoplib(benchmark::State& state) {
  if (!Shared().ready) {
    state.SkipWithError("no private POP3 server (MX_POP3_PORT)");
    return;
  }
  // The newline after the first line is needed: Python allows no for statement after a semicolon.
  const std::string script =
      "import poplib,sys,email; p=poplib.POP3('" + Env("MX_POP3_HOST") + "'," +
      Env("MX_POP3_PORT") + "); p.user('" + Env("MX_POP3_USER") + "'); p.pass_('" +
      Env("MX_POP3_PASS") +
      "'); n=p.stat()[0]\n"
      "for i in range(1,n+1): email.message_from_bytes(b'\\r\\n'.join(p.retr(i)[1]))\n"
      "p.quit(); print(n)";
  const std::string command = "python3 -c " + ShellQuote(script);
  for (auto _ : state) {
    const CommandResult r = RunCommand(command);
    // The script prints its count last; output that does not begin with a number reads as 0 and
    // fails the comparison.
    if (r.status != 0 || std::atoi(r.output.c_str()) != kMessages) {
      state.SkipWithError(r.output.c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PythonPoplib)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
