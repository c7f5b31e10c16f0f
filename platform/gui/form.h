#pragma once
// `TForm`: a top-level window holding controls. It is shown and hidden,
// placed by Position at its first showing, shown modally with ShowModal
// (which returns the modal result), closed through OnCloseQuery and OnClose,
// keeps an active control, can see keys before its controls (KeyPreview),
// and holds its size within Constraints.
//
// C++ note: a form's OnCreate cannot run from the TForm constructor (the
// derived form does not exist yet). AfterConstruction reads the form's
// registered description (if any) and then runs OnCreate;
// TApplication::CreateForm and CreateForm below call it.

#include <functional>

#include "platform/gui/custom_control.h"

class TMainMenu;
class TMenuItem;
class TMDIClient;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TTileMode { tbHorizontal, tbVertical };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// Size limits of a form (0: no limit).
struct TSizeConstraints {
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

class TForm : public TCustomControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // Reads the registered description of the form's class, then runs
  // OnCreate. Call once, right after construction.
  void AfterConstruction();

  void SetVisible(bool Value) override;
  bool Showing() const override;
  // Shows the form modally: the application's other forms take no input
  // until ModalResult is set (or the form is closed); the loop keeps
  // running meanwhile. Returns the modal result. An exception of what runs
  // in its loop (handlers, the closing's handlers) goes to the application's
  // handling and the loop goes on; only a failing showing leaves through it.
  TModalResult ShowModal();
  // Asks OnCloseQuery, then OnClose decides: hide (the default), free,
  // minimise or nothing. Closing the main form ends the application.
  void Close();
  // Asks OnCloseQuery whether the form may close.
  virtual bool CloseQuery();
  // Frees the form once the messages queued so far were handled.
  void Release();

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value) { modalResult_ = Value; }
  bool Modal() const { return modal_; }
  bool Active() const { return active_; }

  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* Control);
  // A control of the form took the focus: it becomes the active control
  // and every control hears CM_FOCUSCHANGED (lParam: the control).
  void SetFocusedControl(TWinControl* Control);
  // Whether a menu of the form has the key as a short-cut; that item is
  // clicked.
  virtual bool IsShortCut(std::uint16_t Key, TShiftState Shift);
  // The menu shown as the form's bar, above its client area.
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* Value);
  // The bar's menu changed: the bar is laid out and drawn again.
  void MenuChanged();
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool Value) { keyPreview_ = Value; }

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value) { borderStyle_ = Value; }
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons Value) { borderIcons_ = Value; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition Value) { position_ = Value; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState Value);
  TFormStyle FormStyle() const { return formStyle_; }
  // fsMDIForm gives the form a client window (filling what its other
  // controls leave) that holds its child forms; fsMDIChild makes the form
  // a child window of the main form's client window, with a frame and
  // caption of its own. Set before the form's window is made.
  void SetFormStyle(TFormStyle Value);

  // Multiple-document parent (mdi.cpp). The client window (0 for any other
  // form); the child forms in z-order, the active one first.
  HWND ClientHandle() const;
  TMDIClient* MDIClient() const { return mdiClient_; }
  int MDIChildCount() const;
  TForm* MDIChildren(int Index) const;
  TForm* ActiveMDIChild() const;
  TTileMode TileMode() const { return tileMode_; }
  void SetTileMode(TTileMode Value) { tileMode_ = Value; }
  void Tile();
  void Cascade();
  void Next();
  void Previous();
  // The menu item under which the children are listed.
  TMenuItem* WindowMenu() const { return windowMenu_; }
  void SetWindowMenu(TMenuItem* Value);
  TSizeConstraints& Constraints() { return constraints_; }
  const TSizeConstraints& Constraints() const { return constraints_; }

  void WndProc(TMessage& Message) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  // Paints the client background instead of the form's colour when it is
  // set and answers true (a component that draws the form's background).
  std::function<bool(TCanvas& Canvas)> OnPaintBackground;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  // A form described as visible is shown once it is loaded.
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoClose(TCloseAction& Action);

 private:
  void PlaceOnFirstShow();
  void CloseModal();

  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool active_ = false;
  bool shownOnce_ = false;
  TWinControl* activeControl_ = nullptr;
  bool keyPreview_ = false;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  TFormStyle formStyle_ = fsNormal;
  TSizeConstraints constraints_;
  TMainMenu* menu_ = nullptr;
  TMDIClient* mdiClient_ = nullptr;
  TTileMode tileMode_ = tbHorizontal;
  TMenuItem* windowMenu_ = nullptr;
  // The multiple-document parts of the window procedure (mdi.cpp): true
  // when the message was handled.
  bool MDIChildMessage(TMessage& Message);
  bool MDIFormMessage(TMessage& Message);
  friend class TMDIClient;
  friend void SetMDIStyle(TForm& Form, TFormStyle From, TFormStyle To);
};

// The form that holds the control (the control itself when it is a form),
// or null.
TForm* GetParentForm(const TControl* Control);

// Creates a form of class T owned by `AOwner` and runs AfterConstruction.
template <class T>
T* CreateForm(TComponent* AOwner) {
  T* form = new T(AOwner);
  try {
    form->AfterConstruction();
  } catch (...) {
    delete form;
    throw;
  }
  return form;
}
