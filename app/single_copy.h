#pragma once
// The program's single-copy test at its start: how many running processes
// run this very program file, and whether this copy may go on.
//
// Thread rule: any thread.

#include <string>

class TStrings;

// The number of entries of `Processes` (one per running process, each the
// executable's full path as a system path, as ListRunningProcesses gives
// them) that name the
// program file `ExePath`. Both sides are compared as resolved paths, so a
// link to the program or a path spelled with "." or ".." counts; an entry
// that is only a bare file name (a process whose path could not be read)
// counts when it equals the program's file name.
int CountProgramCopies(TStrings* Processes, const std::string& ExePath);

// Whether this copy may start: it is the only process running its program
// file; or it is the one that first took the program-wide single-copy lock
// (two copies started at the same moment count each other, and exactly one
// of them goes on; a process list that cannot be read counts none).
bool MayStartThisCopy(int CopiesRunning, bool TookSingleCopyLock);

// The whole test for the running program: lists the processes and counts
// those running /proc/self/exe's file.
int CountRunningCopiesOfThisProgram();
