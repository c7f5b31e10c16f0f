#pragma once
// The running processes of the machine, from /proc.

#include <string>
#include <vector>

struct TProcessEntry {
  int ProcessID = 0;
  // The executable's full path (a system path), or "" when it cannot be read
  // (another user's process, a kernel thread).
  std::string ExeFile;
  // The executable's file name: from ExeFile, else the name the kernel
  // keeps for the process.
  std::string Name;
};

// Fills `list` with one entry per running process, in order of process id;
// processes that have ended but were not yet reaped are left out. Returns
// false (and an empty list) when /proc cannot be read.
bool ListProcesses(std::vector<TProcessEntry>& list);
