#pragma once
// The windows of an open menu and the bar of a form's main menu (used by
// menus.cpp and form.cpp).

#include "platform/gui/menus.h"

class TForm;

// The height of a form's menu bar (0 without a menu or visible items).
int MenuBarHeight(const TMainMenu* Menu);
// Draws the bar of `Form` in its non-client area.
void PaintMenuBar(TForm& Form);
// The bar item under a screen point (-1: none).
int MenuBarItemAt(TForm& Form, TPoint ScreenPt);
// Opens the bar item's menu (and, moving left and right, the others) and
// clicks the item chosen. `Keyboard` highlights the first item of the menu.
void TrackMenuBar(TForm& Form, int Index, bool Keyboard);
// While a bar's menu is open: the mouse went over bar item `Index`.
void MenuBarHover(TForm& Form, int Index);
// The system menu of the form at the top left of its client area; the
// chosen command is posted as WM_SYSCOMMAND.
void ShowSystemMenu(TForm& Form);
