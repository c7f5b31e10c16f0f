// The background and visual-styles interfaces' routines and the bases of
// the window-less controls.
#include "ui/visual/vc_control_base.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/form.h"
#include "platform/gui/win_control.h"

namespace {

// Null for a null control, one without a parent, or one whose parent is no form. The background
// routines use this to choose between searching a form's components and asking the parent
// directly.
TForm* ParentForm(TControl* Control) {
  return Control ? dynamic_cast<TForm*>(Control->Parent()) : nullptr;
}

}  // namespace

// Takes the first match in component order. Controls are skipped even when they support the
// interface, so a background client placed on the form is not taken for its provider.
bool FindFormBackground(TComponent* Form, IVcBackground*& Intf) {
  Intf = nullptr;
  if (!Form) return false;
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    TComponent* c = Form->Components(i);
    if (dynamic_cast<TControl*>(c)) continue;
    if (SupportsInterface(c, Intf)) return true;
  }
  return false;
}

TBitmap* ParentBackgroundBitmap(TControl* Control) {
  if (!Control || !Control->Parent()) return nullptr;
  IVcBackground* b = nullptr;
  // A form is not asked for the interface itself: the component it owns answers for it, and a form
  // without one ends the search with null.
  if (TForm* f = ParentForm(Control)) return FindFormBackground(f, b) ? b->BackgroundBitmap() : nullptr;
  return SupportsInterface(Control->Parent(), b) ? b->BackgroundBitmap() : nullptr;
}

// The control must support the interface itself. Its own transparency counts only under a parent
// that is not a form; directly on a form, the provider's answer alone decides.
bool ParentHasBackground(TControl* Control) {
  IVcBackground* self = nullptr;
  if (!SupportsInterface(Control, self) || !Control->Parent()) return false;
  IVcBackground* b = nullptr;
  if (TForm* f = ParentForm(Control)) return FindFormBackground(f, b) && b->HasBackground();
  if (!SupportsInterface(Control->Parent(), b)) return false;
  return self->IsBackgroundTransparent() && b->HasBackground();
}

// Without a provider the point comes back unchanged. On a form the control's position is added.
// Elsewhere the parent maps the control's corner and the point is added to that: for a control at
// (10, 20) whose parent maps this to (110, 70), point (3, 4) becomes (113, 74).
TPoint MapToParentBackground(TControl* Control, TPoint Point) {
  if (!Control || !Control->Parent()) return Point;
  IVcBackground* b = nullptr;
  if (TForm* f = ParentForm(Control)) {
    if (FindFormBackground(f, b)) return {Point.X + Control->Left(), Point.Y + Control->Top()};
    return Point;
  }
  if (SupportsInterface(Control->Parent(), b)) {
    TPoint m = b->MapToBackground({Control->Left(), Control->Top()});
    return {Point.X + m.X, Point.Y + m.Y};
  }
  return Point;
}

HPALETTE ParentBackgroundPalette(TControl* Control) {
  // Pictures are true colour here: they have no palette to give.
  (void)ParentHasBackground(Control);
  return 0;
}

void NotifyBackgroundClients(TObject* Sender, TObject* Container) {
  IVcBackground* provider = nullptr;
  // Container is tried first and Sender only when Container does not support the interface, so
  // either one can be the provider.
  if (!SupportsInterface(Container, provider) && !SupportsInterface(Sender, provider)) return;
  for (int i = 0; i < provider->BackgroundClientCount(); ++i) {
    TControl* c = provider->BackgroundClient(i);
    IVcBackground* client = nullptr;
    // Sender is left out so that a client that reports a change is not told to update by its own
    // report.
    if (SupportsInterface(c, client) && c != Sender) client->UpdateBackground();
  }
}

// Reaches only the components in the form's own list; those without the interface are passed over.
void ApplyCtlXP(TComponent* Form, bool Value) {
  if (!Form) return;
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    IVcXPControl* x = nullptr;
    if (SupportsInterface(Form->Components(i), x)) x->SetCtlXP(Value);
  }
}

// The source rectangle takes its size from Rect, so pixels are copied unscaled: a 30 x 30 Rect
// with From (10, 20) reads (10, 20) to (40, 50). The const_cast is needed only to get at the
// canvas; the bitmap is just read from.
void CopyFromBackground(TCanvas& Canvas, const TRect& Rect, const TBitmap& Bitmap, TPoint From) {
  auto& source = const_cast<TBitmap&>(Bitmap).GetCanvas();
  Canvas.CopyRect(Rect, source, Bounds(From.X, From.Y, Rect.Width(), Rect.Height()));
}

// ---- TVcControl ----

TVcControl::TVcControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

// The states in which Redraw must not ask for painting, as the control is still being filled in or
// is going away.
bool TVcControl::Busy() const {
  const TComponentState s = ComponentState();
  return s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDestroying);
}

// The flags come from comparing the bounds before and after the base call, not from the arguments,
// so an adjusted or refused change is reported as it turned out. Going from (10, 10, 30, 30) to
// (15, 10, 30, 40) gives vbMoved and vbResized together; unchanged bounds report nothing.
void TVcControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const int l = Left(), t = Top(), w = Width(), h = Height();
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  int flags = 0;
  if (Left() != l || Top() != t) flags |= vbMoved;
  if (Width() != w || Height() != h) flags |= vbResized;
  if (flags && !ComponentState().Contains(csLoading)) BoundsChanged(flags);
}

void TVcControl::ThemeChanged() {
  if (XPCapable()) Invalidate();
}

void TVcControl::BoundsChanged(int Flags) {
  if (OnBoundsChanged) OnBoundsChanged(this, Flags);
}

void TVcControl::DoMouseEnter() {
  if (OnMouseEnter && Enabled()) OnMouseEnter(this);
}

void TVcControl::DoMouseExit() {
  if (OnMouseExit && Enabled()) OnMouseExit(this);
}

void TVcControl::Redraw(TObject*) {
  // A request made during an update or while busy is dropped here, not remembered, so whoever ends
  // that state has to ask again.
  if (updateCount_ > 0 || Busy()) return;
  Invalidate();
}

void TVcControl::SetCtlXP(bool Value) {
  if (ctlXP_ == Value) return;
  ctlXP_ = Value;
  ThemeChanged();
}

bool TVcControl::DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) {
  if (TBitmap* b = BackgroundBitmap()) CopyFromBackground(Canvas, Rect, *b, MapToBackground(Offset));
  return true;
}

TPoint TVcControl::MapToBackground(TPoint P) {
  return HasBackground() ? MapToParentBackground(this, P) : P;
}

void TVcControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_VCTHEMECHANGED:
      ThemeChanged();
      return;
    case CM_MOUSEENTER:
      // The base handles the message first, so the event handler runs after the base's own
      // reaction to the mouse.
      TGraphicControl::WndProc(Message);
      DoMouseEnter();
      return;
    case CM_MOUSELEAVE:
      TGraphicControl::WndProc(Message);
      DoMouseExit();
      return;
    default:
      TGraphicControl::WndProc(Message);
  }
}

void TVcControl::DrawDesignFrame(TCanvas& Canvas) {
  Canvas.GetPen().SetColor(clBlack);
  Canvas.GetPen().SetStyle(psDash);
  Canvas.GetPen().SetWidth(1);
  // A clear brush keeps the rectangle from filling its inside, which would cover what is already
  // drawn.
  Canvas.GetBrush().SetStyle(bsClear);
  Canvas.Rectangle(0, 0, Width(), Height());
}

void TVcControl::FillBackground(TCanvas& Canvas) {
  Canvas.GetBrush().SetStyle(bsSolid);
  Canvas.GetBrush().SetColor(Color());
  Canvas.FillRect(ClientRect());
}

// ---- TVcBaseControl ----

TVcBaseControl::TVcBaseControl(TComponent* AOwner) : TVcControl(AOwner) {
  link_.OnChange = [this](TObject* s) { ImageListChanged(s); };
  effect_.OnChange = [this](TObject* s) { Redraw(s); };
}

TVcBaseControl::~TVcBaseControl() {
  // The handlers capture this, so they are cleared before detaching: no late change can call into
  // a control that is being destroyed.
  link_.OnChange = nullptr;
  effect_.OnChange = nullptr;
  if (imageList_) imageList_->DetachLink(&link_);
}

void TVcBaseControl::ImageListChanged(TObject*) { Redraw(nullptr); }

void TVcBaseControl::UpdateBackground() {
  // A hidden control skips both steps. A visible one drops its effect buffer even while loading or
  // when it does not use the background.
  if (!Visible()) return;
  if (!ComponentState().Contains(csLoading) && UsesBackground()) Redraw(nullptr);
  effect_.InvalidateBuffer();
}

// The old list is let go of before the new one is attached, so the link belongs to one list at a
// time. Null just detaches. The free notification is what lets Notification clear the pointer when
// the list is destroyed first.
void TVcBaseControl::SetImageList(TVcCustomContainer* Value) {
  if (imageList_) {
    imageList_->DetachLink(&link_);
    imageList_->RemoveFreeNotification(this);
  }
  imageList_ = Value;
  if (imageList_) {
    imageList_->AttachLink(&link_);
    imageList_->FreeNotification(this);
  }
  ImageListChanged(nullptr);
}

void TVcBaseControl::Loaded() {
  TVcControl::Loaded();
  // Redraws asked for during loading were dropped by Busy, so the change is reported again once
  // the list and indexes name an existing image.
  if (ImageItem()) ImageListChanged(nullptr);
}

void TVcBaseControl::Notification(TComponent* AComponent, TOperation Operation) {
  TVcControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == imageList_) {
    // The list being destroyed has let go of its links already.
    imageList_ = nullptr;
    // Comes after the pointer is cleared, so that ImageItem gives null instead of reaching into
    // the list being destroyed.
    ImageListChanged(nullptr);
  }
}

// Null unless the list, the item and the image index are all valid. The cast also turns away items
// of other kinds, so a bitmap list gives null here even though it holds images.
TVcImageListItem* TVcBaseControl::ImageItem() const {
  if (!imageList_) return nullptr;
  auto* item = dynamic_cast<TVcImageListItem*>(imageList_->Item(listIndex_));
  return item && item->IsValidIndex(imageIndex_) ? item : nullptr;
}

// ---- TVcBaseGraphicControl ----

TVcBaseGraphicControl::TVcBaseGraphicControl(TComponent* AOwner) : TVcBaseControl(AOwner) {
  TControlStyle s = ControlStyle();
  s.Exclude(csOpaque);
  s.Include(csReplicatable);
  SetControlStyle(s);
  SetBounds(Left(), Top(), 30, 30);
}

// The style and the field are both set before the message is sent, because its handler redraws at
// once and Redraw chooses its way of painting by transparent_.
void TVcBaseGraphicControl::SetTransparent(bool Value) {
  if (transparent_ == Value) return;
  TControlStyle s = ControlStyle();
  if (Value) s.Exclude(csOpaque);
  else s.Include(csOpaque);
  SetControlStyle(s);
  transparent_ = Value;
  Perform(CM_VCTRANSPARENTCHANGED);
}

void TVcBaseGraphicControl::Redraw(TObject*) {
  if (IsUpdating() || Busy()) return;
  // A transparent control is invalidated so that what lies behind it is painted again too; an
  // opaque one covers its whole area and can repaint itself directly.
  if (transparent_) Invalidate();
  else Repaint();
}

void TVcBaseGraphicControl::WndProc(TMessage& Message) {
  if (Message.Msg == CM_VCTRANSPARENTCHANGED) {
    if (Visible()) Redraw(nullptr);
    return;
  }
  TVcBaseControl::WndProc(Message);
}
