/*
 * Lets the platform's combo box paint itself and then draws the skin over it: border, button face
 * and arrow. SetUIStyle derives the three colours from the look, and DrawSkin uses them on each
 * paint. The border lies outside the client area, so it is drawn again after non-client paints.
 * The dropped list is a separate window, framed through a hook on its window procedure.
 */
#include "ui/skin/skin_combo_box.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/messages.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/look_values.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/user_library.h"

namespace {

constexpr int kLookButton = 15;  // built-in colour item of control faces
constexpr int kComboLookBorder = 25;  // built-in colour item of control borders
constexpr int kComboSkinButton = 21;  // "SKIN2_CONTROLCOLOR"
constexpr int kComboSkinBorder = 22;  // "SKIN2_CONTROLBORDERCOLOR"

}  // namespace

TscCustomComboBox::TscCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  RegisterSkinControlClasses();
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetBorderWidth(0);
  SetUIStyle(GetFormUIStyle(AOwner));
  // The dropped list is framed after each of its paints while it is open.
  if (TCustomListBox* list = ListControl()) {
    // The previous procedure is kept and called first, so the frame lands on top of the finished
    // list.
    TWndMethod listProc = list->WindowProc;
    list->WindowProc = [this, listProc](TMessage& Message) {
      listProc(Message);
      if ((Message.Msg == WM_PAINT || Message.Msg == WM_NCPAINT) && DroppedDown())
        FrameDroppedList();
    };
  }
}

TscCustomComboBox::~TscCustomComboBox() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscCustomComboBox::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  // Overwrites all three colours, so ones set individually are lost on a change of style or theme
  // and must be assigned afterwards.
  arrowColor_ = clBlack;
  borderColor_ = LookColor(fileTheme_, uiStyle_, kComboLookBorder, kComboSkinBorder);
  buttonColor_ = LookColor(fileTheme_, uiStyle_, kLookButton, kComboSkinButton);
  Invalidate();
}

void TscCustomComboBox::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  SetUIStyle(uiStyle_);
}

void TscCustomComboBox::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TscCustomComboBox::SetArrowColor(TColor Value) {
  arrowColor_ = Value;
  Invalidate();
}

void TscCustomComboBox::SetButtonColor(TColor Value) {
  buttonColor_ = Value;
  Invalidate();
}

void TscCustomComboBox::SetEnabled(bool Value) {
  TCustomComboBox::SetEnabled(Value);
  Invalidate();
}

void TscCustomComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // Must be cleared before SetUIStyle, which looks up colours through this pointer.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TscCustomComboBox::Paint() {
  TCustomComboBox::Paint();
  DrawSkin(*Canvas());
}

void TscCustomComboBox::DrawSkin(TCanvas& Canvas) {
  COMBOBOXINFO info;
  // There is nothing to draw on without a window, and a simple combo box has no drop-down button.
  if (!HandleAllocated() || CallGetComboBoxInfo(Handle(), &info) == 0 || Style() == csSimple)
    return;
  // The platform's edge lies outside the client area: the two frames go
  // over the whole window.
  DrawControlBorder(this, borderColor_, Color(), true);
  Canvas.GetBrush().SetStyle(bsSolid);
  const TRect b = info.rcButton;
  TscUIStyle look = DeepBlue;
  // Called for `look`, the style actually in effect, which selects the drawing below.
  TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, look);
  if (look == MacOS || look == WinXP) {
    TBitmap picture;
    LoadBitmapResource(picture, look == MacOS ? "MACOS_COMBOBOX_BUTTON" : "WINXP_COMBOBOX_BUTTON");
    StretchDrawBitmap(picture, Canvas, b);
  } else {
    Canvas.GetBrush().SetColor(buttonColor_);
    Canvas.FillRect(b);
    Canvas.GetPen().SetColor(borderColor_);
    Canvas.GetPen().SetStyle(psSolid);
    Canvas.MoveTo(b.Left, b.Top - 1);
    // LineTo leaves out its end point, so the separator runs from one pixel above the button
    // through b.Bottom.
    Canvas.LineTo(b.Left, b.Bottom + 1);
  }
  // The WinXP picture is the whole button; the MacOS one still gets the arrow on top.
  if (look == WinXP) return;
  // Centres the 6-pixel arrow: a button at 100 that is 17 wide gives x = 105 and the tip at 108,
  // the middle.
  const int x = b.Left + b.Width() / 2 - 3;
  const int y = b.Height() / 2;
  if (!Enabled()) {
    // A white copy one pixel right and down, with the grey arrow over it, gives the engraved
    // disabled look.
    Canvas.GetBrush().SetColor(clWhite);
    Canvas.GetPen().SetColor(clWhite);
    Canvas.Polygon({{x + 1, y + 1}, {x + 7, y + 1}, {x + 4, y + 4}});
  }
  const TColor arrow = Enabled() ? arrowColor_ : TColor(0x808080);
  Canvas.GetBrush().SetColor(arrow);
  Canvas.GetPen().SetColor(arrow);
  Canvas.Polygon({{x, y}, {x + 6, y}, {x + 3, y + 3}});
}

void TscCustomComboBox::WndProc(TMessage& Message) {
  TCustomComboBox::WndProc(Message);
  if (Message.Msg == WM_NCPAINT && HandleAllocated() && Style() != csSimple)
    DrawControlBorder(this, borderColor_, Color(), true);
}

void TscCustomComboBox::FrameDroppedList() {
  TCustomListBox* list = ListControl();
  if (!list || !list->HandleAllocated()) return;
  HWND wnd = list->Handle();
  // A window DC includes the non-client area and has its origin at the window's corner, hence the
  // rectangle from (0, 0). It must be released on the same window.
  HDC dc = GetWindowDC(wnd);
  if (!dc) return;
  const TRect w = GetWindowRect(wnd);
  TBrush brush;
  brush.SetColor(ColorToRGB(borderColor_));
  dc->SetBrush(brush);
  dc->FrameRect(Bounds(0, 0, w.Width(), w.Height()));
  ReleaseDC(wnd, dc);
}

void TscCustomComboBox::DropDown() {
  TCustomComboBox::DropDown();
  // Frames the list at once; the hook from the constructor renews the frame after later paints.
  FrameDroppedList();
}

void TscCustomComboBox::CloseUp() {
  TCustomComboBox::CloseUp();
  if (Parent()) Parent()->Invalidate();
}
