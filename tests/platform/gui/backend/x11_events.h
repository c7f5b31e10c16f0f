#pragma once
// Events sent to a window through the X server, as a user's input would
// arrive (kept apart from the tests: the X headers' macros clash with the
// test framework's names).

#include "platform/gui/backend/x11_backend.h"

void SendButtonPress(TX11Backend& x11, HWND wnd, TPoint client, TPoint screen);
// A press of the key that types a lower-case "a".
void SendKeyPressA(TX11Backend& x11, HWND wnd);
void SendCloseRequest(TX11Backend& x11, HWND wnd);
