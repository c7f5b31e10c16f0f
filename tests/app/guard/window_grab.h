#pragma once
// Pictures of a window taken by a client of the X display of its own, as a
// screen reader takes them, without a program started for each picture:
// a case that looks at the window after every key takes many.

#include <memory>
#include <string>

#include "tests/app/guard/drawn_text.h"

class TWindowGrabber {
 public:
  // A connection to `Display`; Open() is false when there is none.
  explicit TWindowGrabber(const std::string& Display);
  ~TWindowGrabber();
  TWindowGrabber(const TWindowGrabber&) = delete;
  TWindowGrabber& operator=(const TWindowGrabber&) = delete;
  bool Open() const { return display_ != nullptr; }

  // The window's contents (its id as xdotool gives it, in decimal);
  // false, with `Picture` empty, when the window cannot be read (gone, not
  // shown).
  bool Grab(const std::string& Window, TWindowPicture& Picture);

 private:
  void* display_ = nullptr;
};
