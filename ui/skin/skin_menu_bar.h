#pragma once
// `TscMenuBar`: the menu bar of a skinned form. The form has no native
// caption and no native menu bar, so it shows its main menu in a tool bar
// under the title bar, one flat button per top-level item; a button drops
// its item's submenu down, and the form draws the buttons in the colours
// of its look. User-interface thread only.

#include "platform/gui/tool_bar.h"
#include "ui/skin/theme.h"

class TscForm;
class TscFileTheme;
class TscMainMenu;

// Tag of a menu-bar button drawn highlighted by the last paint.
constexpr int kMenuBarHighlightTag = 888;

class TscMenuBar : public TToolBar {
 public:
  explicit TscMenuBar(TComponent* AOwner);
  TscForm* SkinForm() const { return skinForm_; }
  void SetSkinForm(TscForm* Value) { skinForm_ = Value; }
  // Whether a button of the bar is drawn highlighted.
  bool HasHighlightedButton() const;

 protected:
  void WndProc(TMessage& Message) override;

 private:
  TscForm* skinForm_ = nullptr;
};

// Draws a menu-bar button (`Hot`: under the pointer or dropped down) and
// the bar's background in a look: the look's or skin's selection colours,
// the bar's colours `From` to `To` (a gradient when they differ), and the
// font of `FontMenu` when that is given.
void DrawSkinMenuBarButton(TToolBar* Bar, TToolButton* Button, bool Hot, TscUIStyle Style,
                           TscFileTheme* Theme, TscMainMenu* FontMenu, TColor From, TColor To);
void DrawSkinMenuBarBackground(TToolBar* Bar, const TRect& Rect, TscUIStyle Style,
                               TscFileTheme* Theme, TColor From, TColor To, bool& DefaultDraw);
