/*
 * Runs the life of a form's window: its style, placing and showing, the modal loop, closing,
 * keyboard focus and the menu bar. SetVisible creates the window and places it on the first
 * showing; ShowModal then runs a message loop until modalResult_ is set and CloseModal lets it
 * stand. WndProc turns window messages into calls of these methods, after the MDI code has had
 * first look at those of MDI forms. The messages and the methods share modalResult_,
 * activeControl_, windowState_ and menu_.
 */
#include "platform/gui/form.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/form_reader.h"
#include "platform/gui/mdi.h"
#include "platform/gui/menu_window.h"

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csDoubleClicks});
  SetParentFont(false);
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
}

// OnDestroy runs while the components still exist, so its handler can use them, and its exceptions
// are caught because none may leave a destructor. The components are destroyed here rather than
// left to the base destructor, while virtual calls still reach TForm's overrides.
TForm::~TForm() {
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      HandleApplicationException(this);
    }
  }
  Destroying();
  if (formStyle_ == fsMDIChild) MDIChildDestroying(*this);
  DestroyComponents();
  if (Application) Application->FormDestroyed(this);
}

// The description is read before OnCreate, so what it sets is in place when the handler runs. A
// class without a description goes straight to OnCreate.
void TForm::AfterConstruction() {
  if (const std::string* text = FindFormDescription(ClassName())) ReadFormDescription(this, *text);
  if (OnCreate) OnCreate(this);
}

void TForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_CLIPCHILDREN;
  switch (borderStyle_) {
    case bsNone:
      break;
    case bsSingle:
    case bsToolWindow:
      Params.Style |= WS_CAPTION;
      break;
    case bsDialog:
      Params.Style |= WS_CAPTION;
      Params.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    default:
      Params.Style |= WS_CAPTION | WS_THICKFRAME;
      break;
  }
  if (borderStyle_ != bsNone && borderIcons_.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
  if (borderIcons_.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
  if (borderIcons_.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin)
    Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (formStyle_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  if (formStyle_ == fsMDIChild) {
    MDIChildCreateParams(*this, Params);
    return;
  }
  // The main form's window, once it exists, owns the other forms' windows, which keeps them above
  // it. The main form itself gets no owner here, and MDI children have already returned.
  if (Application && Application->MainForm() && Application->MainForm() != this &&
      Application->MainForm()->HandleAllocated())
    Params.WndParent = Application->MainForm()->Handle();
}

// During loading SetVisible stores the flag and stops there. The flag is cleared through TControl
// first, without OnHide, because SetVisible(true) on a form already marked visible would return at
// once and no window would appear.
void TForm::Loaded() {
  TCustomControl::Loaded();
  if (Visible()) {
    TControl::SetVisible(false);
    SetVisible(true);
  }
}

void TForm::Paint() {
  TCanvas& c = *Canvas();
  if (OnPaintBackground && OnPaintBackground(c)) return;
  c.GetBrush().SetColor(Color());
  c.FillRect(ClientRect());
}

bool TForm::Showing() const { return Visible(); }

void TForm::PlaceOnFirstShow() {
  if (shownOnce_) return;
  // Set at the first showing whatever the position, so a form hidden and shown again stays where
  // the user moved it.
  shownOnce_ = true;
  auto centreOn = [&](const TRect& area) {
    // A form of 320 by 240 on a screen of 1024 by 768 lands at (1024 - 320) / 2 = 352 and (768 -
    // 240) / 2 = 264.
    SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2,
              Width(), Height());
  };
  TForm* mainForm = Application ? Application->MainForm() : nullptr;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter: {
      TSize s{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      centreOn(Bounds(0, 0, s.cx, s.cy));
      break;
    }
    case poMainFormCenter:
      if (mainForm && mainForm != this) centreOn(mainForm->BoundsRect());
      break;
    case poOwnerFormCenter:
      if (auto* owner = dynamic_cast<TForm*>(Owner()); owner && owner != this)
        centreOn(owner->BoundsRect());
      else if (mainForm && mainForm != this)
        centreOn(mainForm->BoundsRect());
      break;
    default:
      break;
  }
}

void TForm::SetVisible(bool Value) {
  if (Value == Visible()) return;
  TControl::SetVisible(Value);
  if (ComponentState().Contains(csLoading)) return;
  if (Value) {
    // The form is placed, and OnShow has run, before ShowWindow, so the user doesn't see it jump
    // or change. The handler can rely on the window handle.
    PlaceOnFirstShow();
    HandleNeeded();
    if (OnShow) OnShow(this);
    int cmd = windowState_ == wsMinimized   ? SW_SHOWMINIMIZED
              : windowState_ == wsMaximized ? SW_SHOWMAXIMIZED
                                            : SW_SHOW;
    ShowWindow(Handle(), cmd);
  } else {
    if (OnHide) OnHide(this);
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  }
}

namespace {

// The window a modal form belongs to while it is open: the program's window
// the user worked in when it was shown (the active one), so that the form
// stays above that window even where it is not the form's usual owner (a
// message over a preview that the main form owns). 0: the usual owner.
HWND ModalOwnerOf(HWND form) {
  // For top-level windows GetParent gives the owner, so the walk below climbs the chain of owners.
  // Choosing a window that the form owns would close that chain into a ring.
  HWND active = GetActiveWindow();
  if (!active || !IsWindowVisible(active) || GetWindowThreadId(active) != GetCurrentThreadId())
    return 0;
  // Never the form itself or a window it owns.
  for (HWND o = active; o; o = GetParent(o))
    if (o == form) return 0;
  return active;
}

}  // namespace

TModalResult TForm::ShowModal() {
  // Checked before anything is changed, so this exception leaves nothing to restore.
  if (Visible() || !Enabled() || modal_)
    throw EInvalidOperation("Cannot make a visible window modal");
  // A drag or other mouse capture in progress is cancelled first; otherwise mouse input would keep
  // going to a window that is about to be disabled.
  if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE);
  ReleaseCapture();
  modal_ = true;
  HWND previousActive = GetActiveWindow();
  HandleNeeded();
  const HWND usualOwner = GetParent(Handle());
  HWND owner = ModalOwnerOf(Handle());
  // From here on a non-zero owner means that the owner was changed, and restore puts the usual one
  // back on that condition.
  if (owner == usualOwner) owner = 0;
  if (owner) ::SetParent(Handle(), owner);
  // Holds just the windows disabled by this call. If form A is modal over the main form and opens
  // B, B finds the main form disabled already and lists A alone; when B ends, A takes input again
  // and the main form stays blocked until A ends.
  std::vector<HWND> disabled;
  for (HWND h : GetTopLevelWindows()) {
    // Another thread's windows are not this thread's to look at.
    if (h == Handle() || GetWindowThreadId(h) != GetCurrentThreadId() || !IsWindowVisible(h) ||
        !IsWindowEnabled(h))
      continue;
    EnableWindow(h, false);
    disabled.push_back(h);
  }
  auto restore = [&] {
    // The other windows are enabled before the form is hidden: with all of them disabled, the
    // system would have to activate another program's window. IsWindow is asked because handlers
    // may have destroyed some of them during the loop.
    for (HWND h : disabled)
      if (IsWindow(h)) EnableWindow(h, true);
    if (Visible()) Hide();
    if (owner && HandleAllocated()) ::SetParent(Handle(), IsWindow(usualOwner) ? usualOwner : 0);
    modal_ = false;
    if (previousActive && IsWindow(previousActive)) SetActiveWindow(previousActive);
  };
  try {
    // Reset before Show, so that a result set by an OnShow handler is kept and ends the loop after
    // its first pass.
    modalResult_ = mrNone;
    Show();
    for (;;) {
      // What runs in the loop for the user (handlers, the closing's own
      // handlers) goes to the application's handling when it fails: shown,
      // and the loop goes on; nothing of it leaves through ShowModal.
      try {
        if (Application)
          Application->HandleMessage();
        else {
          MSG msg;
          if (GetMessage(msg)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
          } else {
            // GetMessage returning false means that the thread was told to quit, so the form ends
            // as cancelled.
            modalResult_ = mrCancel;
          }
        }
      } catch (...) {
        HandleApplicationException(this);
      }
      // Termination replaces even a result already chosen, such as mrOk.
      if (Application && Application->Terminated()) modalResult_ = mrCancel;
      // The form's window went with a window that owned it (the program
      // freed the form it was shown over): nothing is left to answer, so
      // the form ends as cancelled, whatever its closing handlers say, and
      // the other windows take input again.
      const bool windowGone = !HandleAllocated();
      if (windowGone && modalResult_ == mrNone) modalResult_ = mrCancel;
      if (modalResult_ != mrNone) {
        try {
          CloseModal();
        } catch (...) {
          // A closing handler that fails closes the form all the same: one
          // that always fails would otherwise hold it open for ever.
          HandleApplicationException(this);
        }
        if (windowGone && modalResult_ == mrNone) modalResult_ = mrCancel;
        if (modalResult_ != mrNone) break;
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  // Taken before restore, since hiding the form may run an OnHide handler that changes
  // modalResult_.
  TModalResult result = modalResult_;
  restore();
  return result;
}

// Decides whether the result stands: a refusal by CloseQuery, or caNone from OnClose, puts back
// mrNone and the loop in ShowModal goes on. caHide needs nothing here because restore hides the
// form.
void TForm::CloseModal() {
  TCloseAction action = caHide;
  // Once the program is ending, OnClose still runs, but CloseQuery isn't asked and the action is
  // ignored, so the form can't hold up the end.
  if (Application && Application->Terminated()) {
    DoClose(action);
    return;
  }
  if (!CloseQuery()) {
    modalResult_ = mrNone;
    return;
  }
  DoClose(action);
  if (action == caNone)
    modalResult_ = mrNone;
  else if (action == caFree)
    Release();
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TForm::Close() {
  // Setting the result is enough: the loop in ShowModal calls CloseModal, which asks CloseQuery
  // and runs OnClose. Doing so here as well would put the same question to the user twice.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the program for every action but caNone, which has returned above.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide:
      Hide();
      break;
    case caMinimize:
      SetWindowState(wsMinimized);
      break;
    case caFree:
      Release();
      break;
    default:
      break;
  }
}

// The message is posted, not sent, so a handler of this form or of its controls that asks for the
// release can finish before the message is handled.
void TForm::Release() {
  if (HandleAllocated()) PostMessage(Handle(), CM_RELEASE);
}

// FreeNotification makes the control report its destruction, so that Notification can clear the
// pointer. In an inactive form the control is just remembered, and WM_ACTIVATE gives it the focus
// later.
void TForm::SetActiveControl(TWinControl* Control) {
  if (activeControl_ == Control) return;
  activeControl_ = Control;
  if (Control) Control->FreeNotification(this);
  if (Control && active_ && Control->CanFocus()) ::SetFocus(Control->Handle());
}

void TForm::SetFocusedControl(TWinControl* Control) {
  // Records the focused control without moving the focus. When the form itself has the focus, the
  // last control stays remembered for the next activation.
  if (Control && Control != this && activeControl_ != Control) {
    activeControl_ = Control;
    Control->FreeNotification(this);
  }
  if (formStyle_ == fsMDIChild && Control) MDIChildFocused(*this);
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
}

bool TForm::IsShortCut(std::uint16_t Key, TShiftState Shift) {
  return menu_ && menu_->IsShortCut(Key, Shift);
}

// The form and its menu point at each other, so old links are cut on both sides before the new one
// is made. A menu still used by another form is taken away through that form's SetMenu, which also
// updates its frame.
void TForm::SetMenu(TMainMenu* Value) {
  if (menu_ == Value) return;
  if (menu_) menu_->form_ = nullptr;
  if (Value && Value->form_) Value->form_->SetMenu(nullptr);
  menu_ = Value;
  if (menu_) {
    menu_->form_ = this;
    menu_->FreeNotification(this);
  }
  MenuChanged();
}

// SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE, where WndProc takes the height of the bar
// off the client area. Without a window there is nothing to update.
void TForm::MenuChanged() {
  if (!HandleAllocated()) return;
  // The client area gets smaller or larger by the bar; the form keeps its
  // outer size, as the classic frame does.
  SetWindowPos(Handle(), 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  PaintMenuBar(*this);
}

// The result is null when Control is null or when the topmost parent is not a form.
TForm* GetParentForm(const TControl* Control) {
  const TControl* c = Control;
  while (c && c->Parent()) c = c->Parent();
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

// For a hidden form the state is only stored; SetVisible picks the matching show command later.
void TForm::SetWindowState(TWindowState Value) {
  if (windowState_ == Value) return;
  windowState_ = Value;
  if (HandleAllocated() && Visible())
    ShowWindow(Handle(), Value == wsMinimized   ? SW_MINIMIZE
                         : Value == wsMaximized ? SW_MAXIMIZE
                                                : SW_RESTORE);
}

void TForm::SetFormStyle(TFormStyle Value) {
  if (Value == formStyle_) return;
  if (Value == fsMDIChild || Value == fsMDIForm || formStyle_ == fsMDIChild ||
      formStyle_ == fsMDIForm) {
    SetMDIStyle(*this, formStyle_, Value);
    return;
  }
  formStyle_ = Value;
  if (HandleAllocated())
    SetWindowPos(Handle(), Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Drops pointers to components that are being destroyed; otherwise a later activation or menu
// message would use a freed object.
void TForm::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == activeControl_) activeControl_ = nullptr;
  if (Operation == opRemove && AComponent == menu_) menu_ = nullptr;
  if (Operation == opRemove && AComponent == windowMenu_) windowMenu_ = nullptr;
  if (Operation == opRemove && AComponent == mdiClient_)
    mdiClient_ = nullptr;
}

// A case that breaks goes on to the inherited handler at the end; one that returns has called it
// already or takes its place.
void TForm::WndProc(TMessage& Message) {
  if (formStyle_ == fsMDIChild && MDIChildMessage(Message)) return;
  if (formStyle_ == fsMDIForm && MDIFormMessage(Message)) return;
  switch (Message.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case WM_ACTIVATE: {
      bool nowActive = LOWORD(Message.WParam) != WA_INACTIVE;
      active_ = nowActive;
      if (nowActive) {
        // The control that had the focus last, else the first in tab order.
        if (!activeControl_ || !activeControl_->CanFocus())
          if (TWinControl* first = FindNextControl(nullptr, true, true, false))
            activeControl_ = first;
        if (activeControl_ && activeControl_->CanFocus()) {
          ::SetFocus(activeControl_->Handle());
        } else {
          // With no control able to take the focus, the inherited handling lets the form's own
          // window have it.
          TCustomControl::WndProc(Message);
        }
        if (OnActivate) OnActivate(this);
      } else if (OnDeactivate) {
        OnDeactivate(this);
      }
      return;
    }
    case WM_SETFOCUS:
      break;
    case WM_NCCALCSIZE:
      TCustomControl::WndProc(Message);
      if (Message.WParam && MenuBarHeight(menu_) > 0) {
        // After the inherited call rgrc[0] is the client area inside the frame, and the bar comes
        // off its top. The limit prevents a negative height: with Top 30, Bottom 40 and a bar of
        // 20, Top becomes 40, not 50.
        TRect& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
        r.Top = std::min(r.Bottom, r.Top + MenuBarHeight(menu_));
      }
      return;
    case WM_NCPAINT:
      TCustomControl::WndProc(Message);
      PaintMenuBar(*this);
      return;
    case WM_NCHITTEST: {
      TCustomControl::WndProc(Message);
      TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      // Both points are in screen coordinates. The bar lies just above the client area: with the
      // client origin at y = 100 and a bar of 20, rows 80 to 99 count as menu.
      TPoint c = ::ClientToScreen(Handle(), {0, 0});
      int bar = MenuBarHeight(menu_);
      if (bar > 0 && p.Y < c.Y && p.Y >= c.Y - bar && p.X >= c.X && p.X < c.X + ClientWidth())
        Message.Result = HTMENU;
      return;
    }
    case WM_NCLBUTTONDOWN:
      if (Message.WParam == static_cast<WPARAM>(HTMENU)) {
        int i = MenuBarItemAt(*this, {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
        if (i >= 0) TrackMenuBar(*this, i, false);
        return;
      }
      break;
    case WM_NCMOUSEMOVE:
      if (Message.WParam == static_cast<WPARAM>(HTMENU))
        MenuBarHover(*this, MenuBarItemAt(*this, {GET_X_LPARAM(Message.LParam),
                                                  GET_Y_LPARAM(Message.LParam)}));
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of WParam itself, so they are masked off before
      // comparing. The case returns even when no item matches, which keeps the default handling
      // from starting a menu mode of its own.
      if ((Message.WParam & 0xFFF0) == SC_KEYMENU) {
        // Alt+Space: the system menu; Alt and a letter: that item of the bar.
        char ch = static_cast<char>(Message.LParam);
        if (ch == ' ') {
          ShowSystemMenu(*this);
        } else if (menu_) {
          for (int i = 0; i < menu_->Items()->Count(); ++i) {
            TMenuItem* item = menu_->Items()->Items(i);
            if (item->Visible() && item->Enabled() && IsAccel(ch, item->Caption())) {
              TrackMenuBar(*this, i, true);
              break;
            }
          }
        }
        return;
      }
      break;
    case WM_GETMINMAXINFO: {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(Message.LParam);
      // A constraint of 0 means no limit and leaves the system's value alone.
      if (constraints_.MinWidth > 0) mmi->ptMinTrackSize.X = constraints_.MinWidth;
      if (constraints_.MinHeight > 0) mmi->ptMinTrackSize.Y = constraints_.MinHeight;
      if (constraints_.MaxWidth > 0) mmi->ptMaxTrackSize.X = constraints_.MaxWidth;
      if (constraints_.MaxHeight > 0) mmi->ptMaxTrackSize.Y = constraints_.MaxHeight;
      break;
    }
    case WM_SIZE:
      // Follows changes made with the frame's buttons too. The field is set directly because
      // SetWindowState would call ShowWindow again from inside this message.
      windowState_ = Message.WParam == SIZE_MINIMIZED   ? wsMinimized
                     : Message.WParam == SIZE_MAXIMIZED ? wsMaximized
                                                        : wsNormal;
      if (windowState_ != wsMinimized && Application) Application->WindowRestored(Handle());
      break;
    case CM_DIALOGKEY:
      // GetKeyState is negative while a key is down, so combinations with Alt skip this block. In
      // the same way, the test of VK_SHIFT below means forward when Shift is up.
      if (GetKeyState(VK_MENU) >= 0) {
        auto key = static_cast<int>(Message.WParam);
        // Ctrl+Tab too: it is how the keys leave a control that takes Tab
        // itself (a grid moving from cell to cell).
        if (key == VK_TAB) {
          SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
          // Arrows search from the control's own parent and so move among its siblings, while Tab
          // searches from the form. The key counts as handled even when there is no active
          // control.
          if (activeControl_ && activeControl_->Parent())
            activeControl_->Parent()->SelectNext(activeControl_, key == VK_RIGHT || key == VK_DOWN,
                                                 false);
          Message.Result = 1;
          return;
        }
      }
      break;
    case CM_CHILDKEY:
      if (keyPreview_) {
        // KeyDown can change key: a handler that sets it to 0 has used up the key, and Result 1
        // reports that to the sender.
        auto key = static_cast<std::uint16_t>(Message.WParam);
        KeyDown(key, KeyboardShiftState());
        Message.Result = key == 0 ? 1 : 0;
      }
      return;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}
