#pragma once
// Starting programs with a command line, and waiting for them.
//
// A command line is split by the platform's rules (SplitCommandLine). Its
// first word names the program: a name with a folder part is a path (mapped
// by MapFilePath, relative to the current directory); a bare name is looked
// for in the program's directory, then the current directory, then $PATH.
// The other words are passed as they are (converted to UTF-8). A hidden
// program gets no terminal: its standard input and output are /dev/null.
//
// A started process that nobody waits for is reaped later: the process
// object hands it to a process-wide list that each later start and wait
// empties of finished children, so no zombie stays for long and no thread
// or signal handler is used.
//
// Thread rule: a TProcess is used by one thread at a time; starting is
// allowed from any thread.

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Splits a command line into words: blanks separate words; a double quote
// starts or ends a quoted part in which blanks are kept; two double quotes
// inside a quoted part give one; 2n backslashes before a quote give n and
// the quote acts, 2n+1 give n and a literal quote; other backslashes stay.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The file a program name resolves to by the rules above (a platform path),
// or "" when none exists.
std::string FindProgramFile(std::string_view program);

// A program looked for in $PATH only (a platform path), or "".
std::string FindProgramInPath(std::string_view name);

class TProcess {
 public:
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  // A process not yet waited for is handed to the reaping list.
  ~TProcess();

  pid_t Pid() const { return pid_; }
  // Waits up to `timeoutMs` (-1: no limit) for the process to end; true when
  // it has ended (its exit code is then known).
  bool Wait(int timeoutMs);
  bool Finished() const { return finished_; }
  // The exit status, or 128 + the signal that ended it; -1 while running.
  int ExitCode() const { return exitCode_; }

 private:
  friend std::unique_ptr<TProcess> StartProgram(const std::vector<std::string>&, bool,
                                                std::string_view);
  explicit TProcess(pid_t pid);
  pid_t pid_;
  int pidFd_ = -1;
  bool finished_ = false;
  int exitCode_ = -1;
};

// Starts the command line. `currentDir` (a system path; empty: the
// caller's) becomes the program's current directory. On failure returns
// null and sets the last error: ERROR_FILE_NOT_FOUND for a program that does
// not exist (or an empty command line), ERROR_ACCESS_DENIED for one that may
// not be run, ERROR_BAD_EXE_FORMAT for a file that is no program,
// ERROR_PATH_NOT_FOUND for a missing current directory.
std::unique_ptr<TProcess> StartProcess(std::string_view commandLine, bool hidden,
                                       std::string_view currentDir = {});

// The same with the words given one by one (the first names the program), so
// that no word is ever split or joined again.
std::unique_ptr<TProcess> StartProgram(const std::vector<std::string>& words, bool hidden,
                                       std::string_view currentDir = {});

// Starts the command line and, when `wait` is set, waits up to `timeoutMs`
// (-1: no limit) for it to end. Returns true when it started; `exitCode`
// (when given) receives the exit code, or -1 when it was not waited for or
// did not end in time.
bool RunProgram(std::string_view commandLine, bool hidden, bool wait, int timeoutMs = -1,
                int* exitCode = nullptr);
