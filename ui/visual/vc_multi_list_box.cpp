// The multi-column list box: columns, sorting, painting, layout and the
// column widths in an ini file.
#include "ui/visual/vc_multi_list_box.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/canvas.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_string_utils.h"

// Hands the line to OnOwnerDraw, which the box's constructor points at DrawLine. Once the box's
// destructor has cleared the handler, the inherited list drawing takes over.
void TVcMyListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (OnOwnerDraw) OnOwnerDraw(this, Index, Rect, State);
  else TVcExtListBox::DrawItem(Index, Rect, State);
}

// The header and the list are owned and parented by the box, and their events are wired to lambdas
// that capture it. The click and track lambdas look up the box's own handler when the event fires,
// so one assigned later is still called.
TVcListBox::TVcListBox(TComponent* AOwner) : TVcCustomScrollBox(AOwner) {
  TControlStyle s = ControlStyle();
  s.Exclude(csAcceptsControls);
  s.Exclude(csSetCaption);
  SetControlStyle(s);
  header_ = new TVcHeaderControl(this);
  header_->SetParent(this);
  header_->SetTabStop(false);
  header_->SetAlign(alTop);
  header_->SetHeight(25);
  header_->AddSection("", 50);
  header_->OnSectionResize = [this](THeaderControl*, THeaderSection* sec) { SectionResized(sec); };
  header_->OnSectionClick = [this](THeaderControl* h, THeaderSection* sec) {
    if (OnHeaderSectionClick) OnHeaderSectionClick(h, sec);
  };
  header_->OnSectionTrack = [this](THeaderControl* h, THeaderSection* sec, int width,
                                   TSectionTrackState state) {
    if (OnHeaderSectionTrack) OnHeaderSectionTrack(h, sec, width, state);
  };
  list_ = new TVcMyListBox(this);
  list_->SetBorderStyle(bsNone);
  list_->SetParent(this);
  list_->SetColor(clWindow);
  list_->OnOwnerDraw = [this](TWinControl*, int i, TRect r, TOwnerDrawState st) { DrawLine(i, r, st); };
  list_->SetAlign(alClient);
  // Focus belongs to the inner list, where SetFocus sends it, so the box itself is no tab stop.
  SetTabStop(false);
  SetBounds(Left(), Top(), 100, 100);
}

TVcListBox::~TVcListBox() {
  // A box destroyed while still loading has not reached Loaded, where stored widths are read;
  // saving now could replace them with the initial ones.
  if (!ComponentState().Contains(csLoading)) {
    try {
      SaveToIni();
    } catch (...) {
      // Column widths that cannot be written are not worth a failed close.
    }
  }
  // The owned children are freed by the base destructor, after this body. Their events are cut
  // first so that a late one cannot run a lambda on a partly destroyed box.
  list_->OnOwnerDraw = nullptr;
  header_->OnSectionResize = nullptr;
  header_->OnSectionClick = nullptr;
  header_->OnSectionTrack = nullptr;
  header_->OnDrawSection = nullptr;
}

// ---- columns ----

std::string TVcListBox::GetColumnText(int Index, int Column) const {
  // The line is read before Column is tested, so a bad Index raises even when Column is negative;
  // a negative Column alone gives "".
  const std::string line = list_->Items()->Strings(Index);
  if (Column < 0) return std::string();
  return GetToken(line, delimiter_, Column);
}

int TVcListBox::GetIntByIndex(int Index) const {
  switch (Index) {
    case 0: return header_->Height();
    case 1: return list_->ItemIndex();
    case 2: return list_->TopIndex();
    case 3: return list_->SelCount();
    case 4: return list_->ItemHeight();
    case 5: return header_->SectionCount();
    default: return 0;
  }
}

void TVcListBox::SetIntByIndex(int Index, int Value) {
  switch (Index) {
    case 0: SetHeaderHeight(Value); break;
    case 1: list_->SetItemIndex(Value); break;
    case 2: list_->SetTopIndex(Value); break;
    case 4: list_->SetItemHeight(Value); break;
    default: break;
  }
}

void TVcListBox::RefreshList() {
  ++refreshCount_;
  list_->Invalidate();
}

void TVcListBox::SetColorByIndex(int Index, TColor Value) {
  // Storing an equal colour neither repaints the list nor raises the refresh count.
  auto store = [&](TColor& field) {
    if (field == Value) return;
    field = Value;
    RefreshList();
  };
  switch (Index) {
    case 0:
      if (list_->Color() != Value) {
        list_->SetColor(Value);
        RefreshList();
      }
      break;
    case 1: store(selectedColor_); break;
    case 2: store(gridHorzColor_); break;
    case 3: store(gridVertColor_); break;
    case 4: store(selectedFontColor_); break;
    case 5: store(altLineColor_); break;
    case 6: store(altFontColor_); break;
    case 7:
    case 8:
      if ((Index == 7 ? list_->BevelFocusShadowColor() : list_->BevelFocusLightColor()) != Value) {
        // Index 7 becomes 0 for the shadow colour, and 8 becomes 1 for the light one.
        list_->SetBevelFocusColor(Index - 7, Value);
        RefreshList();
      }
      break;
    default: RefreshList();
  }
}

TColor TVcListBox::GetColorByIndex(int Index) const {
  switch (Index) {
    case 0: return list_->Color();
    case 1: return selectedColor_;
    case 2: return gridHorzColor_;
    case 3: return gridVertColor_;
    case 4: return selectedFontColor_;
    case 5: return altLineColor_;
    case 6: return altFontColor_;
    case 7: return list_->BevelFocusShadowColor();
    case 8: return list_->BevelFocusLightColor();
    default: return 0xFFFFFF;
  }
}

// ---- sorting ----

int TVcListBox::Compare(const std::string& Line, const std::string& Pivot,
                        const std::vector<int>& Columns) const {
  // A handler replaces the column comparison altogether, so Columns is ignored. QuickSort looks
  // just at the sign, and a handler that leaves the result alone reports the lines as equal.
  if (OnSSCompareItem) {
    int result = 0;
    OnSSCompareItem(const_cast<TVcListBox*>(this), Line, Pivot, result);
    return result;
  }
  for (int column : Columns) {
    if (column < 0) continue;
    const std::string a = GetToken(Line, delimiter_, column), b = GetToken(Pivot, delimiter_, column);
    // The comparison is by character, not by number: "10" sorts before "9" because '1' is less
    // than '9'. The first differing column decides; later ones matter when the earlier ones are
    // equal.
    const int c = a.compare(b);
    if (c != 0) return c > 0 ? 1 : -1;
  }
  return 0;
}

void TVcListBox::QuickSort(int Low, int High, const std::vector<int>& Columns) {
  TStrings* items = list_->Items();
  int i = Low, j = High;
  // The pivot is kept as a copy because an exchange can move the pivot item to another index
  // during the pass.
  const std::string pivot = items->Strings((Low + High) / 2);
  do {
    while (Compare(items->Strings(i), pivot, Columns) < 0) ++i;
    while (Compare(items->Strings(j), pivot, Columns) > 0) --j;
    if (i <= j) {
      if (i != j) items->Exchange(i, j);
      ++i;
      --j;
    }
  } while (i <= j);
  if (Low < j) QuickSort(Low, j, Columns);
  if (i < High) QuickSort(i, High, Columns);
}

void TVcListBox::SortByColumns(const std::vector<int>& Columns) {
  TStrings* items = list_->Items();
  // With no items the call would be QuickSort(0, -1), which reads item 0 as its pivot and raises.
  if (items->Count() == 0) return;
  items->BeginUpdate();
  try {
    QuickSort(0, items->Count() - 1, Columns);
  } catch (...) {
    // A compare handler may throw in the middle of the sort. The update lock must still be
    // released; the items may then be partly sorted, but none is lost, since they are only
    // exchanged.
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
}

// ---- setters ----

void TVcListBox::SetDelimiter(char Value) {
  if (delimiter_ == Value) return;
  delimiter_ = Value;
  RefreshList();
}

void TVcListBox::SetGridLines(TVcLBGridLines Value) {
  if (gridLines_ == Value) return;
  gridLines_ = Value;
  RefreshList();
}

void TVcListBox::SetColumnOptions(TVcLabelOptions Value) {
  if (columnOptions_ == Value) return;
  columnOptions_ = Value;
  RefreshList();
}

void TVcListBox::SetAlternateColors(bool Value) {
  alternateColors_ = Value;
  // While loading or hidden, the flag is stored without a repaint, and the next paint picks it up
  // in DrawLine.
  if (Visible() && !ComponentState().Contains(csLoading)) RefreshList();
}

void TVcListBox::SetStyle(TVcListBoxStyle Value) {
  if (style_ == Value) return;
  style_ = Value;
  // Item heights are asked for in the two styles where they may vary, and virtual mode is on for
  // the two virtual styles; vlbVirtualOwnerDraw needs both.
  list_->SetMeasureItemEvent(Value == vlbOwnerDrawVariable || Value == vlbVirtualOwnerDraw);
  list_->SetVirtualMode(Value == vlbVirtual || Value == vlbVirtualOwnerDraw);
}

void TVcListBox::SetIniLink(TVcIniCtrl* Value) {
  iniLink_ = Value;
  // Asks the ini control to announce its destruction, so that Notification can clear the pointer
  // before it dangles.
  if (Value) Value->FreeNotification(this);
}

void TVcListBox::SetListHint(const std::string& Value) {
  SetHint(Value);
  list_->SetHint(Value);
  header_->SetHint(Value);
}

void TVcListBox::SetListShowHint(bool Value) {
  SetShowHint(Value);
  list_->SetShowHint(Value);
  header_->SetShowHint(Value);
}

void TVcListBox::SetHeaderVisible(bool Value) {
  if (header_->Visible() == Value) return;
  header_->SetVisible(Value);
  // The list starts below a visible header, so showing or hiding the header moves it.
  Realign();
}

void TVcListBox::SetHeaderHeight(int Value) {
  if (header_->Height() == Value) return;
  header_->SetHeight(Value);
  Realign();
}

void TVcListBox::SetEnabled(bool Value) {
  // The list's state is the one compared, because SetAllowResize can switch the header's on its
  // own. A real change here overwrites that header setting too.
  if (list_->Enabled() == Value) return;
  list_->SetEnabled(Value);
  header_->SetEnabled(Value);
  TVcCustomScrollBox::SetEnabled(Value);
}

// ---- column widths ----

std::string TVcListBox::ColumnWidthsText() const {
  std::string text;
  for (int i = 0; i < header_->SectionCount(); ++i) {
    if (i) text += ',';
    text += std::to_string(header_->Sections(i)->Width());
  }
  return text;
}

void TVcListBox::ApplyColumnWidths(const std::string& Text) {
  TStringList parts;
  SplitToList(Text, ',', &parts);
  for (int i = 0; i < parts.Count(); ++i) {
    // The number is parsed before a section is added for it. Text that is no number therefore
    // stops the loop with the earlier widths already applied.
    const int width = StrToInt(parts.Strings(i));
    // With two sections, "113,210,65" sets the first two to 113 and 210, then adds "S. 3" with
    // width 65. Sections beyond the last number keep their widths.
    if (header_->SectionCount() < i + 1) header_->AddSection("S. " + std::to_string(i + 1));
    header_->Sections(i)->SetWidth(width);
  }
}

TVcIniCtrl* TVcListBox::ChosenIni() const {
  // A missing link does not fall back to the global control: ioUseLink without one gives null, as
  // does ioNone.
  if (IniUse == ioUseLink && iniLink_) return iniLink_;
  if (IniUse == ioUseGlobal) return VcApplication()->IniCtrl();
  return nullptr;
}

void TVcListBox::LoadFromIni() {
  TVcIniCtrl* ini = ChosenIni();
  if (ini) {
    const std::string value = ini->ReadString(Section, IniKey, "");
    // A missing or empty value leaves the present widths alone.
    if (!value.empty()) ApplyColumnWidths(value);
  }
  // The handler runs even when no ini control was chosen, so it must expect a null pointer. The
  // same holds for OnIniWriteData.
  if (OnIniReadData) OnIniReadData(this, ini, Section);
}

void TVcListBox::SaveToIni() {
  TVcIniCtrl* ini = ChosenIni();
  if (ini) {
    const std::string text = ColumnWidthsText();
    // Without sections the key is deleted, so that old widths are not read back next time.
    if (!text.empty()) ini->WriteString(Section, IniKey, text);
    else ini->DeleteKey(Section, IniKey);
  }
  if (OnIniWriteData) OnIniWriteData(this, ini, Section);
}

void TVcListBox::Loaded() {
  TVcCustomScrollBox::Loaded();
  // The order matters: AutoWidth adds up the widths just read, and Realign then lays out the
  // children with the virtual width it found.
  LoadFromIni();
  AutoWidth();
  Realign();
}

void TVcListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TVcCustomScrollBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == iniLink_) iniLink_ = nullptr;
  // In link mode the first ini control announced is adopted when none is linked yet; an existing
  // link is kept.
  if (Operation == opInsert && IniUse == ioUseLink && !iniLink_)
    if (auto* ini = dynamic_cast<TVcIniCtrl*>(AComponent)) SetIniLink(ini);
}

// ---- layout ----

void TVcListBox::AlignControls(TControl* AControl, TRect& Rect) {
  const TComponentState s = ComponentState();
  if (s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDestroying) || aligning_) {
    TVcCustomScrollBox::AlignControls(AControl, Rect);
    return;
  }
  TVcCustomScrollBox::AlignControls(AControl, Rect);
  // Setting the range, alignment or bounds below can ask for another alignment. The flag sends
  // such a nested call to the inherited code alone, which stops the recursion.
  aligning_ = true;
  if (virtualWidth_ <= 0) {
    SetRange(SB_HORZ, 0);
  } else {
    SetRange(SB_HORZ, virtualWidth_);
    // An aligned child would be forced back to the client width, so both lose their alignment
    // before explicit bounds are set. AutoWidth stores a virtual width without doing this itself.
    if (list_->Align() == alClient) list_->SetAlign(alNone);
    if (header_->Align() != alNone) header_->SetAlign(alNone);
    // Scrolling shifts header and list together: at position 40 with a virtual width of 300, both
    // run from -40 to 260. The list fills the height below a visible header, never less than 0.
    const int left = -Position(SB_HORZ);
    int top = 0;
    if (header_->Visible()) {
      header_->SetBounds(left, 0, virtualWidth_, header_->Height());
      top = header_->Height();
    }
    list_->SetBounds(left, top, virtualWidth_, std::max(0, ClientHeight() - top));
  }
  aligning_ = false;
}

void TVcListBox::SetVirtualWidth(int Value) {
  if (Value < 0 || Value == virtualWidth_) return;
  virtualWidth_ = Value;
  // In auto mode the sections have the last word: a request for 500 with sections adding up to 300
  // and a client width of 200 ends as 300. If the sections fit, it ends as 0 and the branch below
  // restores the alignments.
  if (virtualAutoWidth_) AutoWidth();
  if (virtualWidth_ != 0) {
    SetRange(SB_HORZ, virtualWidth_);
    SetPosition(SB_HORZ, 0);
    list_->SetAlign(alNone);
    header_->SetAlign(alNone);
  } else {
    list_->SetAlign(alClient);
    list_->Invalidate();
    header_->SetAlign(alTop);
  }
  Realign();
}

void TVcListBox::SetVirtualAutoWidth(bool Value) {
  virtualAutoWidth_ = Value;
  if (Value) AutoWidth();
}

void TVcListBox::AutoWidth() {
  if (!virtualAutoWidth_) return;
  int sum = 0;
  for (int i = 0; i < header_->SectionCount(); ++i) sum += header_->Sections(i)->Width();
  // Sections that add up to exactly the client width still fit and need no scrolling. Growing just
  // stores the sum, leaving the layout to AlignControls; going back to 0 takes the setter, which
  // restores alClient and alTop.
  if (ClientWidth() < sum) {
    virtualWidth_ = sum;
  } else if (virtualWidth_ != 0) {
    virtualAutoWidth_ = false;  // the setter would ask for the auto width again
    SetVirtualWidth(0);
    virtualAutoWidth_ = true;
  }
}

// Width, layout and repaint are settled before the events fire, so handlers see the final state.
void TVcListBox::SectionResized(THeaderSection* Section) {
  AutoWidth();
  Realign();
  RefreshList();
  if (OnHeaderSized) OnHeaderSized(header_, Section->Index(), Section->Width());
  if (OnHeaderSectionResize) OnHeaderSectionResize(header_, Section);
}

void TVcListBox::Resize() {
  TVcCustomScrollBox::Resize();
  const TComponentState s = ComponentState();
  if (s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDestroying)) return;
  Realign();
  list_->Invalidate();
}

void TVcListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Reports the background as erased without painting it, since the header and the list cover
      // the box. With vertical grid lines the list is repainted too.
      Message.Result = 1;
      if (gridLines_ == glVertical || gridLines_ == glBoth)
        if (list_->HandleAllocated()) list_->Invalidate();
      return;
    case CM_VCTRANSPARENTCHANGED:
      // Sent by SetTransparent in the base class after the new value is stored; the list has to
      // follow because it fills the visible area.
      list_->SetTransparent(Transparent());
      return;
    default:
      TVcCustomScrollBox::WndProc(Message);
  }
}

// ---- painting ----

void TVcListBox::DrawLine(int Index, TRect Rect, TOwnerDrawState State) {
  const TComponentState s = ComponentState();
  if (s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDestroying)) return;
  // In the owner-draw and virtual styles a handler takes over the whole line. Without one, the
  // painting below serves these styles as well.
  if (style_ != vlbStandard && OnDrawItem) {
    OnDrawItem(list_, Index, Rect, State);
    return;
  }
  TCanvas& c = *list_->Canvas();
  TColor back;
  TFont font = list_->GetFont();
  if (State.Contains(odSelected)) {
    back = selectedColor_;
    font.SetColor(selectedFontColor_);
    font.SetStyle(SelectedFontStyle);
  } else {
    if (alternateColors_ && Index >= 0 && Index % 2 == 1) {
      back = altLineColor_;
      font.SetColor(altFontColor_);
    } else {
      back = list_->Color();
    }
    if (State.Contains(odDisabled)) font.SetColor(clInactiveCaption);
  }
  // The handler gets the chosen colour and a copy of the list's font by reference, so its changes
  // affect this line alone. It must run before both are put to use.
  if (OnGetLineSettings) OnGetLineSettings(this, Index, State, back, font);
  c.SetFont(font);
  if (!Transparent()) {
    c.GetBrush().SetStyle(bsSolid);
    c.GetBrush().SetColor(back);
    c.FillRect(Rect);
  }
  // Text is drawn with a clear brush so that it does not cover the background, or what
  // OnPrepareDrawItem paints next.
  c.GetBrush().SetStyle(bsClear);
  if (OnPrepareDrawItem) OnPrepareDrawItem(list_, Index, Rect, State);
  unsigned flags = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | LabelTextFlags(columnOptions_);
  if (Index < 0 || Index >= list_->Count()) return;
  const std::string line = list_->Items()->Strings(Index);
  // A blank line ends here, with its background but neither text nor grid lines.
  if (IsBlank(line)) return;
  const int sections = header_->SectionCount();
  const int clientWidth = list_->ClientWidth();
  if (sections > 0) {
    TStringList columns;
    SplitToList(line, delimiter_, &columns);
    int left = Rect.Left;
    for (int i = 0; i < columns.Count() && i < sections; ++i) {
      THeaderSection* sec = header_->Sections(i);
      // The right edge is cut at the list's client width. With sections of 50, 60 and 40 and a
      // client width of 100, the texts get 1..49 and 51..99; the third would start at 101 and end
      // at 99, so it is skipped.
      const int right = std::min(left + sec->Width() - 1, clientWidth - 1);
      const unsigned align = sec->Alignment() == taCenter ? DT_CENTER
                             : sec->Alignment() == taRightJustify ? DT_RIGHT : DT_LEFT;
      TRect r{left + 1, Rect.Top, right, Rect.Bottom};
      if (r.Right > r.Left) c.DrawText(columns.Strings(i), r, flags | align);
      left = right + 1;
    }
  } else {
    TRect r{Rect.Left + 2, Rect.Top, Rect.Right, Rect.Bottom};
    c.DrawText(line, r, flags);
  }
  if ((gridLines_ == glVertical || gridLines_ == glBoth) && sections > 0) {
    c.GetPen().SetStyle(GridVertStyle);
    c.GetPen().SetColor(gridVertColor_);
    c.GetPen().SetWidth(1);
    int x = Rect.Left;
    for (int i = 0; i < sections; ++i) {
      x += header_->Sections(i)->Width();
      // A line within one pixel of the box's right client edge is left out. Otherwise it is drawn
      // on the section's last pixel, at x = 49 for a first section of 50.
      if (std::abs(x - ClientWidth()) <= 1) continue;
      c.MoveTo(x - 1, Rect.Top);
      c.LineTo(x - 1, Rect.Bottom);
    }
  }
  if (gridLines_ == glHorizontal || gridLines_ == glBoth) {
    c.GetPen().SetStyle(GridHorzStyle);
    c.GetPen().SetColor(gridHorzColor_);
    c.GetPen().SetWidth(1);
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
  }
}
