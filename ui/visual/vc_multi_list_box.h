#pragma once
// `TVcListBox`: text lines shown as columns under a header. Every item is
// one string whose columns are separated by Delimiter; the header's
// sections give the columns' widths and alignment; lines can have grid
// lines and alternating colours; SortByColumns sorts the items by any
// sequence of columns; the column widths can be kept in an ini file
// (section "Common", ident "ListBoxData" by default, as "113,210,65").
// It is a scroll box holding a `TVcHeaderControl` at the top and a
// `TVcMyListBox` below it, whose lines it paints itself; most properties
// are forwarded to one of the two.
//
// Errors: GetColumnText of an item outside the list raises "List index
// out of bounds (%d)"; column widths that are not numbers raise "'%s' is
// not a valid integer value". A missing ini control only skips reading or
// writing.
//
// Thread rule: user-interface thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/header_control.h"
#include "ui/visual/ini_ctrl.h"
#include "ui/visual/vc_label.h"
#include "ui/visual/vc_list_box.h"
#include "ui/visual/vc_scroll_box.h"

enum TVcLBGridLines { glNone, glHorizontal, glVertical, glBoth };
enum TVcListBoxStyle { vlbStandard, vlbOwnerDrawFixed, vlbOwnerDrawVariable, vlbVirtual, vlbVirtualOwnerDraw };

class TVcListBox;

using TVcIniCtrlEvent = std::function<void(TObject* Sender, TVcIniCtrl* aIniCtrl, const std::string& Section)>;
using TVcLBGetLineSettingsEvent = std::function<void(TObject* Sender, int Index, TOwnerDrawState State,
                                                     TColor& bColor, TFont& aFont)>;
using TVcLBCompareItemEvent =
    std::function<void(TObject* Sender, const std::string& s1, const std::string& s2, int& result)>;
using TVcSectionSizedEvent = std::function<void(TObject* Sender, int Section, int Width)>;

class TVcHeaderControl : public THeaderControl {
 public:
  using THeaderControl::THeaderControl;
};

// The list inside: its lines are painted by the box.
class TVcMyListBox : public TVcExtListBox {
 public:
  explicit TVcMyListBox(TComponent* AOwner) : TVcExtListBox(AOwner) {}
  // Paints a whole line instead of the list's own drawing.
  TDrawItemEvent OnOwnerDraw;

 protected:
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
};

class TVcListBox : public TVcCustomScrollBox {
 public:
  explicit TVcListBox(TComponent* AOwner);
  ~TVcListBox() override;

  TVcHeaderControl* Header() const { return header_; }
  TVcMyListBox* List() const { return list_; }

  // What the program calls.
  TStrings* GetItems() const { return list_->Items(); }
  void Clear() { list_->Clear(); }
  std::string GetColumnText(int Index, int Column) const;
  // 0 HeaderHeight, 1 ItemIndex, 2 TopIndex, 3 SelCount, 4 ItemHeight,
  // 5 the number of sections; others 0.
  int GetIntByIndex(int Index) const;
  // 0 HeaderHeight, 1 ItemIndex, 2 TopIndex, 4 ItemHeight; others nothing.
  void SetIntByIndex(int Index, int Value);
  // 0 Color, 1 SelectedColor, 2 GridHorzColor, 3 GridVertColor,
  // 4 SelectedFontColor, 5 AltLineColor, 6 AltFontColor,
  // 7 BevelFocusShadowColor, 8 BevelFocusLightColor; any other index only
  // refreshes the list.
  void SetColorByIndex(int Index, TColor Value);
  TColor GetColorByIndex(int Index) const;
  // Sorts the items by the columns in order (ordinal comparison; the
  // quicksort is not stable).
  void SortByColumns(const std::vector<int>& Columns);

  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char Value);
  TVcLBGridLines GridLines() const { return gridLines_; }
  void SetGridLines(TVcLBGridLines Value);
  TPenStyle GridHorzStyle = psSolid;
  TPenStyle GridVertStyle = psSolid;
  TFontStyles SelectedFontStyle = 0;
  bool AlternateColors() const { return alternateColors_; }
  void SetAlternateColors(bool Value);
  TVcLabelOptions ColumnOptions() const { return columnOptions_; }
  void SetColumnOptions(TVcLabelOptions Value);
  int VirtualWidth() const { return virtualWidth_; }
  void SetVirtualWidth(int Value);
  bool VirtualAutoWidth() const { return virtualAutoWidth_; }
  void SetVirtualAutoWidth(bool Value);
  TVcListBoxStyle Style() const { return style_; }
  void SetStyle(TVcListBoxStyle Value);

  TVcIniCtrl* IniLink() const { return iniLink_; }
  void SetIniLink(TVcIniCtrl* Value);
  TVcIniUse IniUse = ioNone;
  std::string Section = "Common";
  std::string IniKey = "ListBoxData";
  TVcIniCtrlEvent OnIniReadData;
  TVcIniCtrlEvent OnIniWriteData;
  TVcLBGetLineSettingsEvent OnGetLineSettings;
  TDrawItemEvent OnDrawItem;
  TDrawItemEvent OnPrepareDrawItem;
  TVcSectionSizedEvent OnHeaderSized;
  TSectionNotifyEvent OnHeaderSectionResize;
  TVcLBCompareItemEvent OnSSCompareItem;

  bool HeaderVisible() const { return header_->Visible(); }
  void SetHeaderVisible(bool Value);
  bool AllowResize() const { return header_->Enabled(); }
  void SetAllowResize(bool Value) { header_->SetEnabled(Value); }
  int HeaderHeight() const { return header_->Height(); }
  void SetHeaderHeight(int Value);
  bool HeaderFlat() const { return header_->Style() == hsFlat; }
  void SetHeaderFlat(bool Value) { header_->SetStyle(Value ? hsFlat : hsButtons); }
  bool HeaderHotTrack() const { return header_->HotTrack(); }
  void SetHeaderHotTrack(bool Value) { header_->SetHotTrack(Value); }
  // The header's font and sections; the setters copy.
  TFont* HeaderFont() const { return header_->Font(); }
  void SetHeaderFont(const TFont& Value) { header_->SetFont(Value); }
  int HeaderSectionCount() const { return header_->SectionCount(); }
  THeaderSection* HeaderSections(int Index) const { return header_->Sections(Index); }
  void SetHeaderSections(const THeaderControl& Source) { header_->AssignSections(Source); }
  // The header's events, told with the header as the control. Drawing
  // is the header's own handler (the header draws a section itself only
  // without one).
  const TDrawSectionEvent& OnHeaderDrawSection() const { return header_->OnDrawSection; }
  void SetOnHeaderDrawSection(TDrawSectionEvent Value) { header_->OnDrawSection = std::move(Value); }
  TSectionNotifyEvent OnHeaderSectionClick;
  TSectionTrackEvent OnHeaderSectionTrack;
  // The hint texts and their switch, set on the list and the header alike.
  void SetListHint(const std::string& Value);
  void SetListShowHint(bool Value);
  void SetEnabled(bool Value) override;
  bool Focused() const { return list_->Focused(); }
  void SetFocus() override { list_->SetFocus(); }

  // The section widths joined by "," ("" without sections).
  std::string ColumnWidthsText() const;
  // Section i takes the i-th number; missing sections are added with the
  // caption "S. %d".
  void ApplyColumnWidths(const std::string& Text);
  void LoadFromIni();
  void SaveToIni();
  // Times the list was refreshed by a setter.
  int RefreshCount() const { return refreshCount_; }

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Resize() override;
  void WndProc(TMessage& Message) override;
  // Paints one line of the list.
  virtual void DrawLine(int Index, TRect Rect, TOwnerDrawState State);

 private:
  void RefreshList();
  int Compare(const std::string& Line, const std::string& Pivot, const std::vector<int>& Columns) const;
  void QuickSort(int Low, int High, const std::vector<int>& Columns);
  void AutoWidth();
  void SectionResized(THeaderSection* Section);
  TVcIniCtrl* ChosenIni() const;

  TVcHeaderControl* header_;
  TVcMyListBox* list_;
  char delimiter_ = ';';
  TVcLBGridLines gridLines_ = glNone;
  TColor gridHorzColor_ = 0xC0C0C0, gridVertColor_ = 0xC0C0C0;
  TColor selectedColor_ = clHighlight, selectedFontColor_ = clHighlightText;
  bool alternateColors_ = false;
  TColor altLineColor_ = 0xC0C0C0, altFontColor_ = clWindowText;
  TVcLabelOptions columnOptions_;
  int virtualWidth_ = 0;
  bool virtualAutoWidth_ = false;
  TVcListBoxStyle style_ = vlbStandard;
  TVcIniCtrl* iniLink_ = nullptr;
  int refreshCount_ = 0;
  bool aligning_ = false;
};
