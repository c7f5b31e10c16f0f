#pragma once
// Menus: `TMenuItem` (a caption, "-" for a separator; checked, auto-check,
// radio groups, default, enabled, visible, a short-cut with its text, an
// image of the menu's image list, sub-items, owner drawing through
// OnMeasureItem and OnDrawItem, Click from code), `TMainMenu` (the bar of a
// form, drawn above its client area) and `TPopupMenu` (Popup at a screen
// point, or on a right click over a control whose PopupMenu it is).
//
// An open menu is a set of popup windows owned by the form, run by the
// window system's menu loop: the mouse highlights and opens, a click takes
// an item; the arrows move and open, Enter takes, Esc closes a level,
// letters take the item whose accelerator they are. The taken item is
// clicked once every menu window is gone, so its OnClick may show modal
// forms. The owner form hears WM_INITMENUPOPUP (wParam: the item whose
// sub-items open, LOWORD(lParam): its index, HIWORD(lParam): 1 for the
// system menu) before a menu opens.
//
// The system menu of a form (GetSystemMenu) holds the window commands
// (items with the SC_ numbers as their Command); EnableMenuItem greys
// them; Alt+Space opens it, and a chosen item is posted as WM_SYSCOMMAND.
//
// Thread rule: user-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/control.h"
#include "platform/gui/shortcut.h"

class TCanvas;
class TImageList;
class TForm;
class TMenu;

// "Ctrl+C", "Shift+Del", "Ctrl+Alt+F9", "" for none.
std::string ShortCutToText(TShortCut ShortCut);
// The other way round; scNone for text that is no short-cut.
TShortCut TextToShortCut(const std::string& Text);

// The font menus are drawn in.
TFont MenuFont();

using TMenuMeasureItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  // A separator line.
  bool IsLine() const { return caption_ == "-"; }
  bool Checked() const { return checked_; }
  // Checking a radio item unchecks the others of its group.
  void SetChecked(bool Value);
  // A click toggles Checked (a radio item: checks it).
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool Value) { autoCheck_ = Value; }
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool Value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int Value) { groupIndex_ = Value; }
  // Drawn in bold: what a double click would do.
  bool Default() const { return default_; }
  void SetDefault(bool Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& Value) { hint_ = Value; }
  // A number of its own (the window commands of a system menu: SC_).
  unsigned Command() const { return command_; }
  void SetCommand(unsigned Value) { command_ = Value; }

  // Sub-items.
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int Index) const;
  TMenuItem* Parent() const { return parent_; }
  // Adds an item (taken out of any other item first); the parent frees its
  // items unless their owner frees them first.
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Remove(TMenuItem* Item);
  // Frees the sub-item.
  void Delete(int Index);
  void Clear();
  int IndexOf(const TMenuItem* Item) const;
  // The sub-item of that caption (accelerator marks aside, any case).
  TMenuItem* Find(const std::string& ACaption) const;
  // The menu the item belongs to, or null.
  TMenu* GetParentMenu() const;

  // What choosing the item does: AutoCheck, then OnClick.
  virtual void Click();
  // Sizes and draws the item in a menu window: OnMeasureItem / OnDrawItem
  // when assigned, else the menu's look.
  virtual void MeasureItem(TCanvas& Canvas, int& Width, int& Height);
  virtual void DrawItem(TCanvas& Canvas, TRect Rect, bool Selected);

  TNotifyEvent OnClick;
  TMenuMeasureItemEvent OnMeasureItem;
  TMenuDrawItemEvent OnDrawItem;

 protected:
  // A change that the menu's windows (or a form's bar) show.
  void Changed();

 private:
  friend class TMenu;
  std::string caption_;
  bool checked_ = false;
  bool autoCheck_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  bool default_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  TShortCut shortCut_ = scNone;
  int imageIndex_ = -1;
  std::string hint_;
  unsigned command_ = 0;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on the root item of a menu
  std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;

  // The root item; the menu's items are its sub-items.
  TMenuItem* Items() const { return items_.get(); }
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value) { images_ = Value; }
  // Kept for form descriptions: items with drawing events draw themselves
  // either way.
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool Value) { ownerDraw_ = Value; }
  // Clicks the enabled item (at any depth, its parents enabled and
  // visible) that has the key as its short-cut; false when none has.
  bool IsShortCut(std::uint16_t Key, TShiftState Shift);
  // The item with that Command, or null.
  TMenuItem* FindItem(unsigned Command) const;
  // Raises OnClick of `Item` (a parent item about to show its sub-items),
  // when it belongs to this menu.
  bool DispatchPopup(TMenuItem* Item);
  // Something in the menu changed.
  virtual void MenuChanged();

 private:
  std::unique_ptr<TMenuItem> items_;
  TImageList* images_ = nullptr;
  bool ownerDraw_ = false;
};

// The bar of a form (TForm::SetMenu shows it).
class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  // The form that shows the menu as its bar, or null.
  TForm* Form() const { return form_; }
  void MenuChanged() override;

 private:
  friend class TForm;
  TForm* form_ = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner);

  // Opens the menu with its top left (or right, centre) at the screen
  // point and returns when it is closed (after the chosen item's click).
  virtual void Popup(int X, int Y);
  // The control it was opened for by a right click (or by code).
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* Value) { popupComponent_ = Value; }
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool Value) { autoPopup_ = Value; }
  TPopupAlignment Alignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment Value) { alignment_ = Value; }

  TNotifyEvent OnPopup;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TComponent* popupComponent_ = nullptr;
  bool autoPopup_ = true;
  TPopupAlignment alignment_ = paLeft;
};

// --- The system menu and menu states --------------------------------------------------

using HMENU = TMenuItem*;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr LRESULT HTMENU = 5;

// The system menu of a top-level window (made on first use, with Restore,
// Move, Size, Minimize, Maximize, a separator and Close); `Revert` puts
// the commands back as they were made. Null for a child window.
HMENU GetSystemMenu(HWND Wnd, bool Revert);
// Enables or greys an item (by its Command or its position); returns the
// previous state (MF_GRAYED or MF_ENABLED), -1 when there is no such item.
int EnableMenuItem(HMENU Menu, UINT IDEnableItem, UINT Enable);

// Opens `Items` as a menu at the screen point for `Owner` (the form that
// hears WM_INITMENUPOPUP; 0 for none) and returns the item chosen (not
// clicked), or null. `System` marks a system menu.
TMenuItem* TrackMenu(TMenuItem* Items, TPoint ScreenPt, HWND Owner, bool System = false);
