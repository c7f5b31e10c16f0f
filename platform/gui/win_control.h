#pragma once
// `TWinControl`: a control with a window of its own. It holds child controls
// and lays them out by their alignment and anchors, paints its graphic
// children after itself, takes the focus and the keyboard, and creates its
// window when it is first needed (the window's procedure passes every
// message to the control's WindowProc).

#include <vector>

#include "platform/gui/control.h"
#include "platform/gui/window_system.h"

// The scroll bars a scrolling control (a grid, a memo) shows.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = 0;
  std::string WinClassName;
};

class TWinControl;
// The control whose window `Wnd` is; null for other windows.
TWinControl* FindControl(HWND Wnd);

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // The window, created (with the parents' windows) when asked for.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  void HandleNeeded();
  // Destroys the window and those of the children (they are made again
  // when needed).
  void DestroyHandle();
  // Makes the window again (after style changes); the control is told
  // with CM_RECREATEWND first.
  void RecreateWnd();

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int Index) const { return controls_.at(static_cast<std::size_t>(Index)); }
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // Sends the message to every child control.
  void Broadcast(TMessage& Message);
  // The child control (graphic ones included) at the client point, or null.
  TControl* ControlAtPos(TPoint Pos, bool AllowDisabled = false) const;

  // Lays out the aligned and anchored children again.
  void Realign();
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();

  bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool Value);
  // The place among the parent's windowed controls in the order Tab
  // visits them (-1 without a parent). Setting it moves the control there;
  // while a form is being read the places are sorted when it is loaded.
  int TabOrder() const;
  void SetTabOrder(int Value);
  // The windowed controls inside this one in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  // The control after (or before) `CurControl` in tab order that can take
  // the focus (with TabStop when `CheckTabStop`; among this control's own
  // children when `CheckParent`), wrapping round; null when none.
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent) const;
  // Moves the focus to the next control (arrows move among siblings
  // without looking at TabStop).
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  // A border of the control's colour around the client area, in the
  // non-client area (outside any edge the control draws).
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int Value);

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetVisible(bool Value) override;
  void SetEnabled(bool Value) override;
  void SetText(const std::string& Value) override;
  void SetParent(TWinControl* AParent) override;
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  void Invalidate() override;
  void Update() override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  friend class TControl;
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // The area the aligned children share (the client area less borders).
  virtual void AdjustClientRect(TRect& Rect) const;
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  // Paints the window: the background is the control's colour, then the
  // graphic children on top.
  virtual void PaintWindow(TCanvas& Canvas);
  void PaintControls(TCanvas& Canvas);
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);
  void Loaded() override;
  void ParentColorChanged() override;
  void ParentFontChanged() override;
  // A key that the focused control does not want (Tab, arrows, Enter,
  // Esc) goes to its form as CM_DIALOGKEY; true when someone used it.
  bool DialogKey(std::uint16_t Key);
  // A character as an accelerator (CM_DIALOGCHAR to the form).
  bool DialogChar(char Ch);
  // A key that a menu of the control, its parents or its form has as a
  // short-cut: that item is clicked.
  virtual bool IsMenuKey(std::uint16_t Key, TShiftState Shift);
  // The window procedure the control's messages end in.
  WNDPROC DefWndProc;

 private:
  void MainWndProc(TMessage& Message);
  void PaintHandler(TMessage& Message);
  bool IsControlMouseMsg(TMessage& Message);

  HWND handle_ = 0;
  WNDPROC objectProc_;
  std::vector<TControl*> controls_;    // in z-order, the bottom one first
  std::vector<TWinControl*> tabList_;  // windowed children in tab order
  int alignDisabled_ = 0;
  bool alignPending_ = false;
  bool tabStop_ = false;
  int tabOrder_ = -1;  // a place asked for while loading, -1: none
  int borderWidth_ = 0;
  TSize lastClientSize_{-1, -1};
  TControl* mouseControl_ = nullptr;  // a graphic child holding the mouse
  // For the alignment pass: the children with an Align other than alNone,
  // and the children whose anchors lost their base since the last pass.
  int alignedChildren_ = 0;
  std::vector<TControl*> unanchored_;
  void ChildAlignChanged(TAlign Old, TAlign New);
  void ChildUnanchored(TControl* AControl);
};
