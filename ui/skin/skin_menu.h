#pragma once
// Menus drawn in the colours of a look: `TscPopupMenu` and `TscMainMenu`
// measure and draw every item themselves (a side bar along the leading
// edge, the item background, a filled and framed selection, caption and
// short-cut text, the check mark or the item's image, separators as thin
// lines; in the MacOS look the items are drawn from pinstripe pictures).
// The shared routines (hooking the items, the system menu font, the flat
// menu frame) serve the skinned form's menu bar too. User-interface thread
// only.

#include <memory>
#include <string>

#include "platform/gui/image_list.h"
#include "platform/gui/menus.h"
#include "ui/skin/theme.h"

class TscFileTheme;
class TscForm;

// The colours, sizes and font every skinned menu draws with.
struct TscMenuLook {
  TscUIStyle UIStyle = DeepBlue;
  TscFileTheme* FileTheme = nullptr;
  int MenuItemHeight = 21;
  int SeparatorHeight = 21;
  int BarWidth = 0;
  TColor BarColor = clBtnFace;
  TColor BarToColor = clBtnFace;
  TColor Color = clWhite;
  TColor SeparatorColor = static_cast<TColor>(0x808080);
  TColor SelectedBorderColor = clHighlight;
  TColor SelectedColor = clHighlight;
  TColor SelectedFontColor = clWhite;
  TColor FontColor = clWhite;
  TColor BorderColor = clBlack;
  bool FlatMenu = false;
  std::string FontName = "MS Sans Serif";
  int FontSize = 8;
  int FontCharset = 1;
  bool UseSystemFont = true;
  // Whether the leading edge is the right one (a right-to-left layout).
  bool RightToLeft = false;
};

// Applies a look to the values (the look rules both menu classes share).
void ApplyMenuLook(TscMenuLook& Look, TscUIStyle Style, TscFileTheme* Theme);
// The item's size: the larger of the caption's text height and
// MenuItemHeight (SeparatorHeight for "-"), and the caption's and the
// short-cut text's widths plus BarWidth plus 40.
void MeasureSkinMenuItem(const TscMenuLook& Look, TMenuItem* Item, TCanvas& Canvas, int& Width,
                         int& Height);
// Draws the item into `Rect`; `Images` is the image list the user gave the
// menu (null: none).
void DrawSkinMenuItem(const TscMenuLook& Look, TMenuItem* Item, TCanvas& Canvas, TRect Rect,
                      bool Selected, TImageList* Images);
// Sets the measure and draw events of the item and all its sub-items.
void HookMenuItems(TMenuItem* Item, const TMenuMeasureItemEvent& Measure,
                   const TMenuDrawItemEvent& Draw);
// Gives the font the desktop's menu font in the menu-text colour.
void SetSystemMenuFont(TFont& Font);
// A flat frame round a menu window's rectangle (screen coordinates): the
// frame colour outside, white inside, and the edge colour along the bottom
// and right.
void DrawFlatMenuFrame(HWND MenuWindow, TColor FrameColor, TColor EdgeColor);

class TscPopupMenu : public TPopupMenu {
 public:
  explicit TscPopupMenu(TComponent* AOwner);
  ~TscPopupMenu() override;

  TscMenuLook& Look() { return look_; }
  const TscMenuLook& Look() const { return look_; }
  bool OwnerDraw() const { return true; }
  void SetOwnerDraw(bool) {}
  TscUIStyle UIStyle() const { return look_.UIStyle; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return look_.FileTheme; }
  void SetFileTheme(TscFileTheme* Value);
  int MenuItemHeight() const { return look_.MenuItemHeight; }
  // Ignored in the MacOS look.
  void SetMenuItemHeight(int Value);
  int SeparatorHeight() const { return look_.SeparatorHeight; }
  void SetSeparatorHeight(int Value);

  // Hooks every item (also items added later, at Popup).
  void HookItems();
  void Popup(int X, int Y) override;

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TscMenuLook look_;
};

class TscMainMenu : public TMainMenu {
 public:
  explicit TscMainMenu(TComponent* AOwner);
  ~TscMainMenu() override;

  TscMenuLook& Look() { return look_; }
  const TscMenuLook& Look() const { return look_; }
  bool OwnerDraw() const { return true; }
  void SetOwnerDraw(bool) {}
  TscUIStyle UIStyle() const { return look_.UIStyle; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return look_.FileTheme; }
  void SetFileTheme(TscFileTheme* Value);
  int MenuItemHeight() const { return look_.MenuItemHeight; }
  void SetMenuItemHeight(int Value) { look_.MenuItemHeight = Value; }
  int SeparatorHeight() const { return look_.SeparatorHeight; }
  void SetSeparatorHeight(int Value);
  bool UseSystemFont() const { return look_.UseSystemFont; }
  void SetUseSystemFont(bool Value);
  // The user's image list; null while the menu uses its own check marks.
  TImageList* UserImages() const { return userImages_; }
  void SetUserImages(TImageList* Value);

  // The skinned form that shows this menu in its bar (set by the form).
  TscForm* SkinForm() const { return skinForm_; }
  void SetSkinForm(TscForm* Value) { skinForm_ = Value; }

  void HookItems();
  void MenuChanged() override;

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TscMenuLook look_;
  TImageList* userImages_ = nullptr;
  TscForm* skinForm_ = nullptr;
  bool hooking_ = false;
};
