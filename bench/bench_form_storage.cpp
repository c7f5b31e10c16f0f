// Saving and restoring a form's settings: a settings form with its
// placement and eighteen stored properties (the size of the program's
// settings form), saved in one update block of the ini file, against the
// same keys written one at a time (each a whole replacement of the file,
// as a save went before update blocks) and against the floor, one atomic
// replacement of a file with the same bytes (write, sync, rename) by hand.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gui/application.h"
#include "platform/gui/headless_backend.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/text.h"
#include "tests/util/test_components.h"
#include "util/form_storage.h"

namespace {

constexpr int kFields = 18;

struct Setup {
  std::string dir;
  std::string ini;
  TForm2* form = nullptr;
  TFormStorage* storage = nullptr;

  Setup() {
    SetScreenBackend(std::make_unique<THeadlessBackend>(TSize{1024, 768}));
    new TApplication(nullptr);
    Application->Initialize();
    char pattern[] = "/tmp/bench-form-storage-XXXXXX";
    dir = mkdtemp(pattern);
    ini = dir + "/smesnast.ini";
    std::string lines, boxes;
    for (int i = 0; i < kFields; ++i) {
      lines += std::string(i ? ", " : "") + "\"Field" + std::to_string(i) + ".Text\"";
      boxes += "  Field" + std::to_string(i) + " : TTestBox { Text = \"hodnota " +
               std::to_string(i) + "\" }\n";
    }
    form = LoadForm<TForm2>(
        "Settings : TForm2 {\n  FormStorage1 : TFormStorage {\n"
        "    IniFileName = " +
        Quoted(ini) + "\n    StoredProps = (" + lines + ")\n  }\n" + boxes + "}\n");
    storage = static_cast<TFormStorage*>(form->FindComponent("FormStorage1"));
    form->Show();
    storage->SaveToStorage();
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void BM_SaveForm(benchmark::State& state) {
  Setup& s = Shared();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;  // every field changed, as a save after changes writes
    for (int i = 0; i < kFields; ++i)
      static_cast<TTestBox*>(s.form->FindComponent("Field" + std::to_string(i)))
          ->SetText("hodnota " + std::to_string(i) + (round % 2 ? "" : " x"));
    state.ResumeTiming();
    s.storage->SaveToStorage();
  }
}
BENCHMARK(BM_SaveForm)->Unit(benchmark::kMillisecond);

void BM_SaveKeyByKey(benchmark::State& state) {
  Setup& s = Shared();
  TIniFile ini(s.ini);
  TStringList keys;
  ini.ReadSection("TForm2", &keys);
  std::vector<std::pair<std::string, std::string>> values;
  for (int i = 0; i < keys.Count(); ++i)
    values.emplace_back(keys[i], ini.ReadString("TForm2", keys[i], ""));
  int round = 0;
  for (auto _ : state) {
    ++round;  // a changed value each time, as a save after changes writes
    for (const auto& [key, value] : values)
      ini.WriteString("TForm2", key, value + (round % 2 ? "" : " "));
  }
  state.counters["keys"] = static_cast<double>(values.size());
}
BENCHMARK(BM_SaveKeyByKey)->Unit(benchmark::kMillisecond);

void BM_RawAtomicReplace(benchmark::State& state) {
  Setup& s = Shared();
  std::string bytes;
  {
    FILE* f = fopen(s.ini.c_str(), "rb");
    char buf[65536];
    std::size_t n;
    while (f && (n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    if (f) fclose(f);
  }
  std::string target = s.dir + "/raw.ini", tmp = s.dir + "/.raw.ini.tmp";
  int dirFd = open(s.dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (auto _ : state) {
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
    fsync(fd);
    close(fd);
    rename(tmp.c_str(), target.c_str());
    fsync(dirFd);
  }
  close(dirFd);
}
BENCHMARK(BM_RawAtomicReplace)->Unit(benchmark::kMillisecond);

void BM_RestoreForm(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) s.storage->RestoreFromStorage();
}
BENCHMARK(BM_RestoreForm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
