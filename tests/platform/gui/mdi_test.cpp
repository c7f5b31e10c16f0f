// Multiple-document forms on the headless screen: the client window, child
// forms with their own frames, activation by click, maximising (the
// parent's caption and menu-bar buttons), minimising, moving by the
// caption, tiling, cascading and the window menu.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/button.h"
#include "platform/gui/mdi.h"
#include "platform/gui/menus.h"
#include "tests/platform/gui/control_fixture.h"

namespace {

class MDITest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    form_->SetCaption("Main");
    form_->SetFormStyle(fsMDIForm);
    form_->SetBounds(20, 20, 640, 480);
    Pump();
  }

  // A child form with a button, shown at the bounds given.
  TForm* NewChild(const std::string& Caption, TRect Bounds) {
    auto* child = new TForm(app_);
    child->SetFormStyle(fsMDIChild);
    child->SetCaption(Caption);
    child->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    auto* button = new TButton(child);
    button->SetParent(child);
    button->SetBounds(10, 10, 80, 24);
    child->Show();
    Pump();
    return child;
  }

  // A point of the child's window (window coordinates) on the screen.
  static TPoint WindowPoint(TForm* Child, int X, int Y) {
    TRect r = GetWindowRect(Child->Handle());
    return {r.Left + X, r.Top + Y};
  }
  // A drag with the loop running after each step, as a hand gives it.
  void DragScreen(TPoint From, TPoint To) {
    InputMouse(From, WM_LBUTTONDOWN);
    Pump();
    InputMouse(To, WM_MOUSEMOVE);
    Pump();
    InputMouse(To, WM_LBUTTONUP);
    Pump();
  }
  void ClickScreen(TPoint At) {
    InputMouse(At, WM_LBUTTONDOWN);
    InputMouse(At, WM_LBUTTONUP);
    Pump();
  }
  // The bounds of a child within the client window.
  static TRect ChildBounds(TForm* Child) {
    TRect r = GetWindowRect(Child->Handle());
    TPoint o = ::ScreenToClient(GetParent(Child->Handle()), {r.Left, r.Top});
    return Bounds(o.X, o.Y, r.Width(), r.Height());
  }
};

TEST_F(MDITest, ChildrenAreFramedWindowsOfTheClientWindow) {
  HWND client = form_->ClientHandle();
  ASSERT_NE(client, 0u);
  // The client window fills the parent's client area.
  EXPECT_EQ(GetClientRect(client), GetClientRect(form_->Handle()));
  TForm* a = NewChild("A", Bounds(10, 20, 200, 150));
  EXPECT_EQ(GetParent(a->Handle()), client);
  EXPECT_TRUE(GetWindowLongPtr(a->Handle(), GWL_EXSTYLE) & WS_EX_MDICHILD);
  EXPECT_EQ(ChildBounds(a), Bounds(10, 20, 200, 150));
  // A sizeable frame of 4 pixels and a caption of 18.
  EXPECT_EQ(a->ClientWidth(), 200 - 8);
  EXPECT_EQ(a->ClientHeight(), 150 - 8 - kMDICaptionHeight);
  EXPECT_EQ(::ClientToScreen(a->Handle(), {0, 0}), WindowPoint(a, 4, 4 + kMDICaptionHeight));
  EXPECT_EQ(form_->MDIChildCount(), 1);
  EXPECT_EQ(form_->MDIChildren(0), a);
  // The caption answers as the caption, its buttons as buttons.
  const TMDIChildFrame f = MDIChildFrameOf(
      static_cast<DWORD>(GetWindowLongPtr(a->Handle(), GWL_STYLE)), false, a->Width());
  auto hit = [&](TPoint p) {
    return SendMessage(a->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y));
  };
  EXPECT_EQ(hit(WindowPoint(a, 40, 10)), HTCAPTION);
  EXPECT_EQ(hit(WindowPoint(a, f.Close.Left + 3, f.Close.Top + 3)), HTCLOSE);
  EXPECT_EQ(hit(WindowPoint(a, f.Max.Left + 3, f.Max.Top + 3)), HTMAXBUTTON);
  EXPECT_EQ(hit(WindowPoint(a, f.Min.Left + 3, f.Min.Top + 3)), HTMINBUTTON);
  EXPECT_EQ(hit(WindowPoint(a, 1, 80)), HTLEFT);
  EXPECT_EQ(hit(WindowPoint(a, 198, 148)), HTBOTTOMRIGHT);
  // Without a multiple-document main form there is no place for a child.
  TForm other(nullptr);
  form_->SetFormStyle(fsNormal);
  EXPECT_THROW(other.SetFormStyle(fsMDIChild), EInvalidOperation);
  form_->SetFormStyle(fsMDIForm);
}

TEST_F(MDITest, APressActivatesAChildAndItsControlTakesTheFocus) {
  std::vector<std::string> log;
  TForm* a = NewChild("A", Bounds(0, 0, 200, 150));
  TForm* b = NewChild("B", Bounds(250, 0, 200, 150));
  for (TForm* f : {a, b}) {
    f->OnActivate = [&log, f](TObject*) { log.push_back("+" + f->Caption()); };
    f->OnDeactivate = [&log, f](TObject*) { log.push_back("-" + f->Caption()); };
  }
  // The child shown last is the active one.
  EXPECT_EQ(form_->ActiveMDIChild(), b);
  EXPECT_TRUE(b->Active());
  EXPECT_FALSE(a->Active());
  EXPECT_EQ(GetChildWindows(form_->ClientHandle()).front(), b->Handle());
  // A press on A's client area.
  ClickScreen(::ClientToScreen(a->Handle(), {120, 80}));
  EXPECT_EQ(form_->ActiveMDIChild(), a);
  EXPECT_EQ(log, (std::vector<std::string>{"-B", "+A"}));
  EXPECT_EQ(GetChildWindows(form_->ClientHandle()).front(), a->Handle());
  // The focus went into the child now active.
  EXPECT_TRUE(IsChild(a->Handle(), GetFocus()));
  // A press on B's caption.
  ClickScreen(WindowPoint(b, 40, 10));
  EXPECT_EQ(form_->ActiveMDIChild(), b);
  EXPECT_TRUE(IsChild(b->Handle(), GetFocus()));
  // The client window answers which one is active.
  EXPECT_EQ(SendMessage(form_->ClientHandle(), WM_MDIGETACTIVE),
            static_cast<LRESULT>(b->Handle()));
  // Next brings up the bottom child, previous sends the top one down.
  form_->Next();
  EXPECT_EQ(form_->ActiveMDIChild(), a);
  form_->Previous();
  EXPECT_EQ(form_->ActiveMDIChild(), b);
  // A hidden child passes the activation on.
  b->Hide();
  Pump();
  EXPECT_EQ(form_->ActiveMDIChild(), a);
  EXPECT_EQ(form_->MDIChildCount(), 1);
}

TEST_F(MDITest, AMaximisedChildFillsTheClientAndPutsItsButtonsInTheParentsBar) {
  auto* menu = new TMainMenu(form_);
  auto* file = new TMenuItem(menu);
  file->SetCaption("&File");
  menu->Items()->Add(file);
  form_->SetMenu(menu);
  Pump();
  TForm* a = NewChild("A", Bounds(10, 10, 200, 150));
  TForm* b = NewChild("B", Bounds(40, 40, 200, 150));
  EXPECT_EQ(MDIBarButtons(*form_).Close.Width(), 0);
  // The caption's maximise button.
  const TMDIChildFrame f = MDIChildFrameOf(
      static_cast<DWORD>(GetWindowLongPtr(b->Handle(), GWL_STYLE)), false, b->Width());
  ClickScreen(WindowPoint(b, f.Max.Left + 4, f.Max.Top + 4));
  HWND client = form_->ClientHandle();
  EXPECT_TRUE(IsZoomed(b->Handle()));
  EXPECT_EQ(b->WindowState(), wsMaximized);
  EXPECT_EQ(ChildBounds(b), GetClientRect(client));
  // No frame while maximised: the child's client area is the whole area.
  EXPECT_EQ(b->ClientWidth(), GetClientRect(client).Width());
  EXPECT_EQ(b->ClientHeight(), GetClientRect(client).Height());
  EXPECT_EQ(GetWindowText(form_->Handle()), "Main - [B]");
  const TMDIBarButtons bar = MDIBarButtons(*form_);
  ASSERT_GT(bar.Close.Width(), 0);
  EXPECT_LT(bar.Restore.Right, bar.Close.Left);
  EXPECT_LT(bar.Min.Right, bar.Restore.Right);
  // The client window follows the parent's size, the maximised child too.
  form_->SetBounds(20, 20, 700, 500);
  Pump();
  EXPECT_EQ(ChildBounds(b), GetClientRect(client));
  // Activating the other child passes the maximised state on.
  SendMessage(client, WM_MDIACTIVATE, static_cast<WPARAM>(a->Handle()));
  Pump();
  EXPECT_TRUE(IsZoomed(a->Handle()));
  EXPECT_FALSE(IsZoomed(b->Handle()));
  EXPECT_EQ(ChildBounds(b), Bounds(40, 40, 200, 150));
  EXPECT_EQ(GetWindowText(form_->Handle()), "Main - [A]");
  // The restore button of the bar.
  TRect w = GetWindowRect(form_->Handle());
  TRect r = MDIBarButtons(*form_).Restore;
  ClickScreen({w.Left + r.Left + 4, w.Top + r.Top + 4});
  EXPECT_FALSE(IsZoomed(a->Handle()));
  EXPECT_EQ(ChildBounds(a), Bounds(10, 10, 200, 150));
  EXPECT_EQ(GetWindowText(form_->Handle()), "Main");
  EXPECT_EQ(MDIBarButtons(*form_).Close.Width(), 0);
  // WM_MDIMAXIMIZE and WM_MDIRESTORE do the same.
  SendMessage(client, WM_MDIMAXIMIZE, static_cast<WPARAM>(a->Handle()));
  EXPECT_TRUE(IsZoomed(a->Handle()));
  SendMessage(client, WM_MDIRESTORE, static_cast<WPARAM>(a->Handle()));
  EXPECT_EQ(ChildBounds(a), Bounds(10, 10, 200, 150));
  // The bar's close button closes the maximised child.
  SendMessage(client, WM_MDIMAXIMIZE, static_cast<WPARAM>(a->Handle()));
  Pump();
  w = GetWindowRect(form_->Handle());
  r = MDIBarButtons(*form_).Close;
  ClickScreen({w.Left + r.Left + 4, w.Top + r.Top + 4});
  EXPECT_FALSE(a->Visible());
  EXPECT_EQ(form_->ActiveMDIChild(), b);
}

TEST_F(MDITest, MinimisedChildrenLineUpAtTheBottomAndComeBack) {
  TForm* a = NewChild("A", Bounds(10, 10, 200, 150));
  TForm* b = NewChild("B", Bounds(40, 40, 200, 150));
  const int h = GetClientRect(form_->ClientHandle()).Height();
  SendMessage(b->Handle(), WM_SYSCOMMAND, SC_MINIMIZE);
  Pump();
  EXPECT_TRUE(IsIconic(b->Handle()));
  EXPECT_EQ(ChildBounds(b), Bounds(0, h - 25, kMDIIconWidth, 25));
  EXPECT_EQ(form_->ActiveMDIChild(), a);
  SendMessage(a->Handle(), WM_SYSCOMMAND, SC_MINIMIZE);
  Pump();
  // In the order the children came.
  EXPECT_EQ(ChildBounds(a), Bounds(0, h - 25, kMDIIconWidth, 25));
  EXPECT_EQ(ChildBounds(b), Bounds(kMDIIconWidth, h - 25, kMDIIconWidth, 25));
  SendMessage(b->Handle(), WM_SYSCOMMAND, SC_RESTORE);
  Pump();
  EXPECT_FALSE(IsIconic(b->Handle()));
  EXPECT_EQ(ChildBounds(b), Bounds(40, 40, 200, 150));
  EXPECT_EQ(form_->ActiveMDIChild(), b);
  EXPECT_EQ(ChildBounds(a), Bounds(0, h - 25, kMDIIconWidth, 25));
}

TEST_F(MDITest, DraggingTheCaptionMovesTheChildInsideTheParent) {
  TForm* a = NewChild("A", Bounds(10, 10, 200, 150));
  const TRect parent = GetWindowRect(form_->Handle());
  DragScreen(WindowPoint(a, 50, 10), WindowPoint(a, 80, 50));
  EXPECT_EQ(ChildBounds(a), Bounds(40, 50, 200, 150));
  EXPECT_EQ(GetWindowRect(form_->Handle()), parent);
  // The right edge sizes it.
  DragScreen(WindowPoint(a, 198, 70), WindowPoint(a, 238, 70));
  EXPECT_EQ(ChildBounds(a), Bounds(40, 50, 240, 150));
}

TEST_F(MDITest, TileCascadeAndTheWindowMenu) {
  auto* menu = new TMainMenu(form_);
  auto* window = new TMenuItem(menu);
  window->SetCaption("&Window");
  menu->Items()->Add(window);
  form_->SetMenu(menu);
  form_->SetWindowMenu(window);
  TForm* a = NewChild("A", Bounds(10, 10, 200, 150));
  TForm* b = NewChild("B", Bounds(40, 40, 200, 150));
  TForm* c = NewChild("C", Bounds(70, 70, 200, 150));
  const TRect area = GetClientRect(form_->ClientHandle());
  const int w = area.Width(), h = area.Height();
  form_->SetTileMode(tbHorizontal);
  form_->Tile();
  // The active child (C) first, from the top down.
  EXPECT_EQ(ChildBounds(c), Bounds(0, 0, w, h / 3));
  EXPECT_EQ(ChildBounds(b), Bounds(0, h / 3, w, 2 * h / 3 - h / 3));
  EXPECT_EQ(ChildBounds(a), Bounds(0, 2 * h / 3, w, h - 2 * h / 3));
  form_->SetTileMode(tbVertical);
  form_->Tile();
  EXPECT_EQ(ChildBounds(c), Bounds(0, 0, w / 3, h));
  EXPECT_EQ(ChildBounds(a).Right, w);
  form_->Cascade();
  // The bottom child first at the corner, the active one on top furthest in.
  EXPECT_EQ(ChildBounds(a).TopLeft(), (TPoint{0, 0}));
  EXPECT_EQ(ChildBounds(b).TopLeft(), (TPoint{22, 22}));
  EXPECT_EQ(ChildBounds(c).TopLeft(), (TPoint{44, 44}));
  EXPECT_EQ(ChildBounds(c).Width(), w - 44);
  // The window menu lists the children, the active one checked; choosing
  // one activates it.
  ASSERT_EQ(window->Count(), 4);
  EXPECT_EQ(window->Items(0)->Caption(), "-");
  EXPECT_EQ(window->Items(1)->Caption(), "&1 A");
  EXPECT_EQ(window->Items(3)->Caption(), "&3 C");
  EXPECT_TRUE(window->Items(3)->Checked());
  window->Items(1)->Click();
  Pump();
  EXPECT_EQ(form_->ActiveMDIChild(), a);
  delete c;
  Pump();
  ASSERT_EQ(window->Count(), 3);
  EXPECT_EQ(window->Items(2)->Caption(), "&2 B");
}

}  // namespace
