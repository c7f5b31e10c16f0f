// The skinned list box and memo: item heights measured from the text (at
// most 255), item colours, the skinned vertical bar shown and hidden as the
// list fills and empties, and the memo's bars switching its own on and
// following them.

#include "ui/skin/skin_list_box.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/skin_memo.h"
#include "ui/skin/skin_scroll_bar.h"

namespace {

// An expected value is either a plain number or a marker resolved inside the loop, because line
// height and text width depend on the font the case has just set.
TEST(ListItemHeight, OneLineOfTheFontAtMost255) {
  TBitmap b(10, 10, pf24bit);
  TCanvas& c = b.GetCanvas();
  c.GetFont().SetName("Courier New");
  c.GetFont().SetHeight(-13);
  const int line = c.TextHeight("Xg");
  // Even at one pixel per character, 400 characters are wider than 255, so the case without a
  // width must reach the cap.
  const std::string longText(400, 'W');
  struct Case {
    int fontHeight;
    const std::string* text;
    int clientWidth;
    // The marker -2 stands for the text's own width, measured on the same canvas.
    int expected;  // -1: one line of the font
  };
  const std::string shortText = "Trávy směs";
  const Case cases[] = {
      {-13, &shortText, 120, -1},   {-13, &longText, 120, -1},  // one line however long
      {-13, &shortText, 0, -2},                                 // no width: the text's width
      {-13, &longText, 0, 255},                                 // ... which is cut to 255
      {-300, &shortText, 120, 255},                             // a huge font
  };
  for (const Case& k : cases) {
    c.GetFont().SetHeight(k.fontHeight);
    int expected = k.expected;
    if (expected == -1) expected = c.TextHeight("Xg");
    if (expected == -2) expected = c.TextWidth(*k.text);
    EXPECT_EQ(MeasureListItemHeight(c, *k.text, k.clientWidth, taLeftJustify), expected)
        << k.text->size() << " characters, width " << k.clientWidth;
  }
  // Taken at height -13, before the loop changes the font; it shows the one-line cases compare
  // against a real line height, not a degenerate one.
  EXPECT_GT(line, 10);
}

class SkinLists : public SkinControlTest {};

// Text is smoothed: its ink is the colour within a small distance.
bool Near(TColor pixel, TColor colour) {
  const TColor c = ColorToRGB(colour);
  // The three colour bytes are compared one by one, and a difference of exactly 60 still passes.
  // For clBlue (0xFF0000) the pixel 0xC83C3C matches with differences 55, 60 and 60, while a
  // yellow background fails at once.
  for (int shift : {0, 8, 16})
    if (std::abs(((pixel >> shift) & 0xFF) - ((c >> shift) & 0xFF)) > 60) return false;
  return true;
}

TEST_F(SkinLists, VariableItemsAreMeasuredAndDrawnInTheListsColours) {
  auto* l = new TscListBox(form_);
  l->SetParent(form_);
  l->SetBounds(20, 20, 160, 120);
  l->SetStyle(lbOwnerDrawVariable);
  l->SetSelectedColor(clYellow);
  l->SetSelectedTextColor(clBlue);
  l->SetDisabledTextColor(clRed);
  TFont big = l->GetFont();
  big.SetHeight(-20);
  l->SetFont(big);
  l->Items()->Add("jetel luční");
  l->Items()->Add("kostřava");
  // Selecting the second item gives its row both selected colours, which the pixel checks below
  // look for.
  l->SetItemIndex(1);
  Pump();
  const TRect r0 = l->ItemRect(0);
  EXPECT_EQ(r0.Height(), l->Canvas()->TextHeight("Xg")) << "measured from the font";
  const TRect r1 = l->ItemRect(1);
  TBitmap shot = Shot(l);
  const int border = 0;  // the shot is of the client area
  // Near the right edge the short text leaves the row empty, so this pixel is pure background and
  // can be compared exactly, unlike the smoothed ink.
  EXPECT_EQ(shot.GetPixel(border + r1.Right - 3, border + r1.Top + 1), ColorToRGB(clYellow));
  bool blueInk = false;
  for (int x = r1.Left; x < r1.Right && !blueInk; ++x)
    for (int y = r1.Top; y < r1.Bottom; ++y)
      if (Near(shot.GetPixel(border + x, border + y), clBlue)) blueInk = true;
  EXPECT_TRUE(blueInk);

  // Disabled: the selected item keeps its background, its text takes the
  // disabled colour.
  l->SetEnabled(false);
  // The earlier picture does not follow the control, so a new one is taken; the row's rectangle is
  // still valid because only the enabled state changed.
  shot = Shot(l);
  EXPECT_EQ(shot.GetPixel(border + r1.Right - 3, border + r1.Top + 1), ColorToRGB(clYellow));
  bool redInk = false;
  for (int x = r1.Left; x < r1.Right && !redInk; ++x)
    for (int y = r1.Top; y < r1.Bottom; ++y)
      if (Near(shot.GetPixel(border + x, border + y), clRed)) redInk = true;
  EXPECT_TRUE(redInk);
}

TEST_F(SkinLists, AttachedBarShowsWhileTheListScrolls) {
  auto* l = new TscListBox(form_);
  l->SetParent(form_);
  l->SetBounds(20, 20, 160, 100);
  auto* bar = new TscScrollBar(form_);
  bar->SetParent(form_);
  bar->SetWidth(16);
  l->SetVScrollBar(bar);
  EXPECT_EQ(bar->Orientation(), scVertical);
  // The bar lies inside the list's right edge: 180 less its width of 16 and 2 more gives 162. It
  // is checked without pumping messages, so attaching alone must place it.
  EXPECT_EQ(bar->Left(), 20 + 160 - 16 - 2);
  EXPECT_EQ(bar->Top(), 21);
  EXPECT_EQ(bar->Height(), 98);
  l->Items()->Add("jediný");
  Pump();
  EXPECT_FALSE(bar->Visible()) << "nothing to scroll";
  for (int i = 0; i < 30; ++i) l->Items()->Add("položka " + std::to_string(i));
  Pump();
  EXPECT_TRUE(bar->Visible());
  EXPECT_TRUE(bar->Enabled());
  EXPECT_GT(bar->Max(), 0);

  // Moving the skinned bar scrolls the list; the list's keys move the bar.
  bar->SetPosition(10);
  Pump();
  EXPECT_EQ(l->TopIndex(), 10);
  l->SetFocus();
  l->SetItemIndex(0);
  Key(VK_END);
  // Compared with the list's own top index, since the number of rows that fit depends on the font.
  EXPECT_EQ(bar->Position(), l->TopIndex());
  EXPECT_GT(bar->Position(), 10);

  l->Clear();
  Pump();
  EXPECT_FALSE(bar->Visible()) << "an empty list hides the bar again";
  // The bar is freed while still attached; the list must drop its pointer or it would later use a
  // dead control.
  delete bar;
  EXPECT_EQ(l->VScrollBar(), nullptr);
}

TEST_F(SkinLists, MemoBarsSwitchItsOwnOnAndFollowThem) {
  auto* m = new TscMemo(form_);
  m->SetParent(form_);
  m->SetBounds(20, 20, 200, 100);
  m->SetWordWrap(false);
  auto* v = new TscScrollBar(form_);
  v->SetParent(form_);
  v->SetWidth(16);
  auto* h = new TscScrollBar(form_);
  h->SetParent(form_);
  h->SetHeight(16);
  m->SetVScrollBar(v);
  EXPECT_EQ(m->ScrollBars(), ssVertical);
  m->SetHScrollBar(h);
  EXPECT_EQ(m->ScrollBars(), ssBoth);
  EXPECT_EQ(h->Orientation(), scHorizontal);
  EXPECT_EQ(v->Left(), 20 + 200 - 16 - 2);
  // With both bars attached, the vertical one gives up the horizontal one's height: 100 - 16 - 2 =
  // 82.
  EXPECT_EQ(v->Height(), 100 - 16 - 2);
  EXPECT_EQ(h->Top(), 20 + 100 - 16 - 2);
  EXPECT_EQ(h->Width(), 200 - 16 - 1);

  m->SetText("krátký text");
  Pump();
  EXPECT_TRUE(v->Visible()) << "little text: the bar stays";
  // Unlike the list's bar, the memo's is disabled rather than hidden when nothing scrolls.
  EXPECT_FALSE(v->Enabled());

  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "řádek " + std::to_string(i) + "\r\n";
  m->SetText(lines);
  Pump();
  EXPECT_TRUE(v->Enabled());
  v->SetPosition(12);
  Pump();
  // The message returns the zero-based index of the top line, so the bar's position counts lines.
  EXPECT_EQ(m->Perform(EM_GETFIRSTVISIBLELINE), 12);

  // Detaching with null leaves the bar alive, so it is deleted separately at the end; deleting the
  // vertical bar must detach it by itself.
  m->SetHScrollBar(nullptr);
  EXPECT_EQ(m->ScrollBars(), ssVertical);
  delete v;
  EXPECT_EQ(m->ScrollBars(), ssNone);
  delete h;
}

TEST_F(SkinLists, MemoLowerThanTheHorizontalBarHidesIt) {
  auto* m = new TscMemo(form_);
  m->SetParent(form_);
  // At 12 pixels the memo is lower than the 16-pixel bar; growing it to 60 must bring the bar back
  // without pumping messages.
  m->SetBounds(20, 20, 200, 12);
  auto* h = new TscScrollBar(form_);
  h->SetParent(form_);
  h->SetHeight(16);
  m->SetHScrollBar(h);
  EXPECT_FALSE(h->Visible());
  m->SetHeight(60);
  EXPECT_TRUE(h->Visible());
}

}  // namespace
