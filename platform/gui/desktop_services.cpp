// Desktop services: system metrics, the work area, cursors, the clipboard
// and the bell.

#include "platform/gui/desktop.h"

using namespace desktop;

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return Backend().ScreenSize().cx;
    case SM_CYSCREEN:
      return Backend().ScreenSize().cy;
    case SM_CXFULLSCREEN:
      return GetWorkArea().Width();
    case SM_CYFULLSCREEN:
      return GetWorkArea().Height() - GetSystemMetrics(SM_CYCAPTION);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 17;
    case SM_CYCAPTION:
    case SM_CYMENU:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_SERVERR2:
      return 0;
    default:
      return 0;
  }
}

UINT GetDoubleClickTime() { return 500; }

TRect GetWorkArea() { return Backend().WorkArea(); }

int SetCursor(int cursor) {
  Desktop& d = Desk();
  int old = d.cursor;
  if (cursor != d.cursor) {
    d.cursor = cursor;
    if (d.backend && IsGuiThread()) d.backend->SetCursorShape(cursor);
  }
  return old;
}

int GetCursor() { return Desk().cursor; }

bool OpenClipboard(HWND) {
  Desktop& d = Desk();
  if (d.clipboardOpen) return false;
  d.clipboardOpen = true;
  return true;
}

bool CloseClipboard() {
  Desktop& d = Desk();
  bool was = d.clipboardOpen;
  d.clipboardOpen = false;
  return was;
}

bool EmptyClipboard() {
  if (!Desk().clipboardOpen) return false;
  Backend().SetClipboardText(std::string());
  return true;
}

bool SetClipboardText(const std::string& text) {
  if (!Desk().clipboardOpen) return false;
  Backend().SetClipboardText(text);
  return true;
}

std::optional<std::string> GetClipboardText() {
  if (!Desk().clipboardOpen) return std::nullopt;
  return Backend().ClipboardText();
}

bool MessageBeep(UINT) {
  if (Desk().backend && IsGuiThread()) Desk().backend->Beep();
  return true;
}
