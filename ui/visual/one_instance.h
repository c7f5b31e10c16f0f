#pragma once
// Single instance: `TVcOneInstance`, placed on the program's main form,
// turns the application object's previous-instance test into behaviour:
// when an earlier copy of the program runs, it brings that copy's window
// forward and ends this copy before it shows anything. Only one
// TVcOneInstance may exist in a process (VcEOneInstError otherwise).
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "ui/visual/vc_component.h"

// Raised by components of which only one may exist: kind 0 for a wrong
// owner or a second one on a form, kind 1 for a second one in the program.
class VcEOneInstError : public Exception {
 public:
  VcEOneInstError(const std::string& ClassName, int Kind);
  const char* ClassName() const noexcept override { return "VcEOneInstError"; }
};

enum TVcOneInstanceMode : std::uint8_t { oiActivateOnly, oiDefaultMessage, oiCustom };
const std::vector<std::string>& OneInstanceModeNames();

class TVcOneInstance : public TVcCustomComponent {
 public:
  // Raises VcEOneInstError (kind 1) when another one exists.
  explicit TVcOneInstance(TComponent* AOwner);
  ~TVcOneInstance() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value) { SetField(enabled_, Value); }
  TVcOneInstanceMode Mode() const { return mode_; }
  void SetMode(TVcOneInstanceMode Value) { SetField(mode_, Value); }
  // oiCustom: called instead of activating the earlier copy.
  TNotifyEvent OnCustom;

  // The number of TVcOneInstance objects alive.
  static int LiveCount();

 protected:
  // When enabled and an earlier copy runs: acts by Mode, then asks the
  // application to end.
  void Loaded() override;

 private:
  bool enabled_ = true;
  TVcOneInstanceMode mode_ = oiActivateOnly;
};

// Brings the earlier copy's window forward (restoring it when minimised),
// when the application object found one: this copy's application window
// loses its title first, so that only the earlier copy answers to it; the
// earlier copy is found by its application title among the other programs
// of the desktop (window_system.h).
void ActivatePreviousInstance();

// For components that allow one per form: true when the owner is no form
// (a data module counts as one when AllowDataModule; this platform has
// none), or when the owner holds more than one component that `IsKind`
// accepts. A null test counts nothing.
bool IsInvalidOwnerOrSecondInstance(TComponent* Owner,
                                    const std::function<bool(const TComponent*)>& IsKind,
                                    bool AllowDataModule);

// How the information box of oiDefaultMessage is shown; the default writes
// "caption: text" to the standard error stream until the program installs
// its message box.
using TVcInfoBoxProc = std::function<void(const std::string& Caption, const std::string& Text)>;
void SetVcInfoBoxProc(TVcInfoBoxProc Proc);
