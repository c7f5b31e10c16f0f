// 100 MB over loopback from and to the private FTP server
// (scripts/ftp-server; its settings come from MX_FTP_* in the environment):
// the synchronous FTP client (log in, TYPE I, passive data connection,
// RETR or STOR, QUIT) against curl doing the same in the same run. Each
// reports its wall time and, as the counter "cpu_s", the processor time of
// the transfer (this process for the client, the child for curl).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "net/ftp_client.h"
#include "tests/export/external_tools.h"

namespace {

// GET and PUT for each of two clients go through two runner functions that share one Setup with
// the random payload, so both sides move the same 100 * 1,048,576 = 104,857,600 bytes. Each
// iteration is one complete session, with processor time sampled before and after it. Without a
// configured server, or after a failed transfer, the benchmark is marked as an error and returns
// before its counters are set.
constexpr size_t kSize = 100u << 20;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// User plus system time; seconds and microseconds are summed apart, so 1 s + 2 s and 600,000 +
// 700,000 us give 3 + 1.3 = 4.3. RUSAGE_CHILDREN covers only children that have ended and been
// waited for.
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Setup {
  ScratchDir dir;
  bool ready = false;
  std::string local;

  Setup() {
    // Leaves ready false, which both runners check before they use the files.
    if (Env("MX_FTP_PORT").empty()) return;
    std::mt19937 rng(5);
    std::string data(kSize, '\0');
    for (char& c : data) c = static_cast<char>(rng() & 0xFF);
    const std::string remote = Env("MX_FTP_HOME") + "/bench.bin";
    // Written straight into the server's directory, not through FTP. The temporary stream closes
    // at the end of the statement, so the data is flushed before chmod lifts the umask's limits.
    std::ofstream(remote, std::ios::binary) << data;
    chmod(remote.c_str(), 0666);
    local = dir.Path() + "upload.bin";
    std::ofstream(local, std::ios::binary) << data;
    ready = true;
  }
  std::string Url(const std::string& file) const {
    return "ftp://" + Env("MX_FTP_USER") + ":" + Env("MX_FTP_PASS") + "@" + Env("MX_FTP_HOST") +
           ":" + Env("MX_FTP_PORT") + "/" + file;
  }
};

Setup& Shared() {
  // Built on the first call, ahead of the timed loop, and kept until exit so that later benchmarks
  // find the same files.
  static Setup setup;
  return setup;
}

bool Session(bool get, const std::string& local) {
  TFtpClient c;
  c.SetHostName(Env("MX_FTP_HOST"));
  c.SetPort(Env("MX_FTP_PORT"));
  c.SetUserName(Env("MX_FTP_USER"));
  c.SetPassWord(Env("MX_FTP_PASS"));
  c.SetPassive(true);
  if (!c.Open()) return false;
  // Quote takes its command from the local file name, so the real name must be set after it and
  // before the transfer.
  c.SetLocalFileName("TYPE I");
  if (!c.Quote()) return false;
  c.SetHostFileName(get ? "bench.bin" : "bench-put.bin");
  c.SetLocalFileName(local);
  if (!(get ? c.Get() : c.Put())) return false;
  return c.Quit();
}

void RunClient(benchmark::State& state, bool get) {
  Setup& s = Shared();
  if (!s.ready) {
    state.SkipWithError("no private FTP server (MX_FTP_PORT)");
    return;
  }
  // A download gets its own file, so the upload source stays intact for the PUT runs.
  const std::string local = get ? s.dir.Path() + "download.bin" : s.local;
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = CpuSeconds(RUSAGE_SELF);
    if (!Session(get, local)) {
      state.SkipWithError("the transfer failed");
      return;
    }
    cpu += CpuSeconds(RUSAGE_SELF) - c0;
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void RunCurl(benchmark::State& state, bool get) {
  Setup& s = Shared();
  if (!s.ready) {
    state.SkipWithError("no private FTP server (MX_FTP_PORT)");
    return;
  }
  // Uploads go to bench-curl.bin, apart from the client's bench-put.bin. With -S, curl still
  // prints errors although -s silences its progress.
  const std::string command =
      get ? "curl -s -S -o " + ShellQuote(s.dir.Path() + "curl.bin") + " " +
                ShellQuote(s.Url("bench.bin"))
          : "curl -s -S -T " + ShellQuote(s.local) + " " + ShellQuote(s.Url("bench-curl.bin"));
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = CpuSeconds(RUSAGE_CHILDREN);
    const CommandResult r = RunCommand(command);
    if (r.status != 0) {
      state.SkipWithError(r.output.c_str());
      return;
    }
    cpu += CpuSeconds(RUSAGE_CHILDREN) - c0;
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_FtpClientGet(benchmark::State& state) { RunClient(state, true); }
void BM_CurlGet(benchmark::State& state) { RunCurl(state, true); }
void BM_FtpClientPut(benchmark::State& state) { RunClient(state, false); }
void BM_CurlPut(benchmark::State& state) { RunCurl(state, false); }
// Wall time is the basis for the rates, since curl's work happens outside this process.
BENCHMARK(BM_FtpClientGet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlGet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FtpClientPut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlPut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
