#pragma once
// `TSysTrayIcon`: an icon of the application in the desktop's notification
// area. Mouse actions on the icon open a popup menu or restore the
// application, as `Action` maps them, and fire the mouse events; the icon
// can follow the application's minimising (shown while minimised), blink,
// or show a short text drawn as the icon. The task-bar button of the main
// form is shown or hidden after the application's state (`ShowTaskEntry`),
// within 250 ms of a change.
//
// Construction takes over the application's OnMinimize and OnRestore.
//
// Thread rule: user-interface thread only.

#include <memory>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/font.h"
#include "platform/gui/icon.h"
#include "platform/gui/messages.h"
#include "platform/rtl/classes.h"

class TImageList;
class TPopupMenu;
class TSysTrayIcon;
class TTimer;

enum TTrayAction { paLeftDown, paRightDown, paLeftUp, paRightUp, paLeftDblClick, paRightDblClick, paNone };
enum TTrayShow { tyAllways, tyNever, tyOnRestore, tyOnMinimized };
enum TTrayMode { trmIcon, trmText };
enum TTrayTextAlign { ttgCenter, ttgCustom, ttgCenterBottom, ttgCenterTop, ttgCenterLeft, ttgCenterRight };

// The icon's callback message (WM_USER + 1).
constexpr UINT WM_TRAYICON = 1025;

// Which mouse action opens the popup menu and which restores the application.
class TSysTrayAction : public TPersistent {
 public:
  TTrayAction Popup = paRightDown;
  TTrayAction Restore = paLeftDblClick;
};

// Blinking: the icon alternates with an empty one every Interval ms.
class TSysIconBlink : public TPersistent {
 public:
  explicit TSysIconBlink(TSysTrayIcon* owner);
  ~TSysIconBlink() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned Value);

 private:
  TSysTrayIcon* owner_;
  bool enabled_ = false;
  unsigned interval_ = 1000;
  std::unique_ptr<TTimer> timer_;
};

// The text drawn as the icon in trmText mode, on a 16 by 16 bitmap.
class TSysIconLabel : public TPersistent {
 public:
  explicit TSysIconLabel(TSysTrayIcon* owner);
  TTrayTextAlign Alignment() const { return alignment_; }
  void SetAlignment(TTrayTextAlign Value);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& Value);
  int PosX() const { return posX_; }
  void SetPosX(int Value);
  int PosY() const { return posY_; }
  void SetPosY(int Value);
  TBitmap& Bitmap() { return bitmap_; }
  // Where the text goes on the bitmap for the alignment (text size given).
  TPoint TextPosition(int textWidth, int textHeight) const;

 private:
  void Changed();
  TSysTrayIcon* owner_;
  TTrayTextAlign alignment_ = ttgCenter;
  std::string text_;
  TFont font_;
  int posX_ = 0, posY_ = 0;
  TBitmap bitmap_;
};

class TSysTrayIcon : public TComponent {
 public:
  explicit TSysTrayIcon(TComponent* AOwner);
  ~TSysTrayIcon() override;

  TSysTrayAction& Action() { return action_; }
  TSysIconBlink& Blink() { return *blink_; }
  TSysIconLabel& IconText() { return *iconText_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& Value);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value) { showHint_ = Value; }
  const TIcon& Icon() const { return icon_; }
  void SetIcon(const TIcon& Value);
  // The list is not owned and must outlive its use here.
  TImageList* IconList() const { return iconList_; }
  void SetIconList(TImageList* Value);
  int IconIndex() const { return iconIndex_; }
  void SetIconIndex(int Value);
  TTrayMode Mode() const { return mode_; }
  void SetMode(TTrayMode Value);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);
  TTrayShow ShowIcon() const { return showIcon_; }
  void SetShowIcon(TTrayShow Value);
  // The desktop's own task bar is not the program's to hide here: stored.
  bool ShowTaskBar() const { return showTaskBar_; }
  void SetShowTaskBar(bool Value) { showTaskBar_ = Value; }
  TTrayShow ShowTaskEntry() const { return showTaskEntry_; }
  void SetShowTaskEntry(TTrayShow Value);

  // The shell operations.
  void AddTrayIcon();
  void UpdateTrayIcon();
  void RemoveTrayIcon();

  // In the notification area now (as far as the component knows).
  bool Shown() const { return shown_; }
  bool Minimised() const { return minimised_; }
  bool BlinkVisible() const { return blinkVisible_; }
  // The hidden window the icon's callbacks go to.
  HWND Handle() const { return wnd_; }
  // The icon that is shown now (or would be).
  const TIcon& ShownIcon();

  // Application events (installed as its OnMinimize and OnRestore).
  void AppMinimized(TObject* Sender);
  void AppRestored(TObject* Sender);
  // The task-bar button after the state (250 ms after a change).
  void UpdateTaskEntry();
  // One tick of the blink timer.
  void BlinkStep();
  // Draws IconText as the text icon (trmText only).
  void RenderTextIcon();
  // The popup menu at the cursor (when set and Action.Popup is not paNone).
  void ShowTrayPopup();

  TNotifyEvent OnBlinkVisible, OnBlinkInVisible, OnMouseMove, OnMouseLeftDown, OnMouseRightDown,
      OnMouseLeftUp, OnMouseRightUp, OnMouseLeftDblClick, OnMouseRightDblClick;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoBlinkVisible();
  virtual void DoBlinkInVisible();
  virtual void DoMouseMove();
  virtual void DoMouseLeftDown();
  virtual void DoMouseLeftUp();
  virtual void DoMouseLeftDblClick();
  virtual void DoMouseRightDown();
  virtual void DoMouseRightUp();
  virtual void DoMouseRightDblClick();

 private:
  friend class TSysIconBlink;
  LRESULT WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void MapTrayMouse(const std::string& Name);
  const TIcon& CurrentIcon();
  const TIcon& BlinkIcon();
  const TIcon& OrApplicationIcon(const TIcon& icon);
  void Notify(DWORD op);
  // The window whose task-bar button follows the application's state.
  HWND TaskWindow() const;

  TSysTrayAction action_;
  std::unique_ptr<TSysIconBlink> blink_;
  std::unique_ptr<TSysIconLabel> iconText_;
  bool enabled_ = true;
  std::string hint_;
  bool showHint_ = true;
  TIcon icon_, defaultIcon_, blankIcon_, textIcon_, appIcon_;
  TImageList* iconList_ = nullptr;
  int iconIndex_ = -1;
  TTrayMode mode_ = trmIcon;
  TPopupMenu* popupMenu_ = nullptr;
  TTrayShow showIcon_ = tyOnMinimized;
  bool showTaskBar_ = true;
  TTrayShow showTaskEntry_ = tyOnRestore;
  bool shown_ = false;
  bool minimised_ = false;
  bool blinkVisible_ = true;
  int taskEntry_ = -1;  // the last state given to the task-bar button
  HWND wnd_ = 0;
  TTimer* taskTimer_ = nullptr;
};

// The application's icon: a 16 by 16 picture drawn here.
const TIcon& ApplicationIcon();
