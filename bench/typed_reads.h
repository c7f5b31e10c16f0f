#pragma once
// What the benchmarks of the database drivers share: the sink of the typed
// values read, the conversions a raw client read does as the layer's typed
// getters would, the typed reads of the ten columns of the benchmarks'
// table through the layer, the median of timings, and the process's peak
// memory.

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/row_store.h"
#include "platform/rtl/datetime.h"

namespace typed_reads {

// The typed values read, summed so that nothing is optimised away.
struct Sink {
  int64_t Integers = 0;
  double Floats = 0;
  size_t Bytes = 0;
};

inline int64_t ParseInt(const char* text, size_t length) {
  int64_t value = 0;
  if (text) std::from_chars(text, text + length, value);
  return value;
}

inline double ParseDouble(const char* text, size_t length) {
  double value = 0;
  if (text) std::from_chars(text, text + length, value);
  return value;
}

// The typed values of one row of the benchmarks' table into the sink.
inline void SumRow(Sink& sink, int32_t id, int32_t qty, std::string_view name, double price,
                   double made, std::string_view note, double ratio, int64_t big, int32_t small,
                   std::string_view code) {
  sink.Integers += id + qty;
  sink.Bytes += name.size();
  sink.Floats += price;
  sink.Floats += made;
  sink.Bytes += note.size();
  sink.Floats += ratio;
  sink.Integers += big + small;
  sink.Bytes += code.size();
}

// The rows of the benchmarks' table kept as a program written straight on
// a client library would keep them: one plain record per row in blocks, the
// texts back to back in blocks of their own. A raw read that keeps its rows
// (the "hold" modes) measures what holding a whole result costs without
// the layer, beside a cached result set.
class HeldRows {
 public:
  // Keeps one row (the arguments of SumRow).
  void Add(int32_t id, int32_t qty, std::string_view name, double price, double made,
           std::string_view note, double ratio, int64_t big, int32_t small,
           std::string_view code) {
    if (rows_.empty() || rows_.back().size() == kRowsPerBlock) {
      rows_.emplace_back();
      rows_.back().reserve(kRowsPerBlock);
    }
    rows_.back().push_back({id, qty, price, made, ratio, big, static_cast<int16_t>(small),
                            Keep(name), Keep(note), Keep(code)});
  }
  // Every value of every kept row into the sink.
  void Read(Sink& sink) const {
    for (const std::vector<Row>& block : rows_)
      for (const Row& row : block)
        SumRow(sink, row.Id, row.Qty, row.Name, row.Price, row.Made, row.Note, row.Ratio, row.Big,
               row.Small, row.Code);
  }

 private:
  struct Row {
    int32_t Id, Qty;
    double Price, Made, Ratio;
    int64_t Big;
    int16_t Small;
    std::string_view Name, Note, Code;
  };
  static constexpr size_t kRowsPerBlock = 4096;
  static constexpr size_t kTextBlock = size_t{1} << 20;
  std::string_view Keep(std::string_view text) {
    if (texts_.empty() || left_ < text.size()) {
      texts_.emplace_back(new char[std::max(kTextBlock, text.size())]);
      next_ = texts_.back().get();
      left_ = std::max(kTextBlock, text.size());
    }
    std::copy(text.begin(), text.end(), next_);
    const std::string_view kept(next_, text.size());
    next_ += text.size();
    left_ -= text.size();
    return kept;
  }
  std::vector<std::vector<Row>> rows_;
  std::vector<std::unique_ptr<char[]>> texts_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

// A process benchmark's mode from its command line: a mode ending in
// "+large" (e.g. "cached+large") runs as the mode before it with the row
// store's large pages turned on (SetRowStoreLargePages), the program's
// opt-in, so that its cost and gain are measured beside the default.
inline std::string ProcessMode(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  const std::string suffix = "+large";
  if (mode.size() > suffix.size() && mode.ends_with(suffix)) {
    SetRowStoreLargePages(true);
    mode.resize(mode.size() - suffix.size());
  }
  return mode;
}

// One row of a raw reader (the arguments of SumRow, each value converted
// as the layer's getters convert it): kept in `held` when there is one (the
// hold modes: the same read, then the keeping), else summed at once.
template <class... Values>
void TakeRow(Sink& sink, HeldRows* held, const Values&... values) {
  if (held)
    held->Add(values...);
  else
    SumRow(sink, values...);
}

// "yyyy-mm-dd hh:nn:ss" to a date-time.
inline TDateTime ParseDateTime(const char* text) {
  if (!text) return 0;
  auto number = [&](int pos, int count) {
    int value = 0;
    std::from_chars(text + pos, text + pos + count, value);
    return value;
  };
  TDateTime date = 0, time = 0;
  TryEncodeDate(number(0, 4), number(5, 2), number(8, 2), date);
  TryEncodeTime(number(11, 2), number(14, 2), number(17, 2), 0, time);
  return date + time;
}

// Peak resident memory of the process since the last ResetPeakResident, in
// MB.
inline double PeakResidentMB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  std::fclose(status);
  return kb / 1024;
}

// Gives freed heap memory and the caches' kept blocks back to the system and
// restarts the peak at the current resident size, so that a case measures
// its own growth whatever ran before it in the process; answers the new
// starting point.
inline double ResetPeakResident() {
  malloc_trim(0);
  ReleaseRetainedRowStoreMemory();
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  return PeakResidentMB();
}

// Makes the MariaDB benchmarks' table `big` of 1,000,000 rows in the open
// connection's database when it is missing or has another row count (the
// table of the MySQL benchmarks, which the ADO benchmarks read through ODBC).
inline void EnsureMariaDbTable(IDbConnection& connection) {
  Ref<IDbStatement> statement = connection.CreateStatement();
  Ref<IDbResultSet> rs = statement->ExecuteQuery(
      "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
      "table_name = 'big'");
  rs->Next();
  if (rs->GetInt(1) == 1) {
    rs = statement->ExecuteQuery("SELECT COUNT(*) FROM big");
    rs->Next();
    if (rs->GetInt(1) == 1000000) return;
    statement->ExecuteUpdate("DROP TABLE big");
  }
  statement->ExecuteUpdate(
      "CREATE TABLE big (id INT PRIMARY KEY, qty INT, name VARCHAR(40), price DECIMAL(10,2), "
      "made DATETIME, note TEXT, ratio DOUBLE, big BIGINT, small SMALLINT, code CHAR(10))");
  statement->ExecuteUpdate(
      "INSERT INTO big SELECT seq, seq % 1000, CONCAT('name ', seq), (seq % 10000) / 100, "
      "'2005-03-15 12:30:45' + INTERVAL (seq % 100000) MINUTE, REPEAT('x', seq % 50), seq / 7, "
      "seq * 1000003, seq % 30000, LPAD(seq % 999, 10, '0') FROM seq_1_to_1000000");
}

// The typed reads of every value of a row (id, qty, name, price, made,
// note, ratio, big, small, code) through the layer's typed getters.
inline void ReadAll(IDbResultSet& rs, Sink& sink) {
  while (rs.Next()) {
    sink.Integers += rs.GetInt(1) + rs.GetInt(2);
    sink.Bytes += rs.GetString(3).size();
    sink.Floats += rs.GetDouble(4);
    sink.Floats += rs.GetTimestamp(5);
    sink.Bytes += rs.GetString(6).size();
    sink.Floats += rs.GetDouble(7);
    sink.Integers += rs.GetLong(8) + rs.GetShort(9);
    sink.Bytes += rs.GetString(10).size();
  }
}

// The middle value (the upper of the two middle ones of an even count).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The CPU time of the whole process (every thread, user and system), in
// seconds.
inline double ProcessCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Seconds of each path's runs.
struct PathTimes {
  std::vector<double> Wall;
  std::vector<double> Cpu;
};

// Runs every path once per iteration of `state`, in an order that rotates
// each round, so that the machine's changing load weighs on all alike; the
// wall and whole-process CPU seconds of each run, by path.
template <class State>
std::vector<PathTimes> TimeRotated(State& state, const std::vector<std::function<void()>>& paths) {
  std::vector<PathTimes> times(paths.size());
  size_t round = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < paths.size(); ++k) {
      const size_t path = (round + k) % paths.size();
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = ProcessCpuSeconds();
      paths[path]();
      times[path].Cpu.push_back(ProcessCpuSeconds() - cpuStart);
      times[path].Wall.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    ++round;
  }
  return times;
}

}  // namespace typed_reads
