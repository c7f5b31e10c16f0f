// The set's control bases, buttons and labels on a shown form: background
// providers and the points mapped into their pictures, bounds-change
// flags, the visual-styles switch of a whole form, button faces, clicks
// repeated while held, the drop-down menu, and labels: sizing, twinkle,
// accelerators and links handed to the desktop's opener.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/form_reader.h"
#include "platform/gui/menus.h"
#include "tests/platform/gui/control_fixture.h"
#include "tests/platform/gui/pump.h"
#include "ui/visual/timer_pool.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_button.h"
#include "ui/visual/vc_classes.h"
#include "ui/visual/vc_container.h"
#include "ui/visual/vc_control_base.h"
#include "ui/visual/vc_label.h"
#include "ui/visual/vc_timer.h"

namespace {

// A form's background provider: a picture whose pixel (x, y) has the
// colour x + 256 * y.
class TPictureProvider : public TComponent, public IVcBackground {
 public:
  // The picture is 300 by 300, so a sampled point has to lie inside that square.
  explicit TPictureProvider(TComponent* AOwner) : TComponent(AOwner), picture(300, 300) {
    // A colour names its pixel uniquely only while x stays below 256: (299, 0) gives 299, which is
    // also the colour of (43, 1). The checks below sample small coordinates, where no two pixels
    // share a value.
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) picture.SetPixel(x, y, x + 256 * y);
  }
  TBitmap picture;
  int updates = 0;
  TBitmap* BackgroundBitmap() override { return &picture; }
  bool HasBackground() override { return true; }
  bool DrawBackground(TCanvas&, const TRect&, TPoint) override { return true; }
  bool IsBackgroundTransparent() override { return false; }
  // Points pass through unchanged, so an offset seen in a mapped point comes from the control's
  // own position.
  TPoint MapToBackground(TPoint P) override { return P; }
  HPALETTE BackgroundPalette() override { return 0; }
  void UpdateBackground() override { ++updates; }
  TControl* BackgroundClient(int) override { return nullptr; }
  int BackgroundClientCount() override { return 0; }
};

// A window-less control that counts what reaches it.
class TProbe : public TVcBaseGraphicControl {
 public:
  using TVcBaseGraphicControl::TVcBaseGraphicControl;
  // One entry for each report, in order, so a test sees both how many reports came and which flags
  // each carried.
  std::vector<int> bounds;
  int updates = 0;
  bool XPCapable() override { return true; }
  void BoundsChanged(int Flags) override { bounds.push_back(Flags); }
  void UpdateBackground() override { ++updates; }
};

using VcControls = ControlTest;

// The same probe is asked twice, first with no provider on the form and then with one. Without a
// provider the probe's position plays no part in mapping and drawing still reports success; with
// one, points are shifted by the probe's place on the form.
TEST_F(VcControls, BackgroundComesFromTheFormsProviderOrAScrollingParent) {
  auto* probe = new TProbe(form_);
  probe->SetParent(form_);
  probe->SetBounds(10, 20, 30, 30);
  probe->SetTransparent(false);
  EXPECT_FALSE(probe->HasBackground());
  EXPECT_EQ(MapToParentBackground(probe, {0, 0}), (TPoint{0, 0}));
  TBitmap target(4, 4);
  EXPECT_TRUE(probe->DrawBackground(target.GetCanvas(), Bounds(0, 0, 4, 4), {0, 0}));

  // Owning the provider is enough: nothing ties it to the probe, which finds it through the form.
  auto* provider = new TPictureProvider(form_);
  EXPECT_TRUE(probe->HasBackground());  // the form's provider answers, opaque or not
  EXPECT_EQ(MapToParentBackground(probe, {0, 0}), (TPoint{10, 20}));
  EXPECT_EQ(probe->MapToBackground({3, 4}), (TPoint{13, 24}));
  // The last argument is the point of the probe that lands at the target's corner. Here (1, 2)
  // plus the probe's position (10, 20) gives picture pixel (11, 22), and the target's pixel (3, 3)
  // comes from (14, 25).
  ASSERT_TRUE(probe->DrawBackground(target.GetCanvas(), Bounds(0, 0, 4, 4), {1, 2}));
  EXPECT_EQ(target.GetPixel(0, 0), 11 + 256 * 22);
  EXPECT_EQ(target.GetPixel(3, 3), 14 + 256 * 25);

  // Every client but the sender hears of a changed picture.
  auto* other = new TProbe(form_);
  other->SetParent(form_);
  // A provider with no picture of its own, just a client list. It lives on the stack without an
  // owner and only points to the probes, which belong to the form.
  struct TContainer : TComponent, IVcBackground {
    using TComponent::TComponent;
    std::vector<TControl*> clients;
    TBitmap* BackgroundBitmap() override { return nullptr; }
    bool HasBackground() override { return false; }
    bool DrawBackground(TCanvas&, const TRect&, TPoint) override { return true; }
    bool IsBackgroundTransparent() override { return false; }
    TPoint MapToBackground(TPoint P) override { return P; }
    HPALETTE BackgroundPalette() override { return 0; }
    void UpdateBackground() override {}
    TControl* BackgroundClient(int i) override { return clients[static_cast<std::size_t>(i)]; }
    int BackgroundClientCount() override { return static_cast<int>(clients.size()); }
  } container(nullptr);
  container.clients = {probe, other};
  // The first argument is the sender and is skipped even though it is in the client list, so a
  // control that reports a change isn't told of it again.
  NotifyBackgroundClients(probe, &container);
  EXPECT_EQ(probe->updates, 0);
  EXPECT_EQ(other->updates, 1);
  (void)provider;
}

// The rows run in order and each starts from the bounds the previous one left. Row three differs
// from row two only in width, 30 to 40, so it reports a resize alone. Reordering the rows changes
// the expected flags.
TEST_F(VcControls, BoundsChangesAreReportedByKind) {
  auto* probe = new TProbe(form_);
  probe->SetParent(form_);
  probe->SetBounds(0, 0, 30, 30);
  // Drops whatever the placing above reported.
  probe->bounds.clear();
  struct Case {
    TRect to;
    std::vector<int> flags;
  };
  const Case cases[] = {
      {Bounds(0, 0, 30, 30), {}},
      {Bounds(5, 0, 30, 30), {vbMoved}},
      {Bounds(5, 0, 40, 30), {vbResized}},
      {Bounds(6, 7, 41, 31), {vbMoved | vbResized}},
  };
  for (const Case& c : cases) {
    probe->bounds.clear();
    probe->SetBounds(c.to.Left, c.to.Top, c.to.Width(), c.to.Height());
    // Comparing the whole vector also proves that a move and a resize made in one call arrive as a
    // single report with both flags, not as two.
    EXPECT_EQ(probe->bounds, c.flags) << c.to.Left << "," << c.to.Top;
  }
  probe->bounds.clear();
  // The new bounds differ in both position and size, so outside loading this call would report
  // both flags.
  LoadComponent(probe, [&] { probe->SetBounds(1, 1, 5, 5); });
  EXPECT_TRUE(probe->bounds.empty());  // nothing while loading
}

// The controls are owned by the form but given no parent here, so the switch has to travel by
// ownership. It is set on and then off, which keeps the result independent of its initial value.
// The edit has no such switch and must simply be passed over.
TEST_F(VcControls, ApplyCtlXPReachesEveryControlThatHasTheSwitch) {
  auto* probe = new TProbe(form_);
  auto* button = new TVcButton(form_);
  auto* plain = new TEdit(form_);
  ApplyCtlXP(form_, true);
  EXPECT_TRUE(probe->GetCtlXP());
  EXPECT_TRUE(button->GetCtlXP());
  ApplyCtlXP(form_, false);
  EXPECT_FALSE(probe->GetCtlXP());
  EXPECT_FALSE(button->GetCtlXP());
  // A null form is accepted and nothing happens.
  ApplyCtlXP(nullptr, true);
  (void)plain;
}

// A pressed button (the left button down with the mouse over it).
void Press(TVcButton* b) {
  b->Perform(CM_MOUSEENTER);
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
}

// The pool is ticked by hand and no messages are pumped, so the counts depend on the number of
// ticks and not on elapsed time.
TEST_F(VcControls, HeldButtonRepeatsOnThePoolsTicks) {
  auto* b = new TVcButton(form_);
  b->SetParent(form_);
  b->RepeatedClick = true;
  b->UseGlobalTimer = true;
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Press(b);
  ASSERT_NE(b->RepeatTimer(), nullptr);
  // The first wait is the longer delay of 500 ms; once the first repetition has come, the same
  // timer runs at 100 ms.
  EXPECT_EQ(b->RepeatTimer()->Interval(), 500);
  TVcTimerPool* pool = VcApplication()->TimerPool();
  // The tick counts below rest on this value: 500 / 50 is ten ticks for the delay and 100 / 50 is
  // two for each repetition.
  ASSERT_EQ(pool->MinInterval(), 50);
  // The first repetition comes on one of the next ten ticks of 50 ms.
  int ticks = 0;
  // The limit of 11 ends the loop if no click ever comes, and is one more than the ten ticks
  // allowed below.
  while (clicks == 0 && ticks < 11) {
    pool->Tick();
    ++ticks;
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_LE(ticks, 10);
  EXPECT_EQ(b->RepeatTimer()->Interval(), 100);
  // Then every second tick (100 ms).
  for (int round = 0; round < 3; ++round) {
    // The odd tick must not click. Over the rounds the count goes 1, 2, then 2, 3, then 3, 4,
    // which leaves 4 for the checks after the loop.
    pool->Tick();
    EXPECT_EQ(clicks, 1 + round);
    pool->Tick();
    EXPECT_EQ(clicks, 2 + round);
  }
  // Off the button: paused, the timer kept.
  b->Perform(CM_MOUSELEAVE);
  // Six ticks are 300 ms, enough for three repetitions if the pause did not hold.
  for (int i = 0; i < 6; ++i) pool->Tick();
  EXPECT_EQ(clicks, 4);
  EXPECT_NE(b->RepeatTimer(), nullptr);
  b->Perform(CM_MOUSEENTER);
  // After the return the short interval applies at once: two ticks bring a click, without another
  // 500 ms delay.
  pool->Tick();
  pool->Tick();
  EXPECT_EQ(clicks, 5);
  b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));  // the platform's click on release
  EXPECT_EQ(clicks, 6);
  EXPECT_EQ(b->RepeatTimer(), nullptr);
  // Twelve ticks are 600 ms, longer than both the delay and the interval, so a timer still alive
  // would show up as a further click.
  for (int i = 0; i < 12; ++i) pool->Tick();
  EXPECT_EQ(clicks, 6);
}

// Here the button uses a timer of its own, so the test needs real time and a running message loop.
TEST_F(VcControls, HeldButtonWaitsTheDelayThenRepeatsOnItsOwnTimer) {
  auto* b = new TVcButton(form_);
  b->SetParent(form_);
  b->RepeatedClick = true;
  std::vector<std::chrono::steady_clock::time_point> at;
  b->OnClick = [&](TObject*) { at.push_back(std::chrono::steady_clock::now()); };
  // Taken before the press, so the measured wait can't come out shorter than the real one.
  const auto pressed = std::chrono::steady_clock::now();
  Press(b);
  // Timers never fire early: only lower bounds are checked; the upper
  // bound is a guard against a hang.
  ASSERT_TRUE(PumpFor([&] { return at.size() >= 3; }, 20000));
  using ms = std::chrono::milliseconds;
  // The limits sit 10 ms below the nominal 500 and 100, which leaves room for the cast to whole
  // milliseconds and for timer granularity.
  EXPECT_GE(std::chrono::duration_cast<ms>(at[0] - pressed).count(), 490);
  EXPECT_GE(std::chrono::duration_cast<ms>(at[1] - at[0]).count(), 90);
  EXPECT_GE(std::chrono::duration_cast<ms>(at[2] - at[1]).count(), 90);
  EXPECT_EQ(b->RepeatTimer()->Interval(), 100);
  // The button is still held at this point; no release was sent.
  b->Hide();  // hiding stops it
  EXPECT_EQ(b->RepeatTimer(), nullptr);
  EXPECT_FALSE(b->Hot());
}

TEST_F(VcControls, ButtonFacesFollowStateAndStyle) {
  auto* b = new TVcButton(form_);
  b->SetParent(form_);
  b->SetBounds(10, 10, 80, 26);
  b->SetCaption("OK");
  int entered = 0;
  b->OnMouseEnter = [&](TObject*) { ++entered; };
  b->SetEnabled(false);
  b->Perform(CM_MOUSEENTER);
  EXPECT_EQ(entered, 0);  // a disabled button hears nothing
  // The face is read only after the repaint has been pumped, so it is checked as of an actual
  // painting.
  b->Repaint();
  Pump();
  EXPECT_EQ(b->FaceState(), vfsDisabled);
  // Leaving first makes the next enter a fresh one; otherwise the enabled button would be told of
  // a mouse it had already been told about.
  b->Perform(CM_MOUSELEAVE);
  b->SetEnabled(true);
  b->Perform(CM_MOUSEENTER);
  EXPECT_EQ(entered, 1);
  EXPECT_TRUE(b->Hot());
  b->Repaint();
  Pump();
  EXPECT_EQ(b->FaceState(), vfsHot);

  // A see-through style on a parent without a picture fills with Color.
  b->Perform(CM_MOUSELEAVE);
  b->SetButtonStyle(ubsExplorer);
  // The low byte is red, so this is red 255, green 192 and blue 0.
  b->SetColor(0x00C0FF);
  EXPECT_TRUE(b->IsTransparentStyle());
  b->Repaint();
  Pump();
  TBitmap shot = Screen();
  // The sampled point is (76, 13) in the button, near the right edge and away from a caption as
  // short as this one.
  TPoint p = ScreenOf(b, {b->Width() - 4, b->Height() / 2});
  EXPECT_EQ(shot.GetPixel(p.X, p.Y), 0x00C0FF);

  // A glyph given at run time replaces the image list.
  TVcCustomContainer images(ckImageList);
  b->SetImageList(&images);
  TBitmap glyph(16, 16);
  b->SetGlyph(glyph);
  EXPECT_EQ(b->ImageList(), nullptr);
}

TEST_F(VcControls, DropDownButtonClicksThenOpensItsMenuOnce) {
  auto* b = new TVcButton(form_);
  b->SetParent(form_);
  b->SetBounds(40, 50, 80, 24);
  auto* menu = new TPopupMenu(form_);
  struct TMenuProbe : TPopupMenu {
    using TPopupMenu::TPopupMenu;
  };
  std::vector<std::string> events;
  b->OnClick = [&](TObject*) { events.push_back("click"); };
  b->OnDropDown = [&](TObject*) {
    events.push_back("drop");
    EXPECT_TRUE(b->DroppedDown());
    // A click let through here would add a second "click" to the events and fail the comparison
    // below.
    b->Click();  // a click while the menu is open is ignored
  };
  // The menu closes by itself: Esc is waiting when it opens.
  b->SetDropDownMenu(menu);
  TMenuItem* item = new TMenuItem(menu);
  item->SetCaption("Položka");
  menu->Items()->Add(item);
  // Has to be queued before the click: the click returns only once the menu has closed, so
  // afterwards would be too late.
  QueueKey(VK_ESCAPE);
  b->Click();
  EXPECT_EQ(events, (std::vector<std::string>{"click", "drop"}));
  EXPECT_FALSE(b->DroppedDown());
  // By default the menu opens at the bottom left corner, (0, 24) for a button 24 high. With
  // DropDownRight it opens at the right edge, and the indent moves it down from the top: (80, 3).
  EXPECT_EQ(b->DropDownPoint(), b->ClientToScreen({0, 24}));
  b->DropDownRight = true;
  b->DropDownIndent = 3;
  EXPECT_EQ(b->DropDownPoint(), b->ClientToScreen({80, 3}));
}

TEST_F(VcControls, DropDownMenuClosedByPressingTheButtonDoesNotOpenAgain) {
  auto* b = new TVcButton(form_);
  b->SetParent(form_);
  b->SetBounds(40, 50, 80, 24);
  auto* menu = new TPopupMenu(form_);
  TMenuItem* item = new TMenuItem(menu);
  item->SetCaption("Položka");
  menu->Items()->Add(item);
  b->SetDropDownMenu(menu);
  int drops = 0;
  b->OnDropDown = [&](TObject*) {
    // A double click on the button while the menu is open: its first
    // press closes the menu, the rest is queued behind it.
    if (++drops == 1) {
      QueueClick(b, {10, 10});
      QueueClick(b, {10, 10});
    } else {
      // Reached only if the menu opens again. It closes that menu, so the test fails on the count
      // instead of waiting forever.
      QueueKey(VK_ESCAPE);
    }
  };
  Click(b, {10, 10});
  Pump();
  EXPECT_EQ(drops, 1);
  EXPECT_FALSE(b->DroppedDown());
  MSG msg;
  // Looks without removing: no mouse message for the button may remain queued, since a leftover
  // press could open the menu later.
  EXPECT_FALSE(PeekMessage(msg, b->Handle(), WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
}

TEST_F(VcControls, DescriptionsSetButtonsAndLabelsIncludingTheirOlderProperties) {
  // Has to come before the reading, which finds the control classes by their names.
  RegisterVcClasses();
  // Properties apply in the order written and the last one wins. Win40 sets its style three times
  // and ends with ubsWin40. Tool turns CtlXP off, but the ExtStyle after it turns it on again;
  // Kestra turns it off after its ExtStyle, so it stays off.
  ReadFormDescription(form_, R"(Form1 : TForm {
    Menu1 : TPopupMenu { }
    Win31 : TVcButton { Caption = "Tisk"  Style = nbsWin31 }
    Win40 : TVcButton { Style = nbsAutoDetect  ButtonStyle = ubsFlat  Style = nbsWin40 }
    Tool : TVcButton { CtlXP = False  ExtStyle = ubsWinXPTool }
    Kestra : TVcButton { ExtStyle = ubsKestra  CtlXP = False }
    Listed : TVcButton { Internal = "VcIML30"  ImageIndex = 2  ListIndex = 1 }
    Bytes : TVcButton { Internal = <07 56 63 42 4D 4C 33 30> }
    Drop : TVcButton {
      DropDownMenu = Menu1  DropDownIndent = 4  DropDownRight = True
      RepeatedClick = True  RepeatingDelay = 300  RepeatingInterval = 40  MultiLine = True
    }
    Old : TVcSimpleLabel { Caption = "obchod@osiva.cz"  UseAsJump = True }
    Link : TVcSimpleLabel { Caption = "Ceník"  Jump = "cenik.pdf"  JumpMode = jmApplication  InActiveColor = clGreen }
  })");
  // Gives null both for a name that isn't there and for a component of another class.
  auto button = [&](const char* name) {
    return dynamic_cast<TVcButton*>(form_->FindComponent(name));
  };
  auto label = [&](const char* name) {
    return dynamic_cast<TVcSimpleLabel*>(form_->FindComponent(name));
  };
  ASSERT_NE(button("Win31"), nullptr);
  EXPECT_EQ(button("Win31")->Caption(), "Tisk");
  EXPECT_EQ(button("Win31")->Parent(), form_);
  EXPECT_EQ(button("Win31")->ButtonStyle(), ubsWin31);
  EXPECT_EQ(button("Win40")->ButtonStyle(), ubsWin40);
  EXPECT_EQ(button("Tool")->ButtonStyle(), ubsExplorer);
  EXPECT_TRUE(button("Tool")->GetCtlXP()) << "an older platform-style name switches the look on";
  EXPECT_EQ(button("Kestra")->ButtonStyle(), ubsKestra);
  EXPECT_FALSE(button("Kestra")->GetCtlXP());
  // Compares addresses: the button must use the shared list itself, not a copy.
  EXPECT_EQ(button("Listed")->ImageList(), &VcGlobalContainer().ImageList());
  EXPECT_EQ(button("Listed")->ImageIndex(), 2);
  EXPECT_EQ(button("Listed")->ListIndex(), 1);
  EXPECT_EQ(button("Bytes")->ImageList(), &VcGlobalContainer().BitmapList());
  TVcButton* drop = button("Drop");
  EXPECT_EQ(drop->DropDownMenu(), form_->FindComponent("Menu1"));
  EXPECT_EQ(drop->DropDownIndent, 4);
  EXPECT_TRUE(drop->DropDownRight);
  EXPECT_TRUE(drop->RepeatedClick);
  EXPECT_EQ(drop->RepeatingDelay, 300);
  EXPECT_EQ(drop->RepeatingInterval, 40);
  EXPECT_TRUE(drop->MultiLine());
  EXPECT_EQ(label("Old")->JumpMode(), jmInternet) << "an older link becomes one when loaded";
  EXPECT_EQ(label("Link")->JumpMode(), jmApplication);
  EXPECT_EQ(label("Link")->Jump, "cenik.pdf");
  EXPECT_EQ(label("Link")->InActiveColor(), clGreen);

  // An unknown older name is refused with the line it is on.
  auto* extra = new TForm(nullptr);
  try {
    ReadFormDescription(extra, "Form2 : TForm {\n  B : TVcButton {\n    Style = nbsWin95\n  }\n}");
    ADD_FAILURE() << "read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Line 3: Property Style: Invalid property value");
  }
  delete extra;
}

// A stand-in for the desktop's opener: it records its argument and fails
// for targets that contain "fail".
class VcLabelJumps : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // An array and not a pointer to the literal, because mkdtemp writes the final name over the X
    // characters.
    char tmpl[] = "/tmp/vc_opener_XXXXXX";
    dir_ = mkdtemp(tmpl);
    log_ = dir_ + "/opened.txt";
    // The script appends its first argument to the log as one line, then exits with 4 if it
    // contains "fail". The stream is a temporary and closes at the end of the statement, so the
    // file is complete before it is made executable and run.
    std::ofstream(dir_ + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_
                                      << "'\ncase \"$1\" in *fail*) exit 4;; esac\nexit 0\n";
    chmod((dir_ + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    // PATH may be unset, and a string can't be built from null. The value is copied before setenv,
    // which may invalidate the pointer.
    oldPath_ = path ? path : "";
    // The directory goes first, so the script is found ahead of a real opener; the rest of the
    // path stays usable.
    setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    // The files go first, because rmdir removes only an empty directory. The log may be absent if
    // nothing was opened, and its failed removal is harmless.
    std::remove((dir_ + "/xdg-open").c_str());
    std::remove(log_.c_str());
    rmdir(dir_.c_str());
    ControlTest::TearDown();
  }
  // With no log the stream doesn't open and the result is empty, which is how "nothing opened" is
  // recognised.
  std::vector<std::string> Opened() {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::string dir_, log_, oldPath_;
};

TEST_F(VcLabelJumps, LinksReachTheOpenerAndAFailureDisablesTheLabel) {
  struct Case {
    TVcJumpModes mode;
    const char* caption;
    const char* jump;
    const char* opened;  // null: nothing opened
    bool clicked;        // OnClick fired
    bool enabledAfter;
  };
  // The target is Jump, or the caption when Jump is empty or blank; an address with an @ gets
  // "mailto:" in front in the first row. A failed opening disables only the label in jmInternet
  // mode, while the one in jmApplication stays enabled. The last two modes open nothing and fire
  // OnClick instead.
  const Case cases[] = {
      {jmInternet, "obchod@osiva.cz", "", "mailto:obchod@osiva.cz", false, true},
      {jmInternet, "http://www.osiva.cz", "  ", "http://www.osiva.cz", false, true},
      {jmInternet, "Ceník", "http://osiva.cz/cenik", "http://osiva.cz/cenik", false, true},
      {jmApplication, "mailto:a@b", "", "mailto:a@b", false, true},
      {jmInternet, "http://fail.example", "", "http://fail.example", false, false},
      {jmApplication, "Ceník", "http://fail.example", "http://fail.example", false, true},
      {jmNone, "x@y", "", nullptr, true, true},
      {jmCustom, "x@y", "", nullptr, true, true},
  };
  for (const Case& c : cases) {
    // Each case starts with an empty log, so the comparison sees only its own opening.
    std::remove(log_.c_str());
    auto* label = new TVcSimpleLabel(form_);
    label->SetParent(form_);
    label->SetCaption(c.caption);
    label->Jump = c.jump;
    label->SetJumpMode(c.mode);
    bool clicked = false;
    label->OnClick = [&](TObject*) { clicked = true; };
    // The click goes to the form at a point two pixels inside the label, as the label's position
    // is given in the form's coordinates.
    Click(form_, {label->Left() + 2, label->Top() + 2});
    // Read at once, without waiting: this relies on the opener having finished by the time the
    // click returns.
    const auto opened = Opened();
    if (c.opened) {
      EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << c.caption;
    } else {
      EXPECT_TRUE(opened.empty()) << c.caption;
    }
    EXPECT_EQ(clicked, c.clicked) << c.caption;
    EXPECT_EQ(label->Enabled(), c.enabledAfter) << c.caption;
    if (!c.enabledAfter) {
      // The failure also takes the link away, so enabling the label again wouldn't bring the jump
      // back.
      EXPECT_EQ(label->JumpMode(), jmNone);
    }
    // This tests the mode from the table and not the label's current one, so the failed link, by
    // now jmNone, is checked too. A jmCustom click counts as a visit although nothing is opened.
    if (c.mode != jmNone) {
      EXPECT_EQ(label->ClickCount(), 1);
      EXPECT_EQ(label->GetFont().GetColor(), label->ActiveColor());  // shown as visited
    }
    // Removed so that the next label, made at the same default place, gets the click.
    delete label;
  }
}

TEST_F(VcControls, LabelSizesToItsTextAndFocusesItsPartner) {
  auto* edit = new TEdit(form_);
  edit->SetParent(form_);
  edit->SetBounds(100, 100, 100, 22);
  auto* label = new TVcSimpleLabel(form_);
  label->SetParent(form_);
  // Deliberately too small for the text; the sizes checked below must come from the caption.
  label->SetBounds(10, 100, 5, 5);
  label->SetCaption("&Cesta:");
  const int shortWidth = label->Width();
  EXPECT_GT(shortWidth, 20);
  EXPECT_GT(label->Height(), 8);
  label->SetCaption("&Cesta ke složce s ceníky:");
  EXPECT_GT(label->Width(), shortWidth + 40);
  label->SetFocusControl(edit);
  // The & in the caption makes C the accelerator. Since a label can't take the focus, it passes it
  // to its partner.
  Key('C', Alt, 'c');
  EXPECT_TRUE(edit->Focused());
  // A transparent label without text has nothing to paint.
  label->SetCaption("");
  EXPECT_TRUE(label->IsEmpty());
  // An opaque label still has its background to paint, even without text.
  label->SetTransparent(false);
  EXPECT_FALSE(label->IsEmpty());
}

TEST_F(VcControls, TwinkleAlternatesPhasesWithTheirOwnPeriods) {
  auto* label = new TVcSimpleLabel(form_);
  label->SetParent(form_);
  label->SetBounds(10, 10, 100, 20);
  label->SetCaption("Akce!");
  // An opaque white ground and black text give the pixel counts below known colours to tell apart.
  label->SetTransparent(false);
  label->SetColor(clWhite);
  label->Font()->SetColor(clBlack);
  label->FontChanged(true);
  // The two periods differ so that the timer's interval shows which phase is running. They are set
  // before the twinkling starts, since the first phase takes its length at that moment.
  label->TwinkleVisible = 300;
  label->TwinkleInVisible = 150;
  label->SetTwinkle(true);
  ASSERT_NE(label->TwinkleTimer(), nullptr);
  EXPECT_EQ(label->TwinkleTimer()->Interval(), 300);
  // Pumps first so that a pending repaint reaches the screen. A pixel counts as dark when its low
  // byte, the red part, is below 0x60: true of black text, false of the white ground.
  auto darkPixels = [&] {
    Pump();
    TBitmap shot = Screen();
    TPoint o = ScreenOf(form_, {10, 10});
    int n = 0;
    for (int y = 0; y < label->Height(); ++y)
      for (int x = 0; x < label->Width(); ++x) n += (shot.GetPixel(o.X + x, o.Y + y) & 0xFF) < 0x60;
    return n;
  };
  EXPECT_GT(darkPixels(), 10);
  // The phases are advanced by calling the tick directly, so the test needn't wait for the periods
  // to pass.
  label->TwinkleTick(nullptr);
  EXPECT_FALSE(label->TwinkleShown());
  EXPECT_EQ(label->TwinkleTimer()->Interval(), 150);
  EXPECT_EQ(darkPixels(), 0);  // clNone: hidden
  // Changed during the hidden phase, so it takes effect when the next tick starts a visible one.
  label->TwinkleVisible = 400;  // from the next period on
  label->TwinkleTick(nullptr);
  EXPECT_EQ(label->TwinkleTimer()->Interval(), 400);
  // With a colour set, the second phase draws the text in it instead of hiding it.
  label->TwinkleColor = clRed;
  label->TwinkleTick(nullptr);
  Pump();
  TBitmap shot = Screen();
  TPoint o = ScreenOf(form_, {10, 10});
  int red = 0;
  for (int y = 0; y < label->Height(); ++y)
    for (int x = 0; x < label->Width(); ++x) {
      const TColor c = shot.GetPixel(o.X + x, o.Y + y);
      // Strong red with little green. White fails the green test and black fails the red one, so
      // only text drawn in red is counted.
      red += (c & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) < 0x60;
    }
  EXPECT_GT(red, 10);
  // Stopped in the second phase, and the label must still end up shown in its normal state with no
  // timer left.
  label->SetTwinkle(false);
  EXPECT_EQ(label->TwinkleTimer(), nullptr);
  EXPECT_TRUE(label->TwinkleShown());
}

}  // namespace
