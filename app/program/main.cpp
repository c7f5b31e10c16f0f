// mixolvar: the seed trader's price-definition and seed-mixture program.
// It starts only as the single copy of its program file, creates its forms
// in their fixed order and runs the message loop.
#include <sys/stat.h>

#include <string>

#include "app/main_form.h"
#include "app/other_forms.h"
#include "app/single_copy.h"
#include "db/components/component_classes.h"
#include "db/drivers/all_drivers.h"
#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/rtl/code_page.h"
#include "ui/visual/vc_application.h"

int main(int argc, char** argv) {
  // Files the program writes (settings with the login, script copies) are
  // the user's alone.
  umask(077);
  for (int i = 1; i < argc; ++i) ProgramParams().push_back(Utf8ToCp1250(argv[i]));

  // Start-up of the modules: the database drivers, the window system, the
  // program-wide single-copy lock.
  RegisterAllDrivers();
  RegisterDbComponentClasses();
  InstallX11BackendIfDisplay();
  TVcApplication* vc = VcApplication();
  const bool tookLock = vc->HoldsMutex() && !vc->PreviousInstanceFound();

  int status = 0;
  if (MayStartThisCopy(CountRunningCopiesOfThisProgram(), tookLock)) {
    TApplication app;
    app.Initialize();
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
  }
  FreeVcApplication();
  return status;
}
