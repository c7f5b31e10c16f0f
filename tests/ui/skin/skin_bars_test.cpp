// The skinned track bar and scroll bar: position, tick and thumb
// arithmetic as case tables, and the bars driven by scripted mouse and
// keys (dragging, clicks beside the slider with repeat, arrow buttons held).

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/timer.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_scroll_bar.h"
#include "ui/skin/skin_track_bar.h"

namespace {

using SkinBars = SkinControlTest;

TscTrackBar* NewTrack(TWinControl* parent, TscUIStyle look, int width) {
  auto* t = new TscTrackBar(parent);
  t->SetParent(parent);
  t->SetUIStyle(look);
  t->SetBounds(10, 10, width, 30);
  return t;
}

// The slider's place, the position under the mouse and the ticks over
// ranges with a negative start, an empty range and the zoom range 30..300.
TEST_F(SkinBars, TrackPositionAndTickArithmetic) {
  TscTrackBar* t = NewTrack(form_, DeepBlue, 211);  // slider 11 wide: 200 free
  ASSERT_EQ(t->Slider()->Width(), 11);
  ASSERT_EQ(t->Height(), 20);  // as high as the slider
  struct Case {
    int min, max, position;
    int left;         // slider's left edge
    int mouse;        // a coordinate along the bar (grab offset 0)
    int underMouse;   // the position there
  };
  for (const Case& c : {Case{0, 10, 0, 0, 100, 5}, Case{0, 10, 10, 200, 200, 10},
                        Case{0, 10, 3, 60, 10, 0},  // 0.5 rounds to even: 0
                        Case{0, 10, 3, 60, 30, 2},  // 1.5 rounds to even: 2
                        Case{-100, 100, 0, 100, 150, 50}, Case{30, 300, 165, 100, 100, 165},
                        Case{5, 5, 5, 0, 100, 5}}) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.position);
    t->SetSlidingMin(-2147483647 - 1);
    t->SetMin(-1000);
    t->SetMax(1000);
    t->SetMin(c.min);
    t->SetMax(c.max);
    t->SetPosition(c.position);
    EXPECT_EQ(t->Position(), c.position);
    EXPECT_EQ(t->PositionToPoint().X, c.left);
    EXPECT_EQ(t->Slider()->Left(), c.left);
    EXPECT_EQ(t->PositionToPoint().Y, 0);
    EXPECT_EQ(t->PointToPosition(c.mouse), c.underMouse);
  }
  // Ticks: every Frequency positions from Min and always at Max, none for
  // an empty range.
  t->SetMax(300);
  t->SetMin(30);
  t->SetFrequency(30);
  EXPECT_EQ(t->TickPositions(), (std::vector<int>{30, 60, 90, 120, 150, 180, 210, 240, 270, 300}));
  EXPECT_EQ(t->TickOffset(30), 5);
  EXPECT_EQ(t->TickOffset(300), 205);
  EXPECT_EQ(t->TickOffset(165), 105);
  t->SetMax(30);
  EXPECT_TRUE(t->TickPositions().empty());
}

// The setters' limits: Max below Min becomes Min, page and line sizes
// outside 0..Max are refused, positions outside the sliding limits are
// ignored, and OnChange reports each change once with its difference.
TEST_F(SkinBars, TrackSettersKeepTheirLimits) {
  TscTrackBar* t = NewTrack(form_, WinXP, 200);
  std::vector<int> changes;
  t->OnChange = [&](TObject*) { changes.push_back(t->LastChange()); };
  t->SetMin(-5);
  t->SetPosition(-3);  // below the default SlidingMin of -1
  EXPECT_EQ(t->Position(), 0);
  t->SetPosition(7);
  t->SetPosition(7);
  t->SetPosition(50);  // clamped to Max
  EXPECT_EQ(t->Position(), 10);
  EXPECT_EQ(changes, (std::vector<int>{7, 3}));
  t->SetPageSize(11);
  EXPECT_EQ(t->PageSize(), 2);
  t->SetLineSize(-1);
  EXPECT_EQ(t->LineSize(), 1);
  t->SetSlidingMax(6);
  EXPECT_EQ(t->Position(), 6);
  t->SetMax(-20);
  EXPECT_EQ(t->Max(), -5);
  EXPECT_EQ(t->Position(), -5);
  // A MacOS look makes the bar transparent.
  EXPECT_FALSE(t->Transparent());
  t->SetUIStyle(MacOS);
  EXPECT_TRUE(t->Transparent());
  EXPECT_EQ(t->Height(), 20);
  t->SetOrientation(scVertical);
  EXPECT_EQ(t->Width(), 19);  // the vertical slider's width
  EXPECT_EQ(t->PreparedBar().GetHeight(), t->Height());
}

// Keys move by LineSize and PageSize and jump to the ends; dragging the
// slider follows the mouse; holding the mouse right of the slider moves it
// in steps of 3 x PageSize, never past the mouse.
TEST_F(SkinBars, TrackKeysDragAndRepeat) {
  TscTrackBar* t = NewTrack(form_, DeepBlue, 211);
  t->SetMax(100);
  t->SetFocus();
  Pump();
  ASSERT_TRUE(t->Focused());
  struct Step {
    int vk, position;
  };
  for (const Step& s : {Step{VK_RIGHT, 1}, Step{VK_DOWN, 2}, Step{VK_NEXT, 4}, Step{VK_END, 100},
                        Step{VK_PRIOR, 98}, Step{VK_LEFT, 97}, Step{VK_UP, 96}, Step{VK_HOME, 0}}) {
    Key(s.vk);
    EXPECT_EQ(t->Position(), s.position) << s.vk;
  }
  // Drag: grabbed 5 pixels into the slider, moved to 105 - 100 free pixels.
  Press(t, {5, 10});
  EXPECT_TRUE(t->Dragging());
  MoveTo(t, {105, 10});
  EXPECT_EQ(t->Position(), 50);
  MoveTo(t, {400, 10});
  EXPECT_EQ(t->Position(), 100);
  Release(t, {400, 10});
  EXPECT_FALSE(t->Dragging());

  t->SetPosition(0);
  t->SetPageSize(4);
  std::vector<int> seen;
  t->OnChange = [&](TObject*) { seen.push_back(t->Position()); };
  // The position under the mouse counts the drag's grab offset of 5:
  // (150 - 5) x 100 / 200 = 72.5, rounded to even.
  ASSERT_EQ(t->PointToPosition(150), 72);
  Press(t, {150, 10});
  ASSERT_NE(t->RepeatTimer(), nullptr);
  EXPECT_EQ(t->RepeatTimer()->Interval(), 100u);
  ASSERT_TRUE(RunUntil([&] { return t->Position() == 72; }));
  Release(t, {150, 10});
  EXPECT_EQ(t->RepeatTimer(), nullptr);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], 4);
  EXPECT_EQ(seen[1], 16);
  EXPECT_EQ(seen[2], 28);
  for (int p : seen) EXPECT_LE(p, 72);
}

// The thumb's length: LineButton when set (at least 16), else PageSize per
// cent of the track with a page size outside 10..100 taken as 10.
TEST_F(SkinBars, ThumbLengthTable) {
  struct Case {
    int lineButton, pageSize, track, length;
  };
  for (const Case& c : {Case{0, 2, 150, 15}, Case{0, 9, 150, 15}, Case{0, 10, 150, 15},
                        Case{0, 50, 150, 75}, Case{0, 100, 150, 150}, Case{0, 101, 150, 15},
                        Case{5, 50, 150, 16}, Case{16, 50, 150, 16}, Case{40, 2, 150, 40},
                        Case{0, 50, 0, 0}})
    EXPECT_EQ(TscScrollBar::ThumbLength(c.lineButton, c.pageSize, c.track), c.length)
        << c.lineButton << " " << c.pageSize << " " << c.track;
}

TscScrollBar* NewScrollBar(TWinControl* parent, TscUIStyle look, TscProgressBarOrientation o) {
  auto* s = new TscScrollBar(parent);
  s->SetParent(parent);
  s->SetUIStyle(look);
  s->SetOrientation(o);
  if (o == scVertical)
    s->SetBounds(10, 10, 30, 200);
  else
    s->SetBounds(10, 10, 200, 30);
  return s;
}

// The bar's parts per look: the buttons at the ends, the track between
// them, the bar as thick as a button, the thumb as long as the rule says
// and put together from the look's caps.
TEST_F(SkinBars, ScrollBarPartsPerLook) {
  struct Case {
    TscUIStyle look;
    int buttonW, buttonH;  // one picture of the button strip
  };
  for (const Case& c : {Case{MacOS, 16, 22}, Case{WinXP, 16, 17}, Case{DeepBlue, 16, 16},
                        Case{BlueGlass, 17, 16}}) {
    SCOPED_TRACE(UIStyleNames()[c.look]);
    TscScrollBar* v = NewScrollBar(form_, c.look, scVertical);
    EXPECT_EQ(v->Width(), c.buttonW);
    EXPECT_EQ(v->FirstButton()->BoundsRect(), Rect(0, 0, c.buttonW, c.buttonH));
    EXPECT_EQ(v->SecondButton()->Top(), 200 - c.buttonH);
    EXPECT_EQ(v->Track()->Top(), c.buttonH);
    EXPECT_EQ(v->Track()->Height(), 200 - 2 * c.buttonH);
    // PageSize 2 at the start: a tenth of the track.
    EXPECT_EQ(v->Thumb().GetHeight(), (200 - 2 * c.buttonH) / 10);
    EXPECT_EQ(v->Track()->Slider()->Height(), v->Thumb().GetHeight());
    v->SetPageSize(50);
    EXPECT_EQ(v->Thumb().GetHeight(), (200 - 2 * c.buttonH) / 2);
    // The thumb's caps are the look's pieces: its first row is the start
    // piece's, its last the end piece's.
    TBitmap start, end;
    GetBuiltinThemeBitmapPart(c.look, 33, &start, 1, 3);
    GetBuiltinThemeBitmapPart(c.look, 33, &end, 3, 3);
    RotateBitmapRight(start);
    RotateBitmapRight(end);
    const TBitmap& thumb = v->Thumb();
    for (int x = 0; x < thumb.GetWidth(); ++x) {
      EXPECT_EQ(thumb.GetPixel(x, 0), start.GetPixel(x, 0)) << x;
      EXPECT_EQ(thumb.GetPixel(x, thumb.GetHeight() - 1), end.GetPixel(x, end.GetHeight() - 1))
          << x;
    }
    TscScrollBar* h = NewScrollBar(form_, c.look, scHorizontal);
    EXPECT_EQ(h->Height(), c.buttonW);
    EXPECT_EQ(h->FirstButton()->Width(), c.buttonH);
    EXPECT_EQ(h->Track()->Left(), c.buttonH);
    EXPECT_EQ(h->Thumb().GetWidth(), (200 - 2 * c.buttonH) / 10);
    EXPECT_EQ(h->Thumb().GetHeight(), v->Thumb().GetWidth());
    delete v;
    delete h;
  }
}

// LineButton: 5 becomes 16, a value longer than the track is ignored; a
// bar sized to nothing hides itself.
TEST_F(SkinBars, ScrollBarLineButtonAndZeroSize) {
  TscScrollBar* v = NewScrollBar(form_, DeepBlue, scVertical);
  v->SetLineButton(5);
  EXPECT_EQ(v->LineButton(), 16);
  EXPECT_EQ(v->Thumb().GetHeight(), 16);
  v->SetLineButton(169);  // the track is 168 long
  EXPECT_EQ(v->LineButton(), 16);
  v->SetLineButton(168);
  EXPECT_EQ(v->LineButton(), 168);
  EXPECT_EQ(v->Thumb().GetHeight(), 168);
  v->SetLargeChange(7);
  EXPECT_EQ(v->PageSize(), 7);
  EXPECT_EQ(v->Thumb().GetHeight(), 168);  // not rebuilt
  EXPECT_TRUE(v->Visible());
  v->SetBounds(10, 10, 0, 200);
  EXPECT_FALSE(v->Visible());
}

// An arrow button released within 100 ms moves nothing; held, it moves by
// SmallChange every 100 ms; the bar reports each change.
TEST_F(SkinBars, ScrollBarArrowsRepeatWhileHeld) {
  TscScrollBar* v = NewScrollBar(form_, DeepBlue, scVertical);
  v->SetSmallChange(3);
  v->SetPosition(50);
  int changes = 0;
  v->OnChange = [&](TObject*) { ++changes; };
  Press(v->SecondButton(), {8, 8});
  Release(v->SecondButton(), {8, 8});
  EXPECT_EQ(v->Position(), 50);
  Press(v->SecondButton(), {8, 8});
  ASSERT_TRUE(RunUntil([&] { return v->Position() >= 59; }));
  Release(v->SecondButton(), {8, 8});
  EXPECT_EQ(v->Position(), 59);
  EXPECT_EQ(changes, 3);
  Press(v->FirstButton(), {8, 8});
  ASSERT_TRUE(RunUntil([&] { return v->Position() <= 56; }));
  Release(v->FirstButton(), {8, 8});
  EXPECT_EQ(v->Position(), 56);
  // The thumb follows the position along the track.
  EXPECT_EQ(v->Track()->Slider()->Top(),
            56 * (v->Track()->Height() - v->Track()->Slider()->Height()) / 100);
}

}  // namespace
