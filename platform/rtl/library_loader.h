#pragma once
// Loading shared libraries by file name and finding their entry points by
// name, with the platform's operations (LoadLibrary, GetModuleHandle,
// GetProcAddress, FreeLibrary) over dlopen/dlsym/dlclose.
//
// Callers name libraries by their Windows file names ("libmysql41.dll"). A
// table maps each such name to the Linux libraries that offer the same API,
// tried in order; a name without a row is passed to dlopen as it is (so a
// Linux file name or path also works). Names are matched case-insensitively,
// as Windows file names are.
//
// Every handle comes from a counting dlopen, including GetModuleHandle's, so
// each handle is balanced by one FreeLibrary.
//
// A library that this platform provides itself (the user-interface library
// whose functions the window system implements) is a built-in module: its
// entry points are registered by name, and LoadLibrary of its name returns
// the module without mapping a file. Built-in modules live until the process
// ends; FreeLibrary of one succeeds and does nothing.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

using HMODULE = void*;

// Maps the library (dlopen RTLD_NOW|RTLD_LOCAL) and returns its handle, or
// null when none of its Linux names can be mapped.
HMODULE LoadLibrary(std::string_view FileName);
// The handle of the library when it is already mapped into the process
// (dlopen RTLD_NOW|RTLD_NOLOAD, which counts), else null; maps nothing.
HMODULE GetModuleHandle(std::string_view FileName);
// The address of the entry point, or null (also for a null handle).
void* GetProcAddress(HMODULE Module, std::string_view ProcName);
// Releases one mapping; false for a null handle or when dlclose fails.
bool FreeLibrary(HMODULE Module);

// The same operations under the names the database layer uses.
inline HMODULE LoadLibraryA(std::string_view FileName) { return LoadLibrary(FileName); }
inline HMODULE GetModuleHandleA(std::string_view FileName) { return GetModuleHandle(FileName); }

// Registers (or extends) the built-in module `FileName` with entry points
// given as (name, address) pairs; an entry registered again is replaced.
// Thread-safe.
void RegisterBuiltinLibrary(std::string_view FileName,
                            const std::vector<std::pair<std::string, void*>>& Entries);

// The Linux names tried for a file name, in order: the table's row, or the
// name itself when it has none; a name with a folder part (a system path)
// is the file system's spelling of that path.
std::vector<std::string> LinuxLibraryNames(std::string_view FileName);

// The dynamic loader's text for the last failure of this thread's
// LoadLibrary (empty when the last one succeeded), for diagnostics.
std::string LastLibraryError();
