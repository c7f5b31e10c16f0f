// The set's scroll box: the room its frame takes, OnScroll only for a real
// change, the background-moved message of a transparent box, and child
// windows freed out of view with SaveResources.
#include <gtest/gtest.h>

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_edit.h"
#include "tests/platform/gui/control_fixture.h"
#include "ui/visual/vc_control_base.h"
#include "ui/visual/vc_scroll_box.h"

namespace {

// The form's picture.
class TProvider : public TComponent, public IVcBackground {
 public:
  // The picture is a member, so the pointer BackgroundBitmap() gives out is good for as long as
  // the provider lives.
  explicit TProvider(TComponent* AOwner) : TComponent(AOwner), picture(400, 400) {}
  TBitmap picture;
  TBitmap* BackgroundBitmap() override { return &picture; }
  bool HasBackground() override { return true; }
  bool DrawBackground(TCanvas&, const TRect&, TPoint) override { return true; }
  bool IsBackgroundTransparent() override { return false; }
  // Points come back unchanged, so the {12, 12} that the scroll box answers for {0, 0} is its own
  // offset: its place at 10 plus 2 pixels of client edge.
  TPoint MapToBackground(TPoint P) override { return P; }
  HPALETTE BackgroundPalette() override { return 0; }
  void UpdateBackground() override {}
  TControl* BackgroundClient(int) override { return nullptr; }
  int BackgroundClientCount() override { return 0; }
};

// Counts CM_VCBACKGROUNDMOVED and still hands every message to the base class, so it stays a
// working child control of the box.
class TMovedProbe : public TVcControl {
 public:
  using TVcControl::TVcControl;
  int moved = 0;
  void WndProc(TMessage& m) override {
    if (m.Msg == CM_VCBACKGROUNDMOVED) ++moved;
    TVcControl::WndProc(m);
  }
};

using VcScrollBox = ControlTest;

TEST_F(VcScrollBox, TheFrameTakesItsExtentsFromTheClientArea) {
  auto* box = new TVcCustomScrollBox(form_);
  box->SetParent(form_);
  box->SetBounds(10, 10, 200, 100);
  Pump();
  EXPECT_EQ(box->Bevel().Mode(), bmWindows);
  EXPECT_EQ(box->Bevel().ExtentLeftTop(), 0);  // the platform's client edge instead
  // The client edge takes 2 pixels on each side: 200 - 2 * 2 = 196. The single border below takes
  // 1, which leaves 198.
  EXPECT_EQ(box->ClientWidth(), 196);
  box->SetCtl3D(false);  // a single border
  Pump();
  EXPECT_EQ(box->ClientWidth(), 198);
  box->Bevel().SetMode(bmCustom);
  box->Bevel().SetStyleOuter(bvRaised);
  box->Bevel().SetWidthOuter(2);
  box->Bevel().SetBorderWidth(1);
  Pump();
  // With bmCustom the bevel itself makes the room: outer width 2 plus border width 1 gives 3.
  const int e = box->Bevel().ExtentLeftTop();
  EXPECT_EQ(e, 3);
  EXPECT_EQ(box->ClientWidth(), 200 - e - box->Bevel().ExtentRightBottom());
  EXPECT_EQ(box->ClientOrigin(), form_->ClientToScreen({10 + e, 10 + e}));
}

TEST_F(VcScrollBox, ScrollingTellsOnlyRealChangesAndMovesTheBackground) {
  // Only the form owns the provider and no call hands it to the box, yet HasBackground() must be
  // true once the box is transparent.
  new TProvider(form_);
  auto* box = new TVcCustomScrollBox(form_);
  box->SetParent(form_);
  box->SetBounds(10, 10, 200, 100);
  auto* probe = new TMovedProbe(form_);
  probe->SetParent(box);
  int scrolls = 0;
  box->OnScroll = [&](TObject*) { ++scrolls; };
  Pump();
  box->SetRange(SB_HORZ, 600);
  box->Perform(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(probe->moved, 0);  // opaque: only scrolled
  box->Perform(WM_HSCROLL, SB_BOTTOM);
  box->Perform(WM_HSCROLL, SB_BOTTOM);  // already there
  EXPECT_EQ(scrolls, 2);
  box->SetTransparent(true);
  EXPECT_TRUE(box->HasBackground());
  box->Perform(WM_HSCROLL, SB_TOP);
  // The count was 0 while the box was opaque, so a total of 1 also shows that SetTransparent sent
  // no such message itself.
  EXPECT_EQ(probe->moved, 1);
  EXPECT_EQ(box->Position(SB_HORZ), 0);
  // Inside the box a transparent point maps through the box's frame.
  EXPECT_EQ(box->MapToBackground({0, 0}), (TPoint{12, 12}));
}

TEST_F(VcScrollBox, SaveResourcesFreesWindowsOutOfView) {
  auto* box = new TVcCustomScrollBox(form_);
  box->SetParent(form_);
  box->SetBounds(10, 10, 200, 100);
  box->SaveResources = true;
  auto* near = new TEdit(form_);
  near->SetParent(box);
  near->SetBounds(5, 5, 80, 21);
  // It spans 400 to 480, beyond the 196 pixels of client width, while the first edit at 5 to 85 is
  // in view.
  auto* far = new TEdit(form_);
  far->SetParent(box);
  far->SetBounds(400, 5, 80, 21);
  box->SetRange(SB_HORZ, 600);
  Pump();
  // Called by hand for the starting state only; the scroll below must change the windows without
  // it.
  box->UpdateChildHandles();
  EXPECT_TRUE(near->HandleAllocated());
  EXPECT_FALSE(far->HandleAllocated());
  // The end position is 600 - 196 = 404, so the view covers 404 to 600. The second edit starts 4
  // pixels before that, and being partly in view is enough for it to have a window.
  box->Perform(WM_HSCROLL, SB_BOTTOM);
  EXPECT_FALSE(near->HandleAllocated());
  EXPECT_TRUE(far->HandleAllocated());
  EXPECT_EQ(box->Position(SB_HORZ), 600 - box->ClientWidth());  // kept
}

}  // namespace
