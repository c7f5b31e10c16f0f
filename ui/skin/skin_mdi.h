#pragma once
// `TscMDIForm`: gives a multiple-document parent form the skinned look. It
// is a component placed on the form: it removes the native caption, puts a
// skinned title bar at the form's top and under it a menu bar showing the
// parent's menu or the active child's, shows minimise, restore and close
// buttons for a maximised skinned child at the bar's right end, lists the
// children under the parent's window menu, and replaces the client
// window's tile and cascade arrangements by its own. It replaces both the
// form's window procedure and the client window's, sizes, paints and
// shapes the frame as the skinned form does, and answers the frame sizes
// skinned children ask for. User-interface thread only.
//
// Also the arrangement rules on their own: where the children go when they
// are tiled or cascaded.

#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/form.h"
#include "platform/gui/graphics.h"
#include "ui/skin/theme.h"

using TscTileMode = TTileMode;

class TMainMenu;
class TMenuItem;
class TPanel;
class TscFileTheme;
class TscForm;
class TscMenuBar;
class TscTitleBar;
class TscToolBarSpeedButton;
class TToolBar;
class TToolButton;

// The questions a skinned child puts to the application's main form: the
// native bottom frame height and left frame width of the parent.
constexpr UINT kSkinMDIBottomFrameQuery = 34768;
constexpr UINT kSkinMDILeftFrameQuery = 34769;
// Tags of the child buttons.
constexpr int kMDIChildClose = -1381;
constexpr int kMDIChildRestore = -1382;
constexpr int kMDIChildMinimize = -1383;

// The children not minimised, by their index (true: minimised). Tiling
// shares the height the client area leaves below and above its top- and
// bottom-aligned controls (`FreeHeight`), less 25 pixels when any child is
// minimised; the child of the last index is placed first. Returns the
// bounds (left, top, width, height as a rectangle) per child index, an
// empty rectangle for a minimised one.
std::vector<TRect> TileChildren(const std::vector<bool>& Minimized, int ClientWidth,
                                int FreeHeight, TscTileMode Mode);
// Cascading: each child not minimised gets 0.8 by 0.6 of the client size
// (rounded, halves to even), the last index first at (0, 0), each next one
// 22 pixels further right and down.
std::vector<TRect> CascadeChildren(const std::vector<bool>& Minimized, int ClientWidth,
                                   int ClientHeight);

class TscMDIForm : public TComponent {
 public:
  explicit TscMDIForm(TComponent* AOwner);
  ~TscMDIForm() override;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* Value);
  TColor MenuBarColor() const { return menuBarColor_; }
  void SetMenuBarColor(TColor Value);
  TColor MenuBarToColor() const { return menuBarToColor_; }
  void SetMenuBarToColor(TColor Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  std::string Caption() const;
  void SetCaption(const std::string& Value);
  bool TitleBarVisible() const;
  void SetTitleBarVisible(bool Value);
  bool TitleBarDrawChildMenus() const { return drawChildMenus_; }
  void SetTitleBarDrawChildMenus(bool Value);
  bool TitleBarDrawChildCaptions() const { return drawChildCaptions_; }
  void SetTitleBarDrawChildCaptions(bool Value) { drawChildCaptions_ = Value; }
  // The title bar's application icon, custom flag and inactive caption
  // colour.
  bool TitleBarDrawAppIcon() const;
  void SetTitleBarDrawAppIcon(bool Value);
  bool TitleBarCustom() const;
  void SetTitleBarCustom(bool Value);
  TColor InactiveCaptionColor() const;
  void SetInactiveCaptionColor(TColor Value);
  int RoundCorner() const { return roundCorner_; }
  void SetRoundCorner(int Value);
  int RoundCornerBottom() const { return roundCornerBottom_; }
  void SetRoundCornerBottom(int Value);

  TForm* OwnerForm() const { return form_; }
  TscTitleBar* TitleBar() const { return titleBar_; }
  TscMenuBar* MenuBar() const { return menuBar_; }
  TPanel* MenuPanel() const { return panel_; }
  // The child buttons: minimise, restore, close.
  TscToolBarSpeedButton* ChildButton(int Tag) const;
  // The menu the bar shows now.
  TMainMenu* CurrentMenu() const { return current_; }
  // The active child's menu (with TitleBarDrawChildMenus), else Menu.
  TMainMenu* EffectiveMenu() const;
  TscForm* ActiveChildSkinnedForm() const;
  int FrameBorderWidth() const { return borderWidth_; }
  int NativeBottom() const { return nativeBottom_; }
  int NativeLeft() const { return nativeLeft_; }

  void RebuildMDIMenuBar();
  void UpdateWindowMenu();
  void ChildButtonClick(TObject* Sender);
  int ProcessMDIShortCut(std::uint16_t Key, TShiftState Shift);
  void PaintFrame();
  void UpdateRegion();
  // The arrangements, applied to the children.
  void Tile();
  void Cascade();

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void CreateMDIMenuBar();
  void MDIWindowProc(TMessage& Message);
  void ClientWindowProc(TMessage& Message);
  void RemoveCaptionStyle();
  void Reframe();
  void TakeFormCaption();
  void ShowChildButtons(bool Show);
  int FreeHeight() const;

  TForm* form_ = nullptr;
  TWndMethod previousProc_;
  TWndMethod previousClientProc_;
  TWinControl* client_ = nullptr;
  TscTitleBar* titleBar_ = nullptr;
  TPanel* panel_ = nullptr;
  TscMenuBar* menuBar_ = nullptr;
  TscToolBarSpeedButton* buttons_[3] = {nullptr, nullptr, nullptr};
  TMainMenu* menu_ = nullptr;
  TMainMenu* current_ = nullptr;
  TscFileTheme* fileTheme_ = nullptr;
  TscUIStyle uiStyle_ = DeepBlue;
  TColor menuBarColor_ = clBtnFace;
  TColor menuBarToColor_ = clBtnFace;
  TColor borderColor_ = clBlack;
  TColor buttonColor_ = clBtnFace;
  TColor buttonToColor_ = clBtnFace;
  int borderWidth_ = 1;
  int roundCorner_ = 0;
  int roundCornerBottom_ = 0;
  bool drawChildMenus_ = true;
  bool drawChildCaptions_ = true;
  int nativeBottom_ = 4;
  int nativeLeft_ = 4;
  int skinLeft_ = 0, skinRight_ = 0, skinBottom_ = 0;
  TColor transColor_ = static_cast<TColor>(0xFF00FF);
  bool titleNeedsRegion_ = false, bottomNeedsRegion_ = false;
  int titleFirst_ = -1, titleLast_ = -1, bottomFirst_ = -1, bottomLast_ = -1;
  TBitmap bottomImage_{0, 0, pf24bit};
  bool destroying_ = false;
  int messageHandler_ = 0;
  std::vector<TMenuItem*> added_;
};
