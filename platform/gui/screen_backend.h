#pragma once
// `TScreenBackend`: what the window system needs from a display. The window
// system keeps every window, its procedure, its state and the pixels of each
// top-level window (a bitmap the size of the window); a backend only shows
// top-level windows somewhere and reports input back through the input
// functions of window_system.h. Child windows never reach the backend.

#include <optional>
#include <string>

#include "platform/gui/messages.h"
#include "platform/gui/region.h"

class TBitmap;

class TScreenBackend {
 public:
  virtual ~TScreenBackend() = default;

  // The size of the screen and the part of it free for windows.
  virtual TSize ScreenSize() const = 0;
  virtual TRect WorkArea() const = 0;

  // A top-level window appears (hidden) with its bounds in screen pixels,
  // moves or resizes, is shown or hidden, raised above the others, gets a
  // shape (nullopt: rectangular) or a title, and goes away.
  virtual void CreateTopLevel(HWND wnd, const TRect& bounds, bool popup) = 0;
  virtual void DestroyTopLevel(HWND wnd) = 0;
  virtual void MoveTopLevel(HWND wnd, const TRect& bounds) = 0;
  virtual void ShowTopLevel(HWND wnd, bool visible) = 0;
  virtual void RaiseTopLevel(HWND wnd) = 0;
  virtual void SetTopLevelShape(HWND wnd, const std::optional<TRegion>& shape) = 0;
  virtual void SetTopLevelTitle(HWND wnd, const std::string& title) = 0;

  // The pixels in `dirty` (window coordinates) of the window's bitmap have
  // changed and should be shown.
  virtual void Present(HWND wnd, const TBitmap& surface, const TRect& dirty) = 0;

  // The mouse cursor shape (a cursor constant of window_system.h) and the
  // pointer position in screen pixels.
  virtual void SetCursorShape(int cursor) = 0;
  virtual TPoint CursorPos() const = 0;

  // Text on the clipboard (cp1250); nullopt when there is none.
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::optional<std::string> ClipboardText() = 0;

  // The file descriptor the message loop polls for input from the display
  // (-1 when there is none), and the reading of whatever arrived, which
  // feeds the input functions of window_system.h.
  virtual int EventFd() const = 0;
  virtual void ProcessEvents() = 0;
  // Makes everything presented visible (waits until the display has it).
  virtual void Flush() = 0;
};
