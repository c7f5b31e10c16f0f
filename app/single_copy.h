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

// --- A restart ---------------------------------------------------------------------
// A copy that restarts the program starts its successor and then ends; the
// successor must not take the ending copy for another running copy. The
// successor is told the ending copy's process id (in the environment
// variable MIXOLVAR_RESTART_OF) and waits for it to end before its
// single-copy test.

// Starts the command line (window shown, no waiting) as the successor of
// this process; false when it could not be started.
bool StartSuccessor(const std::string& CommandLine);

// In a successor: waits at most `Seconds` for the copy that started it to
// end (it has released its single-copy lock then). Returns at once in a copy
// started otherwise. The variable is removed, so no program this copy
// starts sees it.
void WaitForPredecessor(double Seconds);
