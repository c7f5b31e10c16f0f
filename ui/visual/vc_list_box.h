#pragma once
// `TVcCustomListBox`: the set's list box: always owner-drawn, with its own
// selection, focus and grid-line colours, text drawn through the 3D-caption
// routines, a flat border, transparency over the parent's picture, item
// heights that follow multi-line text, and an in-place editor (a memo laid
// over an item) that edits, inserts and deletes items from the keyboard:
// Insert inserts before the current item (Ctrl+Insert after it; a sorted
// list appends), F2 edits the current item, Delete deletes the selection;
// in the editor Enter keeps the text, Escape drops an inserted item again,
// and leaving it closes it. `TVcExtListBox` publishes the editing
// properties.
//
// Thread rule: user-interface thread only. Only the platform's list errors
// ("List index out of bounds (%d)") are raised.

#include <algorithm>
#include <functional>
#include <string>

#include "platform/gui/hint_window.h"
#include "platform/gui/list_box.h"
#include "platform/gui/memo.h"
#include "ui/visual/vc_control_base.h"
#include "ui/visual/vc_gradient.h"

enum TVcListBoxEditOption { lboAllowDelete, lboAllowEdit, lboAllowInsert, lboNo3DFrame, lboSelectText };
using TVcListBoxEditOptions = TSet<TVcListBoxEditOption>;
enum TVcListBoxLargeTextOptions { lbltNone, lbltEndEllipsis, lbltPathEllipsis, lbltHorzScrollBar, lbltShowHint };

using TVcListBoxEditShowEvent = std::function<void(TObject* Sender, int Index, bool& Cancel)>;
using TVcListBoxEditMeasureEvent = std::function<void(TObject* Sender, int Index, int& Height)>;
using TVcListBoxEditChangeEvent = std::function<void(TObject* Sender, int Index)>;
// Virtual mode: the text and the object of an item, and the item whose
// text starts with `Data` (typed letters; -1: none).
using TVcLBGetDataEvent = std::function<void(TWinControl* Control, int Index, std::string& Data)>;
using TVcLBGetDataObjectEvent =
    std::function<void(TWinControl* Control, int Index, TObject*& DataObject)>;
using TVcLBFindDataEvent = std::function<int(TWinControl* Control, const std::string& FindString)>;

// The in-place editor.
class TVcCustomListBoxEdit : public TMemo {
 public:
  using TMemo::TMemo;
};

class TVcCustomListBox : public TCustomListBox, public IVcXPControl, public IVcBackground {
 public:
  explicit TVcCustomListBox(TComponent* AOwner);
  ~TVcCustomListBox() override;

  // IVcXPControl
  bool GetCtlXP() override { return ctlXP_; }
  void SetCtlXP(bool Value) override;
  bool XPCapable() override { return true; }
  // IVcBackground
  TBitmap* BackgroundBitmap() override { return ParentBackgroundBitmap(this); }
  bool HasBackground() override { return ParentHasBackground(this); }
  bool DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) override;
  bool IsBackgroundTransparent() override { return transparent_; }
  TPoint MapToBackground(TPoint P) override;
  HPALETTE BackgroundPalette() override { return ParentBackgroundPalette(this); }
  void UpdateBackground() override;
  TControl* BackgroundClient(int) override { return nullptr; }
  int BackgroundClientCount() override { return 0; }

  bool BeveledFocus() const { return beveledFocus_; }
  void SetBeveledFocus(bool Value);
  TColor BevelFocusShadowColor() const { return bevelShadow_; }
  TColor BevelFocusLightColor() const { return bevelLight_; }
  // Index 0 the shadow colour, 1 the light one.
  void SetBevelFocusColor(int Index, TColor Value);
  bool MeasureItemEvent() const { return measureItemEvent_; }
  void SetMeasureItemEvent(bool Value);
  TVc3DCaption& Font3D() { return font3D_; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  bool HideSelection() const { return hideSelection_; }
  // Cannot be switched on while MultiSelect is on.
  void SetHideSelection(bool Value);
  int Margin() const { return margin_; }
  void SetMargin(int Value);
  TColor HorzGridColor() const { return horzGridColor_; }
  void SetHorzGridColor(TColor Value);
  TPenStyle HorzGridStyle() const { return horzGridStyle_; }
  void SetHorzGridStyle(TPenStyle Value);
  bool HorzGridLine() const { return horzGridLine_; }
  void SetHorzGridLine(bool Value);
  bool VerticalScrollBar() const { return verticalScrollBar_; }
  void SetVerticalScrollBar(bool Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor Value);
  TColor DisabledColor() const { return disabledColor_; }
  void SetDisabledColor(TColor Value);
  TColor SelectedFontColor() const { return selectedFontColor_; }
  void SetSelectedFontColor(TColor Value);
  TFontStyles SelectedFontStyle() const { return selectedFontStyle_; }
  void SetSelectedFontStyle(TFontStyles Value);
  bool HideFocus() const { return hideFocus_; }
  void SetHideFocus(bool Value);
  TNotifyEvent OnSelect;

  // Virtual mode: the list holds Count items without texts; OnData gives
  // each item's text, OnDataObject its object, OnDataFind the item typed
  // letters choose. Items are not edited.
  bool VirtualMode() const { return virtualMode_; }
  void SetVirtualMode(bool Value);
  void SetCount(int Value) { Perform(LB_SETCOUNT, static_cast<WPARAM>(std::max(0, Value))); }
  // The item's object: OnDataObject in virtual mode, else the list's.
  TObject* ItemObject(int Index);
  TVcLBGetDataEvent OnData;
  TVcLBGetDataObjectEvent OnDataObject;
  TVcLBFindDataEvent OnDataFind;
  bool ItemAutoHeight() const { return itemAutoHeight_; }
  void SetItemAutoHeight(bool Value);
  TVcListBoxEditOptions EditOptions() const { return editOptions_; }
  void SetEditOptions(TVcListBoxEditOptions Value) { editOptions_ = Value; }
  TVcListBoxLargeTextOptions LargeTextOptions() const { return largeText_; }
  void SetLargeTextOptions(TVcListBoxLargeTextOptions Value);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool Value);
  TVcListBoxEditShowEvent OnEditShow;
  TVcListBoxEditMeasureEvent OnEditMeasure;
  TVcListBoxEditChangeEvent OnEditChange;
  TNotifyEvent OnEditHide;

  // The width the item's text takes, + 4.
  virtual int ItemWidth(int Index);
  virtual bool CanEdit() { return !virtualMode_; }
  virtual void GetItemText(int Index, std::string& Text);
  virtual void ThemeChanged() { RecreateWnd(); }
  virtual void DoSelect();
  virtual void ShowEditor(bool Insert, int Index);
  virtual void HideEditor();
  // With MultiSelect every selected item, else the current one (and the
  // item now at its place, or the new last one, becomes current).
  virtual void DeleteSelected();

  // The open editor (null when none) and the item it edits.
  TVcCustomListBoxEdit* Editor() const { return editor_; }
  int EditIndex() const { return editIndex_; }
  // The widest item seen (pixels), for the horizontal extent.
  int WidestWidth() const { return widest_; }
  // With lbltHorzScrollBar: how far the items are scrolled to the left.
  int HorzPosition() const { return horzPos_; }
  // With lbltShowHint: the hint of an item too long to show, or null.
  THintWindow* HintWindow() const { return hint_; }
  void HideHint();

 protected:
  void WndProc(TMessage& Message) override;
  void CreateWnd() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void MeasureItem(int Index, int& Height) override;
  void SelectionChanged() override;
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Shows, moves or hides the long-item hint for the mouse at a client
  // point.
  void UpdateHint(TPoint P);
  // The item's text, or OnDrawItem with the text rectangle.
  virtual void DrawItemText(int Index, TRect Rect, TOwnerDrawState State);
  void PaintBorder();
  bool TransparentOnBackground() { return HasBackground() && transparent_; }

 private:
  void UpdateStyle();
  void EditorKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void RecomputeWidest();
  bool HorzExtentMode() const { return largeText_ == lbltHorzScrollBar && !multiLine_; }
  // Shows the horizontal bar while the widest item is wider than the
  // client area and keeps the position within it.
  void UpdateHorzExtent();
  void ScrollHorz(int Position);

  bool ctlXP_ = true;
  bool beveledFocus_ = false;
  TColor bevelShadow_ = 0x808080, bevelLight_ = 0xFFFFFF;
  bool measureItemEvent_ = false;
  TVc3DCaption font3D_;
  bool transparent_ = false;
  bool hideSelection_ = false;
  int margin_ = 1;
  TColor horzGridColor_ = 0xC0C0C0;
  TPenStyle horzGridStyle_ = psSolid;
  bool horzGridLine_ = false;
  bool verticalScrollBar_ = true;
  bool flat_ = false;
  TColor selectedColor_ = clHighlight;
  TColor disabledColor_ = clWindow;
  TColor selectedFontColor_ = clHighlightText;
  TFontStyles selectedFontStyle_ = 0;
  bool hideFocus_ = false;
  bool virtualMode_ = false;
  bool itemAutoHeight_ = false;
  TVcListBoxEditOptions editOptions_;
  TVcListBoxLargeTextOptions largeText_ = lbltNone;
  bool multiLine_ = false;
  bool hot_ = false;
  int widest_ = 0;
  int horzPos_ = 0;
  TVcCustomListBoxEdit* editor_ = nullptr;
  int editIndex_ = -1;
  THintWindow* hint_ = nullptr;
  TPoint lastMouse_{-1, -1};
};

class TVcExtListBox : public TVcCustomListBox {
 public:
  using TVcCustomListBox::TVcCustomListBox;
};
