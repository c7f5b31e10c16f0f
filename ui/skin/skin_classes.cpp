/*
 * Registers the theme and theme manager components with their properties, accessors and defaults,
 * together with the platform's classes and the skinned controls.
 */
#include "ui/skin/skin_classes.h"

#include "platform/gui/gui_classes.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/theme_manager.h"

namespace {

void Register() {
  RegisterGuiClasses();
  TClassRegistrar<TscFileTheme>("TscFileTheme", "TComponent")
      .Prop("ThemeFile", &TscFileTheme::ThemeFile, &TscFileTheme::SetThemeFile, "")
      .Prop("Ready", &TscFileTheme::GetReady, &TscFileTheme::SetReady, false)
      .Prop("Password", &TscFileTheme::Password, &TscFileTheme::SetPassword, "");
  TClassRegistrar<TscThemeManager>("TscThemeManager", "TComponent")
      .Enum("UIStyle", &TscThemeManager::UIStyle, &TscThemeManager::SetUIStyle, UIStyleNames(),
            std::optional(DeepBlue), "TscUIStyle")
      .Component("FileTheme", &TscThemeManager::FileTheme, &TscThemeManager::SetFileTheme,
                 "TscFileTheme")
      .Object("CompList", &TscThemeManager::CompList, "TscThemeMgrCompList");
  RegisterSkinControlClasses();
}

}  // namespace

void RegisterSkinClasses() {
  // The initializer of a function-local static runs once, so repeated calls register nothing
  // twice. The comma expression exists only to turn the void call into a value.
  static const bool registered = (Register(), true);
  (void)registered;
}
