// The set's owner-drawn list box and its in-place editor.
#include "ui/visual/vc_list_box.h"

#include <algorithm>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/window_system.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_draw.h"

// Runs an owner-drawn list box, from item text and painting to sideways scrolling, long-item hints
// and an in-place editor. Text comes through GetItemText, from the list or, in virtual mode, from
// OnData, and feeds both measuring and drawing. WndProc watches the list messages so that widest_
// follows the items; UpdateHorzExtent and ScrollHorz turn it into the bar and horzPos_, by which
// Paint shifts the drawing. KeyDown opens the editor through ShowEditor, EditorKeyDown commits or
// cancels, and HideEditor closes it; editIndex_ ties these steps together and must stay set until
// HideEditor has reselected the item.
TVcCustomListBox::TVcCustomListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  font3D_.OnChange = [this](TObject*) { Invalidate(); };
  SetColor(clWindow);
  SetTabStop(true);
  SetStyle(lbOwnerDrawFixed);
}

// The handlers capture this. The editor is owned by the list and outlives this body, so its
// handlers are cleared first; otherwise losing the focus during teardown would call HideEditor on
// a partly destroyed list.
TVcCustomListBox::~TVcCustomListBox() {
  font3D_.OnChange = nullptr;
  if (editor_) {
    editor_->OnExit = nullptr;
    editor_->OnKeyDown = nullptr;
  }
}

void TVcCustomListBox::SetCtlXP(bool Value) {
  if (ctlXP_ == Value) return;
  ctlXP_ = Value;
  ThemeChanged();
}

bool TVcCustomListBox::DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) {
  if (TBitmap* b = BackgroundBitmap()) CopyFromBackground(Canvas, Rect, *b, MapToBackground(Offset));
  return true;
}

// Inside a border the client area starts further in than the control's corner, so the bevel extent
// is added on both axes; without it the picture would be shifted against the parent's.
TPoint TVcCustomListBox::MapToBackground(TPoint P) {
  if (!HasBackground()) return P;
  TPoint m = MapToParentBackground(this, P);
  if (BorderStyle() != bsNone) {
    const int e = BevelExtent(true, 1, false);
    m.X += e;
    m.Y += e;
  }
  return m;
}

// While loading or being destroyed the control is not in a state to paint, so the request is
// dropped.
void TVcCustomListBox::UpdateBackground() {
  const TComponentState s = ComponentState();
  if (!s.Contains(csLoading) && !s.Contains(csDestroying)) Repaint();
}

// ---- setters ----

void TVcCustomListBox::SetBeveledFocus(bool Value) {
  if (beveledFocus_ == Value) return;
  beveledFocus_ = Value;
  if (!ComponentState().Contains(csLoading) && Focused()) Invalidate();
}

// The colours show only in the bevelled focus frame, so a repaint is needed only while that frame
// is visible.
void TVcCustomListBox::SetBevelFocusColor(int Index, TColor Value) {
  TColor& field = Index == 0 ? bevelShadow_ : bevelLight_;
  if (field == Value) return;
  field = Value;
  if (beveledFocus_ && Focused()) Invalidate();
}

// Heights that differ per item need the variable style, whether they come from the text or from an
// event. The style takes effect when the window is created, so an existing window is recreated;
// during loading that is left out.
void TVcCustomListBox::UpdateStyle() {
  SetStyle(itemAutoHeight_ || measureItemEvent_ ? lbOwnerDrawVariable : lbOwnerDrawFixed);
  if (!ComponentState().Contains(csLoading) && HandleAllocated()) RecreateWnd();
}

void TVcCustomListBox::SetMeasureItemEvent(bool Value) {
  measureItemEvent_ = Value;
  UpdateStyle();
}

void TVcCustomListBox::SetItemAutoHeight(bool Value) {
  itemAutoHeight_ = Value;
  UpdateStyle();
}

void TVcCustomListBox::SetVirtualMode(bool Value) {
  virtualMode_ = Value;
  UpdateStyle();
}

// csOpaque promises that the control covers its whole area, which a transparent list does not, so
// the flag must change together with transparent_.
void TVcCustomListBox::SetTransparent(bool Value) {
  if (transparent_ == Value) return;
  transparent_ = Value;
  TControlStyle s = ControlStyle();
  if (Value) s.Exclude(csOpaque);
  else s.Include(csOpaque);
  SetControlStyle(s);
  if (HandleAllocated()) RecreateWnd();
}

// With MultiSelect on, a request for true is turned into false before the comparison, so the two
// are not switched on together here.
void TVcCustomListBox::SetHideSelection(bool Value) {
  const bool v = Value && !MultiSelect();
  if (v == hideSelection_) return;
  hideSelection_ = v;
  Invalidate();
}

void TVcCustomListBox::SetMargin(int Value) {
  margin_ = std::clamp(Value, 0, 255);
  Refresh();
}

// Writes the field and returns true only when the value differs, so a setter repaints or recreates
// the window only on a real change.
template <typename T>
static bool Store(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

void TVcCustomListBox::SetHorzGridColor(TColor Value) { if (Store(horzGridColor_, Value)) Invalidate(); }
void TVcCustomListBox::SetHorzGridStyle(TPenStyle Value) { if (Store(horzGridStyle_, Value)) Invalidate(); }
void TVcCustomListBox::SetHorzGridLine(bool Value) { if (Store(horzGridLine_, Value)) Invalidate(); }
void TVcCustomListBox::SetHideFocus(bool Value) { if (Store(hideFocus_, Value)) Invalidate(); }
void TVcCustomListBox::SetDisabledColor(TColor Value) { if (Store(disabledColor_, Value)) Invalidate(); }
void TVcCustomListBox::SetSelectedColor(TColor Value) { if (Store(selectedColor_, Value)) Invalidate(); }
void TVcCustomListBox::SetSelectedFontColor(TColor Value) { if (Store(selectedFontColor_, Value)) Invalidate(); }
void TVcCustomListBox::SetSelectedFontStyle(TFontStyles Value) { if (Store(selectedFontStyle_, Value)) Invalidate(); }

// Store must stand on the left of the &&: placed after HandleAllocated, the value would not be
// stored while there is no window yet.
void TVcCustomListBox::SetVerticalScrollBar(bool Value) {
  if (Store(verticalScrollBar_, Value) && HandleAllocated()) RecreateWnd();
}

void TVcCustomListBox::SetFlat(bool Value) {
  if (Store(flat_, Value) && HandleAllocated()) RecreateWnd();
}

// Wrapped text and the large-text modes exclude each other: switching one on resets the other here
// and in SetLargeTextOptions. Recreating the window runs UpdateHorzExtent through CreateWnd, which
// also returns a sideways scrolled list to position 0.
void TVcCustomListBox::SetMultiLine(bool Value) {
  if (!Store(multiLine_, Value)) return;
  if (Value) largeText_ = lbltNone;
  if (HandleAllocated()) RecreateWnd();
}

void TVcCustomListBox::SetLargeTextOptions(TVcListBoxLargeTextOptions Value) {
  if (!Store(largeText_, Value)) return;
  if (Value != lbltNone) multiLine_ = false;
  widest_ = 0;
  // Widths are measured before the window is recreated, because CreateWnd calls UpdateHorzExtent,
  // which reads widest_.
  if (Value == lbltHorzScrollBar) RecomputeWidest();
  if (HandleAllocated()) RecreateWnd();
}

// ---- items ----

int TVcCustomListBox::ItemWidth(int Index) {
  std::string text;
  GetItemText(Index, text);
  TBitmap scratch(1, 1);
  TCanvas& c = scratch.GetCanvas();
  c.SetFont(GetFont());
  TRect r{0, 0, 0, 0};
  MeasureCaption(c, text, &font3D_, r, -1, false, false);
  return r.Right + 4;
}

void TVcCustomListBox::GetItemText(int Index, std::string& Text) {
  if (virtualMode_) {
    // Cleared first, so that without an OnData handler the caller gets an empty text and not what
    // the string held before.
    Text.clear();
    if (OnData) OnData(this, Index, Text);
    return;
  }
  Text = Items()->Strings(Index);
}

TObject* TVcCustomListBox::ItemObject(int Index) {
  if (virtualMode_) {
    TObject* o = nullptr;
    if (OnDataObject) OnDataObject(this, Index, o);
    return o;
  }
  return Items()->Objects(Index);
}

// Must be called after any change of widest_ or of the client width. When the bar is not needed,
// the position goes back to 0, as the items would otherwise stay shifted with no bar to bring them
// back.
void TVcCustomListBox::UpdateHorzExtent() {
  if (!HandleAllocated()) return;
  const HWND h = Handle();
  const bool has = (GetWindowLongPtr(h, GWL_STYLE) & WS_HSCROLL) != 0;
  const bool need = HorzExtentMode() && widest_ > ClientWidth();
  if (need != has) ShowScrollBar(h, SB_HORZ, need);
  if (!need) {
    if (horzPos_ != 0) {
      horzPos_ = 0;
      Invalidate();
    }
    return;
  }
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // The range ends at widest_ - 1 and the page is the client width, so the largest position
  // matches the clamp in ScrollHorz. With 300 pixels of text in 200 of client the range is 0 to
  // 299, the page 200 and the last position 100.
  si.nMax = widest_ - 1;
  si.nPage = static_cast<UINT>(std::max(0, ClientWidth()));
  si.nPos = horzPos_;
  // The window system returns the position after fitting it to the new range; taking it over keeps
  // the drawing in step with the bar when the list has grown wider or the widest item is gone.
  const int pos = SetScrollInfo(h, SB_HORZ, si, true);
  if (pos != horzPos_) {
    horzPos_ = pos;
    Invalidate();
  }
}

// Callers may pass any position, since it is clamped here. If the items fit, the upper limit is 0.
void TVcCustomListBox::ScrollHorz(int Position) {
  const int p = std::clamp(Position, 0, std::max(0, widest_ - ClientWidth()));
  if (p == horzPos_) return;
  horzPos_ = p;
  if (HandleAllocated()) SetScrollPos(Handle(), SB_HORZ, p, true);
  Invalidate();
}

void TVcCustomListBox::CreateWnd() {
  TCustomListBox::CreateWnd();
  UpdateHorzExtent();
}

// Measures each item, and in virtual mode so asks OnData for every text; the cost grows with the
// count.
void TVcCustomListBox::RecomputeWidest() {
  widest_ = 0;
  for (int i = 0; i < Count(); ++i) widest_ = std::max(widest_, ItemWidth(i));
}

void TVcCustomListBox::DoSelect() {
  if (OnSelect) OnSelect(this);
}

void TVcCustomListBox::SelectionChanged() {
  TCustomListBox::SelectionChanged();
  DoSelect();
}

void TVcCustomListBox::DeleteSelected() {
  if (MultiSelect()) {
    Items()->BeginUpdate();
    // Runs from the end, since deleting an item moves down the indexes of those after it, which
    // would make a forward loop skip items.
    for (int i = Count() - 1; i >= 0; --i)
      if (Selected(i)) Items()->Delete(i);
    Items()->EndUpdate();
    return;
  }
  const int i = ItemIndex();
  if (i < 0) return;
  Items()->Delete(i);
  // The item that moved up becomes current. Deleting index 4 of five leaves four items, so min(4,
  // 3) selects index 3.
  if (Count() > 0) SetItemIndex(std::min(i, Count() - 1));
}

// ---- drawing ----

void TVcCustomListBox::Paint() {
  if (horzPos_ > 0) {
    // Scrolled sideways: the items are drawn moved left; what they leave
    // on the right is filled first.
    TCanvas& c = *Canvas();
    c.GetBrush().SetColor(Color());
    c.GetBrush().SetStyle(bsSolid);
    c.FillRect(ClientRect());
    // Moving the origin shifts the drawing of all items at once: at horzPos_ 40, what is drawn at
    // x 40 lands on the left edge. The origin is put back afterwards for later drawing on this
    // canvas.
    const TPoint org = c.GetViewportOrg();
    c.SetViewportOrg(org.X - horzPos_, org.Y);
    TCustomListBox::Paint();
    c.SetViewportOrg(org.X, org.Y);
  } else {
    TCustomListBox::Paint();
  }
  // With no items there is no last item to paint the picture down to the bottom, so the whole
  // client area is filled here.
  if (Count() == 0 && TransparentOnBackground()) DrawBackground(*Canvas(), ClientRect(), {0, 0});
}

void TVcCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas& c = *Canvas();
  bool hideFocusNow = hideFocus_;
  // clNone stands for no highlight from here on: it is used when the selection is hidden without
  // the focus and, below, when the list is disabled.
  TColor selColor = hideSelection_ && !Focused() ? clNone : selectedColor_;
  if (!Enabled()) {
    c.GetBrush().SetColor(disabledColor_);
    hideFocusNow = true;
    selColor = clNone;
  }
  // An empty list can still be asked to draw a focused item; index -1 then skips the text but
  // keeps the focus frame.
  if (Count() == 0) Index = -1;
  const bool selected = State.Contains(odSelected) && selColor != clNone;
  if (TransparentOnBackground()) {
    // The last item also paints the picture below itself, since WM_ERASEBKGND is suppressed for a
    // transparent list. With a client height of 200 and the item at 160 to 176, the picture covers
    // 160 to 200.
    if (Index == Count() - 1) {
      TRect below{Rect.Left, Rect.Top, Rect.Right, ClientHeight()};
      DrawBackground(c, below, below.TopLeft());
    } else if (!State.Contains(odSelected)) {
      DrawBackground(c, Rect, Rect.TopLeft());
    }
    if (selected) {
      c.GetBrush().SetColor(selColor);
      c.FillRect(Rect);
    }
    // A clear brush keeps the text output from filling its background over the picture or the
    // highlight.
    c.GetBrush().SetStyle(bsClear);
  } else {
    if (selected) c.GetBrush().SetColor(selColor);
    c.GetBrush().SetStyle(bsSolid);
    c.FillRect(Rect);
  }
  if (selected) {
    c.GetFont().SetColor(selectedFontColor_);
    c.GetFont().SetStyle(selectedFontStyle_);
  }
  if (Index >= 0) {
    TRect r = Rect;
    // The rectangle is widened so that DrawItemText, which takes the margin off both sides, still
    // has the full widest width. From left 0 with widest_ 300 and margin 1, the right edge is 302
    // and the text gets 1 to 301.
    if (largeText_ == lbltHorzScrollBar && ClientWidth() < widest_) r.Right = widest_ + 2 * margin_;
    DrawItemText(Index, r, State);
  }
  if (horzGridLine_) {
    c.GetPen().SetStyle(horzGridStyle_);
    c.GetPen().SetColor(horzGridColor_);
    c.GetPen().SetWidth(1);
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
  }
  if (State.Contains(odFocused) && !hideFocusNow) {
    TRect r = Rect;
    // An empty list may pass a rectangle without height; the default item height makes the focus
    // frame visible.
    if (r.Height() == 0) r.Bottom = r.Top + ItemHeight();
    if (beveledFocus_) {
      c.GetPen().SetStyle(psSolid);
      c.GetPen().SetWidth(1);
      c.GetPen().SetColor(bevelShadow_);
      // One path draws the frame: up the left side and along the top in the shadow colour, then
      // down the right side and back along the bottom in the light one. Each LineTo goes on from
      // where the previous one ended, so the order matters.
      c.MoveTo(r.Left, r.Bottom - 1);
      c.LineTo(r.Left, r.Top);
      c.LineTo(r.Right - 1, r.Top);
      c.GetPen().SetColor(bevelLight_);
      c.LineTo(r.Right - 1, r.Bottom - 1);
      c.LineTo(r.Left, r.Bottom - 1);
    } else {
      c.DrawFocusRect(r);
    }
  }
}

// The bottom pixel row is kept free for the grid line that DrawItem draws at Rect.Bottom - 1. With
// OnDrawItem set, the handler replaces the text drawing entirely, but background, grid and focus
// still come from DrawItem.
void TVcCustomListBox::DrawItemText(int Index, TRect Rect, TOwnerDrawState State) {
  TRect r{Rect.Left + margin_, Rect.Top, Rect.Right - margin_, Rect.Bottom - 1};
  if (OnDrawItem) {
    OnDrawItem(this, Index, r, State);
    return;
  }
  std::string text;
  GetItemText(Index, text);
  unsigned format = DT_VCENTER | DT_NOPREFIX | (multiLine_ ? DT_WORDBREAK : DT_SINGLELINE);
  if (largeText_ == lbltEndEllipsis) format |= DT_END_ELLIPSIS;
  if (largeText_ == lbltPathEllipsis) format |= DT_PATH_ELLIPSIS;
  DrawCaptionText(*Canvas(), text, &font3D_, Enabled() ? dcEnabled : 0, format, r);
}

void TVcCustomListBox::MeasureItem(int Index, int& Height) {
  TCustomListBox::MeasureItem(Index, Height);
  if (Index == -1 || !itemAutoHeight_) return;
  TBitmap scratch(1, 1);
  TCanvas& c = scratch.GetCanvas();
  c.SetFont(GetFont());
  TRect r{0, 0, ClientWidth(), 0};
  // For single-line items a fixed sample with a tall letter and a descender gives every item the
  // same height; only wrapped items are measured by their own text, at the client width.
  std::string text = "Wq";
  if (multiLine_) GetItemText(Index, text);
  MeasureCaption(c, text, &font3D_, r, -1, multiLine_, false);
  // The height is only raised, never lowered: a measured 32 against an inherited 16 gives 33, the
  // extra pixel making up for the row DrawItemText leaves free.
  if (r.Bottom > Height) Height = r.Bottom + 1;
}

// Draws over the window's non-client border, hence the window DC and coordinates from 0, 0 of the
// whole control. Focused or under the mouse it is sunken; otherwise two nested one-pixel frames in
// the background colour hide it.
void TVcCustomListBox::PaintBorder() {
  if (BorderStyle() != bsSingle || !HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  TRect r = Bounds(0, 0, Width(), Height());
  if (Focused() || hot_) {
    DrawBorder(*dc, r, lsLoweredExt, 0);
  } else {
    dc->GetBrush().SetColor(Enabled() ? Color() : disabledColor_);
    for (int i = 0; i < 2; ++i) {
      dc->FrameRect(r);
      r = InflateRect(r, -1, -1);
    }
  }
  ReleaseDC(Handle(), dc);
}

// ---- hints for long items ----

void TVcCustomListBox::HideHint() {
  if (hint_) hint_->ReleaseHint();
}

// A hint appears only for an unselected item whose measured width reaches the item rectangle's
// width. It lies exactly over the item, so its top edge tells whether it already belongs to the
// item under the mouse; it is activated again only when that edge differs.
void TVcCustomListBox::UpdateHint(TPoint P) {
  if (largeText_ != lbltShowHint || editor_) return;
  const TRect client = ClientRect();
  if (P.X < 0 || P.Y < 0 || P.X >= client.Right || P.Y >= client.Bottom) {
    HideHint();
    return;
  }
  const int i = ItemAtPos(P, true);
  if (i < 0 || i == ItemIndex() || (MultiSelect() && Selected(i))) {
    HideHint();
    return;
  }
  const TRect r = ItemRect(i);
  if (ItemWidth(i) < r.Width()) {
    HideHint();
    return;
  }
  std::string text;
  GetItemText(i, text);
  if (!hint_) hint_ = new THintWindow(this, this);
  const TPoint at = ClientToScreen(r.TopLeft());
  if (!hint_->Active() || hint_->Top() != at.Y) {
    const int limit = Parent() ? Parent()->ClientWidth() : Width();
    TRect h = hint_->CalcHintRect(limit, text);
    hint_->ActivateHint(Bounds(at.X, at.Y, h.Width() + 2, h.Height() + 2), text);
  } else if (hint_->Caption() != text) {
    HideHint();
  }
}

void TVcCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
  // A move to where the mouse already was (the window system repeats the
  // last one after changes under it) leaves a hidden hint hidden.
  if (X != lastMouse_.X || Y != lastMouse_.Y) UpdateHint({X, Y});
  lastMouse_ = {X, Y};
  TCustomListBox::MouseMove(Shift, X, Y);
}

void TVcCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  HideHint();
  TCustomListBox::MouseDown(Button, Shift, X, Y);
}

// ---- messages and keys ----

void TVcCustomListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCPAINT:
      // The inherited painting goes first, as it would otherwise draw its own border over the flat
      // one.
      TCustomListBox::WndProc(Message);
      if (flat_) PaintBorder();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (Message.Msg == CM_MOUSELEAVE) HideHint();
      TCustomListBox::WndProc(Message);
      hot_ = Message.Msg == CM_MOUSEENTER;
      // A focused list has the sunken border with or without the mouse over it, so only an
      // unfocused one is repainted; the focus messages apply the same test to hot_.
      if (flat_ && !Focused()) PaintBorder();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomListBox::WndProc(Message);
      if (flat_ && !hot_) PaintBorder();
      return;
    case WM_SIZE:
      // The editor was placed on an item's old rectangle, which a new size may change, so it is
      // closed first.
      if (editor_) HideEditor();
      TCustomListBox::WndProc(Message);
      UpdateHorzExtent();
      return;
    case CM_ENABLEDCHANGED:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      HideHint();
      break;
    case WM_ERASEBKGND:
      if (TransparentOnBackground()) {
        // A result of 1 reports the background as erased, so the list's colour is not painted over
        // the parent's picture.
        Message.Result = 1;
        return;
      }
      break;
    case CM_VCBACKGROUNDMOVED:
      if (transparent_) Invalidate();
      return;
    case CM_VCTHEMECHANGED:
    case WM_THEMECHANGED:
      RecreateWnd();
      return;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
      TCustomListBox::WndProc(Message);
      // The result is the new item's index, or negative when adding failed. A new item can only
      // raise the widest width, so measuring this one is enough.
      if (HorzExtentMode() && Message.Result >= 0) {
        widest_ = std::max(widest_, ItemWidth(static_cast<int>(Message.Result)));
        UpdateHorzExtent();
      }
      return;
    case LB_DELETESTRING:
      if (HorzExtentMode()) {
        // The width must be taken before the deletion, while the index still names this item. Only
        // if it was as wide as widest_ can the maximum shrink, and only then are all the others
        // measured again.
        const bool widest = ItemWidth(static_cast<int>(Message.WParam)) >= widest_;
        if (widest) ScrollHorz(0);
        TCustomListBox::WndProc(Message);
        if (widest) {
          RecomputeWidest();
          UpdateHorzExtent();
        }
        return;
      }
      break;
    case LB_RESETCONTENT:
      widest_ = 0;
      horzPos_ = 0;
      UpdateHorzExtent();
      break;
    case LB_SETCOUNT:
      TCustomListBox::WndProc(Message);
      if (HorzExtentMode()) {
        RecomputeWidest();
        UpdateHorzExtent();
      }
      return;
    case CM_FONTCHANGED:
      TCustomListBox::WndProc(Message);
      if (HorzExtentMode()) {
        RecomputeWidest();
        UpdateHorzExtent();
      }
      return;
    case WM_HSCROLL:
      if (HorzExtentMode()) {
        const int line = 8;
        int p = horzPos_;
        switch (LOWORD(Message.WParam)) {
          case SB_LINELEFT:
            p -= line;
            break;
          case SB_LINERIGHT:
            p += line;
            break;
          case SB_PAGELEFT:
            p -= ClientWidth();
            break;
          case SB_PAGERIGHT:
            p += ClientWidth();
            break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION:
            // The position travels in the high word of WParam, so it is limited to 16 bits.
            p = static_cast<short>(HIWORD(Message.WParam));
            break;
          case SB_TOP:
            p = 0;
            break;
          case SB_BOTTOM:
            // Deliberately past the end: ScrollHorz clamps it, so 300 pixels of text in 200 of
            // client end at 100.
            p = widest_;
            break;
          default:
            break;
        }
        ScrollHorz(p);
        Message.Result = 0;
        return;
      }
      break;
    case LB_FINDSTRING:
      // In virtual mode the window holds no texts to search, so OnDataFind answers; without a
      // handler or a search text the result is LB_ERR.
      if (virtualMode_) {
        const char* text = reinterpret_cast<const char*>(Message.LParam);
        Message.Result = OnDataFind && text ? OnDataFind(this, text) : LB_ERR;
        return;
      }
      break;
    default:
      break;
  }
  TCustomListBox::WndProc(Message);
}

void TVcCustomListBox::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  HideHint();
  if (Key == VK_INSERT && editOptions_.Contains(lboAllowInsert)) {
    // With item 2 current, Insert passes 2 and Ctrl+Insert 3. With no current item, Insert passes
    // -1, which ShowEditor turns into appending, while Ctrl+Insert passes 0, the top of the list.
    ShowEditor(true, ItemIndex() + (Shift.Contains(ssCtrl) ? 1 : 0));
    Key = 0;
    return;
  }
  if (Key == VK_DELETE && editOptions_.Contains(lboAllowDelete)) {
    DeleteSelected();
    Key = 0;
    return;
  }
  if (Key == VK_F2 && editOptions_.Contains(lboAllowEdit)) {
    ShowEditor(false, -1);
    Key = 0;
    return;
  }
  TCustomListBox::KeyDown(Key, Shift);
}

void TVcCustomListBox::ShowEditor(bool Insert, int Index) {
  HideHint();
  if (!CanEdit()) return;
  if (editor_) HideEditor();
  auto* editor = new TVcCustomListBoxEdit(this);
  if (editOptions_.Contains(lboNo3DFrame)) editor->SetBorderStyle(bsNone);
  bool cancel = false;
  // The handler is asked before any item is added or deselected, so cancelling only has to delete
  // the new editor and leaves the list as it was.
  if (OnEditShow) OnEditShow(this, ItemIndex(), cancel);
  if (cancel) {
    delete editor;
    return;
  }
  // After this editIndex_ is the edited item, new or existing. Adding to a sorted list ignores the
  // wanted place, so the index returned by Add is used. Editing with no current item leaves -1,
  // and Enter then appends the text.
  if (!Insert) {
    editIndex_ = ItemIndex();
  } else if (Index < 0 || Index >= Count() || Sorted()) {
    editIndex_ = Items()->Add("");
  } else {
    Items()->Insert(Index, "");
    editIndex_ = Index;
  }
  SetItemIndex(-1);
  if (MultiSelect())
    for (int i = 0; i < Count(); ++i) SetSelected(i, false);
  editor_ = editor;
  editor->OnExit = [this](TObject*) { HideEditor(); };
  editor->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { EditorKeyDown(s, k, sh); };
  editor->SetWantTabs(true);
  editor->SetWantReturns(false);
  // Marks the editor as holding an inserted item, which Escape must remove: index 3 is stored as
  // 258, and even index 0 gives 255, above the 254 that EditorKeyDown tests against.
  if (Insert) editor->SetTag(editIndex_ + 255);
  TRect r = Bounds(0, 0, ClientWidth(), ItemHeight());
  if (editIndex_ >= 0) {
    editor->SetText(Items()->Strings(editIndex_));
    r = ItemRect(editIndex_);
    // An item outside the view is scrolled to the top first, and its rectangle read again, as the
    // old one no longer applies.
    if (r.Top < 0 || r.Top >= ClientHeight()) {
      SetTopIndex(editIndex_);
      r = ItemRect(editIndex_);
    }
  }
  if (editOptions_.Contains(lboSelectText)) editor->SelectAll();
  // The editor starts one pixel above the item and is one higher, so both end at the same bottom:
  // an item from 32 to 48 gets an editor at 31 with height 17. OnEditMeasure may change the
  // height.
  int h = r.Height() + 1;
  if (OnEditMeasure) OnEditMeasure(this, editIndex_, h);
  editor->SetParent(this);
  editor->SetBounds(r.Left, r.Top - 1, r.Right, h);
  editor->SetFocus();
}

void TVcCustomListBox::EditorKeyDown(TObject*, std::uint16_t& Key, TShiftState) {
  if (!editor_) return;
  if (Key == VK_TAB) {
    Key = 0;
    return;
  }
  if (Key == VK_RETURN) {
    Key = 0;
    const std::string text = editor_->GetText();
    if (Sorted()) {
      // In a sorted list the new text may belong elsewhere, so the item is deleted and added
      // again, and editIndex_ takes the place Add returns.
      if (Count() > 0 && editIndex_ >= 0) Items()->Delete(editIndex_);
      editIndex_ = Items()->Add(text);
      const TRect r = ItemRect(editIndex_);
      if (r.Top < 0 || r.Bottom > ClientHeight()) SetTopIndex(editIndex_);
    } else if (editIndex_ == -1) {
      editIndex_ = Items()->Add(text);
    } else {
      Items()->SetStrings(editIndex_, text);
    }
    // Raised before HideEditor, which resets editIndex_ to -1.
    if (OnEditChange) OnEditChange(this, editIndex_);
    HideEditor();
    return;
  }
  if (Key == VK_ESCAPE) {
    Key = 0;
    const std::intptr_t tag = editor_->Tag();
    // Only an inserted item carries such a tag, so Escape leaves an edited existing item and its
    // text alone. Setting editIndex_ to -1 keeps HideEditor from selecting the item that moved
    // into the deleted one's place.
    if (tag > 254 && tag - 255 < Count()) {
      Items()->Delete(static_cast<int>(tag - 255));
      editIndex_ = -1;
    }
    HideEditor();
  }
}

void TVcCustomListBox::HideEditor() {
  if (!editor_) return;
  TVcCustomListBoxEdit* editor = editor_;
  // Cleared before Hide, which can take the focus away and so lead back here; a nested call then
  // finds no editor and returns at once.
  editor_ = nullptr;
  editor->OnExit = nullptr;
  editor->OnKeyDown = nullptr;
  editor->Hide();
  // The editor may be in one of its own handlers: it goes once they are
  // done.
  if (editor->HandleAllocated()) PostMessage(editor->Handle(), CM_RELEASE);
  else delete editor;
  if (OnEditHide) OnEditHide(this);
  // The edited item is selected again, ShowEditor having deselected everything. The bounds test
  // covers a list that OnEditHide or other code has shortened meanwhile.
  if (editIndex_ >= 0 && editIndex_ < Count()) {
    if (MultiSelect()) SetSelected(editIndex_, true);
    SetItemIndex(editIndex_);
  }
  editIndex_ = -1;
  if (CanFocus()) SetFocus();
}
