#pragma once
// The platform's data grid painted in the colours of a look: a flat
// one-pixel border, background, fixed-cell and title colours from the
// look, and selected and focused cells filled with colours of their own
// (the focused colour wins). User-interface thread only.

#include "platform/gui/db_grid.h"
#include "ui/skin/theme.h"

class TscFileTheme;
class TscScrollBar;

class TscDBGrid : public TDBGrid {
 public:
  explicit TscDBGrid(TComponent* AOwner);
  ~TscDBGrid() override;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  TColor FocusedColor() const { return focusedColor_; }
  void SetFocusedColor(TColor Value);
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor Value);
  // The grid's own colours under the names form descriptions give them:
  // the font's and the title font's colour, the fixed cells' and the
  // grid's colour.
  TColor FontColor() const { return GetFont().GetColor(); }
  void SetFontColor(TColor Value);
  TColor TitleFontColor() const { return GetTitleFont().GetColor(); }
  void SetTitleFontColor(TColor Value);
  TColor FixedBGColor() const { return FixedColor(); }
  void SetFixedBGColor(TColor Value) { SetFixedColor(Value); }
  TColor BGColor() const { return Color(); }
  void SetBGColor(TColor Value) { SetColor(Value); }

  // Skinned bars laid over the grid's own scroll bars and kept in step
  // with them; moving one scrolls the grid (the vertical one moves the
  // dataset to the record of its position).
  TscScrollBar* VScrollBar() const { return vBar_; }
  void SetVScrollBar(TscScrollBar* Value);
  TscScrollBar* HScrollBar() const { return hBar_; }
  void SetHScrollBar(TscScrollBar* Value);
  void UpdateScrollBars();
  void PlaceScrollBars();

  // The fill of a data cell in that state: SelectedColor when selected,
  // FocusedColor when focused (which wins over selected), else Color.
  TColor CellFillColor(TGridDrawState State) const;

 protected:
  void Paint() override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  // A selected data cell (the current one, focused or not): its text again
  // over SelectedColor (the platform's highlight gives way to the look's
  // colours), before the owner's drawing event.
  void DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                      TGridDrawState State) override;
  void WndProc(TMessage& Message) override;
  // The grid's own vertical bar changed with the dataset: the skinned bars
  // follow at once.
  void UpdateVertScrollBar() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void Attach(TscScrollBar*& Slot, TscScrollBar* Value, bool Vertical);
  void SyncBar(TscScrollBar* Bar, bool Vertical);
  void VScrollBarChanged();
  void HScrollBarChanged();

  TscScrollBar* vBar_ = nullptr;
  TscScrollBar* hBar_ = nullptr;
  bool leftDown_ = false;
  bool synchronising_ = false;
  bool applying_ = false;
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  TColor borderColor_ = clBlack;
  TColor focusedColor_ = clGreen;
  TColor selectedColor_ = clYellow;
};
