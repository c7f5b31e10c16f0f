// Speed of the mail library against its peers, in one run:
//   Base64 encoding and decoding of 100 MB through the stream filters (fed
//   as the library's callers feed them: 1 KiB blocks when encoding a file,
//   one 76-character line at a time when decoding a message part), against
//   Python's base64 module (encodebytes / decodebytes, the MIME line form)
//   and coreutils base64 on the same data;
//   parsing a 20 MB message with 5 attachments (split into lines, header
//   fields, parts, every attachment decoded), against Python's email
//   package (message_from_bytes, then every leaf part's decoded payload).
// Peers are timed inside their own process (Python) or around the command
// (coreutils, whose start-up is negligible at this size). Every benchmark
// reports MB/s of the raw data; the ratio is ours / peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "net/attached_file.h"
#include "net/base64_stream.h"
#include "net/mail_message.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

namespace {

constexpr size_t kBase64Bytes = 100u << 20;
constexpr size_t kAttachmentBytes = 4u << 20;  // 5 of them: a 20 MB message

// A stream that only counts what is written into it.
class SinkStream : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t Count) override {
    bytes += Count;
    return Count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return bytes; }
  int64_t bytes = 0;
};

struct Data {
  std::string folder;
  std::string raw;      // random bytes
  std::string coded;    // their Base64 lines (CR LF)
  std::string message;  // a message with five attachments
};

const Data& TheData() {
  static const Data data = [] {
    Data d;
    d.folder = (std::filesystem::temp_directory_path() / "bench_mime").string() + "/";
    std::filesystem::create_directories(d.folder);
    std::mt19937_64 rng(42);
    d.raw.resize(kBase64Bytes);
    for (size_t i = 0; i < d.raw.size(); i += 8) {
      const uint64_t v = rng();
      std::memcpy(&d.raw[i], &v, 8);
    }
    TStringStream coded;
    {
      TBase64EncodingStream encoder(&coded);
      encoder.Write(d.raw.data(), static_cast<int32_t>(d.raw.size()));
    }
    d.coded = coded.DataString();
    std::ofstream(d.folder + "raw.bin", std::ios::binary) << d.raw;
    std::ofstream(d.folder + "coded.b64", std::ios::binary) << d.coded;

    TMailMsg msg;
    msg.SetFrom("obchod@firma.cz");
    msg.SetSendTo("zakaznik@firma.cz");
    msg.SetSubject("Pet priloh");
    for (int i = 0; i < 200; ++i) msg.Text()->Add("Radek textu zpravy cislo " + std::to_string(i));
    for (int i = 0; i < 5; ++i) {
      const std::string name = d.folder + "attachment" + std::to_string(i) + ".bin";
      std::ofstream(name, std::ios::binary) << d.raw.substr(i * kAttachmentBytes, kAttachmentBytes);
      msg.AttachedFiles()->Add(name);
    }
    msg.FillRawMail();
    d.message = msg.RawMail()->Text();
    std::ofstream(d.folder + "message.eml", std::ios::binary) << d.message;
    return d;
  }();
  return data;
}

// Seconds a shell command takes.
double TimeCommand(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds Python reports for the timed statement (after the setup).
double TimePython(const std::string& setup, const std::string& statement) {
  const std::string script = "import time, base64, email\nfrom email import policy\n" + setup +
                             "\nt = time.perf_counter()\n" + statement +
                             "\nprint(time.perf_counter() - t)\n";
  const std::string file = TheData().folder + "peer.py";
  std::ofstream(file) << script;
  FILE* pipe = popen(("python3 " + file).c_str(), "r");
  if (!pipe) return -1;
  char buffer[64] = {};
  const bool ok = fgets(buffer, sizeof buffer, pipe) != nullptr;
  pclose(pipe);
  return ok ? std::atof(buffer) : -1;
}

void Report(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void Manual(benchmark::State& state, double seconds, size_t bytes) {
  if (seconds <= 0) {
    state.SkipWithError("peer failed");
    return;
  }
  state.SetIterationTime(seconds);
  (void)bytes;
}

// --- Ours -----------------------------------------------------------------------

void BM_Encode_Filter(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state) {
    SinkStream sink;
    TBase64EncodingStream encoder(&sink);
    for (size_t p = 0; p < d.raw.size(); p += 1024)
      encoder.Write(d.raw.data() + p,
                    static_cast<int32_t>(std::min<size_t>(1024, d.raw.size() - p)));
    encoder.Finish();
    benchmark::DoNotOptimize(sink.bytes);
  }
  Report(state, kBase64Bytes);
}

void BM_Decode_Filter(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state) {
    SinkStream sink;
    TBase64DecodingStream decoder(&sink);
    for (size_t p = 0; p < d.coded.size(); p += 78)  // one line and its CR LF per write
      decoder.Write(d.coded.data() + p,
                    static_cast<int32_t>(std::min<size_t>(78, d.coded.size() - p)));
    benchmark::DoNotOptimize(sink.bytes);
  }
  Report(state, kBase64Bytes);
}

void BM_Parse_Message(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state) {
    TStringList lines;
    lines.SetText(d.message);
    TMailMsg msg;
    msg.SetRawMail(&lines);
    if (msg.AttachedFiles()->Count() != 5) state.SkipWithError("attachments missing");
    benchmark::DoNotOptimize(msg.AttachedFiles()->GetItem(4)->Body());
  }
  Report(state, d.message.size());
}

// --- Peers --------------------------------------------------------------------------

void BM_Encode_PythonBase64(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state)
    Manual(state,
           TimePython("data = open('" + d.folder + "raw.bin', 'rb').read()",
                      "base64.encodebytes(data)"),
           kBase64Bytes);
  Report(state, kBase64Bytes);
}

void BM_Decode_PythonBase64(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state)
    Manual(state,
           TimePython("data = open('" + d.folder + "coded.b64', 'rb').read()",
                      "base64.decodebytes(data)"),
           kBase64Bytes);
  Report(state, kBase64Bytes);
}

void BM_Encode_Coreutils(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state)
    Manual(state, TimeCommand("base64 -w 76 " + d.folder + "raw.bin > /dev/null"), kBase64Bytes);
  Report(state, kBase64Bytes);
}

void BM_Decode_Coreutils(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state)
    Manual(state, TimeCommand("base64 -d -i " + d.folder + "coded.b64 > /dev/null"), kBase64Bytes);
  Report(state, kBase64Bytes);
}

void BM_Parse_PythonEmail(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state)
    Manual(state,
           TimePython("data = open('" + d.folder + "message.eml', 'rb').read()",
                      "m = email.message_from_bytes(data, policy=policy.default)\n"
                      "parts = [p.get_payload(decode=True) for p in m.walk() "
                      "if not p.is_multipart()]\n"
                      "assert len(parts) == 6"),
           d.message.size());
  Report(state, d.message.size());
}

}  // namespace

BENCHMARK(BM_Encode_Filter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Encode_PythonBase64)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Encode_Coreutils)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Decode_Filter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Decode_PythonBase64)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Decode_Coreutils)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Parse_Message)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Parse_PythonEmail)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK_MAIN();
