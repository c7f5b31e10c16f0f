#pragma once
// Tpracuji: the small busy window that stays on top of the program while a
// long piece of work runs on the user-interface thread: one line of text
// and the busy gradient, whose band moves while the window is shown.
// TBusyWindow shows it for the life of a block of work and hides it again
// however the block ends, also when the work raises.
//
// User-interface thread only.

#include <string>

#include "platform/gui/form.h"

class TLabel;
class TWaitingGradient;

class Tpracuji : public TForm {
 public:
  explicit Tpracuji(TComponent* AOwner);
  ~Tpracuji() override;
  // The gradient's colours, and its drawing thread on.
  void FormShow(TObject* Sender);
  // The drawing thread paused.
  void FormHide(TObject* Sender);

  TLabel* Label1 = nullptr;
  TWaitingGradient* WaitingGradient1 = nullptr;

 protected:
  // The window has no title bar: a frame of its own sets it off.
  void Paint() override;
};

// Keeps the program's windows on the screen while a statement blocks the
// user-interface thread: the database layer's wait service (installed for
// the calling thread, which must be the user-interface thread) watches the
// display and shows uncovered parts again from the windows' pixels, and the
// hour-glass set for the statement reaches the display at once. No input
// is taken meanwhile.
void InstallDatabaseWaitPainting();

// The program's busy window (set by the program's entry; null in programs
// without it, where TBusyWindow shows nothing).
extern Tpracuji* pracuji;

class TBusyWindow {
 public:
  // Sets the text, shows the window on top and lets the pending messages
  // be handled, so the text is seen before the work starts. A block inside
  // another only changes the text (the band runs on).
  explicit TBusyWindow(const std::string& Text);
  // Hides the window when the outermost block ends; the inner one puts the
  // outer one's text back.
  ~TBusyWindow();
  TBusyWindow(const TBusyWindow&) = delete;
  TBusyWindow& operator=(const TBusyWindow&) = delete;

 private:
  std::string previous_;
  bool counted_ = false;
  bool outermost_ = false;
};
