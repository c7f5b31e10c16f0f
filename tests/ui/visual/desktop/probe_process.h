#pragma once
// A copy of the single-instance probe program (its own file name, so its
// own program-wide mutex), started with pipes to its standard input and
// output, with a bounded wait for everything.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

class TProbeProcess {
 public:
  // Runs `program` with the title (and the mode, when not empty) as its
  // arguments; DISPLAY is `display`, or unset when it is empty.
  TProbeProcess(const std::string& program, const std::string& title, const std::string& display,
                const std::string& mode = std::string());
  ~TProbeProcess();  // kills it when it still runs
  TProbeProcess(const TProbeProcess&) = delete;
  TProbeProcess& operator=(const TProbeProcess&) = delete;

  // Reads its output until the line appears (true) or the time is up.
  bool WaitFor(const std::string& line, int timeoutMs = 10000);
  // Every line it wrote so far.
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Said(const std::string& line) const;
  void Send(const std::string& line);
  // Its exit code once it ended within the time, else nullopt.
  std::optional<int> WaitExit(int timeoutMs = 10000);
  void Kill();

 private:
  void ReadAvailable(int timeoutMs);
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  std::optional<int> exit_;
};

// A copy of the probe under a file name of its own in a private folder;
// the folder goes with the object.
class TProbeCopy {
 public:
  explicit TProbeCopy(const std::string& original);
  ~TProbeCopy();
  const std::string& Path() const { return path_; }

 private:
  std::string dir_, path_;
};
