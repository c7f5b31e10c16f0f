#pragma once
// `TscForm`: gives an ordinary form the skinned look. It is a panel placed
// once on a form, filling it, with all other controls of the form as its
// children. It removes the form's native caption (the window manager
// draws no frame round it), puts its own title bar at its top, replaces
// the form's window procedure by its own, and from then on sizes the
// form's frame, paints it, shapes the window (round corners or the outline
// of a skin's pictures), keeps the title bar's active state and maximise
// picture in step with the form, fits a maximised form to the work area,
// shows the assigned main menu in a menu bar of its own and makes the
// menu's short-cuts, Alt and a letter, and Alt+Space work without a native
// caption or menu. Moving, sizing, minimising and maximising go through
// the window system, which hands them to the desktop's window manager.
// User-interface thread only.

#include <memory>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"
#include "platform/gui/region.h"
#include "ui/skin/title_bar.h"

class TMainMenu;
class TscFileTheme;
class TscMenuBar;
class TToolButton;
class TToolBar;

// Skin-file items the skinned form, its title bar and its menus read
// (indices within their groups).
constexpr int kSkinColorTrans = 0;
constexpr int kSkinColorTitleFont = 1;
constexpr int kSkinColorForm = 2;
constexpr int kSkinColorMenuBarStart = 3;
constexpr int kSkinColorMenuBarEnd = 4;
constexpr int kSkinColorTopSelectedMenu = 5;
constexpr int kSkinColorTopSelectedMenuBorder = 6;
constexpr int kSkinColorTopSelectedMenuFont = 7;
constexpr int kSkinColorTopMenuFont = 8;
constexpr int kSkinPicTitleBar1 = 0;
constexpr int kSkinPicTitleBar2 = 1;
constexpr int kSkinPicTitleBar3 = 2;
constexpr int kSkinPicTitleBar4 = 3;
constexpr int kSkinPicTitleBar5 = 4;
constexpr int kSkinPicFormLeftBorder = 5;
constexpr int kSkinPicFormRightBorder = 6;
constexpr int kSkinPicFormBottomBorder1 = 7;
constexpr int kSkinPicFormBottomBorder2 = 8;
constexpr int kSkinPicFormBottomBorder3 = 9;
constexpr int kSkinPicTitleButtons = 11;
constexpr int kSkinIntIconPosX = 0;
constexpr int kSkinIntIconPosY = 1;
constexpr int kSkinIntCaptionTop = 2;
constexpr int kSkinIntButtonPosX = 3;
constexpr int kSkinIntButtonPosY = 4;
constexpr int kSkinIntTitleRegionMinY = 5;
constexpr int kSkinIntTitleRegionMaxY = 6;
constexpr int kSkinIntBottomRegionMinY = 7;
constexpr int kSkinIntBottomRegionMaxY = 8;
constexpr int kSkinBoolTitleFiveSect = 0;
constexpr int kSkinBoolBottomThreeSect = 1;
constexpr int kSkinBoolTitleNeedRegion = 2;
constexpr int kSkinBoolBottomNeedRegion = 3;
constexpr int kSkinBoolTitleBtnTrans = 4;

// The native frame a skinned form stands for: the window manager frames
// windows from outside, so the form keeps the classic three-pixel dialog
// frame inside its window and paints it itself.
constexpr int kSkinNativeFrame = 3;

// What a skinned form's frame leaves of the window rectangle (x, y, cx, cy)
// before the native frame is taken off: the native bottom and left frame
// sizes, the skin's left, right and bottom border sizes and BorderWidth.
TRect SkinFrameRect(int X, int Y, int CX, int CY, int NativeBottom, int NativeLeft, int SkinLeft,
                    int SkinRight, int SkinBottom, int BorderWidth);
// The window system works a window's frame out again (WM_NCCALCSIZE)
// without moving, sizing or activating it.
void ReframeWindow(HWND Wnd);
// Clears the window's caption style; false when it had none.
bool ClearCaptionStyle(HWND Wnd);
// Gives the window its caption style back and works its frame out again:
// what a skinned form leaves when it goes.
void RestoreCaptionStyle(HWND Wnd);
// Takes the classic dialog frame a skinned form stands for off the client
// rectangle a WM_NCCALCSIZE worked out (never past empty) and marks the
// rectangles valid.
void StripDialogFrame(NCCALCSIZE_PARAMS& Params, int NativeLeft, int NativeBottom);
// Where a maximised skinned form goes: the work area widened by 2 pixels
// left, right and up, 1 pixel shorter at the bottom.
TRect SkinMaximizedBounds(const TRect& WorkArea);
// The window shape of the built-in looks: the top half with its upper
// corners rounded by ellipses of `Round`, the bottom half with its lower
// corners rounded by `RoundBottom` (-1 counts as 0).
TRegion SkinBuiltinRegion(int Width, int Height, int Round, int RoundBottom);
// The window shape of a skin file: the opaque runs of the title picture's
// rows from `TitleFirst` to `TitleLast` (and of the bottom picture's rows,
// shifted to the window's bottom), everything else whole.
TRegion SkinRegionFromBitmaps(const TBitmap* Title, const TBitmap* Bottom, bool TitleNeedsRegion,
                              bool BottomNeedsRegion, int TitleFirst, int TitleLast,
                              int BottomFirst, int BottomLast, TColor Transparent, int Height,
                              int Width);

class TscForm : public TCustomPanel {
 public:
  explicit TscForm(TComponent* AOwner);
  ~TscForm() override;

  bool TitleBarCustom() const;
  void SetTitleBarCustom(bool Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  bool UIStyleAutoUpdateSub() const { return autoUpdateSub_; }
  void SetUIStyleAutoUpdateSub(bool Value) { autoUpdateSub_ = Value; }
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  int FrameBorderWidth() const { return borderWidth_; }
  void SetFrameBorderWidth(int Value);
  bool TitleBarVisible() const;
  void SetTitleBarVisible(bool Value);
  const std::string& SkinCaption() const;
  void SetSkinCaption(const std::string& Value);
  TCustomPanel* FormPanel() const { return formPanel_; }
  void SetFormPanel(TCustomPanel* Value);
  TscTitleBar* TitleBar() const { return titleBar_; }
  bool TitleBarDrawAppIcon() const;
  void SetTitleBarDrawAppIcon(bool Value);
  TFont& TitleFont();
  TMainMenu* SkinMenu() const { return menu_; }
  void SetSkinMenu(TMainMenu* Value);
  TColor MenuBarColor() const { return menuBarColor_; }
  void SetMenuBarColor(TColor Value);
  TColor MenuBarToColor() const { return menuBarToColor_; }
  void SetMenuBarToColor(TColor Value);
  // The visible menu bar's height (0 without one).
  int MenuBarHeight() const;
  void SetMenuBarHeight(int Value);
  int RoundCorner() const;
  void SetRoundCorner(int Value);
  int RoundCornerBottom() const;
  void SetRoundCornerBottom(int Value);
  std::string Version() const { return "6.6"; }
  TColor InactiveCaptionColor() const;
  void SetInactiveCaptionColor(TColor Value);

  // The form it skins (null when its owner is no form).
  TForm* OwnerForm() const { return form_; }
  TscMenuBar* MenuBar() const { return menuBar_; }
  // Title-bar height plus 3 while the title bar shows, else 0.
  int TitleAreaHeight() const;
  // Clears the caption bits of the form's style again and re-frames it.
  void RemoveCaptionStyle();
  // The answer to the frame-width query.
  int FrameWidth() const;
  // The native frame as measured at creation.
  int NativeBottom() const { return nativeBottom_; }
  int NativeLeft() const { return nativeLeft_; }

  void PaintFrame();
  void UpdateRegion();

  // The menu bar (menu changes reach the form through these).
  void CreateMenuBar();
  void DestroyMenuBar();
  void RebuildMenuBar();
  void UpdateMenuBarButtons();
  void UpdateMenuBarFont();
  // Opens the bar's menu whose caption has `Ch` as its accelerator; false
  // when none has.
  bool OpenMenuByAccelerator(char Ch);
  // Whether the active form's menu took the key as a short-cut (and ran
  // the item).
  int ProcessMenuShortCut(std::uint16_t Key, TShiftState Shift);
  // Shows the title bar's system menu (Alt+Space).
  void ShowSystemMenu();

 protected:
  void Paint() override;
  void Resize() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TscMenuBar;
  void FormWindowProc(TMessage& Message);
  void ApplyLook();
  void Reframe();
  void HandleSize();
  void MenuBarDrawButton(TToolBar* Bar, TToolButton* Button, bool Hot, bool& DefaultDraw);
  void MenuBarDrawBackground(TToolBar* Bar, const TRect& Rect, bool& DefaultDraw);
  void PaintSkinFrame(TCanvas& C, int W, int H, int T, int MB);

  TForm* form_ = nullptr;
  TWndMethod previousProc_;
  TscTitleBar* titleBar_ = nullptr;
  TscMenuBar* menuBar_ = nullptr;
  TBitmap bottomImage_{0, 0, pf24bit};
  int nativeBottom_ = 4;
  int nativeLeft_ = 4;
  int skinLeft_ = 0, skinRight_ = 0, skinBottom_ = 0;
  TColor transColor_ = static_cast<TColor>(0xFF00FF);
  bool titleNeedsRegion_ = false, bottomNeedsRegion_ = false;
  int titleFirst_ = -1, titleLast_ = -1, bottomFirst_ = -1, bottomLast_ = -1;
  TFormBorderStyle designedBorder_ = bsSizeable;
  // A child of a multiple-document parent: maximised inside the parent,
  // restored once, created maximised inside the parent.
  bool mdiChild_ = false;
  bool maxInParent_ = false;
  bool restoredOnce_ = false;
  bool createdMaxInParent_ = false;
  void HandleMDIChildSize(bool Maximized);
  // The main form's client window (0 without one).
  HWND MainClient() const;
  TRect restoreRect_;
  bool createdMaximized_ = false;
  bool titleWanted_ = true;
  bool internalToggle_ = false;
  bool destroying_ = false;
  int messageHandler_ = 0;
  TscFileTheme* fileTheme_ = nullptr;
  TscUIStyle uiStyle_ = DeepBlue;
  bool autoUpdateSub_ = false;
  TColor borderColor_ = clBlack;
  int borderWidth_ = 1;
  TCustomPanel* formPanel_ = nullptr;
  TMainMenu* menu_ = nullptr;
  TColor menuBarColor_ = clBtnFace;
  TColor menuBarToColor_ = clBtnFace;
  int menuBarHeight_ = 22;
};
