#pragma once
// Helpers of the export tests: running the independent readers that check
// the written files, and folders for the files.

#include <string>

struct CommandResult {
  int status = -1;     // the exit status; -1 when the command did not run
  std::string output;  // standard output and standard error together
};

// Runs a shell command and collects its output.
CommandResult RunCommand(const std::string& command);

// Quotes a path for the shell.
std::string ShellQuote(const std::string& text);

// "artifacts/" in the test's working directory (created when missing): files
// kept after the run for people to open.
std::string ArtifactDir();

// A fresh folder for one test, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // The folder with a trailing "/".
  const std::string& Path() const { return path_; }
  // The names of the entries in the folder, sorted, joined by blanks.
  std::string Listing() const;

 private:
  std::string path_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& fileName);
