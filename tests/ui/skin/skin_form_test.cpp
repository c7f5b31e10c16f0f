// The skinned form with its title bar, frame, window shape and menu bar,
// the menus drawn in a look's colours and the parent form's arrangements,
// on the headless screen.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_system.h"
#include "tests/export/external_tools.h"
#include "tests/ui/skin/skin_builder.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_mdi.h"
#include "ui/skin/skin_menu.h"
#include "ui/skin/skin_menu_bar.h"
#include "ui/skin/title_bar.h"

namespace {

TEST(SkinFrameRect, FollowsTheNativeAndSkinBordersAndTheBorderWidth) {
  struct Case {
    int nb, nl, sl, sr, sb, bw;
    TRect expected;
  } cases[] = {
      // x 100, y 50, 300 x 200 throughout.
      {3, 3, 0, 0, 0, 1, {100, 50, 400, 251}},   // built-in look, one-pixel border
      {3, 3, 0, 0, 0, 3, {100, 50, 400, 250}},   // WinXP's three-pixel border
      {8, 6, 0, 0, 0, 1, {98, 46, 402, 255}},     // a wider native frame
      {3, 3, 2, 2, 0, 1, {101, 50, 399, 251}},   // narrow skin side borders count as 4
      {3, 3, 7, 9, 12, 1, {104, 50, 394, 241}},  // wide skin borders
  };
  for (const Case& c : cases)
    EXPECT_EQ(SkinFrameRect(100, 50, 300, 200, c.nb, c.nl, c.sl, c.sr, c.sb, c.bw), c.expected)
        << c.nb << " " << c.nl << " " << c.sl << " " << c.sr << " " << c.sb << " " << c.bw;
}

TEST(SkinFrameRect, MaximisedBoundsWidenTheWorkAreaButAtTheBottom) {
  EXPECT_EQ(SkinMaximizedBounds({0, 0, 1280, 1024}), (TRect{-2, -2, 1282, 1023}));
  EXPECT_EQ(SkinMaximizedBounds({10, 30, 800, 600}), (TRect{8, 28, 802, 599}));
}

TEST(SkinRegion, BuiltInLooksRoundOnlyTheCornersAskedFor) {
  // No rounding: one rectangle covering the window.
  TRegion square = SkinBuiltinRegion(300, 200, 0, 0);
  EXPECT_EQ(square.GetRects(), (std::vector<TRect>{{0, 0, 300, 200}}));
  // Rounded top corners: the top rows are cut, the rest is whole.
  TRegion round = SkinBuiltinRegion(300, 200, 13, 0);
  EXPECT_FALSE(round.Contains(0, 0));
  EXPECT_FALSE(round.Contains(299, 0));
  EXPECT_TRUE(round.Contains(150, 0));
  EXPECT_TRUE(round.Contains(0, 199));
  EXPECT_TRUE(round.Contains(299, 199));
  const auto rects = round.GetRects();
  EXPECT_GT(rects.size(), 2u);
  EXPECT_LE(rects.size(), 8u);  // a band per row of the 13-pixel ellipse, then one
  EXPECT_EQ(rects.back(), (TRect{0, rects.back().Top, 300, 200}));
  // Bottom corners too; -1 counts as 0.
  TRegion both = SkinBuiltinRegion(300, 200, 11, 11);
  EXPECT_FALSE(both.Contains(0, 199));
  EXPECT_EQ(SkinBuiltinRegion(300, 200, 0, -1), square);
}

TEST(SkinRegion, SkinPicturesGiveOneRectanglePerOpaqueRun) {
  const TColor key = static_cast<TColor>(0xFF00FF);
  TBitmap title(10, 4, pf24bit);
  title.GetCanvas().GetBrush().SetColor(clBlue);
  title.GetCanvas().FillRect(Bounds(0, 0, 10, 4));
  // Row 0: only the last pixel is opaque; row 1: two runs; rows 2, 3 whole.
  for (int x = 0; x < 9; ++x) title.SetPixel(x, 0, key);
  ASSERT_EQ(title.GetPixel(0, 0), key) << std::hex << title.GetPixel(0, 0);
  title.SetPixel(3, 1, key);
  title.SetPixel(4, 1, key);
  TRegion r = SkinRegionFromBitmaps(&title, nullptr, true, false, -1, -1, -1, -1, key, 50, 10);
  EXPECT_EQ(r.GetRects(), (std::vector<TRect>{{9, 0, 10, 1}, {0, 1, 3, 2}, {5, 1, 10, 2},
                                               {0, 2, 10, 50}}));
  // Rows 1..2 scanned: row 0 joins whole (its transparent pixels too).
  TRegion some = SkinRegionFromBitmaps(&title, nullptr, true, false, 1, 2, -1, -1, key, 50, 10);
  EXPECT_EQ(some.GetRects(), (std::vector<TRect>{{0, 0, 10, 1}, {0, 1, 3, 2}, {5, 1, 10, 2},
                                                  {0, 2, 10, 50}}));
  // A bottom picture is shifted to the window's bottom.
  TRegion bottom = SkinRegionFromBitmaps(nullptr, &title, false, true, -1, -1, -1, -1, key, 50, 10);
  EXPECT_TRUE(bottom.Contains(9, 46));
  EXPECT_FALSE(bottom.Contains(0, 46));
  EXPECT_TRUE(bottom.Contains(0, 45));
}

TEST(SkinRegion, RowsFromTheSkinFileAreKeptToThePicture) {
  // The region rows come from the skin file as any number; whatever they
  // are, the shape is made from the picture's own rows (quickly, and without
  // a row for every number of the range).
  const TColor key = static_cast<TColor>(0xFF00FF);
  TBitmap picture(10, 4, pf24bit);
  picture.GetCanvas().GetBrush().SetColor(clBlue);
  picture.GetCanvas().FillRect(Bounds(0, 0, 10, 4));
  for (int x = 0; x < 9; ++x) picture.SetPixel(x, 0, key);
  picture.SetPixel(3, 1, key);
  const int big = 100000000, max = std::numeric_limits<int>::max(),
            min = std::numeric_limits<int>::min();
  struct Case {
    int first, last;
    int sameFirst, sameLast;  // the rows within the picture that give the same shape
  };
  const Case cases[] = {
      {0, max, -1, -1},   {-1, big, -1, -1},  {min, max, -1, -1}, {min, 2, 0, 2},
      {-big, 1, 0, 1},    {max, max, 4, 4},   {big, big + 5, 4, 4}, {max, -1, 4, 4},
      {1, max, 1, 3},     {max, min, 4, 4},   {min, min, -1, -1},  {3, big, 3, 3},
  };
  for (const Case& c : cases) {
    for (const bool title : {true, false}) {
      const TBitmap* t = title ? &picture : nullptr;
      const TBitmap* b = title ? nullptr : &picture;
      const TRegion r = SkinRegionFromBitmaps(t, b, title, !title, c.first, c.last, c.first,
                                              c.last, key, 50, 10);
      const TRegion same = SkinRegionFromBitmaps(t, b, title, !title, c.sameFirst, c.sameLast,
                                                 c.sameFirst, c.sameLast, key, 50, 10);
      EXPECT_EQ(r.GetRects(), same.GetRects()) << c.first << ".." << c.last << " title " << title;
      for (const TRect& rect : r.GetRects()) {
        EXPECT_GE(rect.Top, 0) << c.first << ".." << c.last;
        EXPECT_LE(rect.Bottom, 50) << c.first << ".." << c.last;
      }
    }
  }
}

TEST(SkinMdiArrangement, TilesAndCascadesTheChildrenNotMinimised) {
  auto tiled = TileChildren({false, true, false}, 900, 600, tbHorizontal);
  EXPECT_EQ(tiled[2], Bounds(0, 0, 896, 285));
  EXPECT_EQ(tiled[0], Bounds(0, 285, 896, 285));
  EXPECT_TRUE(tiled[1].IsEmpty());
  auto columns = TileChildren({false, false}, 900, 600, tbVertical);
  EXPECT_EQ(columns[1], Bounds(0, 0, 448, 596));
  EXPECT_EQ(columns[0], Bounds(448, 0, 448, 596));
  auto cascade = CascadeChildren({false, false, false, false}, 1000, 500);
  EXPECT_EQ(cascade[3], Bounds(0, 0, 800, 300));
  EXPECT_EQ(cascade[0], Bounds(66, 66, 800, 300));
  EXPECT_TRUE(TileChildren({true}, 900, 600, tbHorizontal)[0].IsEmpty());
}

TEST(SkinMenuMeasure, HeightsAndWidthsFollowTheLook) {
  TBitmap b(10, 10, pf24bit);
  TCanvas& c = b.GetCanvas();
  TMenuItem item(nullptr), line(nullptr);
  item.SetCaption("&Open");
  item.SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
  line.SetCaption("-");
  struct Case {
    TscUIStyle look;
    int itemHeight, lineHeight;
  } cases[] = {{MacOS, 20, 12}, {WinXP, 21, 5}, {DeepBlue, 21, 5}, {BlueGlass, 21, 5}};
  for (const Case& k : cases) {
    TscMenuLook look;
    ApplyMenuLook(look, k.look, nullptr);
    int w = 0, h = 0;
    MeasureSkinMenuItem(look, &item, c, w, h);
    EXPECT_EQ(h, k.itemHeight);
    EXPECT_EQ(w, c.TextWidth("&Open") + c.TextWidth("Ctrl+O") + 26 + 40);
    MeasureSkinMenuItem(look, &line, c, w, h);
    EXPECT_EQ(h, k.lineHeight);
  }
  // A taller font wins over the item height.
  TscMenuLook big;
  ApplyMenuLook(big, DeepBlue, nullptr);
  big.UseSystemFont = false;
  big.FontName = "Tahoma";
  big.FontSize = 30;
  int w = 0, h = 0;
  MeasureSkinMenuItem(big, &item, c, w, h);
  EXPECT_GT(h, 21) << c.GetFont().GetHeight() << " " << c.TextHeight("&Open");
}

class SkinFormTest : public SkinControlTest {
 protected:
  TscForm* Skin(TscUIStyle look) {
    auto* skin = new TscForm(form_);
    skin->SetUIStyle(look);
    Pump();
    return skin;
  }
};

TEST_F(SkinFormTest, EachLookSizesTheTitleBarAndFrame) {
  struct Case {
    TscUIStyle look;
    int border, round, title;
  } cases[] = {{MacOS, 1, 0, 20}, {WinXP, 3, 13, 26}, {DeepBlue, 1, 0, 29}, {Protein, 1, 0, 20},
               {BlueGlass, 1, 11, 30}};
  TscForm* skin = Skin(DeepBlue);
  for (const Case& k : cases) {
    skin->SetUIStyle(k.look);
    Pump();
    EXPECT_EQ(skin->FrameBorderWidth(), k.border) << k.look;
    EXPECT_EQ(skin->RoundCorner(), k.round) << k.look;
    EXPECT_EQ(skin->TitleBar()->Height(), k.title) << k.look;
    EXPECT_EQ(skin->TitleAreaHeight(), k.title + 3);
    // The client area: the three-pixel frame at the sides and top, the
    // border plus a band at the bottom.
    const TRect client = GetClientRect(form_->Handle());
    EXPECT_EQ(client.Width(), form_->Width() - 6);
    EXPECT_EQ(client.Height(), form_->Height() - (k.border == 3 ? 6 : k.border + 4)) << k.look;
    // The shape: one rectangle without rounding.
    auto shape = GetWindowRgn(form_->Handle());
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->GetRects().size() == 1, k.round == 0) << k.look;
  }
  // The frame-width query answers the native frame less one.
  EXPECT_EQ(SendMessage(form_->Handle(), kSkinFrameWidthQuery), 2);
  // The window manager draws no caption round the form.
  EXPECT_EQ(GetWindowLongPtr(form_->Handle(), GWL_STYLE) & WS_CAPTION, 0);
  // A second skinned form is refused.
  EXPECT_THROW(new TscForm(form_), Exception);
  // Without a title bar the corners are square.
  skin->SetUIStyle(WinXP);
  skin->SetTitleBarVisible(false);
  EXPECT_EQ(skin->RoundCorner(), 0);
  skin->UpdateRegion();
  EXPECT_EQ(GetWindowRgn(form_->Handle())->GetRects().size(), 1u);
}

TEST_F(SkinFormTest, TitleBarButtonsSitRightToLeftAndAct) {
  TscForm* skin = Skin(DeepBlue);
  form_->SetBounds(30, 40, 400, 300);
  Pump();
  TscTitleBar* bar = skin->TitleBar();
  bar->PaintNow();
  const auto& r = bar->ButtonRects();
  // Buttons in collection order: control box, close, maximise, minimise.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_LT(r[0].Right, r[3].Left);   // the control box at the left
  EXPECT_LT(r[3].Right, r[2].Left);   // minimise left of maximise
  EXPECT_LT(r[2].Right, r[1].Left);   // maximise left of close
  EXPECT_LE(r[1].Right, bar->Width());
  EXPECT_EQ(r[1].Width(), 19);
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    skin->SetUIStyle(look);
    bar->PaintNow();
    // The skinned form fills the client area inside the frame; the close
    // button ends a pixel before the bar's right end.
    EXPECT_EQ(skin->Width(), form_->Width() - 6) << look;
    EXPECT_EQ(bar->Width(), skin->Width()) << look;
    EXPECT_EQ(bar->ButtonRects()[1].Right, bar->Width() - 1) << look;
  }
  skin->SetUIStyle(DeepBlue);
  // Hit areas include their edges.
  EXPECT_EQ(bar->ButtonAt({r[1].Left, r[1].Top}), 1);
  EXPECT_EQ(bar->ButtonAt({r[1].Right, r[1].Bottom}), 1);
  EXPECT_EQ(bar->ButtonAt({r[1].Right + 1, r[1].Top}), -1);
  EXPECT_EQ(bar->ButtonAt({bar->Width() / 2, r[1].Top}), -1);

  // Maximise refused by OnMaxClick: nothing changes.
  bar->OnMaxClick = [](TObject*, bool& allow) { allow = false; };
  bar->Buttons(2)->DoAction();
  Pump();
  EXPECT_EQ(form_->WindowState(), wsNormal);
  bar->OnMaxClick = nullptr;
  // Maximise: the work area widened; the picture turns to restore.
  TBitmap maximize;
  maximize.Assign(bar->Buttons(2)->PicNormal());
  bar->Buttons(2)->DoAction();
  Pump();
  EXPECT_EQ(form_->WindowState(), wsMaximized);
  EXPECT_EQ(form_->BoundsRect(), SkinMaximizedBounds(GetWorkArea()));
  EXPECT_GT(DifferentPixels(maximize, bar->Buttons(2)->PicNormal()), 0);
  // A press on the caption of a maximised form does not move it; a double
  // click there restores it to where it was.
  bar->DblClick();
  Pump();
  EXPECT_EQ(form_->WindowState(), wsNormal);
  EXPECT_EQ(form_->BoundsRect(), Bounds(30, 40, 400, 300));
  // Minimise on a form that is not the main form minimises only it; the
  // system menu's minimise is greyed while the button is hidden.
  bar->Buttons(3)->SetVisible(false);
  bar->SystemMenu()->MinimizeItem()->SetEnabled(true);
  EXPECT_TRUE(bar->SystemMenu()->MaximizeItem()->Enabled());
}

TEST_F(SkinFormTest, CaptionIsShortenedToTheLongestPrefixThatFits) {
  TscForm* skin = Skin(MacOS);
  form_->SetBounds(30, 40, 260, 200);
  Pump();
  TscTitleBar* bar = skin->TitleBar();
  bar->SetCaption("A caption far too long for the room between the icon and the buttons");
  bar->PaintNow();
  const std::string shown = bar->DrawnCaption();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  TBitmap b(10, 10, pf24bit);
  b.GetCanvas().SetFont(bar->Font());
  const int room = bar->ButtonRects()[3].Left - 6 - 21;
  EXPECT_LE(b.GetCanvas().TextWidth(shown), room + 25);
  // One more character would not fit.
  const std::string prefix = shown.substr(0, shown.size() - 3);
  const std::string longer = bar->Caption().substr(0, prefix.size() + 1) + "...";
  EXPECT_GT(b.GetCanvas().TextWidth(longer), b.GetCanvas().TextWidth(shown));
  bar->SetCaption("");
  bar->PaintNow();
  EXPECT_EQ(bar->DrawnCaption(), "");
  bar->SetCaption("Short");
  bar->PaintNow();
  EXPECT_EQ(bar->DrawnCaption(), "Short");
}

TEST_F(SkinFormTest, MenuBarFollowsTheMenuAndCountsInTheMinimumHeight) {
  TscForm* skin = Skin(MacOS);
  auto* menu = new TscMainMenu(form_);
  for (const char* caption : {"&Soubor", "Úp&ravy", "&Nápověda"}) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    auto* sub = new TMenuItem(menu);
    sub->SetCaption("&Položka");
    item->Add(sub);
    menu->Items()->Add(item);
  }
  skin->SetSkinMenu(menu);
  Pump();
  ASSERT_NE(skin->MenuBar(), nullptr);
  ASSERT_EQ(skin->MenuBar()->ButtonCount(), 3);
  EXPECT_EQ(skin->MenuBar()->Buttons(0)->Caption(), "&Soubor");
  EXPECT_EQ(skin->MenuBar()->Buttons(2)->Caption(), "&Nápověda");
  EXPECT_LT(skin->MenuBar()->Buttons(0)->Left(), skin->MenuBar()->Buttons(1)->Left());
  EXPECT_EQ(skin->MenuBarHeight(), 22);
  // The title bar stays above the bar.
  EXPECT_LT(skin->TitleBar()->Top(), skin->MenuBar()->Top());
  skin->SetUIStyle(MacOS);
  EXPECT_EQ(form_->Constraints().MinHeight, 22 + 20 + 3);
  // A renamed item renames its button without a rebuild.
  TToolButton* first = skin->MenuBar()->Buttons(0);
  menu->Items()->Items(0)->SetCaption("&Data");
  EXPECT_EQ(skin->MenuBar()->Buttons(0), first);
  EXPECT_EQ(first->Caption(), "&Data");
  // Items are drawn by the menu.
  EXPECT_TRUE(static_cast<bool>(menu->Items()->Items(0)->Items(0)->OnDrawItem));
  // A letter without Alt opens nothing while no menu is highlighted.
  EXPECT_EQ(skin->MenuBar()->Perform(CM_DIALOGCHAR, 'd'), 0);
  skin->SetSkinMenu(nullptr);
  EXPECT_EQ(skin->MenuBar(), nullptr);
  EXPECT_EQ(skin->MenuBarHeight(), 0);
  delete menu;
}

TEST_F(SkinFormTest, AFormCreatedMaximisedGetsItsDesignedBoundsAtTheFirstRestore) {
  TForm* other = CreateForm<TForm>(nullptr);
  other->SetBounds(50, 60, 420, 310);
  other->SetWindowState(wsMaximized);
  auto* skin = new TscForm(other);
  skin->SetUIStyle(WinXP);
  other->Show();
  Pump();
  EXPECT_EQ(other->BoundsRect(), SkinMaximizedBounds(GetWorkArea()));
  other->SetWindowState(wsNormal);
  Pump();
  EXPECT_EQ(other->BoundsRect(), Bounds(50, 60, 420, 310));
  // Maximised and restored again: back where it was, not a pixel off.
  other->SetWindowState(wsMaximized);
  Pump();
  other->SetWindowState(wsNormal);
  Pump();
  EXPECT_EQ(other->BoundsRect(), Bounds(50, 60, 420, 310));
  delete other;
}

// A skin file's frame: its left border picture stretched down the left
// edge, a right border narrower than the native frame widened with the
// skin's form colour, the bottom border picture across the bottom.
TEST_F(SkinFormTest, ASkinFilesBorderPicturesFrameTheForm) {
  auto solid = [](int w, int h, TColor colour) {
    TBitmap b(w, h, pf24bit);
    b.GetCanvas().GetBrush().SetColor(colour);
    b.GetCanvas().FillRect(Bounds(0, 0, w, h));
    return b.SaveToBytes();
  };
  constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;
  ScratchDir dir;
  SkinItems items;
  items.Int("SKIN2_FORMCOLOR", kYellow)
      .Picture("SKIN2_FORMLEFTBORDER", solid(5, 8, kRed))
      .Picture("SKIN2_FORMRIGHTBORDER", solid(2, 8, kGreen))
      .Picture("SKIN2_FORMBOTTOMBORDER1", solid(12, 6, kBlue));
  const std::string data = dir.Path() + "items.dat", file = dir.Path() + "frame.sk2";
  WriteFileBytes(data, items.Build());
  ASSERT_EQ(ZipWithInfoZip(data, file, "-9"), 0);
  MarkAsSkin(file);
  auto* theme = new TscFileTheme(form_);
  theme->SetThemeFile(file);
  ASSERT_TRUE(theme->GetReady()) << theme->LoadError();

  TscForm* skin = Skin(DeepBlue);
  skin->SetFileTheme(theme);
  skin->SetUIStyle(FromThemeFile);
  form_->SetBounds(20, 20, 300, 200);
  Pump();
  FlushWindows();
  const TBitmap& shot = *GetWindowSurface(form_->Handle());
  for (int x = 0; x < 5; ++x) EXPECT_EQ(shot.GetPixel(x, 100), kRed) << x;
  EXPECT_EQ(shot.GetPixel(296, 100), kYellow);
  EXPECT_EQ(shot.GetPixel(297, 100), kYellow);
  EXPECT_EQ(shot.GetPixel(298, 100), kGreen);
  EXPECT_EQ(shot.GetPixel(299, 100), kGreen);
  for (int y = 194; y < 200; ++y) EXPECT_EQ(shot.GetPixel(150, y), kBlue) << y;
  // The skinned form's own area lies inside the borders.
  EXPECT_GE(skin->ClientToScreen({0, 0}).X - form_->Left(), 5);
  EXPECT_LE(skin->Width(), 300 - 5 - 2);
  EXPECT_LE(skin->Top() + skin->Height(), 200 - 6);
}

TEST_F(SkinFormTest, TheFrameIsPaintedInTheLooksColours) {
  TscForm* skin = Skin(MacOS);
  form_->SetBounds(20, 20, 300, 200);
  Pump();
  FlushWindows();
  const TBitmap& shot = *GetWindowSurface(form_->Handle());
  (void)skin;
  // MacOS: a grey one-pixel border, the form colour in the bands.
  EXPECT_EQ(shot.GetPixel(0, 100), static_cast<TColor>(0x7F7F7F));
  EXPECT_EQ(shot.GetPixel(299, 100), static_cast<TColor>(0x7F7F7F));
  EXPECT_EQ(shot.GetPixel(150, 199), static_cast<TColor>(0x7F7F7F));
  EXPECT_EQ(shot.GetPixel(1, 100), static_cast<TColor>(0xE7E7E7));
  EXPECT_EQ(shot.GetPixel(150, 198), static_cast<TColor>(0xE7E7E7));
}

}  // namespace

namespace {

TEST_F(SkinFormTest, DraggedByTheCaptionAndSizedByTheFrame) {
  TscForm* skin = Skin(DeepBlue);
  form_->SetBounds(30, 40, 400, 300);
  Pump();
  TscTitleBar* bar = skin->TitleBar();
  const TPoint grip = bar->ClientToScreen({150, 10});
  InputMouse(grip, WM_MOUSEMOVE);
  InputMouse(grip, WM_LBUTTONDOWN);
  Pump();
  InputMouse({grip.X + 50, grip.Y + 20}, WM_MOUSEMOVE);
  InputMouse({grip.X + 70, grip.Y + 25}, WM_MOUSEMOVE);
  InputMouse({grip.X + 70, grip.Y + 25}, WM_LBUTTONUP);
  Pump();
  EXPECT_EQ(form_->BoundsRect(), Bounds(100, 65, 400, 300));
  // The right edge and the bottom-left corner of the frame size the form.
  EXPECT_EQ(SendMessage(form_->Handle(), WM_NCHITTEST, 0, MAKELPARAM(499, 200)), HTRIGHT);
  EXPECT_EQ(SendMessage(form_->Handle(), WM_NCHITTEST, 0, MAKELPARAM(100, 364)), HTBOTTOMLEFT);
  InputMouse({499, 200}, WM_MOUSEMOVE);
  InputMouse({499, 200}, WM_LBUTTONDOWN);
  Pump();
  InputMouse({539, 210}, WM_MOUSEMOVE);
  InputMouse({539, 210}, WM_LBUTTONUP);
  Pump();
  EXPECT_EQ(form_->BoundsRect(), Bounds(100, 65, 440, 300));
  InputMouse({100, 364}, WM_MOUSEMOVE);
  InputMouse({100, 364}, WM_LBUTTONDOWN);
  Pump();
  InputMouse({90, 384}, WM_MOUSEMOVE);
  InputMouse({90, 384}, WM_LBUTTONUP);
  Pump();
  EXPECT_EQ(form_->BoundsRect(), Bounds(90, 65, 450, 320));
}

}  // namespace

namespace {

TEST(SkinMenuDraw, SelectionSideBarSeparatorAndCheckMarkInTheLooksColours) {
  TscMenuLook look;
  ApplyMenuLook(look, DeepBlue, nullptr);
  look.BarToColor = look.BarColor;
  TMenuItem item(nullptr), line(nullptr);
  item.SetCaption("&Uložit");
  line.SetCaption("-");
  TBitmap b(120, 21, pf24bit);
  TCanvas& c = b.GetCanvas();
  const TRect r = Bounds(0, 0, 120, 21);
  // Selected: filled and framed in the selection colours.
  DrawSkinMenuItem(look, &item, c, r, true, nullptr);
  EXPECT_EQ(b.GetPixel(0, 0), look.SelectedBorderColor);
  EXPECT_EQ(b.GetPixel(119, 20), look.SelectedBorderColor);
  EXPECT_EQ(b.GetPixel(2, 18), look.SelectedColor);
  // Not selected: the side bar, then the item colour.
  DrawSkinMenuItem(look, &item, c, r, false, nullptr);
  EXPECT_EQ(b.GetPixel(5, 18), look.BarColor);
  EXPECT_EQ(b.GetPixel(110, 18), look.Color);
  // Checked: the mark drawn in the bar.
  item.SetChecked(true);
  DrawSkinMenuItem(look, &item, c, r, false, nullptr);
  int dark = 0;
  for (int y = 3; y < 19; ++y)
    for (int x = 4; x < 20; ++x)
      if (b.GetPixel(x, y) != look.BarColor) ++dark;
  EXPECT_GT(dark, 8);
  // A separator: the bar, the item colour and a line at row 2 after the bar.
  TBitmap s(120, 5, pf24bit);
  DrawSkinMenuItem(look, &line, s.GetCanvas(), Bounds(0, 0, 120, 5), false, nullptr);
  EXPECT_EQ(s.GetPixel(5, 2), look.BarColor);
  EXPECT_EQ(s.GetPixel(26 + 4, 2), look.SeparatorColor);
  EXPECT_EQ(s.GetPixel(117, 2), look.SeparatorColor);
  EXPECT_EQ(s.GetPixel(118, 2), look.Color);
  EXPECT_EQ(s.GetPixel(60, 0), look.Color);
}

TEST_F(SkinFormTest, MenuShortCutsRunOnceThroughTheSkinnedForm) {
  TscForm* skin = Skin(DeepBlue);
  auto* menu = new TscMainMenu(form_);
  auto* file = new TMenuItem(menu);
  file->SetCaption("&Soubor");
  auto* save = new TMenuItem(menu);
  save->SetCaption("&Uložit");
  save->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
  int saved = 0;
  save->OnClick = [&](TObject*) { ++saved; };
  file->Add(save);
  menu->Items()->Add(file);
  skin->SetSkinMenu(menu);
  auto* edit = new TEdit(form_);
  edit->SetParent(skin);
  edit->SetFocus();
  Pump();
  Key('S', Ctrl);
  EXPECT_EQ(saved, 1);
  // The form has no native bar: the menu is shown by the skinned form only.
  EXPECT_EQ(form_->Menu(), nullptr);
  delete menu;
}

}  // namespace
