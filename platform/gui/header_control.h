#pragma once
// `THeaderControl`: the row of column headings above a list: sections with
// a caption, a width (kept within its minimum and maximum), an alignment
// and an image index, drawn as buttons (or flat). While the control is
// enabled the user drags a section's right edge to resize it
// (OnSectionTrack while dragging, OnSectionResize when let go) and clicks
// a section (OnSectionClick); HotTrack lights the section under the mouse.
//
// Thread rule: user-interface thread only. Sections() raises "List index
// out of bounds (%d)" for an index outside the sections.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/custom_control.h"

class THeaderControl;

class THeaderSection {
 public:
  explicit THeaderSection(THeaderControl* Header) : header_(Header) {}
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value);
  int Width() const { return width_; }
  // Kept within MinWidth and MaxWidth.
  void SetWidth(int Value);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int Value);
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value) { imageIndex_ = Value; }
  int Index() const;
  // The section's left and right edge in the header's client area.
  int Left() const;
  int Right() const { return Left() + width_; }

 private:
  THeaderControl* header_;
  std::string text_;
  int width_ = 50;
  int minWidth_ = 0;
  int maxWidth_ = 10000;
  TAlignment alignment_ = taLeftJustify;
  int imageIndex_ = -1;
};

enum THeaderStyle { hsButtons, hsFlat };
enum TSectionTrackState { tsTrackBegin, tsTrackMove, tsTrackEnd };

using TSectionNotifyEvent = std::function<void(THeaderControl* HeaderControl, THeaderSection* Section)>;
using TSectionTrackEvent = std::function<void(THeaderControl* HeaderControl, THeaderSection* Section,
                                              int Width, TSectionTrackState State)>;
using TDrawSectionEvent = std::function<void(THeaderControl* HeaderControl, THeaderSection* Section,
                                             const TRect& Rect, bool Pressed)>;

class THeaderControl : public TCustomControl {
 public:
  explicit THeaderControl(TComponent* AOwner);
  ~THeaderControl() override;

  int SectionCount() const { return static_cast<int>(sections_.size()); }
  THeaderSection* Sections(int Index) const;
  THeaderSection* AddSection(const std::string& Text = "", int Width = 50);
  void DeleteSection(int Index);
  void ClearSections();
  // Copies the sections of another header.
  void AssignSections(const THeaderControl& Source);
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool Value) { hotTrack_ = Value; }
  THeaderStyle Style() const { return style_; }
  void SetStyle(THeaderStyle Value);
  // The section whose right edge (within 3 pixels) or body is at x, -1 for
  // none.
  int SectionAtEdge(int X) const;
  int SectionAt(int X) const;

  TSectionNotifyEvent OnSectionClick;
  TSectionNotifyEvent OnSectionResize;
  TSectionTrackEvent OnSectionTrack;
  TDrawSectionEvent OnDrawSection;

  // A section changed: repaint.
  void SectionChanged();

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

 private:
  std::vector<std::unique_ptr<THeaderSection>> sections_;
  bool hotTrack_ = false;
  THeaderStyle style_ = hsButtons;
  int tracking_ = -1;  // the section being resized
  int trackStart_ = 0, trackWidth_ = 0;
  int pressed_ = -1;
  int hot_ = -1;
};
