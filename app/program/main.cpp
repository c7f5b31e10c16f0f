// mixolvar: the seed trader's price-definition and seed-mixture program.
// It starts only as the single copy of its program file, creates its forms
// in their fixed order and runs the message loop.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/busy_window.h"
#include "app/main_form.h"
#include "app/other_forms.h"
#include "app/output_form.h"
#include "app/single_copy.h"
#include "db/components/component_classes.h"
#include "db/drivers/all_drivers.h"
#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/window_system.h"
#include "platform/os/named_mutex.h"
#include "platform/rtl/code_page.h"
#include "ui/visual/vc_application.h"

namespace {

// The program runs without a display (on the headless screen nobody sees)
// only when asked in so many words: MIXOLVAR_HEADLESS=1 in the environment
// or the switch /HEADLESS. The tests run it so.
bool HeadlessRunAsked() {
  const char* env = std::getenv("MIXOLVAR_HEADLESS");
  if (env && std::string(env) == "1") return true;
  for (const std::string& p : ProgramParams())
    if (p == "/HEADLESS" || p == "/headless") return true;
  return false;
}

void SayToStderr(const std::string& text) {
  std::fprintf(stderr, "%s\n", Cp1250ToUtf8("Tervan05 - mixolvar: " + text).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Files the program writes (settings with the login, script copies) are
  // the user's alone.
  umask(077);
  for (int i = 1; i < argc; ++i) ProgramParams().push_back(Utf8ToCp1250(argv[i]));
  // A copy started by a restart lets the copy that started it end first.
  WaitForPredecessor(60);

  // Start-up of the modules: the database drivers, the window system, the
  // program-wide single-copy lock.
  RegisterAllDrivers();
  RegisterDbComponentClasses();
  const bool display = InstallX11BackendIfDisplay();
  if (!display && !HeadlessRunAsked()) {
    // Nobody would see the window: the program ends before it touches the
    // database (no history row, no lock, no work tables).
    SayToStderr(
        "Nelze otevřít okno programu: není k dispozici obrazovka (proměnná DISPLAY není "
        "nastavena nebo obrazovka neodpovídá). Spusťte program v grafickém prostředí.");
    return 1;
  }
  TVcApplication* vc = VcApplication();
  const bool tookLock = vc->HoldsMutex() && !vc->PreviousInstanceFound();

  int status = 0;
  if (!MayStartThisCopy(CountRunningCopiesOfThisProgram(), tookLock)) {
    // The copy already running is brought forward in this one's place.
    // The other copy's window may be between two states for a moment (just
    // hidden to the notification area, its task-bar entry being taken
    // away): it is looked for again for up to a second.
    HOTHERWND other = 0;
    for (int i = 0; display && !other && i < 20; ++i) {
      if (i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      other = FindOtherApplicationWindow("MixolVar");
    }
    if (other && (IsOtherWindowIconic(other) ? RestoreOtherWindow(other)
                                             : ActivateOtherWindow(other)))
      SayToStderr("Program již běží; jeho okno je v popředí.");
    else
      SayToStderr("Program již běží.");
  } else {
    TApplication app;
    app.Initialize();
    InstallDatabaseWaitPainting();
    app.SetTitle("MixolVar");
    TForm1* form1 = nullptr;
    app.CreateForm(form1);
    app.CreateForm(BandReport1);
    app.CreateForm(Form6);
    app.CreateForm(pracuji);
    app.CreateForm(tisk);
    app.CreateForm(tiskjc);
    app.CreateForm(dtext);
    app.CreateForm(idtsm);
    app.Run();
    // The single-instance component ended this copy while the main form was
    // made: another copy of the program, from another file, holds the lock
    // of this desktop session.
    if (vc->PreviousInstanceFound()) {
      const std::string session = DesktopSession();
      SayToStderr("Program již běží: v tomto sezení (" +
                  (session.empty() ? std::string("bez obrazovky") : "obrazovka " + session) +
                  ") běží jeho jiná kopie. Tato kopie končí.");
    }
  }
  FreeVcApplication();
  return status;
}
