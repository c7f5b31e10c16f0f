/*
 * Binds the visual-styles library lazily and keeps the result in one function-local static that
 * the accessors share. The first call loads the library, fills an address table parallel to the
 * name list, then takes the typed entries from that table. A failed load also counts as bound, so
 * it is not retried until UnbindThemeLibrary resets the state.
 */
#include "ui/visual/theme_binding.h"

#include <array>
#include <string>

#include "platform/rtl/library_loader.h"

namespace {

struct TBinding {
  bool Bound = false;
  HMODULE Library = nullptr;
  std::array<void*, 33> Procs{};
  TThemeEntries Entries;
};

TBinding& Binding() {
  static TBinding binding;
  if (!binding.Bound) {
    // Set before the lookups because ThemeProcAddress below calls Binding again; with the flag
    // still clear that call would recurse without end.
    binding.Bound = true;
    binding.Library = LoadLibrary("UxTheme.dll");
    const auto& names = ThemeProcNames();
    for (std::size_t i = 0; i < names.size(); ++i)
      binding.Procs[i] = binding.Library ? GetProcAddress(binding.Library, names[i]) : nullptr;
    binding.Entries.IsThemeActive = reinterpret_cast<int (*)()>(ThemeProcAddress("IsThemeActive"));
    binding.Entries.SetThemeAppProperties =
        reinterpret_cast<void (*)(std::uint32_t)>(ThemeProcAddress("SetThemeAppProperties"));
  }
  return binding;
}

}  // namespace

const std::vector<const char*>& ThemeProcNames() {
  // Position i here is slot i of Procs, whose size is fixed at 33, so a name added here needs that
  // array to grow too.
  static const std::vector<const char*> names = {
      "DrawThemeEdge",
      "DrawThemeBackground",
      "DrawThemeParentBackground",
      "DrawThemeText",
      "DrawThemeIcon",
      "OpenThemeData",
      "CloseThemeData",
      "IsThemeBackgroundPartiallyTransparent",
      "GetThemeBackgroundContentRect",
      "SetWindowTheme",
      "SetThemeAppProperties",
      "IsThemePartDefined",
      "GetThemeColor",
      "GetThemeMetric",
      "GetThemeString",
      "GetThemeBool",
      "GetThemeInt",
      "GetThemeEnumValue",
      "GetThemePosition",
      "GetThemeFont",
      "GetThemeRect",
      "GetThemeFilename",
      "GetThemeSysColor",
      "GetThemeSysColorBrush",
      "GetThemeSysBool",
      "IsThemeActive",
      "IsAppThemed",
      "GetWindowTheme",
      "EnableThemeDialogTexture",
      "IsThemeDialogTextureEnabled",
      "EnableTheming",
      "GetCurrentThemeName",
      "GetThemePartSize",
  };
  return names;
}

bool ThemeLibraryLoaded() { return Binding().Library != nullptr; }

const TThemeEntries& ThemeEntry() { return Binding().Entries; }

void* ThemeProcAddress(std::string_view Name) {
  const TBinding& b = Binding();
  const auto& names = ThemeProcNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (Name == names[i]) return b.Procs[i];
  return nullptr;
}

void UnbindThemeLibrary() {
  // Binding loads the library first if nothing is bound yet; the reset then nulls the entries seen
  // through ThemeEntry.
  TBinding& b = Binding();
  if (b.Library) FreeLibrary(b.Library);
  b = TBinding{};
}
