#pragma once
// A stand-in skinned control for the tests: it publishes `UIStyle` and
// `FileTheme` as the skinned controls do and records every assignment of
// them, in order, in a shared log ("name.FileTheme=theme",
// "name.UIStyle=MacOS").

#include <string>
#include <vector>

#include "platform/gui/custom_control.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_classes.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/theme.h"

class TscProbeControl : public TCustomControl {
 public:
  explicit TscProbeControl(TComponent* AOwner) : TCustomControl(AOwner) { Register(); }
  ~TscProbeControl() override { SetFileTheme(nullptr); }

  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }

  TscUIStyle UIStyle() const { return style_; }
  void SetUIStyle(TscUIStyle Value) {
    style_ = Value;
    Log().push_back(Name() + ".UIStyle=" + UIStyleNames()[Value]);
  }
  TscFileTheme* FileTheme() const { return theme_; }
  void SetFileTheme(TscFileTheme* Value) {
    if (theme_) theme_->RemoveFreeNotification(this);
    theme_ = Value;
    if (theme_) theme_->FreeNotification(this);
    Log().push_back(Name() + ".FileTheme=" + (Value ? Value->Name() : std::string("nil")));
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == theme_) theme_ = nullptr;
  }

 public:
  static void Register() {
    static const bool done = [] {
      RegisterSkinClasses();
      TClassRegistrar<TscProbeControl>("TscProbeControl", "TCustomControl")
          .Enum("UIStyle", &TscProbeControl::UIStyle, &TscProbeControl::SetUIStyle, UIStyleNames())
          .Component("FileTheme", &TscProbeControl::FileTheme, &TscProbeControl::SetFileTheme);
      return true;
    }();
    (void)done;
  }

 private:
  TscUIStyle style_ = DeepBlue;
  TscFileTheme* theme_ = nullptr;
};

// A skinned form panel: the library's own once it has one, else a
// placeholder registered under its class name ("TscForm"), which is how
// the theme routines know it. It publishes UIStyle and FileTheme.
class TscFormPlaceholder : public TscProbeControl {
 public:
  using TscProbeControl::TscProbeControl;
};

inline TControl* NewSkinnedFormPanel(TForm* form, TscUIStyle style) {
  TscProbeControl::Register();
  RegisterSkinControlClasses();
  if (!FindClassInfo("TscForm")) TClassRegistrar<TscFormPlaceholder>("TscForm", "TscProbeControl");
  auto* panel = static_cast<TControl*>(CreateComponentByClassName("TscForm", form));
  SetPropText(panel, "UIStyle", UIStyleNames()[style]);
  panel->SetParent(form);
  return panel;
}
