#pragma once
// The binding of the platform's visual-styles library ("UxTheme.dll"),
// loaded by file name on first use, its 33 entry points looked up by name.
// No such library exists on this platform, so the load fails,
// ThemeLibraryLoaded is false, every entry point is null and the controls
// take their classic drawing path; callers test ThemeLibraryLoaded (and,
// for drawing, the application's XPThemesActive) before calling any of
// them.
//
// User-interface thread only.

#include <cstdint>
#include <string_view>
#include <vector>

// The typed entry points the control set calls itself.
struct TThemeEntries {
  int (*IsThemeActive)() = nullptr;
  void (*SetThemeAppProperties)(std::uint32_t Flags) = nullptr;
};

// Loads the library and looks its entry points up, once.
bool ThemeLibraryLoaded();
const TThemeEntries& ThemeEntry();
// The address of an entry point by its name; null when the library or the
// entry point is missing.
void* ThemeProcAddress(std::string_view Name);
// The names looked up, in order.
const std::vector<const char*>& ThemeProcNames();
// Releases the library (a later call binds it again).
void UnbindThemeLibrary();
