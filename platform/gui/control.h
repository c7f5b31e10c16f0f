#pragma once
// `TControl`: the base of every visual component: position and size in its
// parent's client area, alignment and anchors, visibility, enabled state,
// colour and font (optionally the parent's), caption, cursor and hint, the
// mouse events, and message handling through a replaceable `WindowProc`.
// A control without a window of its own (a graphic control) receives its
// mouse and paint messages from its parent.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gui/font.h"
#include "platform/gui/messages.h"
#include "platform/rtl/classes.h"

class TWinControl;
class TCanvas;
class TPopupMenu;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents,
  csParentBackground,
};
using TControlStyle = TSet<TControlStyleItem>;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TCanResizeEvent =
    std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TWndMethod = std::function<void(TMessage& Message)>;

// Accelerators: in a caption "&x" marks x as the accelerator, "&&" is one
// "&". GetHotkey gives the accelerator (0: none), IsAccel whether a typed
// character is it (regardless of case), StripHotkey the caption as shown.
char GetHotkey(const std::string& Caption);
bool IsAccel(char Key, const std::string& Caption);
std::string StripHotkey(const std::string& Caption);

// The shift state of a mouse message's key flags, and of the keyboard now.
TShiftState ShiftStateFromMouseKeys(WPARAM keys);
TShiftState KeyboardShiftState();

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  // Moves the control into another parent's list of controls (null: none).
  virtual void SetParent(TWinControl* AParent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
  void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
  void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
  void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
  // Moves and sizes the control; OnCanResize may refuse a new size, the
  // parent re-aligns its controls, and OnResize follows a change of size.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  // The client area in the control's own coordinates.
  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  // The screen point of the client area's top left.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint Point) const;
  TPoint ScreenToClient(TPoint Point) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors Value);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and every parent up to a form visible too.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool Value);

  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool Value);
  TFont* Font() { return &font_; }
  const TFont& GetFont() const { return font_; }
  void SetFont(const TFont& Value);
  // Call after changing Font() in place.
  void FontChanged();
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool Value);

  std::string Caption() const { return GetText(); }
  void SetCaption(const std::string& Value) { SetText(Value); }
  virtual std::string GetText() const { return text_; }
  virtual void SetText(const std::string& Value);

  int Cursor() const { return cursor_; }
  void SetCursor(int Value) { cursor_ = Value; }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& Value) { hint_ = Value; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value) { showHint_ = Value; }

  // The menu a right click (or the context-menu key) opens over the
  // control; a control without one passes the request to its parent.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);

  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle Value) { controlStyle_ = Value; }

  // Messages reach the control through WindowProc, which starts as WndProc
  // and may be replaced (keep the old one and call it to pass messages on).
  TWndMethod WindowProc;
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  virtual void WndProc(TMessage& Message);
  // What happens to a message nobody handled.
  virtual void DefaultHandler(TMessage& Message);

  virtual void Invalidate();
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;

 protected:
  friend class TWinControl;
  void Loaded() override;
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Resize();
  virtual bool CanResize(int& NewWidth, int& NewHeight);
  // Tells the parent that this control's alignment needs doing again.
  void RequestAlign();
  // Applies new bounds without asking (used by the parent's alignment).
  void UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // The parent's colour or font changed (or was taken).
  virtual void ParentColorChanged();
  virtual void ParentFontChanged();
  // A change that shows on screen: repaints.
  virtual void Changed() { Invalidate(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // WM_CONTEXTMENU: opens PopupMenu at the screen point (at the control's
  // top left for (-1, -1)); true when a menu was there to open.
  virtual bool DoContextPopup(TPoint ScreenPt);
  // Whether a parent already aligned the control (for anchors).
  TSize anchorBase_{-1, -1};

 private:
  void HandleMouse(TMessage& Message);

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  TFont font_;
  bool parentFont_ = true;
  std::string text_;
  int cursor_ = 0;
  std::string hint_;
  bool showHint_ = false;
  TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TPopupMenu* popupMenu_ = nullptr;
  bool mouseDown_ = false;
};
