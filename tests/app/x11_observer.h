#pragma once
// Another client of an X display, for the tests that watch the program's
// windows from outside: it covers and uncovers, reads pixels and the cursor
// the pointer shows. (Kept apart from the tests: the X headers' macros clash
// with the platform's names.)

#include <string>
#include <vector>

class TX11Observer {
 public:
  // Font cursors (of X's cursor font) for CursorWindow.
  static const unsigned kHourGlass;
  static const unsigned kArrow;

  explicit TX11Observer(const std::string& display);
  ~TX11Observer();
  TX11Observer(const TX11Observer&) = delete;
  TX11Observer& operator=(const TX11Observer&) = delete;
  bool Open() const { return dpy_ != nullptr; }

  // Moves the pointer to (x, y) of the screen; what tells the cursor it
  // shows there from others: its size, hot spot and name. (Not its pixels:
  // the desktop's cursor theme may animate the hour-glass.)
  std::vector<unsigned long> CursorAt(int x, int y);
  // A small window of this client at the place, with the font cursor.
  void CursorWindow(int x, int y, unsigned shape);
  // Covers the area with a magenta window for a moment, then uncovers it.
  void CoverAndUncover(int x, int y, int width, int height);
  // The area's pixels (0xRRGGBB), row by row.
  std::vector<unsigned long> Pixels(int x, int y, int width, int height);
  // The share of the area's pixels that are exactly `rgb` (0xRRGGBB).
  double Share(int x, int y, int width, int height, unsigned long rgb);

 private:
  void* dpy_;
};
