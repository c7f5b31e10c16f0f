// Form fill, tiled background and the form styler.
#include "ui/visual/vc_form_fill.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/window_system.h"

// ---- TVcCustomFormFill ----

TVcCustomFormFill::TVcCustomFormFill(TComponent* AOwner) : TVcWndProcComponent(AOwner) {
  // ImageChanged is virtual, so a descendant's override also receives the list's changes.
  link_.OnChange = [this](TObject* s) { ImageChanged(s); };
}

TVcCustomFormFill::~TVcCustomFormFill() {
  // The handler goes first so that nothing can repaint the form during teardown; the link is then
  // detached because it is a member and its address must not stay in the list.
  link_.OnChange = nullptr;
  if (imageList_) imageList_->DetachLink(&link_);
}

void TVcCustomFormFill::InvalidateForm() {
  // An owner that is not a form, or a form without a window yet, has nothing to repaint.
  if (TForm* f = OwnerForm(); f && f->HandleAllocated()) f->Invalidate();
}

void TVcCustomFormFill::ImageChanged(TObject*) { InvalidateForm(); }

void TVcCustomFormFill::SetImageList(TVcCustomContainer* Value) {
  // Each list gets two registrations, the link for image changes and the free notification for its
  // destruction. Both are withdrawn from the old list before the pointer is replaced.
  if (imageList_) {
    imageList_->DetachLink(&link_);
    imageList_->RemoveFreeNotification(this);
  }
  imageList_ = Value;
  if (imageList_) {
    imageList_->AttachLink(&link_);
    imageList_->FreeNotification(this);
  }
  // Runs for null too, so that the old image disappears from the form.
  ImageChanged(nullptr);
}

void TVcCustomFormFill::SetIndex(int Index, int Value) {
  int& field = Index == 0 ? imageIndex_ : listIndex_;
  // There is no upper limit here: ImageItem checks the image index when it is used, so an index
  // may be set before its list.
  if (Value < 0 || Value == field) return;
  field = Value;
  if (imageList_) ImageChanged(nullptr);
}

void TVcCustomFormFill::SetPaintMode(TVcPaintMode Value) {
  if (paintMode_ == Value) return;
  paintMode_ = Value;
  ChildChanged(this);
}

void TVcCustomFormFill::ChildChanged(TObject* Sender) {
  TVcWndProcComponent::ChildChanged(Sender);
  if (Enabled()) {
    // HasBackground and DrawBackground go by the presence of cached_, so dropping it stops an
    // outdated picture from being offered to controls.
    cached_.reset();
    sizeChanged_ = true;
    InvalidateForm();
  }
}

void TVcCustomFormFill::Notification(TComponent* AComponent, TOperation Operation) {
  TVcWndProcComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == imageList_) {
    // The list being destroyed has let go of its links already.
    imageList_ = nullptr;
    // The pointer is cleared directly, since SetImageList(nullptr) would call back into the list
    // being destroyed.
    ImageChanged(nullptr);
  }
}

TVcImageListItem* TVcCustomFormFill::ImageItem() const {
  // Null covers a missing list, an item of another type and an invalid image index, so callers
  // need only one test.
  if (!imageList_) return nullptr;
  auto* item = dynamic_cast<TVcImageListItem*>(imageList_->Item(listIndex_));
  return item && item->IsValidIndex(imageIndex_) ? item : nullptr;
}

bool TVcCustomFormFill::DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) {
  // Nothing in this class fills cached_; until a descendant does, the answer is false.
  if (!cached_) return false;
  CopyFromBackground(Canvas, Rect, *cached_, Offset);
  return true;
}

void TVcCustomFormFill::UpdateBackground() { NotifyBackgroundClients(this, Owner()); }

TControl* TVcCustomFormFill::BackgroundClient(int Index) {
  TForm* f = OwnerForm();
  return f && Index >= 0 && Index < f->ControlCount() ? f->Controls(Index) : nullptr;
}

int TVcCustomFormFill::BackgroundClientCount() {
  TForm* f = OwnerForm();
  return f ? f->ControlCount() : 0;
}

bool TVcCustomFormFill::PaintBackground(TCanvas& Canvas) {
  const TComponentState s = ComponentState();
  // Only pcOwnerDraw with a handler paints here. In the default pcControl the answer is false and
  // the form erases itself.
  if (s.Contains(csLoading) || s.Contains(csDestroying) || paintMode_ != pcOwnerDraw || !OnPaint)
    return false;
  TForm* f = OwnerForm();
  if (!f) return false;
  const TRect client = Bounds(0, 0, f->ClientWidth(), f->ClientHeight());
  // The colour goes on before OnPaint, so a handler that covers only part of the client area
  // leaves no old pixels around it.
  if (DefaultFill) {
    Canvas.GetBrush().SetStyle(bsSolid);
    Canvas.GetBrush().SetColor(f->Color());
    Canvas.FillRect(client);
  }
  OnPaint(this, Canvas, client);
  return true;
}

void TVcCustomFormFill::InitHook() {
  TVcWndProcComponent::InitHook();
  // The form paints its colour over what the erasing drew: it asks this
  // component first.
  if (TForm* f = OwnerForm())
    f->OnPaintBackground = [this](TCanvas& c) { return Enabled() && PaintBackground(c); };
  if (!ComponentState().Contains(csLoading)) InvalidateForm();
}

void TVcCustomFormFill::RestoreHook() {
  TVcWndProcComponent::RestoreHook();
  // The callback captures this component, so it must not stay on the form once the hook is gone.
  if (TForm* f = OwnerForm()) f->OnPaintBackground = nullptr;
  InvalidateForm();
}

void TVcCustomFormFill::WndProc(TMessage& Message) {
  if (!Enabled()) {
    TVcWndProcComponent::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_SIZE:
      sizeChanged_ = true;
      InvalidateForm();
      // Controls that show the form's background through themselves must follow the new size.
      UpdateBackground();
      break;
    case WM_ERASEBKGND:
      // WParam carries a TCanvas pointer, and zero means there is none. Result 1 reports the
      // background as erased; returning at once keeps the inherited handling from erasing over it.
      if (Message.WParam && PaintBackground(*reinterpret_cast<TCanvas*>(Message.WParam))) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      InvalidateForm();
      UpdateBackground();
      break;
    default:
      break;
  }
  TVcWndProcComponent::WndProc(Message);
}

// ---- TVcBack ----

bool TVcBack::PaintBackground(TCanvas& Canvas) {
  TVcImageListItem* item = ImageItem();
  TForm* f = OwnerForm();
  // Owner drawing through OnPaint still works here, because every case but pcControl with a valid
  // image goes to the base.
  if (PaintMode() != pcControl || !item || !f) return TVcCustomFormFill::PaintBackground(Canvas);
  const int w = item->Width(), h = item->Height();
  // Tiles start at the top left and may run past the far edges: a 32x32 image on a 100x60 client
  // area is drawn at x 0, 32, 64, 96 and y 0, 32, eight times in all.
  for (int y = 0; y < f->ClientHeight(); y += h)
    for (int x = 0; x < f->ClientWidth(); x += w) item->DrawAt(Canvas, x, y, ImageIndex());
  return true;
}

// ---- TVcFormStyler ----

TVcFormStyler::TVcFormStyler(TComponent* AOwner) : TVcWndProcComponent(AOwner) {
  font3D_.OnChange = [this](TObject*) {
    if (paintMode_ != pcNone && !options_.Contains(fsUseDefaultFont)) PaintCaption(false);
  };
  SetHandleMDI(true);
}

TVcFormStyler::~TVcFormStyler() { font3D_.OnChange = nullptr; }

void TVcFormStyler::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  if (paintMode_ != pcNone) PaintCaption(false);
}

void TVcFormStyler::SetColors(int Value) {
  // Out-of-range values are pulled in rather than refused: 1 becomes 2 and 300 becomes 236.
  colors_ = std::clamp(Value, 2, 236);
  if (paintMode_ == pcControl) PaintCaption(false);
}

void TVcFormStyler::SetPaintMode(TVcPaintMode Value) {
  paintMode_ = Value;
  // Switching to pcNone needs a frame redraw instead, because PaintCaption returns at once in that
  // mode.
  if (paintMode_ != pcNone) PaintCaption(true);
  else RedrawNonClient();
}

void TVcFormStyler::SetOptions(TVcFormStyleOptions Value) {
  options_ = Value;
  if (paintMode_ != pcNone) PaintCaption(true);
  else RedrawNonClient();
}

bool TVcFormStyler::Active() const { return active_; }

void TVcFormStyler::PaintCaption(bool) {
  TForm* f = OwnerForm();
  if (!Enabled() || paintMode_ == pcNone || !f || !f->HandleAllocated() || !f->Visible() || painting_)
    return;
  // Without fsUseFormCaption the form's caption is the " " set by InitHook, and saving that would
  // lose the real text.
  if (options_.Contains(fsUseFormCaption)) savedCaption_ = f->Caption();
  // The window manager draws the caption bar: the window layer has no
  // non-client caption area for the program to paint into.
  painting_ = true;
  ++paints_;
  painting_ = false;
}

void TVcFormStyler::RepaintCaption() {
  if (IsOwnerWindowReady()) PaintCaption(false);
}

void TVcFormStyler::RedrawNonClient() {
  // In pcNone mode WndProc passes this message straight to the inherited handling, which redraws
  // the frame as active.
  if (IsOwnerWindowReady()) SendMessage(OwnerForm()->Handle(), WM_NCACTIVATE, 1, 0);
}

void TVcFormStyler::InitHook() {
  TVcWndProcComponent::InitHook();
  TForm* f = OwnerForm();
  if (!options_.Contains(fsUseFormCaption) && f) {
    // The real caption must be saved before the blank one replaces it; RestoreHook puts it back.
    savedCaption_ = f->Caption();
    f->SetCaption(" ");
  }
  if (!ComponentState().Contains(csLoading)) PaintCaption(true);
}

void TVcFormStyler::RestoreHook() {
  TVcWndProcComponent::RestoreHook();
  TForm* f = OwnerForm();
  if (!options_.Contains(fsUseFormCaption) && f) f->SetCaption(savedCaption_);
  // A component being destroyed skips the redraw.
  if (!ComponentState().Contains(csDestroying)) RedrawNonClient();
}

void TVcFormStyler::WndProc(TMessage& Message) {
  TForm* f = OwnerForm();
  if (!Enabled() || paintMode_ == pcNone || !f || f->ComponentState().Contains(csDestroying)) {
    TVcWndProcComponent::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (options_.Contains(fsUseFormCaption)) break;
      // The answer takes two bytes, the space and its terminating zero, so a smaller buffer is
      // left untouched. Result is the length without the zero.
      if (Message.Msg == WM_GETTEXT && Message.WParam >= 2 && Message.LParam)
        std::memcpy(reinterpret_cast<char*>(Message.LParam), " ", 2);
      Message.Result = 1;
      return;
    case WM_NCPAINT:
      // The inherited handling draws the frame first, so that the caption painting comes on top of
      // it.
      TVcWndProcComponent::WndProc(Message);
      if (active_ || options_.Contains(fsInactiveGradient)) PaintCaption(true);
      Message.Result = 0;
      return;
    case WM_NCACTIVATE:
      // Kept for later WM_NCPAINT messages, which do not carry the active state themselves.
      active_ = Message.WParam != 0;
      TVcWndProcComponent::WndProc(Message);
      if (active_ || options_.Contains(fsInactiveGradient)) PaintCaption(false);
      Message.Result = 1;
      return;
    default:
      break;
  }
  TVcWndProcComponent::WndProc(Message);
}
