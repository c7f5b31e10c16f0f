/*
 * Gives a TForm a drawn skin in place of its native caption and frame. The constructor takes over
 * the form's window procedure and removes the caption bits; from then on FormWindowProc sizes the
 * client area, paints the frame and follows activation and size changes. ApplyLook turns the
 * chosen style or file theme into widths, colours and region settings, and frame calculation,
 * painting and region code read these members. Under a file theme, painting also fills the bottom
 * picture that the region is cut from, so PaintFrame has to run before UpdateRegion. The
 * destructor gives the form its old procedure and caption back.
 */
#include "ui/skin/skin_form.h"

#include <algorithm>
#include <cstdint>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/menus.h"
#include "platform/gui/message_dialog.h"
#include "platform/gui/window_system.h"
#include "ui/skin/color_helpers.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_menu.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_menu_bar.h"
#include "ui/skin/skin_mdi.h"
#include "ui/skin/skin_panel.h"

namespace {


// A null form or one without a window counts as not minimised; the handle is asked for only after
// HandleAllocated says it exists.
bool FormMinimized(const TForm* Form) {
  return Form && Form->HandleAllocated() && IsIconic(const_cast<TForm*>(Form)->Handle());
}

}  // namespace

// SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE although nothing moves; the other flags
// keep place, size, z-order and activation as they are.
void ReframeWindow(HWND Wnd) {
  SetWindowPos(Wnd, 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a window with either of them counts as
// captioned and loses both. The result tells the caller whether the style changed and a reframe is
// due; this function does not reframe by itself.
bool ClearCaptionStyle(HWND Wnd) {
  const auto style = static_cast<DWORD>(GetWindowLongPtr(Wnd, GWL_STYLE));
  if (!(style & WS_CAPTION)) return false;
  SetWindowLongPtr(Wnd, GWL_STYLE, style & ~WS_CAPTION);
  return true;
}

// Unlike ClearCaptionStyle, this reframes the window itself.
void RestoreCaptionStyle(HWND Wnd) {
  SetWindowLongPtr(Wnd, GWL_STYLE, GetWindowLongPtr(Wnd, GWL_STYLE) | WS_CAPTION);
  ReframeWindow(Wnd);
}

void StripDialogFrame(NCCALCSIZE_PARAMS& Params, int NativeLeft, int NativeBottom) {
  TRect& r = Params.rgrc[0];
  r.Left += NativeLeft;
  r.Right = std::max(r.Right - NativeLeft, r.Left);
  r.Top += NativeBottom;
  r.Bottom = std::max(r.Bottom - NativeBottom, r.Top);
  Params.rgrc[1] = r;
}

// Computes the rectangle handed to the default handling of WM_NCCALCSIZE. It is widened by the
// native widths because StripDialogFrame takes them off again afterwards. With X 0, CX 100 and
// native widths of 4, a built-in look gives 0..100; a skin with 6 pixel side pictures gives 3..97.
TRect SkinFrameRect(int X, int Y, int CX, int CY, int NativeBottom, int NativeLeft, int SkinLeft,
                    int SkinRight, int SkinBottom, int BorderWidth) {
  // Native and skin widths below 4 count as 4, so a thin side picture still leaves a four pixel
  // frame; PaintSkinFrame fills the columns that such a picture does not cover.
  const int mb = std::max(4, NativeBottom), ml = std::max(4, NativeLeft);
  TRect r;
  r.Top = Y - mb + 4;
  if (SkinLeft != 0) {
    r.Left = std::max(SkinLeft, 4) + X - ml + 1;
    r.Right = X + CX - std::max(SkinRight, 4) + ml - 1;
  } else {
    r.Left = X - ml + 4;
    r.Right = X + CX + ml - 4;
  }
  // A skin bottom of 0 means that there is no bottom picture, and the built-in border width
  // decides. With mb 4, width 3 gives Y + CY and width 1 gives Y + CY + 1.
  if (SkinBottom != 0)
    r.Bottom = Y + CY - std::max(SkinBottom, 4) + mb - 1;
  else if (BorderWidth == 3)
    r.Bottom = Y + CY + mb - 4;
  else
    r.Bottom = Y + CY - BorderWidth + 2 + mb - 4;
  return r;
}

// The window reaches two pixels past the work area at the left, top and right and ends one row
// above its bottom: a work area of 0, 0, 1920, 1040 gives -2, -2, 1922, 1039.
TRect SkinMaximizedBounds(const TRect& WorkArea) {
  return {WorkArea.Left - 2, WorkArea.Top - 2, WorkArea.Right + 2, WorkArea.Bottom - 1};
}

// Builds the shape from two halves because top and bottom corners have their own rounding. Each
// half starts as a rounded rectangle, and squares of twice the rounding fill the corners where the
// halves meet. With H 100 and r 11, the patches of the upper half cover rows 28 to 49. An odd
// height gives the extra row to the lower half.
TRegion SkinBuiltinRegion(int W, int H, int r, int rb) {
  if (rb < 0) rb = 0;
  const int half = H / 2;
  TRegion top = CreateRoundRectRgn(0, 0, W + 1, half + 1, r, r);
  top = top.Combined(CreateRectRgn(0, half - 2 * r, 2 * r, half), RGN_OR);
  top = top.Combined(CreateRectRgn(W - 2 * r, half - 2 * r, W, half), RGN_OR);
  TRegion bottom = CreateRoundRectRgn(0, half, W + 1, H + 1, rb, rb);
  bottom = bottom.Combined(CreateRectRgn(0, half, 2 * rb, half + 2 * rb), RGN_OR);
  bottom = bottom.Combined(CreateRectRgn(W - 2 * rb, half, W, half + 2 * rb), RGN_OR);
  // The rounded rectangles reach a pixel past the window; the shape keeps
  // to the window.
  return top.Combined(bottom, RGN_OR).Combined(CreateRectRgn(0, 0, W, H), RGN_AND);
}

namespace {

// The opaque runs of the picture's rows first..end-1, each row shifted by
// `Dy`, joined to `Region`.
void AddOpaqueRuns(TRegion& Region, const TBitmap& Picture, int First, int End, int Dy,
                   TColor Transparent) {
  // One entry per row from First on, even for a row outside the picture, which stays empty;
  // TRegion::FromRows takes the rows by position, so leaving one out would shift those after it.
  std::vector<std::vector<TRegion::Run>> rows;
  for (int y = First; y < End; ++y) {
    std::vector<TRegion::Run> runs;
    int start = -1;
    const bool inside = y >= 0 && y < Picture.GetHeight();
    for (int x = 0; inside && x < Picture.GetWidth(); ++x) {
      const bool opaque = Picture.GetPixel(x, y) != Transparent;
      // Runs are half open: in a row of five pixels where the first and fourth are transparent,
      // the runs are {1, 3} and {4, 5}.
      if (opaque && start < 0) start = x;
      if (!opaque && start >= 0) {
        runs.push_back({start, x});
        start = -1;
      }
    }
    // A run that touches the right edge meets no transparent pixel to end it, so it is closed
    // here.
    if (start >= 0) runs.push_back({start, Picture.GetWidth()});
    rows.push_back(std::move(runs));
  }
  if (!rows.empty()) Region = Region.Combined(TRegion::FromRows(First + Dy, rows), RGN_OR);
}

}  // namespace

// Joins three bands: the title picture's shape at the top, a full-width block in the middle and
// the bottom picture's shape at the bottom. A part that is not needed or has no picture keeps
// height 0, and the middle block takes its place. Note that H comes before W in the parameters.
TRegion SkinRegionFromBitmaps(const TBitmap* Title, const TBitmap* Bottom, bool TitleNeeds,
                              bool BottomNeeds, int TitleFirst, int TitleLast, int BottomFirst,
                              int BottomLast, TColor Transparent, int H, int W) {
  TRegion region;
  int th = 0, bh = 0;
  auto part = [&](const TBitmap& picture, int firstRow, int lastRow, int dy) {
    // The rows come from the skin file as any number: the range is kept to
    // the picture's rows (outside them there is nothing to scan, and the
    // rows before the range join whole only as far as the picture goes).
    const int height = picture.GetHeight();
    // A first row of -1 means the top of the picture.
    const std::int64_t from = firstRow == -1 ? 0 : firstRow;
    // The last row is included, and a range whose last row is not above its first runs to the
    // picture's end. For a height of 30, rows 5 and 9 scan 5 to 9 and join 0 to 4 and 10 to 29
    // whole; -1 and -1 scan all 30. The 64-bit sum keeps the largest int from overflowing.
    const std::int64_t to = from >= lastRow ? height : std::int64_t{lastRow} + 1;
    const int first = static_cast<int>(std::clamp<std::int64_t>(from, 0, height));
    const int end = static_cast<int>(std::clamp<std::int64_t>(to, first, height));
    if (first >= 1) region = region.Combined(CreateRectRgn(0, dy, W, dy + first), RGN_OR);
    AddOpaqueRuns(region, picture, first, end, dy, Transparent);
    if (end < height) region = region.Combined(CreateRectRgn(0, dy + end, W, dy + height), RGN_OR);
  };
  if (TitleNeeds && Title) {
    th = Title->GetHeight();
    part(*Title, TitleFirst, TitleLast, 0);
  }
  // The bottom height has to be known before the middle block is made, since that block ends where
  // the bottom picture starts.
  if (BottomNeeds && Bottom) bh = Bottom->GetHeight();
  region = region.Combined(CreateRectRgn(0, th, W, H - bh), RGN_OR);
  if (BottomNeeds && Bottom) part(*Bottom, BottomFirst, BottomLast, H - bh);
  return region;
}

// --- Construction ------------------------------------------------------------------

TscForm::TscForm(TComponent* AOwner) : TCustomPanel(AOwner) {
  RegisterSkinControlClasses();
  auto* form = dynamic_cast<TForm*>(AOwner);
  // With an owner that is no form nothing is attached: form_ and titleBar_ stay null, which is why
  // many methods test them first.
  if (!form) return;
  // The search comes before SetParent(form) below, so it does not meet the object under
  // construction.
  for (int i = 0; i < form->ControlCount(); ++i)
    if (dynamic_cast<TscForm*>(form->Controls(i)))
      throw Exception("Sorry, You can create only one TscForm component in one form!");
  form_ = form;
  // The native frame as designed: on this window system the window
  // manager frames top-level windows from outside, so the form stands for
  // the classic dialog frame it draws itself.
  nativeBottom_ = kSkinNativeFrame;
  nativeLeft_ = kSkinNativeFrame;
  mdiChild_ = form->FormStyle() == fsMDIChild;
  if (mdiChild_) {
    // A child asks its parent, the main form, for the parent's frame.
    TForm* main = Application ? Application->MainForm() : nullptr;
    if (main && main->HandleAllocated()) {
      // An answer outside 0 to 12 is replaced by 4: 13 and -1 both give 4, while 0 is taken as it
      // is.
      auto inRange = [](LRESULT v) { return v < 0 || v > 12 ? 4 : static_cast<int>(v); };
      nativeBottom_ = inRange(SendMessage(main->Handle(), kSkinMDIBottomFrameQuery));
      nativeLeft_ = inRange(SendMessage(main->Handle(), kSkinMDILeftFrameQuery));
    }
  }
  // Kept for the first restore of a form created maximised; HandleSize returns it to these bounds.
  restoreRect_ = form->BoundsRect();
  createdMaximized_ = form->WindowState() == wsMaximized;
  SetParent(form);
  titleBar_ = new TscTitleBar(this);
  titleBar_->SetParent(this);
  menuBarColor_ = menuBarToColor_ = Color();
  menuBarHeight_ = 22;
  SetUIStyle(DeepBlue);
  autoUpdateSub_ = false;
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetBorderWidth(0);
  SetAlign(alClient);
  SetSkinCaption(form->Caption());
  titleBar_->SetVisible(true);
  titleWanted_ = true;
  internalToggle_ = false;
  SetCaption(" ");
  // Recorded before the border is changed to bsDialog, because the WM_NCHITTEST handling must
  // still know that a child was designed with a single border.
  designedBorder_ = form->BorderStyle();
  if (designedBorder_ == bsNone || designedBorder_ == bsSingle || designedBorder_ == bsToolWindow)
    form->SetBorderStyle(bsDialog);
  // The form's window is made now, so that its caption bits can go before
  // it is ever shown.
  form->HandleNeeded();
  // The old procedure is saved before it is replaced, since FormWindowProc passes messages on to
  // it.
  previousProc_ = form->WindowProc;
  form->WindowProc = [this](TMessage& Message) { FormWindowProc(Message); };
  RemoveCaptionStyle();
  // The handler holds a plain pointer to this object, so the destructor has to remove it. It gives
  // Alt+Space to the skin's own system menu and offers other key presses to the menu's shortcuts,
  // marking a message as handled when one of them took it.
  if (Application)
    messageHandler_ = Application->AddMessageHandler([this](MSG& Msg, bool& Handled) {
      if (destroying_) return;
      if (Msg.message == WM_SYSKEYDOWN && LOWORD(Msg.wParam) == VK_SPACE) {
        ShowSystemMenu();
        Handled = true;
      } else if (Msg.message == WM_KEYDOWN) {
        if (ProcessMenuShortCut(static_cast<std::uint16_t>(Msg.wParam), KeyboardShiftState()) == 1)
          Handled = true;
      }
    });
  Reframe();
}

TscForm::~TscForm() {
  // Set first, so that the window procedure, the message handler and the painting and region
  // methods return at once during the teardown.
  destroying_ = true;
  if (Application && messageHandler_) Application->RemoveMessageHandler(messageHandler_);
  if (form_ && previousProc_) {
    // The old procedure goes back before the caption style does: the reframe sends messages to the
    // window, and FormWindowProc drops them once destroying_ is set. A form that is being
    // destroyed itself is not restyled.
    form_->WindowProc = previousProc_;
    if (form_->HandleAllocated() && !form_->ComponentState().Contains(csDestroying)) {
      RestoreCaptionStyle(form_->Handle());
    }
  }
  // The menu can outlive this object, so its pointer back is cleared.
  if (auto* m = dynamic_cast<TscMainMenu*>(menu_)) m->SetSkinForm(nullptr);
  Destroying();
}

void TscForm::Reframe() {
  if (!form_ || !form_->HandleAllocated()) return;
  ReframeWindow(form_->Handle());
  // The client area changed without a change of size: the controls are
  // laid out in it again.
  form_->Realign();
}

// Can be called repeatedly: when the caption bits are already gone, no reframe follows.
void TscForm::RemoveCaptionStyle() {
  if (form_ && form_->HandleAllocated() && ClearCaptionStyle(form_->Handle())) Reframe();
}

// --- Properties --------------------------------------------------------------------

bool TscForm::TitleBarCustom() const { return titleBar_ && titleBar_->Custom(); }
void TscForm::SetTitleBarCustom(bool Value) {
  if (titleBar_) titleBar_->SetCustom(Value);
}

void TscForm::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  PaintFrame();
}

void TscForm::SetFrameBorderWidth(int Value) {
  borderWidth_ = Value;
  PaintFrame();
}

bool TscForm::TitleBarVisible() const { return titleBar_ && titleBar_->Visible(); }

void TscForm::SetTitleBarVisible(bool Value) {
  if (!titleBar_ || titleBar_->Visible() == Value) return;
  // titleWanted_ holds the visibility asked for from outside. HandleMDIChildSize hides and shows
  // the bar with internalToggle_ set, so a restored child gets its bar back only if it was wanted.
  if (!internalToggle_) titleWanted_ = Value;
  titleBar_->SetVisible(Value);
  titleBar_->SetTop(0);
  PaintFrame();
}

const std::string& TscForm::SkinCaption() const {
  // The method returns a reference, so the empty caption needs storage that outlives the call.
  static const std::string empty;
  return titleBar_ ? titleBar_->Caption() : empty;
}

void TscForm::SetSkinCaption(const std::string& Value) {
  if (titleBar_) titleBar_->SetCaption(Value);
  if (form_) form_->SetCaption(Value);
}

// Choosing this object itself shows a message and keeps the previous panel; null just clears the
// reference.
void TscForm::SetFormPanel(TCustomPanel* Value) {
  if (Value == this) {
    MessageDlg("Sorry, you can't select the Form assign to FormPanel property", mtError,
               TMsgDlgButtons{mbOK});
    return;
  }
  formPanel_ = Value;
  if (!Value) return;
  // Makes the panel report its destruction to Notification, which then clears formPanel_.
  Value->FreeNotification(this);
  Value->SetAlign(alClient);
  if (dynamic_cast<TPanel*>(Value)) {
    Value->SetBevelInner(bvNone);
    Value->SetBevelOuter(bvNone);
    Value->SetBorderWidth(0);
    Value->SetCaption("");
  } else if (dynamic_cast<TscImagePanel*>(Value)) {
    Value->SetCaption("");
  }
}

bool TscForm::TitleBarDrawAppIcon() const { return titleBar_ && titleBar_->DrawAppIcon(); }
void TscForm::SetTitleBarDrawAppIcon(bool Value) {
  if (titleBar_) titleBar_->SetDrawAppIcon(Value);
}
TFont& TscForm::TitleFont() { return titleBar_->Font(); }

// A hidden title bar reports 0, so the built-in region gets square corners while the bar is away,
// and the bar's own setting is kept.
int TscForm::RoundCorner() const {
  return TitleBarVisible() ? titleBar_->RoundCorner() : 0;
}
void TscForm::SetRoundCorner(int Value) {
  if (titleBar_) titleBar_->SetRoundCorner(Value);
  UpdateRegion();
}
int TscForm::RoundCornerBottom() const {
  return TitleBarVisible() ? titleBar_->RoundCornerBottom() : 0;
}
void TscForm::SetRoundCornerBottom(int Value) {
  if (titleBar_) titleBar_->SetRoundCornerBottom(Value);
  UpdateRegion();
}
TColor TscForm::InactiveCaptionColor() const {
  return titleBar_ ? titleBar_->InactiveCaptionColor() : clInactiveCaption;
}
void TscForm::SetInactiveCaptionColor(TColor Value) {
  if (titleBar_) titleBar_->SetInactiveCaptionColor(Value);
}

// The three extra rows are the strip of frame above the title bar; PaintFrame uses the sum as the
// row where the title area ends.
int TscForm::TitleAreaHeight() const { return TitleBarVisible() ? titleBar_->Height() + 3 : 0; }

// The answer to kSkinFrameWidthQuery. A side picture 2 pixels wide gives 4 and one of 9 gives 9;
// without a picture, a native frame of 4 gives 3.
int TscForm::FrameWidth() const {
  if (skinLeft_ != 0) return std::max(skinLeft_, 4);
  return nativeBottom_ - 1;
}

// --- Look --------------------------------------------------------------------------

void TscForm::SetFileTheme(TscFileTheme* Value) {
  if (Value == fileTheme_) return;
  fileTheme_ = Value;
  if (Value) Value->FreeNotification(this);
  // Setting the same style again runs ApplyLook, which reads everything from the new theme.
  SetUIStyle(uiStyle_);
}

void TscForm::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  ApplyLook();
}

// Loads the members that describe the look, passes the look on to the title bar, menu and menu
// bar, and then refreshes the window. Without a form it does nothing, and uiStyle_ is merely
// stored.
void TscForm::ApplyLook() {
  if (!form_) return;
  const TRect bounds = form_->BoundsRect();
  TscUIStyle effective = uiStyle_;
  // UsesFileTheme decides between the two sources; when it says no, `effective` is the style used
  // to read the built-in tables.
  if (TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective)) {
    TscFileTheme* t = fileTheme_;
    SetColor(t->GetColor(kSkinColorForm));
    menuBarColor_ = t->GetColor(kSkinColorMenuBarStart);
    menuBarToColor_ = t->GetColor(kSkinColorMenuBarEnd);
    // A missing picture gives width 0, which SkinFrameRect and FrameWidth read as no skin border
    // on that side.
    auto width = [&](int item) {
      TBitmap* b = t->GetBitmap(item);
      return b ? b->GetWidth() : 0;
    };
    skinLeft_ = width(kSkinPicFormLeftBorder);
    skinRight_ = width(kSkinPicFormRightBorder);
    TBitmap* bottom = t->GetBitmap(kSkinPicFormBottomBorder1);
    skinBottom_ = bottom ? bottom->GetHeight() : 0;
    transColor_ = t->GetColor(kSkinColorTrans);
    titleNeedsRegion_ = t->GetBool(kSkinBoolTitleNeedRegion);
    bottomNeedsRegion_ = t->GetBool(kSkinBoolBottomNeedRegion);
    titleFirst_ = t->GetInteger(kSkinIntTitleRegionMinY);
    titleLast_ = t->GetInteger(kSkinIntTitleRegionMaxY);
    bottomFirst_ = t->GetInteger(kSkinIntBottomRegionMinY);
    bottomLast_ = t->GetInteger(kSkinIntBottomRegionMaxY);
  } else {
    if (titleBar_) titleBar_->SetRoundCornerBottom(0);
    skinLeft_ = skinRight_ = skinBottom_ = 0;
    transColor_ = static_cast<TColor>(0xFF00FF);
    titleNeedsRegion_ = bottomNeedsRegion_ = false;
    borderColor_ = GetBuiltinThemeColor(effective, 16);
    borderWidth_ = GetBuiltinThemeInt(effective, 17);
    SetColor(GetBuiltinThemeColor(effective, 15));
    menuBarColor_ = menuBarToColor_ = Color();
  }
  if (titleBar_) {
    titleBar_->SetFileTheme(fileTheme_);
    titleBar_->SetUIStyle(uiStyle_);
    // The built-in corner is set only for a built-in look, so a file theme leaves the bar's
    // rounding as it was.
    if (!TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective))
      titleBar_->SetRoundCorner(GetBuiltinThemeInt(effective, 14));
  }
  if (auto* m = dynamic_cast<TscMainMenu*>(menu_)) {
    m->SetUIStyle(uiStyle_);
    m->SetFileTheme(fileTheme_);
  }
  if (menuBar_) menuBar_->SetColor(menuBarColor_);
  if (autoUpdateSub_) SpreadUIStyle(this, uiStyle_, fileTheme_);
  // Restyling can resize a child, so one in the normal state gets the bounds it had on entry.
  if (mdiChild_ && form_->WindowState() == wsNormal && form_->BoundsRect() != bounds)
    form_->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  // The order matters. The reframe makes WM_NCCALCSIZE read the new widths, PaintFrame draws the
  // bottom picture, and UpdateRegion then scans that picture for transparent pixels.
  Reframe();
  Invalidate();
  PaintFrame();
  UpdateRegion();
  // Keeps the window high enough for its own parts: a menu bar of 22, a title bar of 26 and a
  // bottom picture of 5 give 22 + 26 + 5 + 3 = 56.
  form_->Constraints().MinHeight =
      MenuBarHeight() + (titleBar_ ? titleBar_->Height() : 0) + skinBottom_ + 3;
}

// --- The window procedure ----------------------------------------------------------

void TscForm::FormWindowProc(TMessage& Message) {
  // Some messages are answered here in full; the others go to the old procedure first, and the
  // switch then adjusts the result or reacts to the new state.
  if (destroying_) return;
  const UINT msg = Message.Msg;
  if (msg == WM_NCCALCSIZE) {
    // The parameter structure is there only when WParam is non-zero; otherwise LParam points to a
    // single rectangle, which is left to the default handling.
    if (Message.WParam) {
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
      const TRect proposed = p->rgrc[0];
      p->rgrc[0] = SkinFrameRect(proposed.Left, proposed.Top, proposed.Width(), proposed.Height(),
                                 nativeBottom_, nativeLeft_, skinLeft_, skinRight_, skinBottom_,
                                 borderWidth_);
    }
    previousProc_(Message);
    if (Message.WParam) {
      // The classic dialog frame the form stands for comes off here (the
      // default handling of a top-level window leaves it on).
      StripDialogFrame(*reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam), nativeLeft_,
                       nativeBottom_);
      Message.Result = WVR_VALIDRECTS;
    } else {
      Message.Result = 0;
    }
    return;
  }
  if (msg == kSkinFrameWidthQuery) {
    Message.Result = FrameWidth();
    return;
  }
  // The system uses the low four bits of the command itself, so they are masked off before
  // comparing. Returning early keeps the native menu closed; a letter that no menu takes goes on
  // to the default handling.
  if (msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_KEYMENU) {
    // Alt+Space and Alt with a letter: the title bar's system menu and the
    // menu bar of this form instead of the native ones.
    const char ch = static_cast<char>(Message.LParam);
    if (ch == ' ') {
      ShowSystemMenu();
      return;
    }
    if (OpenMenuByAccelerator(ch)) return;
  }
  // The default handling of these two messages would draw the native frame over the skin, so they
  // are held back and passed on below only for a minimised form.
  if (msg != WM_NCPAINT && msg != WM_NCACTIVATE) previousProc_(Message);
  if (destroying_) return;
  switch (msg) {
    case WM_MDIACTIVATE: {
      // LParam names the child being activated, and both the child losing activation and the one
      // gaining it get the message.
      const bool activated = static_cast<HWND>(Message.LParam) == form_->Handle();
      if (activated)
        if (HWND client = MainClient())
          SendMessage(client, WM_MDIREFRESHMENU, static_cast<WPARAM>(form_->Handle()));
      if (titleBar_) titleBar_->SetFormActive(activated);
      PaintFrame();
      break;
    }
    case WM_SHOWWINDOW:
      // A child's menu shows in its parent's bar, never natively.
      if (mdiChild_ && form_->Menu()) form_->SetMenu(nullptr);
      break;
    case WM_DESTROY:
      if (mdiChild_ && Application) {
        TForm* main = Application->MainForm();
        HWND client = MainClient();
        if (main && client) {
          if (main->MDIChildCount() == 1)
            SendMessage(client, WM_MDIREFRESHMENU, static_cast<WPARAM>(form_->Handle()));
          if (form_->WindowState() == wsMaximized)
            SendMessage(client, WM_MDIRESTORE, static_cast<WPARAM>(form_->Handle()));
        }
      }
      break;
    case WM_NCHITTEST:
      // A child designed with a single border cannot be sized.
      if (mdiChild_ && designedBorder_ == bsSingle && Message.Result >= HTLEFT &&
          Message.Result <= HTBOTTOMRIGHT)
        Message.Result = HTBORDER;
      break;
    case WM_KEYDOWN:
      Message.Result = ProcessMenuShortCut(static_cast<std::uint16_t>(Message.WParam),
                                           KeyboardShiftState());
      break;
    case WM_ACTIVATE:
      if (titleBar_) titleBar_->SetFormActive(LOWORD(Message.WParam) != WA_INACTIVE);
      PaintFrame();
      break;
    case WM_NCACTIVATE:
      if (FormMinimized(form_)) {
        previousProc_(Message);
      } else {
        if (titleBar_) titleBar_->Invalidate();
        PaintFrame();
        // A result of 1 lets the change of activation go ahead although the default handling was
        // skipped.
        Message.Result = 1;
      }
      break;
    case WM_NCPAINT:
      if (FormMinimized(form_)) {
        previousProc_(Message);
      } else {
        if (titleBar_) titleBar_->Invalidate();
        PaintFrame();
      }
      break;
    case CM_RECREATEWND:
    case CN_PARENTNOTIFY:
    case CM_FLOAT:
      // After these messages the form may have a window with the caption bits set again; if it has
      // not, the call changes nothing.
      RemoveCaptionStyle();
      break;
    case WM_SIZE:
      HandleSize();
      break;
    default:
      break;
  }
}

HWND TscForm::MainClient() const {
  TForm* main = Application ? Application->MainForm() : nullptr;
  return main ? main->ClientHandle() : 0;
}

// Hides the child's title bar while it is maximised and shows it again afterwards. maxInParent_
// remembers which side was handled last, so repeated size messages do not move the controls twice.
void TscForm::HandleMDIChildSize(bool Maximized) {
  // A child created maximised is marked as already handled, so its controls are not moved up for a
  // state they started in.
  if (createdMaximized_) {
    maxInParent_ = createdMaxInParent_ = true;
    createdMaximized_ = false;
  }
  const int th = titleBar_ ? titleBar_->Height() : 0;
  // The controls placed by hand move with the title bar's room.
  auto scroll = [&](int Dy) {
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (c != titleBar_ && c->Align() == alNone) c->SetTop(c->Top() + Dy);
    }
  };
  HWND client = MainClient();
  if (Maximized) {
    internalToggle_ = true;
    SetTitleBarVisible(false);
    internalToggle_ = false;
    if (!maxInParent_) {
      scroll(3 - th);
      // Set before the message is sent, since maximising can bring another WM_SIZE into this
      // method.
      maxInParent_ = true;
      if (client) SendMessage(client, WM_MDIMAXIMIZE, static_cast<WPARAM>(form_->Handle()));
    }
  } else {
    internalToggle_ = true;
    if (titleWanted_) SetTitleBarVisible(true);
    internalToggle_ = false;
    if (maxInParent_) {
      // The first restore of a child created maximised skips the move, because no move up came
      // before it; later restores undo the one made on maximising.
      if (!(createdMaxInParent_ && !restoredOnce_)) scroll(th - 3);
      restoredOnce_ = true;
      maxInParent_ = false;
      if (titleBar_) titleBar_->UpdateMaxButtons();
      if (client) SendMessage(client, WM_MDIRESTORE, 0);
    }
  }
}

void TscForm::HandleSize() {
  if (!form_) return;
  const bool maximized = form_->WindowState() == wsMaximized;
  // A child takes its own path: its size is left to the parent's client window, so the work area
  // and restore bounds below do not apply.
  if (mdiChild_) {
    if (titleBar_) {
      titleBar_->UpdateMaxButtons();
      titleBar_->Invalidate();
    }
    PaintFrame();
    HandleMDIChildSize(maximized);
    UpdateRegion();
    return;
  }
  if (createdMaximized_ && !maximized) {
    // A form created maximised gets the bounds it had at creation the
    // first time it is restored.
    createdMaximized_ = false;
    form_->SetBounds(restoreRect_.Left, restoreRect_.Top, restoreRect_.Width(),
                     restoreRect_.Height());
  }
  if (maximized) {
    const TRect target = SkinMaximizedBounds(GetWorkAreaRect());
    // SetBounds triggers a new WM_SIZE, and the comparison ends the repetition once the bounds are
    // right.
    if (form_->BoundsRect() != target)
      form_->SetBounds(target.Left, target.Top, target.Width(), target.Height());
  }
  if (titleBar_) {
    titleBar_->UpdateMaxButtons();
    titleBar_->Invalidate();
  }
  // The frame is painted at the new width first, as UpdateRegion reads the bottom picture drawn
  // there.
  PaintFrame();
  UpdateRegion();
}

// Returns 1 when the menu of this form, being the active one, takes the key, and 0 otherwise; both
// callers use this to mark the key as handled.
int TscForm::ProcessMenuShortCut(std::uint16_t Key, TShiftState Shift) {
  if (destroying_ || !form_) return 0;
  if (IsFormActive(form_) && form_->Active() && menu_ && menu_->IsShortCut(Key, Shift)) return 1;
  return 0;
}

void TscForm::ShowSystemMenu() {
  if (!titleBar_) return;
  // The menu opens at the main form's left edge, one title bar height down; without a main form,
  // this form gives the position.
  TForm* main = Application && Application->MainForm() ? Application->MainForm() : form_;
  titleBar_->SystemMenu()->Popup(main->Left(), main->Top() + titleBar_->Height());
}

void TscForm::WndProc(TMessage& Message) {
  // Reports the background as erased, because Paint covers the whole panel; erasing it first would
  // only flicker.
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  TCustomPanel::WndProc(Message);
}

void TscForm::Resize() {
  TCustomPanel::Resize();
  if (titleBar_ && titleBar_->Align() == alTop) titleBar_->SetTop(0);
}

// Clears each pointer to a component that goes away, so that later calls find null instead of a
// dead object.
void TscForm::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == formPanel_) formPanel_ = nullptr;
  if (AComponent == menu_) {
    menu_ = nullptr;
    DestroyMenuBar();
  }
  if (AComponent == titleBar_) titleBar_ = nullptr;
  if (AComponent == menuBar_) menuBar_ = nullptr;
  if (AComponent == fileTheme_) {
    // Cleared before the look is applied again, so that the dying theme is not read. The child
    // controls are switched whatever autoUpdateSub_ says, since they may refer to the same theme.
    fileTheme_ = nullptr;
    SpreadUIStyle(this, DeepBlue, nullptr);
    SetUIStyle(DeepBlue);
  }
}

// --- Painting ----------------------------------------------------------------------

void TscForm::Paint() {
  if (destroying_) return;
  TCanvas& c = *Canvas();
  TscUIStyle effective = uiStyle_;
  const bool file = TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective);
  // These two built-in styles have a picture as background, laid in tiles from the top left; tiles
  // at the right and bottom edges are cut off by the panel.
  if (!file && (effective == MacOS || effective == Protein)) {
    TBitmap tile;
    LoadBitmapResource(tile, effective == MacOS ? "MACOS_FORM_BACKGROUND" : "PROTEIN_FORM_BACKGROUND");
    for (int y = 0; y < Height(); y += tile.GetHeight())
      for (int x = 0; x < Width(); x += tile.GetWidth()) c.Draw(x, y, tile);
  } else {
    c.GetBrush().SetStyle(bsSolid);
    c.GetBrush().SetColor(Color());
    c.FillRect(ClientRect());
  }
  PaintFrame();
}

// Draws the frame outside the client area. Nothing is drawn without a window or while it is
// minimised.
void TscForm::PaintFrame() {
  if (destroying_ || !form_ || !form_->HandleAllocated() || FormMinimized(form_)) return;
  HWND h = form_->Handle();
  // This context covers the whole window with its origin at the window's corner, so coordinates
  // here count from there. It has to be released on both ways out.
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  TCanvas& c = *dc;
  const int W = form_->Width(), H = form_->Height(), B = borderWidth_;
  const int T = TitleAreaHeight();
  const int MB = MenuBarHeight();
  TscUIStyle effective = uiStyle_;
  if (TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective)) {
    PaintSkinFrame(c, W, H, T, MB);
    ReleaseDC(h, dc);
    return;
  }
  auto fill = [&](const TRect& r, TColor color) {
    c.GetBrush().SetStyle(bsSolid);
    c.GetBrush().SetColor(color);
    c.FillRect(r);
  };
  if (TitleBarVisible() && titleBar_->HasStandardSections()) {
    const TBitmap* left = titleBar_->GetSectionImage(0);
    const TBitmap* right = titleBar_->GetSectionImage(1);
    const TBitmap* middle = titleBar_->GetSectionImage(2);
    if (left && right && middle && !left->Empty() && !right->Empty()) {
      // Fills the columns between the border and the third pixel on both sides. With B 1 the strip
      // is 2 wide: columns 0 and 1 of the left picture go to x 1, then the last two columns of the
      // right picture go to W - 3.
      if (3 - B > 0) {
        TBitmap strip(3 - B, left->GetHeight(), pf24bit);
        strip.GetCanvas().Draw(0, 0, *left);
        c.Draw(B, 0, strip);
        if (right->GetWidth() < 3)
          strip.GetCanvas().StretchDraw(Bounds(0, 0, strip.GetWidth(), strip.GetHeight()), *right);
        else
          strip.GetCanvas().Draw(2 - right->GetWidth(), 0, *right);
        c.Draw(W - 3, 0, strip);
      }
      if (W > 5) {
        // Carries the title pictures through the top three rows. The strip starts at window column
        // 2, so the pictures are shifted by -2. With W 200, a right picture of 10, a native width
        // of 4 and a sizable border, b is 195 - 10 + 3 = 188, which is window column 190, and the
        // picture ends at the window's edge.
        TBitmap top(W - 5, 3, pf24bit);
        top.GetCanvas().Draw(-2, 0, *left);
        const int a = left->GetWidth() - 2;
        const int b = form_->BorderStyle() == bsDialog
                          ? top.GetWidth() - right->GetWidth() + 2
                          : top.GetWidth() - right->GetWidth() + nativeLeft_ - 1;
        if (!middle->Empty() && b > a)
          top.GetCanvas().StretchDraw(TRect{a, 0, b, middle->GetHeight()}, *middle);
        top.GetCanvas().Draw(b, 0, *right);
        c.Draw(2, 0, top);
      }
      // Draws the one pixel border around the two rounded top corners, each arc lying in a box 22
      // pixels wide and high; the straight border lines below cannot follow the curve.
      if (B == 1 && titleBar_->RoundCorner() == 11) {
        const int r = 11;
        c.GetPen().SetStyle(psSolid);
        c.GetPen().SetColor(borderColor_);
        c.Arc(W - 2 * r + 1, -1, W + 1, 2 * r - 1, W + 1, r - 1, W - r + 1, -1);
        c.Arc(-1, -1, 2 * r - 1, 2 * r - 1, r - 1, -1, -1, r - 1);
      }
    }
  } else if (!TitleBarVisible()) {
    fill(TRect{0, 0, W, 1}, borderColor_);
    fill(TRect{B, 1, W - B, 3}, Color());
  }
  fill(TRect{0, 0, B, H}, borderColor_);
  fill(TRect{0, H - B, W, H}, borderColor_);
  fill(TRect{W - B, 0, W, H}, borderColor_);
  // A border thinner than the frame leaves a gap inside it, filled with the form's colour. With B
  // 1 these are columns 1 and 2 at each side and row H - 2 at the bottom.
  if (B < 4) {
    fill(TRect{B, H - 2, W - B, H - B}, Color());
    fill(TRect{B, T + MB, 3, H - B}, Color());
    fill(TRect{W - 3, T + MB, W - B, H - B}, Color());
    // Beside the menu bar the gap takes the bar's colours, so the bar seems to reach the border.
    if (MB > 0) {
      for (const TRect& r : {TRect{B, T, 3, T + MB}, TRect{W - 3, T, W - B, T + MB}}) {
        if (menuBarColor_ != menuBarToColor_)
          DrawVerticalGradient(c, r, menuBarColor_, menuBarToColor_);
        else
          fill(r, menuBarColor_);
      }
    }
  }
  ReleaseDC(h, dc);
}

// Draws the frame from the theme's pictures. W and H are the window's size, T is the height of the
// title area and MB that of the menu bar.
void TscForm::PaintSkinFrame(TCanvas& c, int W, int H, int T, int MB) {
  TscFileTheme* t = fileTheme_;
  const TColor formColor = t->GetColor(kSkinColorForm);
  auto fill = [&](const TRect& r, TColor color) {
    c.GetBrush().SetStyle(bsSolid);
    c.GetBrush().SetColor(color);
    c.FillRect(r);
  };
  auto menuBand = [&](const TRect& r) {
    if (menuBarColor_ != menuBarToColor_)
      DrawVerticalGradient(c, r, menuBarColor_, menuBarToColor_);
    else
      fill(r, menuBarColor_);
  };
  const int sl = skinLeft_, sr = skinRight_, sb = skinBottom_;
  if (TitleBarVisible() && titleBar_->HasStandardSections()) {
    if (const TBitmap* image = titleBar_->GetSectionImage(-2); image && !image->Empty()) {
      const int iw = image->GetWidth(), ih = image->GetHeight();
      // Just the edges of the title picture are copied: at least four columns on the left and
      // right in full height, and the top three rows across.
      c.CopyBitmapRect(TRect{0, 0, std::max(sl, 4), ih}, *image, TRect{0, 0, std::max(sl, 4), ih},
                       cmSrcCopy);
      c.CopyBitmapRect(TRect{0, 0, iw, 3}, *image, TRect{0, 0, iw, 3}, cmSrcCopy);
      const int rw = std::max(4, sr);
      // The source columns are counted from the picture's right end, so the right edge keeps its
      // drawing.
      c.CopyBitmapRect(TRect{W - rw, 0, W, ih}, *image, TRect{iw - rw, 0, iw, ih}, cmSrcCopy);
    }
  }
  const int th = titleBar_ ? titleBar_->Height() : 0;
  if (TBitmap* left = t->GetBitmap(kSkinPicFormLeftBorder); left && !left->Empty()) {
    c.StretchDraw(TRect{0, T, left->GetWidth(), H - sb}, *left);
    // The frame is at least four pixels wide, so a narrower picture leaves columns to fill: one 2
    // wide leaves columns 2 and 3. The menu band follows the fill because it overlays part of it.
    if (left->GetWidth() < 4) {
      fill(TRect{left->GetWidth(), T, 4, H - sb}, formColor);
      if (MB > 0) menuBand(TRect{left->GetWidth(), th + 3, 4, th + MB + 3});
    }
  }
  if (TBitmap* right = t->GetBitmap(kSkinPicFormRightBorder); right && !right->Empty()) {
    c.StretchDraw(TRect{W - right->GetWidth(), T, W, H - sb}, *right);
    if (right->GetWidth() < 4) {
      fill(TRect{W - 4, T, W - right->GetWidth(), H - sb}, formColor);
      if (MB > 0) menuBand(TRect{W - 4, th + 3, W - right->GetWidth(), th + MB + 3});
    }
  }
  if (TBitmap* b1 = t->GetBitmap(kSkinPicFormBottomBorder1); b1 && !b1->Empty()) {
    // The bottom edge is put together in a member rather than a local bitmap because UpdateRegion
    // scans it later.
    bottomImage_.SetSize(W, b1->GetHeight());
    TCanvas& bc = bottomImage_.GetCanvas();
    TBitmap* b2 = t->GetBitmap(kSkinPicFormBottomBorder2);
    TBitmap* b3 = t->GetBitmap(kSkinPicFormBottomBorder3);
    // Three separate pictures are used only when the theme asks for them and both others exist;
    // the ends keep their size and the middle is stretched. Otherwise the first picture alone is
    // divided into three parts.
    if (t->GetBool(kSkinBoolBottomThreeSect) && b2 && b3) {
      bc.Draw(0, 0, *b1);
      bc.Draw(W - b3->GetWidth(), 0, *b3);
      bc.StretchDraw(TRect{b1->GetWidth(), 0, W - b3->GetWidth(), b1->GetHeight()}, *b2);
    } else {
      DrawThreePartBitmap(*b1, bc, Bounds(0, 0, W, b1->GetHeight()), clBlack, false);
    }
    // Transparent pixels are shown in the form's colour through a second bitmap. bottomImage_
    // itself keeps the transparent colour, which the region code needs to find the cut-out pixels.
    if (bottomNeedsRegion_) {
      TBitmap over(W, b1->GetHeight(), pf24bit);
      over.GetCanvas().GetBrush().SetColor(formColor);
      over.GetCanvas().FillRect(Bounds(0, 0, W, b1->GetHeight()));
      over.GetCanvas().DrawTransparent(0, 0, bottomImage_, Bounds(0, 0, W, b1->GetHeight()),
                                       transColor_);
      c.Draw(0, H - sb, over);
    } else {
      c.Draw(0, H - sb, bottomImage_);
    }
  }
  // Tops up a bottom picture lower than four rows, as is done at the sides: with a height of 1,
  // rows H - 4 to H - 2 are filled.
  if (sb < 4) fill(TRect{sl, H - 4, W - sr, H - sb}, formColor);
}

// Gives the window its outline: cut from the pictures when the theme asks for it, a plain
// rectangle for other file themes, and rounded corners for the built-in styles.
void TscForm::UpdateRegion() {
  if (destroying_ || !form_ || !form_->HandleAllocated()) return;
  const int W = form_->Width(), H = form_->Height();
  TscUIStyle effective = uiStyle_;
  TRegion region;
  if (TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective)) {
    if ((titleNeedsRegion_ || bottomNeedsRegion_) && titleBar_) {
      // Paints the title bar at once, so that the section picture scanned next shows its current
      // state.
      titleBar_->PaintNow();
      region = SkinRegionFromBitmaps(titleBar_->GetSectionImage(-1), &bottomImage_,
                                     titleNeedsRegion_, bottomNeedsRegion_, titleFirst_,
                                     titleLast_, bottomFirst_, bottomLast_, transColor_, H, W);
    } else {
      region = CreateRectRgn(0, 0, W, H);
    }
  } else {
    region = SkinBuiltinRegion(W, H, RoundCorner(), RoundCornerBottom());
  }
  SetWindowRgn(form_->Handle(), region, true);
}
