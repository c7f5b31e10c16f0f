/*
 * Holds the services that the controls share in one lazily made object. Its constructor sets the
 * log name, takes the previous-instance mutex and creates the timer pool and ini control as owned
 * components, which the destructor frees before the mutex. Global timers are slots mapped onto
 * idents of that pool. A theme switch goes to the application window, then to the style library,
 * and last to the visible forms and their child windows.
 */
#include "ui/visual/vc_application.h"

#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"
#include "platform/os/named_mutex.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "ui/visual/ini_ctrl.h"
#include "ui/visual/theme_binding.h"
#include "ui/visual/timer_pool.h"
#include "ui/visual/vc_messages.h"
#include "ui/visual/vc_string_utils.h"

namespace {

TVcApplication* g_application = nullptr;

// Sends WM_THEMECHANGED to every windowed control below `control` whose
// window exists, depth first in control order.
void SendThemeChanged(TWinControl* control) {
  for (int i = 0; i < control->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(control->Controls(i));
    if (!child) continue;
    // A child without a window is passed over but still searched, and asking for its handle is
    // avoided.
    if (child->HandleAllocated()) SendMessage(child->Handle(), WM_THEMECHANGED, 0, 0);
    SendThemeChanged(child);
  }
}

}  // namespace

TVcApplication::TVcApplication(const std::string& ProgramPath) : TComponent(nullptr) {
  SetLogName("");
  if (!ProgramPath.empty()) {
    // Only the file name counts, so copies of the program started from different folders share one
    // mutex name.
    mutex_ = std::make_unique<TNamedMutex>(AnsiUpperCase(ExtractFileName(ProgramPath)));
    previousInstanceFound_ = mutex_->Valid() && mutex_->AlreadyExisted();
  }
  // Global timer intervals must therefore be positive multiples of 50 ms.
  timerPool_ = new TVcTimerPool(this, 50);
  iniCtrl_ = new TVcIniCtrl(this);
}

TVcApplication::~TVcApplication() {
  // The pool's window and timers go while the window system still serves
  // them; then the mutex is given up.
  DestroyComponents();
  patternBitmap_.reset();
  mutex_.reset();
}

bool TVcApplication::HoldsMutex() const { return mutex_ && mutex_->Valid(); }

bool TVcApplication::ThemesAvailable() const {
  return ThemeLibraryLoaded() && ThemeEntry().IsThemeActive && ThemeEntry().IsThemeActive();
}

void TVcApplication::SetUseXPThemes(bool Value) {
  if (Value == useXPThemes_) return;
  // Only switching on needs the styles. Switching off is always accepted, but without the library
  // it changes the flag alone and sends no messages.
  if (Value && !ThemesAvailable()) return;
  useXPThemes_ = Value;
  if (!ThemeLibraryLoaded()) return;
  if (Application) SendMessage(Application->Handle(), WM_THEMECHANGED, 0, 0);
  if (Value && ThemeEntry().SetThemeAppProperties)
    ThemeEntry().SetThemeAppProperties(3);
  else if (!Value && !ThemeVcControlsOnly && ThemeEntry().SetThemeAppProperties)
    ThemeEntry().SetThemeAppProperties(0);
  BroadcastThemeChange();
}

void TVcApplication::SyncUseXPThemes() { useXPThemes_ = ThemesAvailable(); }

void TVcApplication::BroadcastThemeChange() {
  if (!Application) return;
  for (int i = 0; i < Application->ComponentCount(); ++i) {
    auto* form = dynamic_cast<TForm*>(Application->Components(i));
    // Hidden forms are skipped and get no message from this call.
    if (!form || !form->Visible()) continue;
    TMessage message{CM_VCTHEMECHANGED, 0, 0, 0};
    form->Broadcast(message);
    SendThemeChanged(form);
    if (!ThemeVcControlsOnly && form->HandleAllocated())
      SendMessage(form->Handle(), WM_THEMECHANGED, 0, 0);
  }
}

void TVcApplication::SetLogName(const std::string& Name) {
  std::string name = IsBlank(Name) ? ChangeFileExt(ProgramFileName(), ".LOG") : Name;
  if (ExtractFileExt(name).empty()) name += ".LOG";
  // LogPrefix is read only here, so a change to it takes effect at the next SetLogName. With
  // ppFixed "logs/trace" stays "logs/trace.LOG"; otherwise the folder is replaced by that of the
  // prefix.
  logName_ = LogPrefix == ppFixed ? name : PathPrefix(LogPrefix, true) + ExtractFileName(name);
}

std::uint16_t TVcApplication::AllocGlobalTimer(std::uint16_t Interval, TNotifyEvent Callback) {
  int slot = 0;
  while (slot < kGlobalTimerSlots && slots_[slot]) ++slot;
  if (slot == kGlobalTimerSlots) return 0;
  // Slot 0 gives 0xFD01 and slot 249 gives 0xFDFA, so an id is never 0 and 0 can mean failure.
  const auto id = static_cast<std::uint16_t>(kGlobalTimerBase + slot + 1);
  if (timerPool_->AddItem(id, Interval, std::move(Callback)) == -1) return 0;
  // Marked only after AddItem returns, so an exception from the pool leaves the slot free.
  slots_[slot] = 1;
  return id;
}

void TVcApplication::ReleaseGlobalTimer(std::uint16_t Id) {
  // Keeps the slots_ index below within 0..249 and leaves pool items with other idents alone.
  if (Id <= kGlobalTimerBase || Id > kGlobalTimerBase + kGlobalTimerSlots) return;
  timerPool_->RemoveItem(Id);
  slots_[Id - kGlobalTimerBase - 1] = 0;
}

TVcTimerItem* TVcApplication::FindGlobalTimer(std::uint16_t Id) const {
  return timerPool_->FindItem(Id);
}

TBitmap* TVcApplication::GetPatternBitmap(TColor Color) {
  if (patternBitmap_ && Color == lastPatternColor_) return patternBitmap_.get();
  if (!patternBitmap_) patternBitmap_ = std::make_unique<TBitmap>(8, 8, pf24bit);  // white
  TCanvas& canvas = patternBitmap_->GetCanvas();
  // Only the 32 coloured pixels are painted; the white ones remain from the bitmap's creation. The
  // bitmap is reused, so a pointer from an earlier call shows the new colour as well.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x % 2) != (y % 2)) canvas.SetPixels(x, y, Color);
  lastPatternColor_ = Color;
  return patternBitmap_.get();
}

std::string TVcApplication::GetRegistryPath() const {
  std::string path = "Software\\";
  if (!IsBlank(Company)) path = AppendBackslash(path + Company);
  // Application can be null here, in which case the program's path serves as the title.
  const std::string title = Application ? Application->Title() : std::string();
  path = AppendBackslash(path + (IsBlank(title) ? ProgramFileName() : title));
  if (!IsBlank(Version)) path = AppendBackslash(path + Version);
  return path;
}

TVcApplication* VcApplication() {
  // The pointer is set only once the constructor has finished, so nothing run by the constructor
  // may call VcApplication, or it would recurse.
  if (!g_application) g_application = new TVcApplication(ProgramFileName());
  return g_application;
}

void FreeVcApplication() {
  TVcApplication* app = g_application;
  // Cleared before the delete so that teardown code cannot reach the half-destroyed object through
  // VcApplication.
  g_application = nullptr;
  delete app;
}
