// Sending a message with a 10 MB attachment to the local aiosmtpd test
// server: the synchronous SMTP client (connect, HELO, MAIL, RCPT, DATA with
// the multipart message read and coded on the fly, QUIT) against Python's
// smtplib sending the same message, as our client composed it, to the same
// server in the same run. The server stores every message it receives in
// both cases.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "net/sync_smtp_cli.h"
#include "platform/rtl/string_list.h"
#include "tests/export/external_tools.h"
#include "tests/net/smtp_test_support.h"

namespace {

constexpr size_t kAttachment = 10 << 20;

struct Setup {
  ScratchDir dir;
  std::unique_ptr<PythonSmtpServer> server;
  std::string file;

  Setup() {
    server = std::make_unique<PythonSmtpServer>(dir.Path(), 3600);
    file = dir.Path() + "offer.pdf";
    std::mt19937 rng(42);
    std::string data(kAttachment, '\0');
    for (char& c : data) c = static_cast<char>(rng() & 0xFF);
    std::ofstream(file, std::ios::binary) << data;
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

bool SendWithClient(Setup& s) {
  TSyncSmtpCli cli;
  cli.SetHost("127.0.0.1");
  cli.SetPort(s.server->PortText());
  cli.SetSignOn("bench");
  cli.SetFromName("tervan@test.invalid");
  cli.SetHdrFrom("tervan@test.invalid");
  cli.SetHdrTo("jana@test.invalid");
  cli.RcptName()->Add("jana@test.invalid");
  cli.SetHdrSubject("Cenova nabidka");
  cli.MailMessage()->Add("V priloze cenova nabidka a kalkulace smesi.");
  TStringList files;
  files.Add(s.file);
  cli.SetEmailFiles(&files);
  return cli.OpenSync() && cli.MailSync() && cli.QuitSync();
}

void BM_SmtpClient(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.server->Started()) {
    state.SkipWithError("the aiosmtpd test server did not start");
    return;
  }
  for (auto _ : state)
    if (!SendWithClient(s)) state.SkipWithError("sending failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAttachment));
}
BENCHMARK(BM_SmtpClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonSmtplib(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.server->Started() || (s.server->MessageCount() == 0 && !SendWithClient(s))) {
    state.SkipWithError("no message to send");
    return;
  }
  const std::string message = s.server->MessageFile(1);
  const std::string command = "/usr/bin/python3 " MX_SOURCE_DIR "/tests/net/smtplib_send.py " +
                              s.server->PortText() + " " + ShellQuote(message) +
                              " tervan@test.invalid jana@test.invalid";
  for (auto _ : state) {
    const CommandResult r = RunCommand(command);
    if (r.status != 0) {
      state.SkipWithError(r.output.c_str());
      return;
    }
    state.SetIterationTime(std::stod(r.output));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAttachment));
}
BENCHMARK(BM_PythonSmtplib)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
