// The skinned multiple-document parent form with skinned children on the
// headless screen: frame answers, the menu bar showing the parent's or the
// active child's menu, the window menu, the child buttons of a maximised
// child, tile and cascade through the client window, and the frame's
// colours.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gui/mdi.h"
#include "platform/gui/menus.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_mdi.h"
#include "ui/skin/skin_menu_bar.h"
#include "ui/skin/title_bar.h"

namespace {

class SkinMDITest : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    form_->SetCaption("Main");
    form_->SetFormStyle(fsMDIForm);
    form_->SetBounds(20, 20, 640, 480);
    menu_ = new TMainMenu(form_);
    for (const char* caption : {"&File", "&Window"}) {
      auto* item = new TMenuItem(menu_);
      item->SetCaption(caption);
      menu_->Items()->Add(item);
    }
    form_->SetWindowMenu(menu_->Items()->Items(1));
    skin_ = new TscMDIForm(form_);
    skin_->SetMenu(menu_);
    Pump();
  }

  // A skinned child (its title bar without a minimise button when asked).
  TForm* NewChild(const std::string& Caption, TRect Bounds, bool WithMin = true) {
    auto* child = new TForm(app_);
    child->SetFormStyle(fsMDIChild);
    child->SetCaption(Caption);
    child->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    auto* skin = new TscForm(child);
    if (!WithMin)
      for (int i = 0; i < skin->TitleBar()->ButtonCount(); ++i)
        if (skin->TitleBar()->Buttons(i)->ButtonType() == scMin)
          skin->TitleBar()->Buttons(i)->SetVisible(false);
    child->Show();
    Pump();
    return child;
  }
  static TscForm* SkinOf(TForm* Child) {
    for (int i = 0; i < Child->ControlCount(); ++i)
      if (auto* s = dynamic_cast<TscForm*>(Child->Controls(i))) return s;
    return nullptr;
  }
  static TscTitleBarButton* TitleButton(TForm* Child, TscTitleBarBtnType Type) {
    TscTitleBar* bar = SkinOf(Child)->TitleBar();
    for (int i = 0; i < bar->ButtonCount(); ++i)
      if (bar->Buttons(i)->ButtonType() == Type) return bar->Buttons(i);
    return nullptr;
  }
  std::vector<std::string> BarCaptions() const {
    std::vector<std::string> out;
    for (int i = 0; i < skin_->MenuBar()->ButtonCount(); ++i)
      out.push_back(skin_->MenuBar()->Buttons(i)->Caption());
    return out;
  }

  TMainMenu* menu_ = nullptr;
  TscMDIForm* skin_ = nullptr;
};

TEST_F(SkinMDITest, PlacedOnAParentItTakesOverCaptionFrameAndMenu) {
  EXPECT_THROW(
      {
        try {
          TscMDIForm stray(nullptr);
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), "Sorry, TscMDIForm must be placed on a form");
          throw;
        }
      },
      Exception);
  // Form descriptions and file themes find it by its class name.
  ASSERT_NE(FindClassInfo("TscMDIForm"), nullptr);
  EXPECT_TRUE(GetClassInfo(skin_)->InheritsFrom(FindClassInfo("TscMDIForm")));
  HWND h = form_->Handle();
  EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_EQ(form_->Menu(), nullptr);
  // The frame sizes skinned children ask for, and the frame width.
  EXPECT_EQ(SendMessage(h, kSkinMDIBottomFrameQuery), kSkinNativeFrame);
  EXPECT_EQ(SendMessage(h, kSkinMDILeftFrameQuery), kSkinNativeFrame);
  EXPECT_EQ(SendMessage(h, kSkinFrameWidthQuery), kSkinNativeFrame - 1);
  // Title bar on top, the menu under it, the client window below both.
  TscTitleBar* bar = skin_->TitleBar();
  EXPECT_EQ(bar->Top(), 0);
  EXPECT_EQ(skin_->MenuPanel()->Top(), bar->Height());
  EXPECT_EQ(BarCaptions(), (std::vector<std::string>{"&File", "&Window"}));
  const TPoint clientAt = ::ClientToScreen(form_->ClientHandle(), {0, 0});
  EXPECT_EQ(clientAt.Y - ::ClientToScreen(h, {0, 0}).Y,
            bar->Height() + skin_->MenuPanel()->Height());
  // The built-in look: border and round corner of the look.
  EXPECT_EQ(skin_->FrameBorderWidth(), 1);
  skin_->SetUIStyle(WinXP);
  Pump();
  EXPECT_EQ(skin_->RoundCorner(), 13);
  EXPECT_GT(GetWindowRgn(h)->GetRects().size(), 1u);
  // The frame in the look's colours: border lines, then the bar's colour.
  skin_->SetUIStyle(MacOS);
  Pump();
  FlushWindows();
  const TBitmap& shot = *GetWindowSurface(h);
  EXPECT_EQ(shot.GetPixel(0, 300), skin_->BorderColor());
  EXPECT_EQ(shot.GetPixel(1, 300), skin_->MenuBarColor());
  EXPECT_EQ(shot.GetPixel(320, form_->Height() - 2), skin_->MenuBarColor());
}

TEST_F(SkinMDITest, TheBarShowsTheActiveChildsMenuAndTheWindowMenuListsTheChildren) {
  TForm* a = NewChild("Alpha", Bounds(10, 10, 250, 180));
  TForm* b = NewChild("Beta", Bounds(60, 60, 250, 180));
  // The window menu: a separator, then the children from the last index
  // (the bottom of the z-order) to the first.
  TMenuItem* window = menu_->Items()->Items(1);
  SendMessage(form_->ClientHandle(), WM_MDIREFRESHMENU);
  ASSERT_EQ(window->Count(), 3);
  EXPECT_EQ(window->Items(0)->Caption(), "-");
  EXPECT_EQ(window->Items(1)->Caption(), "Alpha");
  EXPECT_EQ(window->Items(2)->Caption(), "Beta");
  window->Items(1)->Click();
  Pump();
  EXPECT_EQ(form_->ActiveMDIChild(), a);
  // A child whose skinned form has a menu: the bar shows it while the
  // child is active, and the window menu is left alone.
  auto* own = new TMainMenu(b);
  for (const char* caption : {"&Edit", "&View", "&Tools"}) {
    auto* item = new TMenuItem(own);
    item->SetCaption(caption);
    own->Items()->Add(item);
  }
  SkinOf(b)->SetSkinMenu(own);
  // A child's menu bar is the parent's.
  EXPECT_EQ(SkinOf(b)->MenuBar(), nullptr);
  SendMessage(form_->ClientHandle(), WM_MDIACTIVATE, static_cast<WPARAM>(b->Handle()));
  Pump();
  EXPECT_EQ(skin_->CurrentMenu(), own);
  EXPECT_EQ(BarCaptions(), (std::vector<std::string>{"&Edit", "&View", "&Tools"}));
  EXPECT_EQ(window->Count(), 3);
  // The child's title bar is active, the other's not.
  EXPECT_TRUE(SkinOf(b)->TitleBar()->FormActive());
  EXPECT_FALSE(SkinOf(a)->TitleBar()->FormActive());
  SendMessage(form_->ClientHandle(), WM_MDIACTIVATE, static_cast<WPARAM>(a->Handle()));
  Pump();
  EXPECT_EQ(BarCaptions(), (std::vector<std::string>{"&File", "&Window"}));
  // Without child menus the parent's menu stays.
  skin_->SetTitleBarDrawChildMenus(false);
  SendMessage(form_->ClientHandle(), WM_MDIACTIVATE, static_cast<WPARAM>(b->Handle()));
  Pump();
  EXPECT_EQ(skin_->CurrentMenu(), menu_);
}

TEST_F(SkinMDITest, AMaximisedChildShowsTheButtonsOfItsTitleBarInTheParentsBar) {
  TForm* a = NewChild("Alpha", Bounds(10, 10, 250, 180), false);
  TForm* b = NewChild("Beta", Bounds(60, 60, 250, 180));
  // The skinned child's frame sizes came from its parent.
  EXPECT_EQ(SkinOf(b)->NativeBottom(), kSkinNativeFrame);
  auto shown = [&] {
    std::string s;
    for (int tag : {kMDIChildMinimize, kMDIChildRestore, kMDIChildClose})
      s += skin_->ChildButton(tag)->Visible() ? "1" : "0";
    return s;
  };
  EXPECT_EQ(shown(), "000");
  const int title = SkinOf(b)->TitleBar()->Height();
  TitleButton(b, scMax)->DoAction();
  Pump();
  EXPECT_TRUE(IsZoomed(b->Handle()));
  EXPECT_FALSE(SkinOf(b)->TitleBar()->Visible());
  EXPECT_EQ(shown(), "111");
  EXPECT_EQ(skin_->TitleBar()->Caption(), "Main - [Beta]");
  // The restore button gives the child its bounds and title bar back.
  skin_->ChildButtonClick(skin_->ChildButton(kMDIChildRestore));
  Pump();
  EXPECT_FALSE(IsZoomed(b->Handle()));
  EXPECT_TRUE(SkinOf(b)->TitleBar()->Visible());
  EXPECT_EQ(SkinOf(b)->TitleBar()->Height(), title);
  EXPECT_EQ(shown(), "000");
  EXPECT_EQ(skin_->TitleBar()->Caption(), "Main");
  EXPECT_EQ(b->BoundsRect(), Bounds(60, 60, 250, 180));
  // A child without a minimise button shows only restore and close.
  SendMessage(form_->ClientHandle(), WM_MDIACTIVATE, static_cast<WPARAM>(a->Handle()));
  TitleButton(a, scMax)->DoAction();
  Pump();
  EXPECT_EQ(shown(), "011");
  // The close button closes the maximised child.
  skin_->ChildButtonClick(skin_->ChildButton(kMDIChildClose));
  Pump();
  EXPECT_FALSE(a->Visible());
  EXPECT_EQ(form_->ActiveMDIChild(), b);
}

TEST_F(SkinMDITest, TileAndCascadeFollowTheSkinsArrangement) {
  TForm* a = NewChild("A", Bounds(10, 10, 200, 150));
  TForm* b = NewChild("B", Bounds(40, 40, 200, 150));
  TForm* c = NewChild("C", Bounds(70, 70, 200, 150));
  SendMessage(b->Handle(), WM_SYSCOMMAND, SC_MINIMIZE);
  Pump();
  // The height left by the title bar and the menu, less 25 for the icons,
  // shared by the two children not minimised; the last index first.
  const int free = form_->ClientHeight() - skin_->TitleBar()->Height() - skin_->MenuPanel()->Height();
  const int h = (free - 25) / 2 - 2;
  form_->SetTileMode(tbHorizontal);
  form_->Tile();
  ASSERT_EQ(form_->MDIChildren(2), a);
  EXPECT_EQ(a->BoundsRect(), Bounds(0, 0, form_->ClientWidth() - 4, h));
  EXPECT_EQ(c->BoundsRect(), Bounds(0, h, form_->ClientWidth() - 4, h));
  EXPECT_TRUE(IsIconic(b->Handle()));
  SendMessage(b->Handle(), WM_SYSCOMMAND, SC_RESTORE);
  Pump();
  form_->Cascade();
  const TRect area = GetClientRect(form_->ClientHandle());
  const int w = static_cast<int>(std::nearbyint(0.8 * area.Width()));
  const int ch = static_cast<int>(std::nearbyint(0.6 * area.Height()));
  // z-order: B (restored, active), C, A: A first at the corner.
  EXPECT_EQ(a->BoundsRect(), Bounds(0, 0, w, ch));
  EXPECT_EQ(c->BoundsRect(), Bounds(22, 22, w, ch));
  EXPECT_EQ(b->BoundsRect(), Bounds(44, 44, w, ch));
}

}  // namespace
