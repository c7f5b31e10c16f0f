// A 100 MB download over loopback from the private HTTP server
// (scripts/http-server; MX_HTTP_PORT and MX_HTTP_ROOT in the environment):
// the HTTP client's synchronous Get into a file stream against curl doing
// the same in the same run. "cpu_s" is the processor time of a download
// (this process for the client, the child for curl).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "net/http_cli.h"
#include "platform/rtl/streams.h"
#include "tests/export/external_tools.h"

namespace {

// Both benchmarks fetch the same random file, which a shared Setup writes into the server's root
// once, before the first timed loop. Each iteration makes a new request and overwrites that side's
// own scratch file. Processor time is summed over the iterations and reported as a mean, while
// throughput comes from wall time.
constexpr size_t kSize = 100u << 20;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The caller picks whose time is read: RUSAGE_SELF for this process with all its threads,
// RUSAGE_CHILDREN for children already waited for.
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Setup {
  ScratchDir dir;
  bool ready = false;
  Setup() {
    if (Env("MX_HTTP_PORT").empty()) return;
    // The fixed seed gives the same bytes in every run, so results stay comparable.
    std::mt19937 rng(11);
    std::string data(kSize, '\0');
    for (char& c : data) c = static_cast<char>(rng() & 0xFF);
    std::ofstream(Env("MX_HTTP_ROOT") + "/bench.bin", std::ios::binary) << data;
    ready = true;
  }
  std::string Url() const { return "http://127.0.0.1:" + Env("MX_HTTP_PORT") + "/bench.bin"; }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void BM_HttpClientGet(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ready) {
    state.SkipWithError("no private HTTP server (MX_HTTP_PORT)");
    return;
  }
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = CpuSeconds(RUSAGE_SELF);
    // Declared before the client, so it is destroyed after it and the pointer in ReceiveStream
    // stays valid for the client's whole life.
    TFileStream file(s.dir.Path() + "download.bin", fmCreate);
    THttpCli cli;
    cli.URL = s.Url();
    cli.ReceiveStream = &file;
    try {
      cli.Get();
    } catch (const Exception& E) {
      state.SkipWithError(E.Message().c_str());
      return;
    }
    // Sampled while the stream and client still exist, so their destruction counts in the wall
    // time but not in cpu_s.
    cpu += CpuSeconds(RUSAGE_SELF) - c0;
  }
  // Mean per download: 1.5 s over 5 iterations gives 0.3.
  state.counters["cpu_s"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_HttpClientGet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlGet(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ready) {
    state.SkipWithError("no private HTTP server (MX_HTTP_PORT)");
    return;
  }
  // The -0 option makes curl send an HTTP/1.0 request.
  const std::string command =
      "curl -s -S -0 -o " + ShellQuote(s.dir.Path() + "curl.bin") + " " + ShellQuote(s.Url());
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = CpuSeconds(RUSAGE_CHILDREN);
    const CommandResult r = RunCommand(command);
    if (r.status != 0) {
      state.SkipWithError(r.output.c_str());
      return;
    }
    // The difference isolates this one command, because the children's total keeps growing over
    // the life of the process.
    cpu += CpuSeconds(RUSAGE_CHILDREN) - c0;
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CurlGet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
