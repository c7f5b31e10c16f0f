#pragma once
// System information of the control set: the system's version facts
// (computed once), user and computer names, directories, memory status,
// processor, time zone, language, lock keys and desktop settings, as the
// system-information component (sys_info_component.h) publishes them.
//
// On this platform the system is of the NT kind (platform id 2) and its
// version numbers are the kernel's (uname); they are reported as they are,
// never read as Windows version names, so OSIsWin2000 and OSIsWinXP are
// false. Free-resource percentages are 0, as on every NT system. Values
// that cannot be read give "(Unknown)" or 0; nothing here raises.
//
// User-interface thread; the version facts are fixed after the first call.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/system_info.h"

class TStrings;

// The text shown for a value that cannot be read.
extern const char* const SUnknown;

// The system's version facts.
bool OSIsWin98OrLater();
bool OSIsNT();
bool OSIsWin2000();
bool OSIsWinXP();
bool OSPlusAvailable();

// Texts of the component's string table.
std::string SysUserName();           // the login name; "(Unknown)" when unreadable or over 62 chars
std::string SysComputerName();       // the host name, at most 15 characters; "(Unknown)"
std::string SysRegisteredCompany();  // from the registry; "(Unknown)" without the key
std::string SysRegisteredOwner();
std::string SysWindowsVersion();  // "major.minor" of the kernel
std::string SysPlatformName();    // by platform id: "Win32s", "Windows 95", "Windows NT"
std::string SysTempPath();        // the temporary folder with its trailing separator
std::string SysProcessorType();   // "Intel Pentium", ..., else the type number

std::uint8_t SysProcessorCount();
// Bits per pixel of the screen.
std::uint8_t SysColorDepth();
std::uint16_t SysDefaultLangID();
// The language's name ("Czech", "English (United States)").
std::string SysDefaultLanguageName();
std::string SysTimeZoneName();
// Minutes, UTC = local time + bias.
int SysTimeZoneBias();
int SysScreenSaverMinutes();

// Toggle state of the lock keys.
bool SysNumLock();
bool SysCapsLock();
bool SysScrollLock();

// Fields of the extended version record: 0 major, 1 minor, 2 platform id,
// 3 build, 4 and 5 service pack, 6 suite mask, 7 product type; 0 for others
// or when the version cannot be read.
std::uint32_t SysVersionField(int n);
std::uint16_t SysMajorVersion();
std::uint16_t SysMinorVersion();
std::uint16_t SysBuildNumber();

MEMORYSTATUSEX SysMemoryStatus();
std::uint32_t SysMemoryLoad();
// The free-resources percentage of kind 0 (system), 1 (GDI), 2 (USER): 0.
int SysFreeResources(int Kind);

// The process environment into the list ("NAME=value", in order); the list
// is cleared first.
void SysEnvironment(TStrings* List);

// Keyboard repeat as the system's settings scale them: the delay 0..3
// (quarter seconds above the first) and the speed 0..31 (about 2.5 to 30
// repeats a second).
int SysKeyboardDelay();
int SysKeyboardSpeed();

// Toggles a lock key (0 Num Lock, 1 Caps Lock, 2 Scroll Lock) where the
// display lets a program do so; false when it did not change.
bool SysSetLockKey(int Key, bool On);
// The desktop switches of the component (3 WindowAnimation, 4 WarningBeep,
// 5 ScreenSaveActive, 6 FontSmoothing, 7 DragFullWindows,
// 8 SnapToDefaultButton): windows here move whole and without animation,
// text is smoothed, the bell sounds and the pointer is never moved to a
// default button.
bool SysDesktopSwitch(int Index);
// The font faces the screen draws with files of their own.
std::vector<std::string> SysFontFaces();
