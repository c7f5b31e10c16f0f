// A program with the single-instance component on its main form, for the
// tests that start it twice. Usage: instance_probe <application title>
// [message | custom] (the component's mode; activating the earlier copy
// when none is given). It tells on its standard output what happens to it
// ("shown", "active", "minimized", "restored", "custom", "box: <caption>|
// <text>", "ended") and takes commands on its standard input ("minimize",
// "quit"). With DISPLAY set it shows its window on that display.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"
#include "ui/visual/one_instance.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_timer.h"

namespace {

void Say(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
}

class TProbeForm : public TForm {
 public:
  static inline std::string Mode;

  explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
    SetBounds(100, 100, 320, 200);
    SetCaption(Application->Title() + " - hlavní okno");
    // As a form description would: the component is read, then loaded.
    LoadComponent(this, [this] {
      auto* one = new TVcOneInstance(this);
      if (Mode == "message") one->SetMode(oiDefaultMessage);
      if (Mode == "custom") {
        one->SetMode(oiCustom);
        one->OnCustom = [](TObject*) { Say("custom"); };
      }
    });
    OnShow = [](TObject*) { Say("shown"); };
    OnActivate = [](TObject*) { Say("active"); };
    // The window's state as the window system keeps it, looked at on a
    // timer of the control set's pool.
    watch_ = std::make_unique<TVcTimer>(
        50,
        [this](TObject*) {
          bool minimized = HandleAllocated() && IsIconic(Handle());
          if (minimized != minimized_) Say(minimized ? "minimized" : "restored");
          minimized_ = minimized;
        },
        true, true);
  }

 private:
  bool minimized_ = false;
  std::unique_ptr<TVcTimer> watch_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (argc > 2) TProbeForm::Mode = argv[2];
  SetVcInfoBoxProc([](const std::string& caption, const std::string& text) {
    Say(("box: " + caption + "|" + text).c_str());
  });
  InstallX11BackendIfDisplay();
  VcApplication();  // the previous-instance test, before any form
  TApplication app;
  app.Initialize();
  app.SetTitle(argv[1]);
  TProbeForm* form = nullptr;
  app.CreateForm(form);
  std::string line;
  int input = AddLoopFd(STDIN_FILENO, POLLIN, [&](short) {
    char c = 0;
    if (read(STDIN_FILENO, &c, 1) != 1) return;
    if (c != '\n') {
      line += c;
      return;
    }
    if (line == "minimize") form->SetWindowState(wsMinimized);
    if (line == "quit") app.Terminate();
    line.clear();
  });
  app.Run();
  RemoveLoopFd(input);
  Say("ended");
  FreeVcApplication();
  return 0;
}
