/*
 * Implements multiple-document windows: a client window fills the parent form and hosts the child
 * forms, whose frames, captions and buttons are drawn and hit-tested here. TForm's window
 * procedure hands messages to MDIFormMessage for the parent and MDIChildMessage for a child; the
 * latter reports showing, sizing and destruction to the TMDIClient. Changes of the active child
 * meet in TMDIClient::Activate, which also passes on the maximised state and updates the parent's
 * caption and window menu. The client's state is active_, order_ (children by first activation)
 * and iconic_ (normal rectangles of minimised children).
 */
#include "platform/gui/mdi.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/draw_edge.h"
#include "platform/gui/menu_window.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_system.h"

namespace {

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 14;
constexpr int kIconHeight = 25;

// Gives null for a window that is no MDI child form or whose form is being destroyed, which keeps
// dying children out of the lists and the activation.
TForm* ChildForm(HWND Wnd) {
  auto* f = dynamic_cast<TForm*>(FindControl(Wnd));
  if (!f || f->FormStyle() != fsMDIChild || f->ComponentState().Contains(csDestroying))
    return nullptr;
  return f;
}

// The handle is tested first, as a child without a window has no parent window to ask. The result
// is also null when that parent is not an MDI client.
TMDIClient* ClientOf(const TForm& Child) {
  if (!Child.HandleAllocated()) return nullptr;
  return dynamic_cast<TMDIClient*>(FindControl(GetParent(const_cast<TForm&>(Child).Handle())));
}

// A small glyph of a caption button, drawn with lines in `Color`.
void DrawButtonGlyph(TCanvas& C, const TRect& R, int Kind, TColor Color) {
  C.GetPen().SetStyle(psSolid);
  C.GetPen().SetColor(Color);
  C.GetPen().SetWidth(1);
  // For a 16 by 14 button at the origin the glyph box runs from 4 to 11 across and from 3 to 10
  // down.
  const int l = R.Left + 4, t = R.Top + 3, r = R.Right - 5, b = R.Bottom - 4;
  auto line = [&](int x1, int y1, int x2, int y2) {
    C.MoveTo(x1, y1);
    C.LineTo(x2, y2);
  };
  switch (Kind) {
    case 0:  // minimise: a bar at the bottom
      line(l, b, r, b);
      line(l, b - 1, r, b - 1);
      break;
    case 1:  // maximise: a window
      C.GetBrush().SetStyle(bsClear);
      C.Rectangle(l, t, r + 1, b + 1);
      line(l, t + 1, r, t + 1);
      break;
    case 2:  // restore: two windows
      C.GetBrush().SetStyle(bsClear);
      C.Rectangle(l + 2, t, r + 1, b - 1);
      C.Rectangle(l, t + 3, r - 1, b + 1);
      line(l, t + 4, r - 2, t + 4);
      break;
    default:  // close: a cross
      line(l, t, r + 1, b + 1);
      line(l + 1, t, r + 2, b + 1);
      line(r, t, l - 1, b + 1);
      line(r + 1, t, l, b + 1);
      break;
  }
  // The window glyphs clear the brush; it is made solid again for the fills that follow.
  C.GetBrush().SetStyle(bsSolid);
}

void DrawCaptionButton(TCanvas& C, TRect R, int Kind) {
  // An absent button has an empty rectangle, so callers may pass all three without asking which
  // exist.
  if (R.Width() <= 0) return;
  TRect e = R;
  DrawEdge(C, e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  DrawButtonGlyph(C, R, Kind, clBtnText);
}

}  // namespace

// --- Frame geometry ----------------------------------------------------------------------

TMDIChildFrame MDIChildFrameOf(DWORD Style, bool Maximized, int Width) {
  // Computes the layout in window coordinates from the style bits alone, so calculation, painting
  // and hit-testing agree. A maximised child, or one with no caption bits, gets zero sizes and
  // empty button rectangles.
  TMDIChildFrame f;
  if (Maximized || !(Style & WS_CAPTION)) return f;
  f.Frame = (Style & WS_THICKFRAME) ? 4 : (Style & WS_DLGFRAME) ? 3 : 1;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. One of them gives a frame without a
  // caption; the caption needs both.
  if ((Style & WS_CAPTION) != WS_CAPTION) return f;
  f.Caption = kMDICaptionHeight;
  const int top = f.Frame + 2;
  // Buttons are placed from the right. A sizeable child 200 wide has Frame 4, so Close spans 178
  // to 194, Max 160 to 176 and Min 144 to 160. The two pixels of gap stand just left of Close.
  int right = Width - f.Frame - 2;
  if (Style & WS_SYSMENU) {
    f.Close = TRect{right - kButtonWidth, top, right, top + kButtonHeight};
    right -= kButtonWidth + 2;
  }
  if (Style & WS_MAXIMIZEBOX) {
    f.Max = TRect{right - kButtonWidth, top, right, top + kButtonHeight};
    right -= kButtonWidth;
  }
  if (Style & WS_MINIMIZEBOX) f.Min = TRect{right - kButtonWidth, top, right, top + kButtonHeight};
  return f;
}

TMDIBarButtons MDIBarButtons(TForm& Parent) {
  // Places the maximised child's buttons in the parent's menu bar. All rectangles stay empty
  // unless there is a client, a menu bar, a window and a maximised active child, so callers test
  // Close alone.
  TMDIBarButtons b;
  TMDIClient* client = Parent.MDIClient();
  const int height = MenuBarHeight(Parent.Menu());
  if (!client || !height || !Parent.HandleAllocated()) return b;
  HWND active = client->ActiveChild();
  if (!active || !IsZoomed(active)) return b;
  HWND h = Parent.Handle();
  const TRect w = GetWindowRect(h);
  const TPoint c = ClientToScreen(h, {0, 0});
  const int right = c.X - w.Left + Parent.ClientWidth() - 2;
  // The bar lies directly above the client area. If that starts 42 below the window's top and the
  // bar is 20 high, the buttons start at 42 - 20 + 3 = 25.
  const int top = c.Y - w.Top - height + (height - kButtonHeight) / 2;
  b.Close = TRect{right - kButtonWidth, top, right, top + kButtonHeight};
  b.Restore = TRect{right - 2 * kButtonWidth - 2, top, right - kButtonWidth - 2, top + kButtonHeight};
  b.Min = TRect{right - 3 * kButtonWidth - 2, top, right - 2 * kButtonWidth - 2, top + kButtonHeight};
  return b;
}

// --- The client window -------------------------------------------------------------------

TMDIClient::TMDIClient(TForm* AForm) : TCustomControl(AForm), form_(AForm) {
  SetColor(clAppWorkSpace);
  SetParent(AForm);
  SetAlign(alClient);
}

TMDIClient::~TMDIClient() {
  // Freed from a copy: each item's going takes it off the list.
  for (TMenuItem* item : std::vector<TMenuItem*>(std::move(windowItems_))) delete item;
  windowItems_.clear();
  Destroying();
}

// Lists visible children from the top of the z-order down. The list is built anew for each call,
// so callers may restack or resize windows while walking it.
std::vector<TForm*> TMDIClient::Children() const {
  std::vector<TForm*> out;
  if (!HandleAllocated()) return out;
  for (HWND h : GetChildWindows(const_cast<TMDIClient*>(this)->Handle()))
    if (TForm* f = ChildForm(h); f && f->Visible()) out.push_back(f);
  return out;
}

// Lists visible children by first activation, so window menu numbers and icon places don't shift
// when the z-order changes. order_ can hold handles of windows that are gone, hence IsWindow
// before the form is looked up.
std::vector<TForm*> TMDIClient::InOrder() const {
  std::vector<TForm*> out;
  for (HWND h : order_)
    if (TForm* f = IsWindow(h) ? ChildForm(h) : nullptr; f && f->Visible()) out.push_back(f);
  return out;
}

// Checks active_ on reading: a child that was hidden, destroyed or is being destroyed counts as
// none, though active_ itself keeps the handle.
HWND TMDIClient::ActiveChild() const {
  if (active_ && (!IsWindow(active_) || !ChildForm(active_) || !ChildForm(active_)->Visible()))
    return 0;
  return active_;
}

void TMDIClient::Activate(HWND Child) {
  TForm* next = Child ? ChildForm(Child) : nullptr;
  // A handle that is not an MDI child changes nothing; 0 is let through and means no active child.
  if (Child && !next) return;
  HWND old = ActiveChild();
  if (Child == old) {
    if (Child) BringWindowToTop(Child);
    return;
  }
  const bool wasZoomed = old && IsZoomed(old);
  // Set before any message goes out. Showing and sizing a child lead back here, and such a nested
  // call for the same child then ends at the check above after raising it.
  active_ = Child;
  if (Child && std::find(order_.begin(), order_.end(), Child) == order_.end())
    order_.push_back(Child);
  if (Child) BringWindowToTop(Child);
  if (old) {
    // The old child is told first. Both children get the same pair of handles, the one losing and
    // the one gaining activation, and compare the second with their own.
    SendMessage(old, WM_MDIACTIVATE, static_cast<WPARAM>(old), static_cast<LPARAM>(Child));
    SendMessage(old, WM_NCACTIVATE, 0);
  }
  if (!Child) {
    UpdateFrameCaption();
    return;
  }
  // The maximised state goes with the activation.
  if (wasZoomed && !IsZoomed(Child) && (GetWindowLongPtr(Child, GWL_STYLE) & WS_MAXIMIZEBOX)) {
    // The old child is restored before the new one is maximised. A new child without a maximise
    // box skips this block and keeps its size, and the old one stays maximised.
    ShowWindow(old, SW_SHOWNOACTIVATE);
    if (IsWindow(old)) ShowWindow(old, SW_RESTORE);
    ShowWindow(Child, SW_MAXIMIZE);
  }
  SendMessage(Child, WM_MDIACTIVATE, static_cast<WPARAM>(old), static_cast<LPARAM>(Child));
  SendMessage(Child, WM_NCACTIVATE, 1);
  // Focus moves just when the parent is the active window, so activating a child from code doesn't
  // pull it from another window. Focus already inside the child stays. Otherwise the child's
  // active control gets it, then its first focusable control, then the child window itself.
  if (form_->HandleAllocated() && GetActiveWindow() == form_->Handle()) {
    HWND focus = GetFocus();
    if (!focus || !(focus == Child || IsChild(Child, focus))) {
      TWinControl* target = next->ActiveControl();
      if (!target || !target->CanFocus()) target = next->FindNextControl(nullptr, true, true, false);
      ::SetFocus(target && target->CanFocus() ? target->Handle() : Child);
    }
  }
  UpdateFrameCaption();
  RefreshWindowMenu();
}

// Shows a maximised child's caption after the form's own, as in "Main - [Report]", and drops it
// when no active child is maximised. The window text is written just when it differs.
void TMDIClient::UpdateFrameCaption() {
  if (!form_->HandleAllocated()) return;
  std::string text = form_->Caption();
  HWND a = ActiveChild();
  if (a && IsZoomed(a)) text += " - [" + ChildForm(a)->Caption() + "]";
  if (GetWindowText(form_->Handle()) != text) SetWindowText(form_->Handle(), text);
  // The menu bar shows or hides the child's buttons.
  if (MenuBarHeight(form_->Menu()) > 0)
    SetWindowPos(form_->Handle(), 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Rebuilds the list from nothing, so it must run after each change of children, captions or
// activation that the menu should show.
void TMDIClient::RefreshWindowMenu() {
  // Freed from a copy: each item's going takes it off the list.
  for (TMenuItem* item : std::vector<TMenuItem*>(std::move(windowItems_))) delete item;
  windowItems_.clear();
  // Listed here when the window menu is on the form's own bar (a
  // component showing the menu itself lists them its own way).
  TMenuItem* menu = form_->WindowMenu();
  if (!menu || !form_->Menu()) return;
  std::vector<TForm*> children = InOrder();
  if (children.empty()) return;
  // The window menu frees its items with itself: the list hears of it.
  auto* sep = new TMenuItem(nullptr);
  sep->SetCaption("-");
  // Asks for the news that Notification uses to drop this item from windowItems_; without it a
  // menu that frees its items would leave pointers here to be deleted a second time.
  sep->FreeNotification(this);
  menu->Add(sep);
  windowItems_.push_back(sep);
  HWND active = ActiveChild();
  int n = 0;
  for (TForm* child : children) {
    auto* item = new TMenuItem(nullptr);
    // The ampersand makes the digit the access key, as in "&1 Report".
    item->SetCaption("&" + std::to_string(++n) + " " + child->Caption());
    item->SetChecked(child->Handle() == active);
    item->FreeNotification(this);
    // The handler keeps the handle, not the form pointer, because the window may be gone by the
    // time of the click; IsWindow can test a handle.
    HWND h = child->Handle();
    item->OnClick = [this, h](TObject*) {
      if (!IsWindow(h)) return;
      if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
      Activate(h);
    };
    menu->Add(item);
    windowItems_.push_back(item);
  }
}

// Sets minimised children in one row along the bottom, from the left in order of first activation.
// The row doesn't wrap.
void TMDIClient::ArrangeIcons() {
  if (!HandleAllocated()) return;
  const int h = ClientHeight();
  int x = 0;
  for (TForm* child : InOrder()) {
    if (!IsIconic(child->Handle())) continue;
    SetWindowPos(child->Handle(), 0, x, h - kIconHeight, kMDIIconWidth, kIconHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    x += kMDIIconWidth;
  }
}

// Horizontal gives full-width rows, otherwise columns of full height. Maximised children are
// restored and take part; minimised ones stay, and their row at the bottom is left free.
void TMDIClient::TileChildren(bool Horizontal) {
  std::vector<TForm*> shown;
  bool anyIconic = false;
  for (TForm* child : Children()) {
    if (IsIconic(child->Handle())) {
      anyIconic = true;
      continue;
    }
    if (IsZoomed(child->Handle())) ShowWindow(child->Handle(), SW_RESTORE);
    shown.push_back(child);
  }
  if (shown.empty()) return;
  const int n = static_cast<int>(shown.size());
  const int w = ClientWidth(), h = ClientHeight() - (anyIconic ? kIconHeight : 0);
  for (int i = 0; i < n; ++i) {
    // Both edges are computed from the total, so rounding leaves no gap: a height of 100 for three
    // rows gives edges 0, 33, 66 and 100, thus heights 33, 33 and 34.
    TRect r = Horizontal ? Bounds(0, h * i / n, w, h * (i + 1) / n - h * i / n)
                         : Bounds(w * i / n, 0, w * (i + 1) / n - w * i / n, h);
    SetWindowPos(shown[i]->Handle(), 0, r.Left, r.Top, r.Width(), r.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TMDIClient::CascadeChildren() {
  std::vector<TForm*> shown;
  for (TForm* child : Children()) {
    if (IsIconic(child->Handle())) continue;
    if (IsZoomed(child->Handle())) ShowWindow(child->Handle(), SW_RESTORE);
    shown.push_back(child);
  }
  const int n = static_cast<int>(shown.size());
  if (n == 0) return;
  const int step = kMDICaptionHeight + 4;
  // Each window is made smaller by the offsets of the others, so the last one still fits: with a
  // step of 20, three windows in a width of 600 get 560. With many children the size stops
  // shrinking at half the client area.
  const int w = std::max(ClientWidth() - step * (n - 1), ClientWidth() / 2);
  const int h = std::max(ClientHeight() - step * (n - 1), ClientHeight() / 2);
  // The bottom of the z-order goes first, the active child ends on top at
  // the furthest place.
  for (int i = n - 1, k = 0; i >= 0; --i, ++k)
    SetWindowPos(shown[i]->Handle(), 0, step * k, step * k, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Called when a child is hidden or destroyed, and possibly twice for the same child: the second
// call finds it no longer active and just renews the menu.
void TMDIClient::ChildGone(HWND Child) {
  iconic_.erase(Child);
  if (active_ != Child) {
    RefreshWindowMenu();
    return;
  }
  // Cleared first, so Activate below sees no old child and sends no deactivation messages to the
  // window that is going.
  active_ = 0;
  HWND next = 0;
  for (TForm* f : Children())
    if (f->Handle() != Child && !IsIconic(f->Handle())) {
      next = f->Handle();
      break;
    }
  if (!next)
    for (TForm* f : Children())
      if (f->Handle() != Child) {
        next = f->Handle();
        break;
      }
  if (next) Activate(next);
  UpdateFrameCaption();
  RefreshWindowMenu();
}

void TMDIClient::ChildSized(TForm& Child, WPARAM Kind) {
  HWND h = Child.Handle();
  if (Kind == SIZE_MINIMIZED) {
    // Further size messages for a child already minimised, such as those from placing its icon,
    // must not replace the saved rectangle.
    if (!iconic_.count(h)) {
      WINDOWPLACEMENT p;
      GetWindowPlacement(h, p);
      // Saved before ArrangeIcons moves the window to the icon row.
      iconic_[h] = p.rcNormalPosition;
      ArrangeIcons();
      if (active_ == h) {
        // The activation goes to a child that is not minimised.
        for (TForm* f : Children())
          if (f->Handle() != h && !IsIconic(f->Handle())) {
            Activate(f->Handle());
            break;
          }
      }
    }
  } else if (auto it = iconic_.find(h); it != iconic_.end()) {
    // Copied and erased before SetWindowPos, so a size message sent by that call doesn't enter
    // this branch again. A child going from minimised to maximised skips the old rectangle.
    const TRect r = it->second;
    iconic_.erase(it);
    if (Kind != SIZE_MAXIMIZED)
      SetWindowPos(h, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    ArrangeIcons();
    Activate(h);
  }
  if (Kind == SIZE_MAXIMIZED) Activate(h);
  UpdateFrameCaption();
}

void TMDIClient::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Menu items may be freed by their menu as well as by this object; removing them here keeps each
  // from being deleted twice.
  if (Operation == opRemove) std::erase(windowItems_, AComponent);
}

void TMDIClient::Paint() {
  TCanvas& c = *Canvas();
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(Color());
  c.FillRect(ClientRect());
}

void TMDIClient::WndProc(TMessage& Message) {
  // Holds a window handle in just those messages that carry one; the tile message, for example,
  // has flags there.
  const auto child = static_cast<HWND>(Message.WParam);
  switch (Message.Msg) {
    case WM_MDIACTIVATE:
      Activate(child);
      Message.Result = 0;
      return;
    case WM_MDIGETACTIVE: {
      HWND a = ActiveChild();
      // The caller may pass a pointer to an int for the maximised flag, or 0 when it doesn't want
      // it.
      if (Message.LParam) *reinterpret_cast<int*>(Message.LParam) = a && IsZoomed(a) ? 1 : 0;
      Message.Result = static_cast<LRESULT>(a);
      return;
    }
    case WM_MDIMAXIMIZE:
      if (ChildForm(child) && !IsZoomed(child)) ShowWindow(child, SW_MAXIMIZE);
      Message.Result = 0;
      return;
    case WM_MDIRESTORE:
      if (ChildForm(child) && (IsZoomed(child) || IsIconic(child))) ShowWindow(child, SW_RESTORE);
      Message.Result = 0;
      return;
    case WM_MDINEXT: {
      std::vector<TForm*> all = Children();
      // With fewer than two children there is nothing to switch to.
      if (all.size() < 2) return;
      HWND from = child ? child : ActiveChild();
      // Next: the bottom child comes up; previous: the current one goes
      // to the bottom.
      if (Message.LParam == 0) {
        Activate(all.back()->Handle());
      } else if (from) {
        SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The list is read again, because sending the current child to the bottom has changed
        // which one is in front.
        Activate(Children().front()->Handle());
      }
      Message.Result = 0;
      return;
    }
    case WM_MDITILE:
      TileChildren((Message.WParam & MDITILE_HORIZONTAL) != 0);
      Message.Result = 1;
      return;
    case WM_MDICASCADE:
      CascadeChildren();
      Message.Result = 1;
      return;
    case WM_MDIICONARRANGE:
      ArrangeIcons();
      Message.Result = 0;
      return;
    case WM_MDIDESTROY:
      if (TForm* f = ChildForm(child)) f->Release();
      Message.Result = 0;
      return;
    case WM_MDIREFRESHMENU:
      RefreshWindowMenu();
      Message.Result = 0;
      return;
    case WM_SIZE:
      // The base class runs first; then maximised children are fitted to the client's size and the
      // icon row is set at its bottom edge.
      TCustomControl::WndProc(Message);
      for (TForm* f : Children()) {
        if (IsZoomed(f->Handle()))
          SetWindowPos(f->Handle(), 0, 0, 0, ClientWidth(), ClientHeight(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
      }
      ArrangeIcons();
      return;
    case WM_ERASEBKGND:
      // Nothing is erased, since Paint fills the whole client area.
      Message.Result = 1;
      return;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

// --- Styles ------------------------------------------------------------------------------

void SetMDIStyle(TForm& Form, TFormStyle From, TFormStyle To) {
  // Conditions are checked before anything changes, so the exception leaves the form as it was. A
  // child needs a main form of style fsMDIForm other than itself.
  if (To == fsMDIChild) {
    TForm* main = Application ? Application->MainForm() : nullptr;
    if (!main || main == &Form || main->FormStyle() != fsMDIForm)
      throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
  }
  if (From == fsMDIForm && Form.mdiClient_) {
    TMDIClient* c = Form.mdiClient_;
    // The member is cleared before the delete, so code that runs during destruction finds no
    // client.
    Form.mdiClient_ = nullptr;
    delete c;
  }
  Form.formStyle_ = To;
  if (To == fsMDIForm) Form.mdiClient_ = new TMDIClient(&Form);
  // Becoming or ceasing to be a child changes the window's parent and style bits, so an existing
  // window is made anew.
  if ((From == fsMDIChild || To == fsMDIChild) && Form.HandleAllocated()) Form.RecreateWnd();
}

void MDIChildCreateParams(TForm& Form, TCreateParams& Params) {
  // Of the form's own style just these caption and frame bits survive; the rest gives way to a
  // clipped child window.
  const DWORD keep = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (Params.Style & keep);
  Params.ExStyle = (Params.ExStyle & ~(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME)) | WS_EX_MDICHILD;
  // Checked again here, as the main form may have changed since the style was set.
  TForm* main = Application ? Application->MainForm() : nullptr;
  if (!main || main->FormStyle() != fsMDIForm || !main->MDIClient())
    throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
  // The client, not the main form, becomes the parent; ClientOf relies on this to find it.
  Params.WndParent = main->MDIClient()->Handle();
  (void)Form;
}

void MDIChildFocused(TForm& Form) {
  if (TMDIClient* c = ClientOf(Form); c && c->ActiveChild() != Form.Handle())
    c->Activate(Form.Handle());
}

void MDIChildDestroying(TForm& Form) {
  if (TMDIClient* c = ClientOf(Form)) {
    // Taken out of order_ first, so the menu that ChildGone rebuilds no longer lists this child.
    std::erase(c->order_, Form.Handle());
    c->ChildGone(Form.Handle());
  }
}

// --- The parent and child parts of TForm's window procedure ------------------------------

HWND TForm::ClientHandle() const { return mdiClient_ ? mdiClient_->Handle() : 0; }

int TForm::MDIChildCount() const {
  return mdiClient_ ? static_cast<int>(mdiClient_->Children().size()) : 0;
}

TForm* TForm::MDIChildren(int Index) const {
  if (!mdiClient_) return nullptr;
  // Index 0 is the topmost visible child, so activating a child can change the indexes. An index
  // out of range gives null.
  std::vector<TForm*> all = mdiClient_->Children();
  return Index >= 0 && Index < static_cast<int>(all.size()) ? all[Index] : nullptr;
}

TForm* TForm::ActiveMDIChild() const {
  if (!mdiClient_) return nullptr;
  HWND a = mdiClient_->ActiveChild();
  return a ? ChildForm(a) : nullptr;
}

void TForm::Tile() {
  if (mdiClient_)
    SendMessage(mdiClient_->Handle(), WM_MDITILE,
                tileMode_ == tbHorizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL);
}

void TForm::Cascade() {
  if (mdiClient_) SendMessage(mdiClient_->Handle(), WM_MDICASCADE);
}

void TForm::Next() {
  if (mdiClient_) SendMessage(mdiClient_->Handle(), WM_MDINEXT, 0, 0);
}

void TForm::Previous() {
  if (mdiClient_) SendMessage(mdiClient_->Handle(), WM_MDINEXT, 0, 1);
}

void TForm::SetWindowMenu(TMenuItem* Value) {
  windowMenu_ = Value;
  if (Value) Value->FreeNotification(this);
  // windowMenu_ is already set, so the refresh removes the items from the former menu and adds
  // them to the new one.
  if (mdiClient_) mdiClient_->RefreshWindowMenu();
}

// Handles the parent's messages; true means the message is finished, false leaves it to the
// caller's usual handling.
bool TForm::MDIFormMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ACTIVATE: {
      // The active child keeps the focus for the parent.
      TForm* child = ActiveMDIChild();
      if (!child || LOWORD(Message.WParam) == WA_INACTIVE) return false;
      active_ = true;
      // Forgets the active child so that Activate runs in full instead of merely raising it: the
      // caption is drawn active again and the focus returns to the child.
      mdiClient_->active_ = 0;
      mdiClient_->Activate(child->Handle());
      HWND focus = GetFocus();
      if (!focus || !(focus == child->Handle() || IsChild(child->Handle(), focus))) {
        // Catches the case where Activate left the focus outside the child.
        TWinControl* target = child->ActiveControl();
        ::SetFocus(target && target->CanFocus() ? target->Handle() : child->Handle());
      }
      if (OnActivate) OnActivate(this);
      return true;
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
      // The base class paints the frame first; the menu bar and the child's buttons go over it.
      TCustomControl::WndProc(Message);
      PaintMenuBar(*this);
      const TMDIBarButtons b = MDIBarButtons(*this);
      if (b.Close.Width() > 0) {
        HDC dc = GetWindowDC(Handle());
        DrawCaptionButton(*dc, b.Min, 0);
        DrawCaptionButton(*dc, b.Restore, 2);
        DrawCaptionButton(*dc, b.Close, 3);
        ReleaseDC(Handle(), dc);
      }
      if (Message.Msg == WM_NCACTIVATE) Message.Result = 1;
      return true;
    }
    case WM_NCLBUTTONDOWN: {
      const TMDIBarButtons b = MDIBarButtons(*this);
      if (b.Close.Width() <= 0) return false;
      const TRect w = GetWindowRect(Handle());
      // The message has screen coordinates, while the button rectangles are relative to the
      // window's corner.
      const TPoint p{GET_X_LPARAM(Message.LParam) - w.Left, GET_Y_LPARAM(Message.LParam) - w.Top};
      HWND child = mdiClient_->ActiveChild();
      WPARAM cmd = b.Close.Contains(p.X, p.Y)     ? SC_CLOSE
                   : b.Restore.Contains(p.X, p.Y) ? SC_RESTORE
                   : b.Min.Contains(p.X, p.Y)     ? SC_MINIMIZE
                                                  : 0;
      if (!cmd) return false;
      // Clicks on the bar act on the maximised child, not on the parent.
      SendMessage(child, WM_SYSCOMMAND, cmd, 0);
      Message.Result = 0;
      return true;
    }
    default:
      return false;
  }
}

// Gives a child its own frame in place of the default one. False passes the message on, in some
// cases after the client has been told.
bool TForm::MDIChildMessage(TMessage& Message) {
  if (!HandleAllocated()) return false;
  HWND h = Handle();
  // Style and frame are read anew at each use, since the state can change while a message is
  // handled.
  auto style = [&] { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)); };
  auto frame = [&] { return MDIChildFrameOf(style(), IsZoomed(h), Width()); };
  TMDIClient* client = ClientOf(*this);
  switch (Message.Msg) {
    case WM_NCCALCSIZE: {
      if (!Message.WParam) return false;
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
      const TMDIChildFrame f = frame();
      // On entry this is the proposed window rectangle, on return the client area. A frame of 4
      // takes 4 pixels from the left, right and bottom, and 4 plus the caption from the top.
      TRect& r = p->rgrc[0];
      r.Left += f.Frame;
      r.Right -= f.Frame;
      r.Top += f.Frame + f.Caption;
      r.Bottom -= f.Frame;
      // A window smaller than its frame gets an empty client area, not a negative one.
      r.Right = std::max(r.Right, r.Left);
      r.Bottom = std::max(r.Bottom, r.Top);
      Message.Result = 0;
      return true;
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
      const TMDIChildFrame f = frame();
      if (f.Frame > 0 || f.Caption > 0) {
        HDC dc = GetWindowDC(h);
        TCanvas& c = *dc;
        const int W = Width(), H = Height();
        const TPoint org = ::ClientToScreen(h, {0, 0});
        const TRect wr = GetWindowRect(h);
        // The client area in window coordinates. The four fills below go around it, so the child's
        // contents are not painted over.
        const TRect inner =
            Bounds(org.X - wr.Left, org.Y - wr.Top, ClientWidth(), ClientHeight());
        c.GetBrush().SetStyle(bsSolid);
        c.GetBrush().SetColor(clBtnFace);
        c.FillRect(TRect{0, 0, W, inner.Top});
        c.FillRect(TRect{0, inner.Bottom, W, H});
        c.FillRect(TRect{0, inner.Top, inner.Left, inner.Bottom});
        c.FillRect(TRect{inner.Right, inner.Top, W, inner.Bottom});
        TRect edge{0, 0, W, H};
        if (f.Frame > 1)
          DrawEdge(c, edge, EDGE_RAISED, BF_RECT);
        else {
          c.GetBrush().SetColor(clWindowFrame);
          c.FrameRect(edge);
        }
        if (f.Caption > 0) {
          // WM_NCACTIVATE brings the state to draw in WParam; a plain repaint asks the client
          // which child is active.
          const bool active = Message.Msg == WM_NCACTIVATE
                                  ? Message.WParam != 0
                                  : client && client->ActiveChild() == h;
          TRect cap{f.Frame, f.Frame, W - f.Frame, f.Frame + f.Caption - 1};
          c.GetBrush().SetColor(active ? clActiveCaption : clInactiveCaption);
          c.FillRect(cap);
          TFont font = GetFont();
          font.SetStyle(TFontStyles{fsBold});
          font.SetColor(active ? clCaptionText : clInactiveCaptionText);
          c.SetFont(font);
          c.GetBrush().SetStyle(bsClear);
          TRect text{cap.Left + 4, cap.Top, (f.Min.Width() > 0 ? f.Min.Left
                                             : f.Max.Width() > 0 ? f.Max.Left
                                                                 : f.Close.Left) - 4,
                     cap.Bottom};
          // With no button at all the left edges are 0 and the text would end at -4; it then gets
          // the whole caption width.
          if (text.Right <= text.Left) text.Right = cap.Right;
          c.DrawText(Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
          c.GetBrush().SetStyle(bsSolid);
          DrawCaptionButton(c, f.Min, 0);
          DrawCaptionButton(c, f.Max, IsZoomed(h) ? 2 : 1);
          DrawCaptionButton(c, f.Close, 3);
        }
        ReleaseDC(h, dc);
      }
      Message.Result = Message.Msg == WM_NCACTIVATE ? 1 : 0;
      return true;
    }
    case WM_NCHITTEST: {
      const TRect wr = GetWindowRect(h);
      const TPoint p{GET_X_LPARAM(Message.LParam) - wr.Left, GET_Y_LPARAM(Message.LParam) - wr.Top};
      const int W = wr.Width(), H = wr.Height();
      // Tests run from the specific to the general: outside, client area, buttons, caption, then
      // the edges. The buttons must come before the caption, as they lie inside it.
      if (p.X < 0 || p.Y < 0 || p.X >= W || p.Y >= H) {
        Message.Result = HTNOWHERE;
        return true;
      }
      const TPoint org = ::ClientToScreen(h, {0, 0});
      const TRect client =
          Bounds(org.X - wr.Left, org.Y - wr.Top, ClientWidth(), ClientHeight());
      if (client.Contains(p.X, p.Y)) {
        Message.Result = HTCLIENT;
        return true;
      }
      const TMDIChildFrame f = frame();
      if (f.Close.Contains(p.X, p.Y)) {
        Message.Result = HTCLOSE;
        return true;
      }
      if (f.Max.Contains(p.X, p.Y)) {
        Message.Result = HTMAXBUTTON;
        return true;
      }
      if (f.Min.Contains(p.X, p.Y)) {
        Message.Result = HTMINBUTTON;
        return true;
      }
      const bool sizeable = (style() & WS_THICKFRAME) && !IsZoomed(h) && !IsIconic(h);
      const bool inCaption = f.Caption > 0 && p.Y >= f.Frame && p.Y < f.Frame + f.Caption &&
                             p.X >= f.Frame && p.X < W - f.Frame;
      if (inCaption) {
        Message.Result = HTCAPTION;
        return true;
      }
      if (!sizeable) {
        Message.Result = HTBORDER;
        return true;
      }
      // Corners reach 12 pixels along each edge, so a thin frame is easier to grab: at a width of
      // 200 the top edge gives HTTOPRIGHT from x = 188 on.
      constexpr int corner = 12;
      const bool onLeft = p.X < client.Left, onRight = p.X >= client.Right;
      const bool onTop = p.Y < client.Top, onBottom = p.Y >= client.Bottom;
      const bool nearLeft = p.X < corner, nearRight = p.X >= W - corner;
      const bool nearTop = p.Y < corner, nearBottom = p.Y >= H - corner;
      LRESULT r = HTBORDER;
      if ((onTop && nearLeft) || (onLeft && nearTop))
        r = HTTOPLEFT;
      else if ((onTop && nearRight) || (onRight && nearTop))
        r = HTTOPRIGHT;
      else if ((onBottom && nearLeft) || (onLeft && nearBottom))
        r = HTBOTTOMLEFT;
      else if ((onBottom && nearRight) || (onRight && nearBottom))
        r = HTBOTTOMRIGHT;
      else if (onLeft)
        r = HTLEFT;
      else if (onRight)
        r = HTRIGHT;
      else if (onTop)
        r = HTTOP;
      else if (onBottom)
        r = HTBOTTOM;
      Message.Result = r;
      return true;
    }
    case WM_NCLBUTTONDOWN:
      // A press anywhere on the frame activates the child before the command or the drag starts.
      if (client) client->Activate(h);
      switch (static_cast<LRESULT>(Message.WParam)) {
        case HTCLOSE:
          SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
          return true;
        case HTMAXBUTTON:
          SendMessage(h, WM_SYSCOMMAND, IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE, 0);
          return true;
        case HTMINBUTTON:
          SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
          return true;
        default:
          // Presses on the caption and edges go on, so the usual moving and sizing can begin.
          return false;
      }
    case WM_NCLBUTTONDBLCLK:
      if (Message.WParam == static_cast<WPARAM>(HTCAPTION) && (style() & WS_MAXIMIZEBOX)) {
        // A double click on the caption undoes a minimised or maximised state and otherwise
        // maximises.
        SendMessage(h, WM_SYSCOMMAND, IsZoomed(h) || IsIconic(h) ? SC_RESTORE : SC_MAXIMIZE, 0);
        return true;
      }
      return false;
    case WM_MDIACTIVATE: {
      const bool nowActive = static_cast<HWND>(Message.LParam) == h;
      // A repeated message for a state already set is dropped, so OnActivate and OnDeactivate are
      // raised once per change.
      if (nowActive == active_) return true;
      active_ = nowActive;
      if (nowActive && OnActivate) OnActivate(this);
      if (!nowActive && OnDeactivate) OnDeactivate(this);
      Message.Result = 0;
      return true;
    }
    case WM_SHOWWINDOW:
      if (client) {
        if (Message.WParam)
          client->Activate(h);
        else
          client->ChildGone(h);
      }
      return false;
    case WM_DESTROY:
      if (client) {
        // As in MDIChildDestroying, the child leaves order_ before the menu is rebuilt. On hiding
        // it keeps its place there.
        std::erase(client->order_, h);
        client->ChildGone(h);
      }
      return false;
    case WM_SIZE:
      // The base class takes the new size first; then windowState_ is set, and the client saves or
      // restores the child's place.
      TCustomControl::WndProc(Message);
      windowState_ = Message.WParam == SIZE_MINIMIZED   ? wsMinimized
                     : Message.WParam == SIZE_MAXIMIZED ? wsMaximized
                                                        : wsNormal;
      if (client) client->ChildSized(*this, Message.WParam);
      // The frame follows the state (none while maximised).
      SetWindowPos(h, 0, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      return true;
    case WM_SETTEXT:
      // The new caption must be stored before the parent's title and the window menu read it.
      TCustomControl::WndProc(Message);
      if (client) {
        client->UpdateFrameCaption();
        client->RefreshWindowMenu();
      }
      SetWindowPos(h, 0, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      return true;
    default:
      return false;
  }
}
