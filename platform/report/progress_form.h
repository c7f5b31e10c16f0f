#pragma once
// `TRpProgressForm`: a small window without border icons that shows what
// long work is doing: a line of text above a progress bar. Progress
// repaints it at once, without handling other messages, so the work
// it reports on cannot be re-entered from the window system.

#include <string>

#include "platform/gui/form.h"
#include "platform/report/small_controls.h"

class TRpProgressForm : public TForm {
 public:
  explicit TRpProgressForm(TComponent* AOwner);

  TRpStaticText* Text() const { return text_; }
  TRpProgressBar* Bar() const { return bar_; }
  // Sets the text and the bar's position and shows them now.
  void Progress(const std::string& Text, int Position);
  // Shows what changed now.
  void ShowNow();

 private:
  TRpStaticText* text_;
  TRpProgressBar* bar_;
};
