/*
 * Detects at load time that an earlier copy of the program runs, brings that copy forward or lets
 * a handler act, and asks this copy to end. Loaded makes the decision from the application
 * object's test, and ActivatePreviousInstance does the window work and can also be called alone. A
 * process-wide count lets one TVcOneInstance live at a time. The information box goes through a
 * replaceable procedure shared by the whole process.
 */
#include "ui/visual/one_instance.h"

#include <cstdio>

#include "platform/gui/application.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/code_page.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_classes.h"

namespace {

std::uint8_t g_liveCount = 0;

TVcInfoBoxProc& InfoBoxProc() {
  static TVcInfoBoxProc proc;
  return proc;
}

void ShowInfoBox(const std::string& caption, const std::string& text) {
  // With no procedure installed, or an empty one set, the text goes to standard error, converted
  // from code page 1250 to UTF-8.
  if (InfoBoxProc()) {
    InfoBoxProc()(caption, text);
    return;
  }
  std::string line = Cp1250ToUtf8(caption) + ": " + Cp1250ToUtf8(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

std::string OneInstMessage(const std::string& className, int kind) {
  if (kind == 0) return className + ":\r" + "Invalid owner (<>TForm) or second instance on a form";
  return className + ":\r" + "Already one " + className + " control in this project!";
}

}  // namespace

VcEOneInstError::VcEOneInstError(const std::string& ClassName, int Kind)
    : Exception(OneInstMessage(ClassName, Kind)) {}

const std::vector<std::string>& OneInstanceModeNames() {
  static const std::vector<std::string> names = {"oiActivateOnly", "oiDefaultMessage", "oiCustom"};
  return names;
}

TVcOneInstance::TVcOneInstance(TComponent* AOwner) : TVcCustomComponent(AOwner) {
  RegisterVcClasses();
  ++g_liveCount;
  // The destructor, which runs when the constructor raises, counts it back.
  if (g_liveCount > 1) {
    // C++ does not run this class's destructor when its constructor throws, so the count is taken
    // back here: 1 becomes 2, then 1 again for the object still alive.
    --g_liveCount;
    throw VcEOneInstError("TVcOneInstance", 1);
  }
}

TVcOneInstance::~TVcOneInstance() { --g_liveCount; }

int TVcOneInstance::LiveCount() { return g_liveCount; }

// The inherited step runs in every case. Termination follows whichever mode acted, so an OnCustom
// handler cannot keep this copy running by returning.
void TVcOneInstance::Loaded() {
  TVcCustomComponent::Loaded();
  if (!enabled_ || ComponentState().Contains(csDesigning)) return;
  if (!VcApplication()->PreviousInstanceFound()) return;
  const std::string title = Application ? Application->Title() : std::string();
  switch (mode_) {
    case oiActivateOnly:
      ActivatePreviousInstance();
      break;
    case oiDefaultMessage:
      ShowInfoBox(title, "\"" + title + "\" was already started...");
      ActivatePreviousInstance();
      break;
    case oiCustom:
      if (OnCustom)
        OnCustom(this);
      else
        ActivatePreviousInstance();
      break;
  }
  if (Application) Application->Terminate();
}

void ActivatePreviousInstance() {
  if (!VcApplication()->PreviousInstanceFound() || !Application) return;
  // Read before the window text is cleared below, because the searches need it.
  const std::string title = Application->Title();
  // Without its title this copy is found by nobody, itself included.
  SetWindowText(Application->Handle(), "");
  // A window found in this first search ends the work; the other programs of the desktop are
  // searched only when it finds none.
  if (HWND local = FindWindow("TApplication", title)) {
    if (IsIconic(local))
      ShowWindow(local, SW_RESTORE);
    else
      SetForegroundWindow(local);
    return;
  }
  // The earlier copy is another program of the desktop.
  HOTHERWND other = FindOtherApplicationWindow(title);
  if (!other) return;
  if (IsOtherWindowIconic(other))
    RestoreOtherWindow(other);
  else
    ActivateOtherWindow(other);
}

// With a null IsKind only the owner's type is tested. Otherwise one accepted component is fine and
// the second gives true, so a component already in the owner's list counts itself.
bool IsInvalidOwnerOrSecondInstance(TComponent* Owner,
                                    const std::function<bool(const TComponent*)>& IsKind,
                                    bool AllowDataModule) {
  (void)AllowDataModule;  // no data modules on this platform
  if (!dynamic_cast<TForm*>(Owner)) return true;
  if (!IsKind) return false;
  int count = 0;
  for (int i = 0; i < Owner->ComponentCount(); ++i)
    if (IsKind(Owner->Components(i)) && ++count > 1) return true;
  return false;
}

void SetVcInfoBoxProc(TVcInfoBoxProc Proc) { InfoBoxProc() = std::move(Proc); }
