#pragma once
// Small window routines: waiting while the message loop keeps running,
// centring a window on the screen, and keeping a rectangle on the screen.
//
// Thread rule: user-interface thread only.

#include "platform/gui/window_system.h"

// Handles the waiting messages until `Milliseconds` have passed (at least
// once, so Delay(0) handles what is queued and returns). Between messages
// the thread sleeps until a message comes or the time is up. A tick counter
// that wraps during the wait ends it early.
void Delay(int Milliseconds);
// Moves the window (without sizing, activating or changing its z-order) to
// the middle of the screen, kept on the screen by KeepRectOnScreen.
void CenterWindow(HWND Wnd);
// Shifts the rectangle onto the primary screen: first so that its right
// edge is not beyond the screen's, then so that its left edge is not left
// of 0, then the same for bottom and top. The left and top edges win.
void KeepRectOnScreen(TRect& R);
