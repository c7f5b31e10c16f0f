#pragma once
// `TVcApplication`: what the whole control set shares, one object per
// process: the previous-instance test, the pool of shared timers, the
// visual-styles switch, a default ini control, the check-box glyph size, a
// cached checker-pattern bitmap, the log-file settings and the registry
// base path.
//
// The object is made by the first call of VcApplication(), which a program
// makes at its start, before its forms (the previous-instance test is
// taken then), and freed by FreeVcApplication() at its end.
//
// Previous instance: the object holds the named mutex whose name is the
// upper-cased file name of the program (platform/os/named_mutex.h, a lock
// that the system drops when the process ends, however it ends); when it
// already existed, an earlier copy runs and PreviousInstanceFound is set.
//
// Visual styles: the platform's style library is never present here, so
// ThemesAvailable is false and the controls draw their classic look.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/colors.h"
#include "platform/rtl/classes.h"
#include "ui/visual/vc_utils.h"

class TBitmap;
class TNamedMutex;
class TVcIniCtrl;
class TVcTimerItem;
class TVcTimerPool;

class TVcApplication : public TComponent {
 public:
  // The first id of the global timers; slot s (1..250) has id base + s.
  static constexpr std::uint16_t kGlobalTimerBase = 0xFD00;
  static constexpr int kGlobalTimerSlots = 250;

  // Takes the previous-instance test for the program of that path (its
  // file name, upper-cased, names the mutex); an empty path takes none.
  explicit TVcApplication(const std::string& ProgramPath);
  ~TVcApplication() override;

  // Bit 0 (clear): the drawing routines leave palettes alone on displays
  // of at most 8 bits per pixel. The others are set.
  std::uint8_t Options = 0x36;
  int EffectDelay = 3;
  std::string Company;
  std::string Version;
  bool ThemeVcControlsOnly = false;

  TVcIniCtrl* IniCtrl() const { return iniCtrl_; }
  TVcTimerPool* TimerPool() const { return timerPool_; }

  bool PreviousInstanceFound() const { return previousInstanceFound_; }
  // Whether the previous-instance mutex is held.
  bool HoldsMutex() const;

  // The visual styles: never available on this platform.
  bool ThemesAvailable() const;
  bool XPThemesActive() const { return useXPThemes_ && ThemesAvailable(); }
  bool UseXPThemes() const { return useXPThemes_; }
  // Refused (nothing changes) when switching on without the styles.
  void SetUseXPThemes(bool Value);
  void SyncUseXPThemes();
  // Tells every visible form and its windowed controls that the theme
  // changed (the set's own message, then WM_THEMECHANGED).
  void BroadcastThemeChange();

  // The size of one check-box glyph.
  int CheckWidth() const { return 13; }
  int CheckHeight() const { return 13; }
  // Counts per second of the high-resolution clock.
  std::int64_t TimerFrequency() const { return 1000000000; }

  const std::string& LogName() const { return logName_; }
  // A blank name is the program's with ".LOG"; a name without extension
  // gets ".LOG"; unless LogPrefix is ppFixed only the file name is kept,
  // in the folder of LogPrefix.
  void SetLogName(const std::string& Name);
  TVcPathPrefix LogPrefix = ppProgram;
  int LogMaxSize = -1;

  // A global timer of the pool: the id of the lowest free slot, 0 when all
  // 250 are taken. Errors of the pool pass to the caller.
  std::uint16_t AllocGlobalTimer(std::uint16_t Interval, TNotifyEvent Callback);
  void ReleaseGlobalTimer(std::uint16_t Id);
  TVcTimerItem* FindGlobalTimer(std::uint16_t Id) const;

  // The shared 8 x 8 checker bitmap: pixels with exactly one odd
  // coordinate in Color, the others white. Drawn again only for a new
  // colour.
  TBitmap* GetPatternBitmap(TColor Color);
  TColor LastPatternColor() const { return lastPatternColor_; }

  // "Software\" + Company + "\" + the application's title (the program's
  // path when it has none) + "\" + Version + "\"; blank parts are left out.
  std::string GetRegistryPath() const;

 private:
  TVcIniCtrl* iniCtrl_ = nullptr;
  TVcTimerPool* timerPool_ = nullptr;
  std::unique_ptr<TNamedMutex> mutex_;
  bool previousInstanceFound_ = false;
  bool useXPThemes_ = true;
  std::string logName_;
  TColor lastPatternColor_ = 0x1FFFFFFF;  // no colour has it
  std::unique_ptr<TBitmap> patternBitmap_;
  std::uint8_t slots_[kGlobalTimerSlots] = {};
};

// The process-wide object, made on the first call for this program.
TVcApplication* VcApplication();
// Frees it (a later VcApplication() makes a new one).
void FreeVcApplication();
