// Skinned panels, the side channel and the group boxes driven by scripted
// mouse: the collapsible panel's steps, the side channel's widths, pin and
// auto-close after a second, the picture panel's auto-size, and the check
// and radio groups' layout and ItemIndex.

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/custom_edit.h"
#include "platform/gui/speed_button.h"
#include "platform/gui/timer.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/side_channel.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_group_box.h"
#include "ui/skin/skin_panel.h"

namespace {

using SkinPanels = SkinControlTest;

// Collapsing a 100-pixel panel whose bar is 21 high (DeepBlue) passes
// through 85, 70, 55, 40, 25 and ends at 21; expanding ends at 100. The
// button on the bar does both.
TEST_F(SkinPanels, CollapseAndExpandInSteps) {
  auto* panel = new TscPanel(form_);
  panel->SetParent(form_);
  panel->SetUIStyle(DeepBlue);
  panel->SetBounds(10, 10, 200, 100);
  panel->SetCaption("Směs");
  ASSERT_EQ(panel->BarHeight(), 21);
  std::vector<int> heights;
  int pushed = 0, popped = 0;
  panel->OnResize = [&](TObject*) { heights.push_back(panel->Height()); };
  panel->OnPush = [&](TObject*) { ++pushed; };
  panel->OnPop = [&](TObject*) { ++popped; };

  const TRect button = panel->ButtonRect();
  const TPoint centre{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2};
  MoveTo(panel, centre);
  EXPECT_TRUE(panel->ButtonHot());
  Click(panel, centre);
  EXPECT_EQ(heights, (std::vector<int>{85, 70, 55, 40, 25, 21}));
  EXPECT_FALSE(panel->Opened());
  EXPECT_EQ(pushed, 1);
  // The stored height changes while collapsed; the panel shows it later.
  panel->SetPanelHeight(130);
  EXPECT_EQ(panel->Height(), 21);
  heights.clear();
  Click(panel, centre);
  EXPECT_EQ(heights.back(), 130);
  EXPECT_EQ(heights.front(), 36);
  EXPECT_TRUE(panel->Opened());
  EXPECT_EQ(popped, 1);
  // Children live below the bar.
  auto* child = new TPanel(form_);
  child->SetParent(panel);
  child->SetAlign(alClient);
  EXPECT_EQ(child->Left(), 3);
  EXPECT_EQ(child->Top(), 21 + 3);
  EXPECT_EQ(child->Width(), 200 - 6);

  panel->SetAlign(alClient);
  EXPECT_THROW(
      {
        try {
          panel->Push();
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), "Can't push when Align is alClient, alLeft or alRight.");
          throw;
        }
      },
      Exception);
  EXPECT_TRUE(panel->Opened());
}

// The caption bar and colours per look; MacOS captions are black although
// the look's item 20 is white.
TEST_F(SkinPanels, PanelLookValues) {
  auto* panel = new TscPanel(form_);
  panel->SetParent(form_);
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    panel->SetUIStyle(look);
    TBitmap bar;
    GetBuiltinThemeBitmap(look, 42, &bar);
    EXPECT_EQ(panel->BarHeight(), bar.GetHeight());
    EXPECT_EQ(panel->BorderColor(), GetBuiltinThemeColor(look, 25));
    EXPECT_EQ(panel->CaptionFontColor(), look == MacOS ? 0 : GetBuiltinThemeColor(look, 20));
    EXPECT_EQ(panel->Color(), 0xFFFFFF);
  }
}

TEST_F(SkinPanels, ImagePanelAutoSizeAndTransparency) {
  auto* panel = new TscImagePanel(form_);
  panel->SetParent(form_);
  panel->SetBounds(10, 10, 200, 100);
  panel->SetAlign(alTop);
  const int width = panel->Width();
  panel->SetAutoSize(true);
  TBitmap picture(300, 40, pf24bit);
  picture.GetCanvas().GetBrush().SetColor(clTeal);
  picture.GetCanvas().FillRect(Bounds(0, 0, 300, 40));
  panel->SetPicture(picture);
  EXPECT_EQ(panel->Height(), 40);
  EXPECT_EQ(panel->Width(), width);
  EXPECT_EQ(Shot(panel).GetPixel(5, 5), clTeal);

  // Without a picture and transparent: the form's face and the caption.
  auto* glass = new TscImagePanel(form_);
  glass->SetParent(form_);
  glass->SetBounds(10, 100, 120, 40);
  glass->SetColor(clRed);
  glass->SetTransparent(true);
  glass->SetCaption("Okno");
  const TBitmap shown = Shot(glass);
  const TColor face = Shot(form_).GetPixel(300, 250);
  EXPECT_EQ(shown.GetPixel(2, 2), face);
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) ink += shown.GetPixel(x, y) != face;
  EXPECT_GT(ink, 20);
}

class SideChannels : public SkinControlTest {
 protected:
  TscSideChannel* NewChannel(int width, bool quick, TscSideChannelPopupMode mode) {
    auto* channel = new TscSideChannel(form_);
    channel->SetParent(form_);
    channel->SetFullWidth(width);
    channel->SetQuickMove(quick);
    channel->SetPopupMode(mode);
    channel->SetCaption("Složení směsi");
    return channel;
  }
};

// Opening a 411-wide channel in steps passes 25, 40, ... 400 and ends at
// 411; closing passes 396, 381, ... 21 and ends at 10. QuickMove jumps.
TEST_F(SideChannels, WidthsWhileOpeningAndClosing) {
  form_->SetBounds(20, 20, 600, 300);
  struct Case {
    bool quick;
    std::vector<int> opening, closing;
  };
  std::vector<int> slowOpen, slowClose;
  for (int w = 25; w <= 400; w += 15) slowOpen.push_back(w);
  slowOpen.push_back(411);
  for (int w = 396; w >= 21; w -= 15) slowClose.push_back(w);
  slowClose.push_back(10);
  for (const Case& c : {Case{false, slowOpen, slowClose}, Case{true, {411}, {10}}}) {
    TscSideChannel* channel = NewChannel(411, c.quick, scMouseClick);
    EXPECT_EQ(channel->Width(), 10);
    EXPECT_FALSE(channel->PinButton()->Visible());
    std::vector<int> widths;
    channel->OnResize = [&](TObject*) { widths.push_back(channel->Width()); };
    channel->Pop(c.quick);
    EXPECT_EQ(widths, c.opening);
    EXPECT_TRUE(channel->Popped());
    EXPECT_TRUE(channel->PinButton()->Visible());
    EXPECT_TRUE(channel->AutoCloseTimer()->Enabled());
    widths.clear();
    channel->Push(c.quick);
    EXPECT_EQ(widths, c.closing);
    EXPECT_FALSE(channel->Popped());
    EXPECT_FALSE(channel->AutoCloseTimer()->Enabled());
    delete channel;
  }
}

// Pointing opens a scMouseOn channel, only clicking a scMouseClick one;
// an open channel refuses to be made narrower than 50 pixels.
TEST_F(SideChannels, OpeningByTheUser) {
  TscSideChannel* onClick = NewChannel(200, true, scMouseClick);
  MoveTo(onClick, {5, 100});
  EXPECT_FALSE(onClick->Popped());
  Click(onClick, {5, 100});
  EXPECT_TRUE(onClick->Popped());
  EXPECT_EQ(onClick->Width(), 200);
  onClick->SetWidth(40);
  EXPECT_EQ(onClick->Width(), 200);
  onClick->SetWidth(150);
  EXPECT_EQ(onClick->Width(), 150);
  EXPECT_EQ(onClick->FullWidth(), 150);
  onClick->Push(true);

  TscSideChannel* onPoint = NewChannel(180, true, scMouseOn);
  onPoint->SetChannelAlign(scRight);
  form_->SetFocus();
  Pump();
  MoveTo(onPoint, {5, 100});
  EXPECT_TRUE(onPoint->Popped());
  EXPECT_EQ(onPoint->Left(), form_->ClientWidth() - 180);
}

// A release handler that closes the open channel (a click on its caption)
// leaves it closed; a pinned channel closed from code and opened again by a
// click stays open with the pointer outside, and a closed channel's timer
// closes nothing again.
TEST_F(SideChannels, ClosedByAReleaseHandlerOrPinnedStaysAsLeft) {
  TscSideChannel* channel = NewChannel(200, true, scMouseClick);
  int pushes = 0;
  channel->OnPush = [&](TObject*) { ++pushes; };
  channel->OnMouseUp = [channel](TObject*, TMouseButton, TShiftState, int, int Y) {
    if (channel->Popped() && Y < channel->TitleBarPicture().GetHeight()) channel->Push(true);
  };
  Click(channel, {5, 100});
  ASSERT_TRUE(channel->Popped());
  Click(channel, {60, 2});
  EXPECT_FALSE(channel->Popped());
  EXPECT_EQ(pushes, 1);

  channel->SetStayOn(true);
  ASSERT_TRUE(channel->Popped());
  channel->Push(true);
  EXPECT_EQ(pushes, 2);
  Click(channel, {5, 100});
  ASSERT_TRUE(channel->Popped());
  EXPECT_TRUE(channel->StayOn());
  MoveTo(form_, {380, 250});
  TTimer probe(nullptr);
  probe.SetInterval(2100);
  bool probed = false;
  probe.OnTimer = [&probed](TObject*) { probed = true; };
  ASSERT_TRUE(RunUntil([&] { return probed; }));
  EXPECT_TRUE(channel->Popped());

  // Unpinned while closed: the timer runs on, and closes nothing twice.
  channel->Push(true);
  channel->SetStayOn(false);
  const int before = pushes;
  probed = false;
  ASSERT_TRUE(RunUntil([&] { return probed; }));
  EXPECT_EQ(pushes, before);
}

// An open channel closes at the first tick of its one-second timer at which
// the pointer is not strictly inside it (its left edge counts as outside);
// the pin keeps it open.
TEST_F(SideChannels, AutoCloseAfterOneSecondUnlessPinned) {
  TscSideChannel* channel = NewChannel(200, true, scMouseClick);
  int pins = 0, unpins = 0;
  channel->OnPin = [&](TObject*) { ++pins; };
  channel->OnUnPin = [&](TObject*) { ++unpins; };
  EXPECT_EQ(channel->AutoCloseTimer()->Interval(), 1000u);
  // The timer's ticks are counted, so that "the first tick" is checked by
  // count, not by a time a loaded machine can outlast.
  int ticks = 0;
  const TNotifyEvent tick = channel->AutoCloseTimer()->OnTimer;
  channel->AutoCloseTimer()->OnTimer = [&](TObject* Sender) {
    ++ticks;
    tick(Sender);
  };

  struct Case {
    const char* name;
    TPoint pointer;  // client point of the channel
    bool closes;
  };
  const Case cases[] = {{"pointer inside", {100, 100}, false},
                        {"pointer on the left edge", {0, 100}, true},
                        {"pointer outside", {300, 100}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the click that starts the timer: a slow click cannot
    // make the second look shorter.
    const std::uint32_t opened = GetTickCount();
    ticks = 0;
    Click(channel, {5, 100});
    ASSERT_TRUE(channel->Popped());
    MoveTo(channel, c.pointer);
    if (c.closes) {
      ASSERT_TRUE(RunUntil([&] { return !channel->Popped(); }, 10000));
      EXPECT_GE(GetTickCount() - opened, 950u);
      EXPECT_EQ(ticks, 1);
      EXPECT_EQ(channel->Width(), 10);
    } else {
      // Two ticks of the timer pass.
      TTimer probe(nullptr);
      probe.SetInterval(2100);
      bool probed = false;
      probe.OnTimer = [&probed](TObject*) { probed = true; };
      ASSERT_TRUE(RunUntil([&] { return probed; }));
      EXPECT_TRUE(channel->Popped());
      channel->Push(true);
    }
  }

  // Pinned: the pointer leaves, two ticks pass, the channel stays.
  Click(channel, {5, 100});
  TSpeedButton* pin = channel->PinButton();
  Click(channel, {pin->Left() + 5, pin->Top() + 5});
  EXPECT_TRUE(pin->Down());
  EXPECT_TRUE(channel->StayOn());
  EXPECT_FALSE(channel->AutoCloseTimer()->Enabled());
  EXPECT_EQ(pins, 1);
  MoveTo(form_, {380, 250});
  TTimer probe(nullptr);
  probe.SetInterval(2100);
  bool probed = false;
  probe.OnTimer = [&probed](TObject*) { probed = true; };
  ASSERT_TRUE(RunUntil([&] { return probed; }));
  EXPECT_TRUE(channel->Popped());
  // Unpinned, it closes again.
  Click(channel, {pin->Left() + 5, pin->Top() + 5});
  EXPECT_EQ(unpins, 1);
  MoveTo(form_, {380, 250});
  EXPECT_TRUE(RunUntil([&] { return !channel->Popped(); }, 3000));

  // Without the pin button the channel is pinned open.
  channel->SetShowButton(false);
  EXPECT_TRUE(channel->StayOn());
  EXPECT_TRUE(channel->Popped());
  EXPECT_LT(pin->Top(), 0);
}

// Closed to its strip, the channel hides what it holds: a focus inside goes
// on to the form's next control, and Tab passes the channel by until it
// opens again.
TEST_F(SideChannels, ClosingTakesTheFocusOutAndTabPassesItBy) {
  TscSideChannel* channel = NewChannel(200, true, scMouseClick);
  auto* inside = new TEdit(form_);
  inside->SetParent(channel);
  inside->SetBounds(20, 40, 100, 21);
  auto* beside = new TEdit(form_);
  beside->SetParent(form_);
  beside->SetBounds(300, 40, 100, 21);
  channel->Pop(true);
  inside->SetFocus();
  Pump();
  channel->Push(true);
  Pump();
  EXPECT_TRUE(beside->Focused()) << "the focus stayed where nothing shows";
  Key(VK_TAB);
  EXPECT_TRUE(beside->Focused());
  channel->Pop(true);
  Pump();
  Key(VK_TAB);
  EXPECT_TRUE(inside->Focused());
}

TEST_F(SideChannels, LookValues) {
  TscSideChannel* channel = NewChannel(200, true, scMouseClick);
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    channel->SetUIStyle(look);
    EXPECT_EQ(channel->SideBarColor(), GetBuiltinThemeColor(look, 15));
    EXPECT_EQ(channel->BorderColor(), GetBuiltinThemeColor(look, 25));
    EXPECT_EQ(channel->CaptionFontColor(), look == MacOS ? 0 : GetBuiltinThemeColor(look, 20));
    TBitmap handle, bar;
    GetBuiltinThemeBitmap(look, 41, &handle);
    GetBuiltinThemeBitmap(look, 42, &bar);
    EXPECT_EQ(channel->HandlePicture().GetHeight(), handle.GetHeight());
    EXPECT_EQ(channel->TitleBarPicture().GetHeight(), bar.GetHeight());
    // The strip in the side bar colour, the grey line at x = 9.
    const TBitmap shown = Shot(channel);
    EXPECT_EQ(shown.GetPixel(4, channel->Height() - 3), channel->SideBarColor());
    EXPECT_EQ(shown.GetPixel(9, channel->Height() - 3), 0x808080);
  }
}

using SkinGroups = SkinControlTest;

TscRadioGroup* NewRadioGroup(TForm* form, std::initializer_list<const char*> lines) {
  auto* group = new TscRadioGroup(form);
  group->SetParent(form);
  group->SetBounds(10, 10, 250, 120);
  group->SetGroupCaption("Jednotky");
  for (const char* line : lines) group->Items()->Add(line);
  return group;
}

// Five lines in two columns: three rows, lines 1-3 in the first column and
// 4 and 5 in the second, at the places the layout rule gives.
TEST_F(SkinGroups, LayoutInColumns) {
  TscRadioGroup* group = NewRadioGroup(form_, {"kg", "q", "t", "ks", "bal"});
  group->SetColumns(2);
  ASSERT_EQ(group->ButtonCount(), 5);
  const int fontHeight = 11;  // the form's font is -11
  const int bottom = group->Height() - 2;
  const int y0 = fontHeight + 8;
  const int rowHeight = (bottom - y0) / 3;
  const int first = y0 + ((bottom - y0) % 3) / 2;
  const int columnWidth = (250 - 10) / 2;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(group->Buttons(i)->Left(), (i / 3) * columnWidth + 8);
    EXPECT_EQ(group->Buttons(i)->Top(), (i % 3) * rowHeight + first);
  }
  group->SetColumns(0);
  EXPECT_EQ(group->Columns(), 2);
  group->SetTopMargin(20);
  EXPECT_EQ(group->Buttons(0)->Top(), fontHeight + 20 + ((bottom - fontHeight - 20) % 3) / 2);

  // Removing a line frees the last button and re-labels the others.
  group->Items()->Delete(1);
  ASSERT_EQ(group->ButtonCount(), 4);
  EXPECT_EQ(group->Buttons(1)->Caption(), "t");
  EXPECT_EQ(group->Buttons(3)->Caption(), "bal");
}

TEST_F(SkinGroups, ItemIndexAndClicks) {
  TscRadioGroup* group = NewRadioGroup(form_, {"Velkoobchod", "Maloobchod", "Export"});
  int clicks = 0;
  group->OnClick = [&](TObject*) { ++clicks; };
  EXPECT_EQ(group->ItemIndex(), -1);
  struct Case {
    int set, expect;
  };
  for (const Case& c : {Case{1, 1}, Case{5, 1}, Case{-2, 1}, Case{2, 2}, Case{-1, -1}}) {
    group->SetItemIndex(c.set);
    EXPECT_EQ(group->ItemIndex(), c.expect) << c.set;
  }
  EXPECT_EQ(clicks, 2);  // 1 and 2 became checked
  Click(group->Buttons(0), {4, 4});
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_EQ(clicks, 3);
  // The arrow keys move the choice within the group.
  EXPECT_TRUE(group->Buttons(0)->Focused());
  Key(VK_DOWN);
  EXPECT_EQ(group->ItemIndex(), 1);
  // A disabled item.
  group->SetItemEnabled(2, false);
  Click(group->Buttons(2), {4, 4});
  EXPECT_EQ(group->ItemIndex(), 1);
  // While the form is being read ItemIndex fires nothing.
  group->BeginLoading();
  group->SetItemIndex(0);
  group->EndReading();
  group->FinishLoading();
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_EQ(clicks, 4);

  // A check group: every item on its own.
  auto* checks = new TscCheckGroup(form_);
  checks->SetParent(form_);
  checks->SetBounds(10, 150, 250, 80);
  checks->Items()->Add("PDF");
  checks->Items()->Add("XLS");
  int checkClicks = 0;
  checks->OnClick = [&](TObject*) { ++checkClicks; };
  Click(checks->Buttons(0), {4, 4});
  Click(checks->Buttons(1), {4, 4});
  EXPECT_TRUE(checks->Checked(0));
  EXPECT_TRUE(checks->Checked(1));
  EXPECT_EQ(checkClicks, 2);
}

// The frame line, with the caption in a gap of the top line, or closed
// when there is no caption.
TEST_F(SkinGroups, FrameAndCaption) {
  auto* box = new TscGroupBox(form_);
  box->SetParent(form_);
  box->SetUIStyle(WinXP);
  box->SetBounds(10, 10, 150, 60);
  box->SetGroupCaption("");
  const TColor border = GetBuiltinThemeColor(WinXP, 25);
  EXPECT_EQ(box->BorderColor(), border);
  EXPECT_EQ(box->FontColor(), GetBuiltinThemeColor(WinXP, 27));
  const int y = 11 / 2 + 1;
  TBitmap shown = Shot(box);
  for (int x = 0; x < 150; ++x) EXPECT_EQ(shown.GetPixel(x, y), border) << x;
  EXPECT_EQ(shown.GetPixel(0, 40), border);
  EXPECT_EQ(shown.GetPixel(149, 40), border);
  EXPECT_EQ(shown.GetPixel(70, 59), border);

  box->SetGroupCaption("Volby");
  shown = Shot(box);
  EXPECT_EQ(shown.GetPixel(1, y), border);
  EXPECT_NE(shown.GetPixel(20, y), border);
  EXPECT_EQ(shown.GetPixel(140, y), border);
}

// Freeing the skin file a control refers to leaves every control (and the
// children the containers hand their look to) without it, DeepBlue.
TEST_F(SkinGroups, FreedThemeLeavesEveryControlDeepBlue) {
  const char* classes[] = {"TscButton",      "TscImageButton", "TscArrowButton",
                           "TscCheckBox",    "TscRadioButton", "TscPanel",
                           "TscSideChannel", "TscGroupBox",    "TscCheckGroup",
                           "TscRadioGroup"};
  for (const char* name : classes) {
    SCOPED_TRACE(name);
    auto* theme = new TscFileTheme(form_);
    auto* control = static_cast<TWinControl*>(CreateComponentByClassName(name, form_));
    control->SetParent(form_);
    TscCheckBox* child = nullptr;
    if (std::string(name) == "TscPanel" || std::string(name) == "TscSideChannel" ||
        std::string(name) == "TscGroupBox") {
      child = new TscCheckBox(form_);
      child->SetParent(control);
    }
    SetFileThemeProperty(control, theme);
    SetPropText(control, "UIStyle", "WinXP");
    if (child) {
      child->SetFileTheme(theme);
      child->SetUIStyle(WinXP);
    }
    delete theme;
    EXPECT_EQ(GetFileThemeProperty(control), nullptr);
    if (std::string(name) != "TscImageButton") {
      EXPECT_EQ(GetPropText(control, "UIStyle"), "DeepBlue");
    }
    if (child) {
      EXPECT_EQ(child->FileTheme(), nullptr);
      EXPECT_EQ(child->UIStyle(), DeepBlue);
    }
    Pump();
    delete control;
  }
}

}  // namespace
