// A user-interface library for the binding tests that offers only
// GetComboBoxInfo (and no GetScrollBarInfo).

#include "ui/skin/user_library.h"

extern "C" int GetComboBoxInfo(HWND Wnd, COMBOBOXINFO* Info) {
  if (Info) Info->hwndCombo = Wnd;
  return 7;
}
