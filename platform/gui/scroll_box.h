#pragma once
// `TScrollBox`: a container whose content can be larger than its client
// area. Each bar has a Range (the content's width or height; 0 or one that
// fits: no bar) and a Position; moving the position (by the bar, or by
// code) moves the child controls the other way. Scrolling through the bar
// arrives as WM_HSCROLL / WM_VSCROLL, which descendants can watch.
//
// Thread rule: user-interface thread only.

#include "platform/gui/custom_control.h"
#include "platform/gui/window_system.h"

class TScrollBox : public TCustomControl {
 public:
  explicit TScrollBox(TComponent* AOwner);

  // Bar SB_HORZ or SB_VERT.
  int Range(int Bar) const { return range_[Bar]; }
  void SetRange(int Bar, int Value);
  int Position(int Bar) const { return position_[Bar]; }
  // Kept within 0 .. Range - client extent.
  void SetPosition(int Bar, int Value);
  // Shows or hides the bars for the ranges and the client size.
  void UpdateScrollBars();

 protected:
  void WndProc(TMessage& Message) override;
  // Moves the children by the change of position.
  virtual void ScrollContent(int Dx, int Dy);

 private:
  int Extent(int Bar) const;
  int range_[2] = {0, 0};
  int position_[2] = {0, 0};
  bool updating_ = false;
};
