// A small mutation fuzzer for targets written against the usual entry point
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
//
// The project is compiled with GCC (its texts are compiled to cp1250, which
// only GCC's -fexec-charset offers), so the coverage-guided engines that come
// with other compilers cannot instrument it. This driver feeds a target with
// inputs mutated from a seed corpus for a bounded time; run under the address
// and undefined-behaviour sanitizers it finds crashes, reads outside buffers
// and hangs.
//
// Coverage guidance: code compiled with GCC's -fsanitize-coverage=trace-pc
// calls __sanitizer_cov_trace_pc at every basic block; the driver defines it
// and counts the edges between blocks (the pair of the caller's address and
// the one before) in a map. An input that reaches an edge not seen before, or
// an edge a new number of times (counted in classes 1, 2, 3, 4-7, 8-15,
// 16-31, 32-127, 128+), joins the corpus that later inputs are mutated from.
// Without instrumentation the map stays empty and mutated inputs go to a
// bounded pool instead.
//
//   fuzz_<name> [-seconds=N] [-runs=N] [-seed=N] [-max_len=N] [-timeout=N]
//               <corpus dir or file>...
//
// A file argument given alone is run once (to reproduce a saved crash).
// When the target crashes or hangs, the input is written to
// "crash-<name>-<hash>" in the current folder and the driver stops with a
// non-zero status.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kMapSize = 1 << 16;
uint8_t g_hits[kMapSize];
uint8_t g_seen[kMapSize];  // the hit classes seen so far, one bit each
uintptr_t g_previous = 0;

uint8_t HitClass(uint8_t n) {
  if (n == 0) return 0;
  if (n <= 3) return static_cast<uint8_t>(1u << (n - 1));  // 1, 2, 4
  if (n <= 7) return 8;
  if (n <= 15) return 16;
  if (n <= 31) return 32;
  if (n <= 127) return 64;
  return 128;
}

// Folds the run's hits into what was seen; true when something was new.
// `edges` receives the number of edges seen at all.
bool TakeCoverage(size_t& edges) {
  bool fresh = false;
  edges = 0;
  for (size_t i = 0; i < kMapSize; ++i) {
    if (g_hits[i]) {
      const uint8_t c = HitClass(g_hits[i]);
      if ((g_seen[i] | c) != g_seen[i]) {
        g_seen[i] |= c;
        fresh = true;
      }
      g_hits[i] = 0;
    }
    if (g_seen[i]) ++edges;
  }
  g_previous = 0;
  return fresh;
}

const Bytes* g_current = nullptr;
std::string g_name = "target";

void SaveCurrent(const char* why) {
  if (!g_current) return;
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t b : *g_current) hash = (hash ^ b) * 1099511628211ull;
  char file[128];
  std::snprintf(file, sizeof file, "crash-%s-%016llx", g_name.c_str(),
                static_cast<unsigned long long>(hash));
  if (FILE* f = std::fopen(file, "wb")) {
    std::fwrite(g_current->data(), 1, g_current->size(), f);
    std::fclose(f);
  }
  std::fprintf(stderr, "fuzz: %s; input of %zu bytes saved as %s\n", why, g_current->size(), file);
}

void OnDeath() { SaveCurrent("the target crashed"); }

void OnAlarm(int) {
  SaveCurrent("the target did not return in time");
  _exit(3);
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Mutator {
 public:
  Mutator(uint64_t seed, size_t max_len) : rng_(seed), max_len_(max_len) {}

  size_t Below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }

  // Applies one to eight random edits; `other` is a second input to splice
  // pieces from (the corpus supplies keywords and structure that random bytes
  // would rarely hit).
  void Mutate(Bytes& data, const Bytes& other) {
    const size_t edits = 1 + Below(8);
    for (size_t i = 0; i < edits; ++i) EditOnce(data, other);
    if (data.size() > max_len_) data.resize(max_len_);
  }

 private:
  static constexpr uint8_t kInteresting[] = {0, 1, 0x7f, 0x80, 0xff, '\n', '\r', ' ', '"', '\'',
                                             '\\', '=', ';', ':', '-', '(', ')', '.', '0', '9'};

  void EditOnce(Bytes& data, const Bytes& other) {
    switch (Below(9)) {
      case 0:  // flip a bit
        if (!data.empty()) data[Below(data.size())] ^= static_cast<uint8_t>(1u << Below(8));
        break;
      case 1:  // set a byte to a random or a telling value
        if (!data.empty())
          data[Below(data.size())] = Below(2) ? static_cast<uint8_t>(Below(256))
                                              : kInteresting[Below(sizeof kInteresting)];
        break;
      case 2: {  // insert bytes
        const size_t at = Below(data.size() + 1), n = 1 + Below(8);
        Bytes piece(n);
        for (auto& b : piece) b = Below(2) ? static_cast<uint8_t>(Below(256)) : kInteresting[Below(sizeof kInteresting)];
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
        break;
      }
      case 3: {  // delete a range
        if (data.empty()) break;
        const size_t at = Below(data.size()), n = 1 + Below(std::min<size_t>(data.size() - at, 32));
        data.erase(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
      }
      case 4: {  // repeat a range
        if (data.empty()) break;
        const size_t at = Below(data.size()), n = 1 + Below(std::min<size_t>(data.size() - at, 64));
        Bytes piece(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
        const size_t times = 1 + Below(4), to = Below(data.size() + 1);
        for (size_t t = 0; t < times; ++t) data.insert(data.begin() + static_cast<std::ptrdiff_t>(to), piece.begin(), piece.end());
        break;
      }
      case 5: {  // splice in a piece of another input
        if (other.empty()) break;
        const size_t from = Below(other.size()), n = 1 + Below(std::min<size_t>(other.size() - from, 64));
        const size_t to = Below(data.size() + 1);
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(to), other.begin() + static_cast<std::ptrdiff_t>(from),
                    other.begin() + static_cast<std::ptrdiff_t>(from + n));
        break;
      }
      case 6:  // cut the end
        if (!data.empty()) data.resize(Below(data.size()));
        break;
      case 7: {  // overwrite with a little-endian number at a random place
        if (data.size() < 4) break;
        const size_t at = Below(data.size() - 3);
        const uint32_t values[] = {0, 1, 0x7fffffffu, 0x80000000u, 0xffffffffu, 0xffffu, 0x10000u,
                                   static_cast<uint32_t>(rng_())};
        const uint32_t v = values[Below(std::size(values))];
        std::memcpy(&data[at], &v, 4);
        break;
      }
      default: {  // swap two bytes
        if (data.size() < 2) break;
        std::swap(data[Below(data.size())], data[Below(data.size())]);
        break;
      }
    }
  }

  std::mt19937_64 rng_;
  size_t max_len_;
};

bool Option(const char* arg, const char* name, long long& value) {
  const size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  value = std::strtoll(arg + n + 1, nullptr, 10);
  return true;
}

}  // namespace

extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  uint8_t& hits = g_hits[(pc ^ g_previous) & (kMapSize - 1)];
  if (hits != 255) ++hits;
  g_previous = pc >> 1;
}

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  g_name = std::filesystem::path(argv[0]).filename().string();
  if (g_name.rfind("fuzz_", 0) == 0) g_name = g_name.substr(5);

  long long seconds = 10, runs = -1, seed = 0, max_len = 0, timeout = 10;
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (Option(argv[i], "-seconds", seconds) || Option(argv[i], "-runs", runs) || Option(argv[i], "-seed", seed) ||
        Option(argv[i], "-max_len", max_len) || Option(argv[i], "-timeout", timeout))
      continue;
    inputs.emplace_back(argv[i]);
  }
  if (const char* env = std::getenv("MX_FUZZ_SECONDS")) seconds = std::strtoll(env, nullptr, 10);

  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(OnDeath);
  signal(SIGALRM, OnAlarm);

  // A single file: reproduce it once.
  if (inputs.size() == 1 && std::filesystem::is_regular_file(inputs[0])) {
    Bytes data = ReadFile(inputs[0]);
    g_current = &data;
    alarm(static_cast<unsigned>(timeout));
    LLVMFuzzerTestOneInput(data.data(), data.size());
    alarm(0);
    std::fprintf(stderr, "fuzz: %s ran without a fault\n", inputs[0].c_str());
    return 0;
  }

  std::vector<Bytes> corpus{Bytes{}};
  for (const auto& in : inputs) {
    std::error_code ec;
    if (std::filesystem::is_directory(in, ec)) {
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::directory_iterator(in, ec))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) corpus.push_back(ReadFile(f));
    } else if (std::filesystem::is_regular_file(in, ec)) {
      corpus.push_back(ReadFile(in));
    }
  }
  size_t largest = 0;
  for (const auto& c : corpus) largest = std::max(largest, c.size());
  if (max_len <= 0) max_len = static_cast<long long>(std::max<size_t>(4096, largest * 4));

  if (seed == 0) seed = static_cast<long long>(std::random_device{}());
  Mutator mutator(static_cast<uint64_t>(seed), static_cast<size_t>(max_len));
  std::fprintf(stderr, "fuzz: %s, %zu seeds, seed %lld, %lld s\n", g_name.c_str(), corpus.size(), seed, seconds);

  // Every seed runs as it is first; then mutated inputs until time or count
  // runs out. Mutated inputs that reach new coverage join the corpus (up to
  // a bound); without coverage they go to a bounded pool so that edits still
  // accumulate.
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  std::vector<Bytes> pool;
  long long done = 0;
  size_t edges = 0, kept = 0;
  const size_t seeds = corpus.size();
  Bytes data;
  g_current = &data;
  for (size_t i = 0; i < seeds; ++i) {
    data = corpus[i];
    alarm(static_cast<unsigned>(timeout));
    LLVMFuzzerTestOneInput(data.data(), data.size());
    TakeCoverage(edges);
    ++done;
  }
  const size_t seedEdges = edges;
  while ((runs < 0 || done < runs) && std::chrono::steady_clock::now() < end) {
    const bool from_pool = !pool.empty() && mutator.Below(2);
    data = from_pool ? pool[mutator.Below(pool.size())] : corpus[mutator.Below(corpus.size())];
    mutator.Mutate(data, corpus[mutator.Below(corpus.size())]);
    alarm(static_cast<unsigned>(timeout));
    LLVMFuzzerTestOneInput(data.data(), data.size());
    ++done;
    if (TakeCoverage(edges) && corpus.size() < 8192) {
      corpus.push_back(data);
      ++kept;
    } else if (edges == 0) {
      if (pool.size() < 256)
        pool.push_back(data);
      else
        pool[mutator.Below(pool.size())] = data;
    }
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "fuzz: %s: %.1f s, %zu edges after the seeds, %zu at the end, %zu inputs kept\n",
               g_name.c_str(), took, seedEdges, edges, kept);
  alarm(0);
  std::fprintf(stderr, "fuzz: %lld inputs ran without a fault\n", done);
  return 0;
}
