#pragma once
// Handing documents and addresses to the desktop: the shell's "open" of a
// file or URL (through xdg-open) with the platform's result codes.

#include <cstdint>
#include <string_view>

// Results of ShellExecute at or below 32 are failures.
constexpr std::intptr_t SE_ERR_FNF = 2;  // file not found
constexpr std::intptr_t SE_ERR_PNF = 3;  // folder not found
constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr std::intptr_t SE_ERR_OOM = 8;
constexpr std::intptr_t SE_ERR_NOASSOC = 31;  // no program for it
// The value returned on success.
constexpr std::intptr_t SHELL_EXECUTE_OK = 42;
// How long ShellExecute waits for the desktop's opener to hand a document on
// or to fail; the caller (the interface thread) takes no input meanwhile.
constexpr int kOpenerVerdictMs = 2000;

// Opens `file` with the verb `operation` ("open", or empty for it;
// "explore" opens a folder; other verbs have no program here). `file` is a
// URL ("scheme:...", such as "http://..." or "mailto:...") or a system path,
// relative paths counting from `directory` (empty: the current directory).
// A program file (one that may be run) is started with `parameters`, hidden
// when `showCmd` is 0 (SW_HIDE); anything else goes to the desktop's opener,
// which is given up to kOpenerVerdictMs to hand it on or fail (one still
// running then shows the document itself: success). `wnd` (the parent window of
// the original) is not used. Returns a value above 32 on success, else one
// of the SE_ERR codes.
std::intptr_t ShellExecute(std::uintptr_t wnd, std::string_view operation, std::string_view file,
                           std::string_view parameters, std::string_view directory, int showCmd);
