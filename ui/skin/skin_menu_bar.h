#pragma once
// `TscMenuBar`: the menu bar of a skinned form. The form has no native
// caption and no native menu bar, so it shows its main menu in a tool bar
// under the title bar, one flat button per top-level item; a button drops
// its item's submenu down, and the form draws the buttons in the colours
// of its look. User-interface thread only.

#include "platform/gui/tool_bar.h"

class TscForm;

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
