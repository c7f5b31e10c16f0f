/*
 * Shows one icon in the system tray, which can blink, carry drawn text, open a menu or restore the
 * program, and also governs the main form's taskbar entry. A window of its own receives the tray's
 * mouse messages, and WndProc turns them into actions and events. Setters change the state and
 * then call UpdateTrayIcon or RenderTextIcon; Notify sends whatever ShownIcon picks from the mode
 * and blink phase. Minimising and restoring set minimised_ and arm a timer, whose tick brings the
 * taskbar entry into line. The flags enabled_ and shown_ gate what reaches the tray.
 */
#include "util/sys_tray_icon.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/colors.h"
#include "platform/gui/form.h"
#include "platform/gui/image_list.h"
#include "platform/gui/menus.h"
#include "platform/gui/shell_tray.h"
#include "platform/gui/timer.h"
#include "platform/gui/window_system.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kSysTrayIconUnitVersion{"util/sys_tray_icon.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kSysTrayIconUnitRegistration(kSysTrayIconUnitVersion);

namespace {

constexpr UINT kIconId = 1;

// Paints three nested rectangles from the outermost in, since each covers part of the one before.
// Right and bottom edges are exclusive: {5, 3, 11, 13} is 6 by 10 pixels, which leaves 5 columns
// free on either side of the 16.
TIcon MakeApplicationIcon() {
  // A seed-green square with a lighter grain: the program's mark.
  TBitmap image;
  image.SetSize(16, 16);
  TCanvas& c = image.GetCanvas();
  c.GetBrush().SetColor(static_cast<TColor>(0x00307030));
  c.FillRect({0, 0, 16, 16});
  c.GetBrush().SetColor(static_cast<TColor>(0x0060D0F0));
  c.FillRect({5, 3, 11, 13});
  c.GetBrush().SetColor(static_cast<TColor>(0x0040A0D0));
  c.FillRect({7, 5, 9, 11});
  TIcon icon;
  icon.AssignMasked(image, clNone);
  return icon;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference or
// its address.
const TIcon& ApplicationIcon() {
  static const TIcon icon = MakeApplicationIcon();
  return icon;
}

// --- Sub-objects ---------------------------------------------------------------------

TSysIconBlink::TSysIconBlink(TSysTrayIcon* owner) : owner_(owner) {
  timer_ = std::make_unique<TTimer>(nullptr);
  timer_->SetEnabled(false);
  timer_->SetInterval(interval_);
  // The timer is held by this object and its handler goes through owner_, so the owner must
  // outlive it.
  timer_->OnTimer = [this](TObject*) { owner_->BlinkStep(); };
}

TSysIconBlink::~TSysIconBlink() = default;

void TSysIconBlink::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  timer_->SetEnabled(Value);
  if (!Value) {
    // Blinking may stop in the hidden phase, so the visible phase is put back first. With enabled_
    // already false, the update then sends CurrentIcon instead of a blink image, and the next run
    // starts from visible.
    owner_->blinkVisible_ = true;
    owner_->DoBlinkVisible();
    owner_->UpdateTrayIcon();
  }
}

void TSysIconBlink::SetInterval(unsigned Value) {
  interval_ = Value;
  timer_->SetInterval(Value);
}

// Fills the fields directly and not through the setters: those call back into the owner, whose
// iconText_ is not assigned until this constructor has returned.
TSysIconLabel::TSysIconLabel(TSysTrayIcon* owner) : owner_(owner) {
  font_.SetName("Arial");
  font_.SetSize(10);
  font_.SetStyle(fsBold);
  font_.SetColor(clBlack);
  bitmap_.SetSize(16, 16);
}

// Redraws at once, but only in text mode, as RenderTextIcon returns early otherwise. Values set in
// another mode are kept and drawn when SetMode switches to trmText.
void TSysIconLabel::Changed() { owner_->RenderTextIcon(); }
void TSysIconLabel::SetAlignment(TTrayTextAlign Value) {
  alignment_ = Value;
  Changed();
}
void TSysIconLabel::SetText(const std::string& Value) {
  text_ = Value;
  Changed();
}
void TSysIconLabel::SetFont(const TFont& Value) {
  font_.Assign(Value);
  Changed();
}
void TSysIconLabel::SetPosX(int Value) {
  posX_ = Value;
  Changed();
}
void TSysIconLabel::SetPosY(int Value) {
  posY_ = Value;
  Changed();
}

// Gives the top left corner for a text of w by h pixels in the 16 by 16 icon. For a text of 10 by
// 12, cx is 8 - 5 = 3 and cy is 8 - 6 = 2, so ttgCenterRight gives {6, 2}. A text wider than the
// icon gets a negative x: a centred one of width 20 starts at -2 and loses both ends.
TPoint TSysIconLabel::TextPosition(int w, int h) const {
  const int size = 16;
  const int cx = size / 2 - w / 2, cy = size / 2 - h / 2;
  switch (alignment_) {
    case ttgCenter: return {cx, cy};
    case ttgCustom: return {posX_, posY_};
    case ttgCenterBottom: return {cx, size - h};
    case ttgCenterTop: return {cx, 0};
    case ttgCenterLeft: return {0, cy};
    case ttgCenterRight: return {size - w, cy};
  }
  return {cx, cy};
}

// --- The tray icon -------------------------------------------------------------------

TSysTrayIcon::TSysTrayIcon(TComponent* AOwner) : TComponent(AOwner) {
  blink_ = std::make_unique<TSysIconBlink>(this);
  iconText_ = std::make_unique<TSysIconLabel>(this);
  TBitmap blank;
  blank.SetSize(16, 16);
  // A mask of zeros makes every pixel transparent; this is the image of the hidden blink phase.
  blankIcon_.Assign(blank, std::vector<std::uint8_t>(16 * 16, 0));
  wnd_ = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) { return WndProc(h, m, w, l); });
  taskTimer_ = new TTimer(this);
  taskTimer_->SetInterval(250);
  // Checked only after something that changes it (minimising, restoring, a
  // new ShowTaskEntry), so the idle program is not woken four times a second.
  taskTimer_->SetEnabled(false);
  taskTimer_->OnTimer = [this](TObject*) { UpdateTaskEntry(); };
  // The handlers capture this object, so the destructor has to clear them.
  if (Application) {
    Application->OnMinimize = [this](TObject* s) { AppMinimized(s); };
    Application->OnRestore = [this](TObject* s) { AppRestored(s); };
  }
}

// The order matters: the application's handlers go first so that none can call into a
// half-destroyed object, and the icon is removed while wnd_, by which the tray knows it, still
// exists. A taskbar entry that was hidden (taskEntry_ is 0) is shown again, so the form does not
// stay without one.
TSysTrayIcon::~TSysTrayIcon() {
  if (Application) {
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
  }
  if (shown_) RemoveTrayIcon();
  if (HWND task = TaskWindow(); task && taskEntry_ == 0) ShowTaskbarEntry(task, true);
  blink_.reset();
  DeallocateHWnd(wnd_);
}

LRESULT TSysTrayIcon::WndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // These are answered here and kept from DefWindowProc, whose usual reply to WM_CLOSE is to
    // destroy the window. For WM_QUERYENDSESSION the 1 means that the session may end.
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_QUIT:
    case WM_ENDSESSION:
    case WM_NCDESTROY:
      return 1;
    case WM_TRAYICON:
      // The tray puts the mouse message in the LPARAM. For a button, the mapped action runs first
      // and the event follows, so a handler is called after the popup or restore has been started.
      switch (static_cast<UINT>(l)) {
        case WM_MOUSEMOVE: DoMouseMove(); break;
        case WM_LBUTTONDOWN: MapTrayMouse("WM_LBUTTONDOWN"); DoMouseLeftDown(); break;
        case WM_LBUTTONUP: MapTrayMouse("WM_LBUTTONUP"); DoMouseLeftUp(); break;
        case WM_LBUTTONDBLCLK: MapTrayMouse("WM_LButtonDblClk"); DoMouseLeftDblClick(); break;
        case WM_RBUTTONDOWN: MapTrayMouse("WM_RButtonDown"); DoMouseRightDown(); break;
        case WM_RBUTTONUP: MapTrayMouse("WM_RBUTTONUP"); DoMouseRightUp(); break;
        case WM_RBUTTONDBLCLK: MapTrayMouse("WM_RButtonDblClk"); DoMouseRightDblClick(); break;
        default: break;
      }
      return 0;
    default:
      return DefWindowProc(h, msg, w, l);
  }
}

// Looks the name up with letter case respected, so the spellings in WndProc and in this table must
// agree. One mouse action may be assigned to both the popup and the restore, and then does both.
void TSysTrayIcon::MapTrayMouse(const std::string& Name) {
  static const std::pair<const char*, TTrayAction> names[] = {
      {"WM_LBUTTONDOWN", paLeftDown},      {"WM_LBUTTONUP", paLeftUp},
      {"WM_LButtonDblClk", paLeftDblClick}, {"WM_RButtonDown", paRightDown},
      {"WM_RBUTTONUP", paRightUp},         {"WM_RButtonDblClk", paRightDblClick}};
  TTrayAction action = paNone;
  for (const auto& [n, a] : names)
    if (Name == n) action = a;
  // Without this exit an unknown name would match a Popup or Restore setting that is paNone.
  if (action == paNone) return;
  if (action == action_.Popup) ShowTrayPopup();
  if (action == action_.Restore && Application) Application->Restore();
}

void TSysTrayIcon::ShowTrayPopup() {
  if (!popupMenu_ || action_.Popup == paNone) return;
  TPoint at = GetCursorPos();
  popupMenu_->SetPopupComponent(this);
  popupMenu_->Popup(at.X, at.Y);
  // Posting an empty message after a tray menu is the customary Win32 step that lets the menu
  // close properly.
  if (Application) PostMessage(Application->Handle(), WM_NULL);
}

// A width of 0 marks an icon without an image; the program's own icon stands in for it.
const TIcon& TSysTrayIcon::OrApplicationIcon(const TIcon& icon) {
  return icon.GetWidth() > 0 ? icon : ApplicationIcon();
}

const TIcon& TSysTrayIcon::CurrentIcon() {
  return OrApplicationIcon(mode_ == trmText ? textIcon_ : icon_);
}

const TIcon& TSysTrayIcon::BlinkIcon() {
  // The hidden phase swaps in a transparent image and leaves the icon registered with the tray.
  if (!blinkVisible_) return blankIcon_;
  return OrApplicationIcon(mode_ == trmText ? textIcon_ : defaultIcon_);
}

const TIcon& TSysTrayIcon::ShownIcon() {
  return blink_->Enabled() ? BlinkIcon() : CurrentIcon();
}

void TSysTrayIcon::Notify(DWORD op) {
  NOTIFYICONDATA data;
  data.hWnd = wnd_;
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = WM_TRAYICON;
  // Only an address is passed on. It points to a member icon or to the static application icon, so
  // it remains valid after this function returns.
  data.hIcon = &ShownIcon();
  if (showHint_ && !hint_.empty()) {
    data.uFlags |= NIF_TIP;
    // std::string::copy writes no terminating zero, so a long hint is cut one short of the buffer
    // and the last byte is left alone.
    hint_.copy(data.szTip, sizeof data.szTip - 1);
  } else if (op == NIM_MODIFY) {
    // A tip no longer wanted is taken away.
    data.uFlags |= NIF_TIP;
  }
  Shell_NotifyIcon(op, data);
}

void TSysTrayIcon::AddTrayIcon() {
  if (!enabled_) return;
  Notify(NIM_ADD);
  shown_ = true;
}

void TSysTrayIcon::UpdateTrayIcon() {
  // Setters may call this at any time: before the icon is added, or while the component is
  // disabled, nothing is sent.
  if (!enabled_ || !shown_) return;
  Notify(NIM_MODIFY);
}

// Does not test enabled_, because SetEnabled(false) calls it after clearing that flag. The window
// and id pair must be the one used in Notify, as it identifies the icon.
void TSysTrayIcon::RemoveTrayIcon() {
  NOTIFYICONDATA data;
  data.hWnd = wnd_;
  data.uID = kIconId;
  Shell_NotifyIcon(NIM_DELETE, data);
  shown_ = false;
}

void TSysTrayIcon::AppMinimized(TObject*) {
  if (!enabled_) return;
  if (showIcon_ == tyOnMinimized && !shown_) AddTrayIcon();
  minimised_ = true;
  // Only arms the timer; the taskbar entry changes at the next tick, about 250 ms later.
  taskTimer_->SetEnabled(true);
}

void TSysTrayIcon::AppRestored(TObject*) {
  if (!enabled_) return;
  if (Application && Application->MainForm()) SetForegroundWindow(Application->MainForm()->Handle());
  if (showIcon_ == tyOnMinimized) RemoveTrayIcon();
  minimised_ = false;
  taskTimer_->SetEnabled(true);
}

// Gives 0 while there is no application, main form or allocated window, so Handle is not asked for
// before the window exists.
HWND TSysTrayIcon::TaskWindow() const {
  if (!Application || !Application->MainForm()) return 0;
  TForm* f = Application->MainForm();
  return f->HandleAllocated() ? f->Handle() : 0;
}

void TSysTrayIcon::UpdateTaskEntry() {
  bool show = true;
  switch (showTaskEntry_) {
    case tyAllways: show = true; break;
    case tyNever: show = false; break;
    case tyOnRestore: show = !minimised_; break;
    case tyOnMinimized: show = minimised_; break;
  }
  HWND task = TaskWindow();
  // Leaves with the timer still running, so the check is repeated each tick until the main form
  // has a window. Once it has, the timer stops until something arms it again.
  if (!task) return;
  taskTimer_->SetEnabled(false);
  // Told only on a change: the idle program sends the desktop nothing.
  if (taskEntry_ == static_cast<int>(show)) return;
  ShowTaskbarEntry(task, show);
  taskEntry_ = show;
}

// The phase is flipped before the event and the update: a handler sees the new phase, and
// ShownIcon reads blinkVisible_ to choose the image.
void TSysTrayIcon::BlinkStep() {
  if (!enabled_) return;
  if (blinkVisible_) {
    blinkVisible_ = false;
    DoBlinkInVisible();
  } else {
    blinkVisible_ = true;
    DoBlinkVisible();
  }
  UpdateTrayIcon();
}

void TSysTrayIcon::RenderTextIcon() {
  if (mode_ != trmText) return;
  TBitmap& bmp = iconText_->Bitmap();
  bmp.SetSize(16, 16);
  TCanvas& c = bmp.GetCanvas();
  // The font must be set before TextWidth and TextHeight are asked, as the position is worked out
  // from the measured size.
  c.GetFont().Assign(iconText_->Font());
  // The text is drawn on a background far from its colour (the renderer
  // smooths a text that hardly differs from its background away), and every
  // pixel it touched becomes an opaque pixel of the font's colour: the rest
  // of the icon is transparent.
  const TColor fontColor = ColorToRGB(iconText_->Font().GetColor());
  const TColor background = static_cast<TColor>(fontColor ^ 0xFFFFFF);
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(background);
  c.FillRect({0, 0, 16, 16});
  const std::string& text = iconText_->Text();
  TPoint at = iconText_->TextPosition(c.TextWidth(text), c.TextHeight(text));
  // A clear brush keeps TextOut from filling behind the letters, so untouched pixels still equal
  // the background when they are compared below.
  c.GetBrush().SetStyle(bsClear);
  c.TextOut(at.X, at.Y, text);
  TBitmap solid;
  solid.SetSize(16, 16);
  solid.GetCanvas().GetBrush().SetColor(fontColor);
  solid.GetCanvas().FillRect({0, 0, 16, 16});
  std::vector<std::uint8_t> opaque(16 * 16);
  // The mask is stored row by row, 1 for opaque: the pixel at x = 3, y = 2 is entry 2 * 16 + 3 =
  // 35.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) opaque[y * 16 + x] = bmp.GetPixel(x, y) != background;
  textIcon_.Assign(solid, std::move(opaque));
  UpdateTrayIcon();
}

void TSysTrayIcon::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  if (!Value) {
    if (shown_) RemoveTrayIcon();
    if (HWND task = TaskWindow()) {
      ShowTaskbarEntry(task, true);
      // Records what the taskbar was just told, so that a later UpdateTaskEntry compares with the
      // true state and can hide the entry again.
      taskEntry_ = 1;
    }
  }
}

void TSysTrayIcon::SetShowTaskEntry(TTrayShow Value) {
  showTaskEntry_ = Value;
  taskTimer_->SetEnabled(true);
}

void TSysTrayIcon::SetHint(const std::string& Value) {
  if (hint_ == Value) return;
  // An emptied hint also needs the update: Notify then sends an empty tip, which clears the old
  // one.
  hint_ = Value;
  UpdateTrayIcon();
}

void TSysTrayIcon::SetIcon(const TIcon& Value) {
  icon_.Assign(Value);
  UpdateTrayIcon();
}

void TSysTrayIcon::SetIconList(TImageList* Value) {
  if (iconList_ == Value) return;
  iconList_ = Value;
  // Without a list an index has no meaning, so it goes back to -1 and the icon to the default one.
  if (!iconList_) {
    iconIndex_ = -1;
    icon_.Assign(defaultIcon_);
  }
}

void TSysTrayIcon::SetIconIndex(int Value) {
  if (iconIndex_ == Value || !iconList_) return;
  // Out-of-range values are pulled in: with 4 images, 9 becomes 3 and -5 becomes -1. An empty list
  // gives the range -1 to -1, hence the default icon.
  iconIndex_ = std::clamp(Value, -1, iconList_->GetCount() - 1);
  if (iconIndex_ < 0)
    icon_.Assign(defaultIcon_);
  else
    iconList_->GetIcon(iconIndex_, icon_);
}

void TSysTrayIcon::SetMode(TTrayMode Value) {
  if (mode_ == Value) return;
  // Must be set before RenderTextIcon, which does nothing in another mode. That function ends with
  // UpdateTrayIcon, so both branches refresh the tray.
  mode_ = Value;
  if (mode_ == trmText)
    RenderTextIcon();
  else
    UpdateTrayIcon();
}

// Registers for the menu's destruction, which arrives in Notification, and first withdraws from
// the previous menu.
void TSysTrayIcon::SetPopupMenu(TPopupMenu* Value) {
  if (popupMenu_ == Value) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TSysTrayIcon::SetShowIcon(TTrayShow Value) {
  if (showIcon_ == Value) return;
  showIcon_ = Value;
  // With tyOnMinimized and the program not minimised, nothing is added here; AppMinimized adds the
  // icon later.
  if (Value == tyAllways || (Value == tyOnMinimized && minimised_)) {
    if (shown_)
      Notify(NIM_ADD);
    else
      AddTrayIcon();
  } else if (Value == tyNever && shown_) {
    RemoveTrayIcon();
  }
}

void TSysTrayIcon::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Drops the pointer to a menu being destroyed; ShowTrayPopup tests it for null before use.
  if (AComponent == popupMenu_) popupMenu_ = nullptr;
}

// An event without a handler is skipped, here and in the functions below.
void TSysTrayIcon::DoBlinkVisible() { if (OnBlinkVisible) OnBlinkVisible(this); }
void TSysTrayIcon::DoBlinkInVisible() { if (OnBlinkInVisible) OnBlinkInVisible(this); }
void TSysTrayIcon::DoMouseMove() { if (OnMouseMove) OnMouseMove(this); }
void TSysTrayIcon::DoMouseLeftDown() { if (OnMouseLeftDown) OnMouseLeftDown(this); }
void TSysTrayIcon::DoMouseLeftUp() { if (OnMouseLeftUp) OnMouseLeftUp(this); }
void TSysTrayIcon::DoMouseLeftDblClick() { if (OnMouseLeftDblClick) OnMouseLeftDblClick(this); }
void TSysTrayIcon::DoMouseRightDown() { if (OnMouseRightDown) OnMouseRightDown(this); }
void TSysTrayIcon::DoMouseRightUp() { if (OnMouseRightUp) OnMouseRightUp(this); }
void TSysTrayIcon::DoMouseRightDblClick() { if (OnMouseRightDblClick) OnMouseRightDblClick(this); }
