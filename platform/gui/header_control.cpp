// The header control: sections, painting, resizing and clicks.
#include "platform/gui/header_control.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/draw_edge.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/exceptions.h"

void THeaderSection::SetText(const std::string& Value) {
  text_ = Value;
  header_->SectionChanged();
}

// The upper bound passed to std::clamp is raised to the minimum, because clamp needs its low bound
// not above its high one. When the limits cross, the minimum wins: with a minimum of 80 and a
// maximum of 50, asking for 60 gives 80.
void THeaderSection::SetWidth(int Value) {
  width_ = std::clamp(Value, minWidth_, std::max(minWidth_, maxWidth_));
  header_->SectionChanged();
}

// A negative limit counts as 0. The current width is then put through SetWidth again, which brings
// it into the new range and repaints; relaxing the limit later does not bring back an earlier
// width.
void THeaderSection::SetMinWidth(int Value) {
  minWidth_ = std::max(0, Value);
  SetWidth(width_);
}

void THeaderSection::SetMaxWidth(int Value) {
  maxWidth_ = std::max(0, Value);
  SetWidth(width_);
}

void THeaderSection::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  header_->SectionChanged();
}

// Sections store no position of their own, so deleting one needs no renumbering. The search
// compares pointers and gives -1 when the header does not hold this section.
int THeaderSection::Index() const {
  for (int i = 0; i < header_->SectionCount(); ++i)
    if (header_->Sections(i) == this) return i;
  return -1;
}

// Adds up the widths of the sections before this one: with widths 50, 80 and 30 the third starts
// at 130.
int THeaderSection::Left() const {
  int x = 0;
  for (int i = 0; i < header_->SectionCount(); ++i) {
    if (header_->Sections(i) == this) return x;
    x += header_->Sections(i)->Width();
  }
  return x;
}

THeaderControl::THeaderControl(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 200, 17);
  SetAlign(alTop);
}

THeaderControl::~THeaderControl() = default;

THeaderSection* THeaderControl::Sections(int Index) const {
  if (Index < 0 || Index >= SectionCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return sections_[static_cast<std::size_t>(Index)].get();
}

// The vector holds owning pointers, so the returned section stays valid as more are added, until
// it is deleted or the sections are cleared or assigned.
THeaderSection* THeaderControl::AddSection(const std::string& Text, int Width) {
  sections_.push_back(std::make_unique<THeaderSection>(this));
  THeaderSection* s = sections_.back().get();
  s->SetText(Text);
  s->SetWidth(Width);
  return s;
}

void THeaderControl::DeleteSection(int Index) {
  // Called only for its range check, which raises EListError before erase could be given an
  // invalid position.
  Sections(Index);
  sections_.erase(sections_.begin() + Index);
  SectionChanged();
}

void THeaderControl::ClearSections() {
  sections_.clear();
  SectionChanged();
}

// Builds new section objects, so pointers to this header's earlier sections are dead afterwards.
// Style, hot tracking and event handlers are not copied.
void THeaderControl::AssignSections(const THeaderControl& Source) {
  sections_.clear();
  for (const auto& s : Source.sections_) {
    THeaderSection* d = AddSection(s->Text(), s->Width());
    d->SetMinWidth(s->MinWidth());
    d->SetMaxWidth(s->MaxWidth());
    d->SetAlignment(s->Alignment());
    d->SetImageIndex(s->ImageIndex());
  }
  SectionChanged();
}

void THeaderControl::SetStyle(THeaderStyle Value) {
  style_ = Value;
  Invalidate();
}

void THeaderControl::SectionChanged() { Invalidate(); }

int THeaderControl::SectionAtEdge(int X) const {
  int x = 0;
  for (int i = 0; i < SectionCount(); ++i) {
    x += sections_[static_cast<std::size_t>(i)]->Width();
    // The band runs from 3 pixels before the edge to 2 after it: an edge at 50 answers for 47 to
    // 52. Where bands overlap, the leftmost section wins.
    if (X >= x - 3 && X <= x + 2) return i;
  }
  return -1;
}

int THeaderControl::SectionAt(int X) const {
  int x = 0;
  for (int i = 0; i < SectionCount(); ++i) {
    const int w = sections_[static_cast<std::size_t>(i)]->Width();
    // The right end is excluded, so neighbours never share a pixel: with widths 50 and 80, x = 50
    // belongs to the second section.
    if (X >= x && X < x + w) return i;
    x += w;
  }
  return -1;
}

void THeaderControl::Paint() {
  TCanvas& c = *Canvas();
  const TRect client = ClientRect();
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(Color());
  c.FillRect(client);
  c.SetFont(GetFont());
  int x = 0;
  for (int i = 0; i < SectionCount(); ++i) {
    THeaderSection* s = sections_[static_cast<std::size_t>(i)].get();
    TRect r{x, 0, x + s->Width(), client.Bottom};
    // Moved on before the handler branch below, whose `continue` would otherwise leave the next
    // section at the same place.
    x = r.Right;
    const bool down = i == pressed_;
    if (OnDrawSection) {
      OnDrawSection(this, s, r, down);
      continue;
    }
    // BF_ADJUST shrinks `face` to the area inside the edge, so the text is laid out clear of the
    // border.
    TRect face = r;
    if (style_ == hsButtons || i == hot_) DrawEdge(c, face, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    else DrawEdge(c, face, EDGE_ETCHED, BF_RIGHT | BF_ADJUST);
    TRect t = InflateRect(face, -3, 0);
    if (down) t = OffsetRect(t, 1, 1);
    const unsigned align = s->Alignment() == taCenter ? DT_CENTER : s->Alignment() == taRightJustify ? DT_RIGHT : DT_LEFT;
    // The clear brush keeps the text from painting over the face; the solid one is put back before
    // the next section.
    c.GetBrush().SetStyle(bsClear);
    c.GetFont().SetColor(Enabled() ? GetFont().GetColor() : clGrayText);
    c.DrawText(s->Text(), t, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    c.GetBrush().SetStyle(bsSolid);
  }
  if (x < client.Right && style_ == hsButtons) {
    TRect rest{x, 0, client.Right, client.Bottom};
    DrawEdge(c, rest, EDGE_RAISED, BF_RECT);
  }
}

void THeaderControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // The edge is tested before the body because its band lies over both neighbours. A press there
  // starts a resize and leaves `pressed_` alone, so it cannot end as a click.
  const int edge = SectionAtEdge(X);
  if (edge >= 0) {
    tracking_ = edge;
    trackStart_ = X;
    trackWidth_ = Sections(edge)->Width();
    if (OnSectionTrack) OnSectionTrack(this, Sections(edge), trackWidth_, tsTrackBegin);
    return;
  }
  pressed_ = SectionAt(X);
  Invalidate();
}

void THeaderControl::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (tracking_ >= 0) {
    THeaderSection* s = Sections(tracking_);
    // Measured from where the drag began, not from the last step, so clamping loses nothing. A 50
    // wide section with minimum 20, grabbed at 50, stays 20 wide with the mouse at 10 and is 60
    // wide again at 60.
    s->SetWidth(trackWidth_ + X - trackStart_);
    if (OnSectionTrack) OnSectionTrack(this, s, s->Width(), tsTrackMove);
    return;
  }
  SetCursor(Enabled() && SectionAtEdge(X) >= 0 ? crSizeWE : crDefault);
  if (hotTrack_) {
    const int h = SectionAt(X);
    if (h != hot_) {
      hot_ = h;
      Invalidate();
    }
  }
}

void THeaderControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (tracking_ >= 0) {
    THeaderSection* s = Sections(tracking_);
    // Tracking ends before the handlers run, so they find the header no longer resizing.
    tracking_ = -1;
    if (OnSectionTrack) OnSectionTrack(this, s, s->Width(), tsTrackEnd);
    if (OnSectionResize) OnSectionResize(this, s);
    return;
  }
  // The pressed state is cleared before the click handler runs. A click counts only if the release
  // falls on the section that was pressed; sliding off to another one cancels it.
  const int was = pressed_;
  pressed_ = -1;
  Invalidate();
  if (was >= 0 && was == SectionAt(X) && OnSectionClick) OnSectionClick(this, Sections(was));
}

void THeaderControl::WndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSELEAVE && hot_ >= 0) {
    hot_ = -1;
    Invalidate();
  }
  TCustomControl::WndProc(Message);
}
