// The container component and the base dialog.
#include "ui/visual/vc_dialog.h"

#include "platform/gui/application.h"
#include "platform/gui/window_system.h"
#include "ui/visual/vc_control_base.h"
#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_form_fill.h"

TVcContainerComponent::TVcContainerComponent(TComponent* AOwner) : TVcCustomComponent(AOwner) {
  link_.OnChange = [this](TObject* s) { ImageListChanged(s); };
}

// The callback is cleared before the link is detached, so nothing can call ImageListChanged on an
// object that is being destroyed. Detaching matters because the list works with a pointer to
// link_, a member that dies here.
TVcContainerComponent::~TVcContainerComponent() {
  link_.OnChange = nullptr;
  if (imageList_) imageList_->DetachLink(&link_);
}

// The old list loses both the link and the free notification before the new one gets them, so
// setting the same list twice leaves one registration. Null simply disconnects. ImageListChanged
// runs in either case.
void TVcContainerComponent::SetImageList(TVcCustomContainer* Value) {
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

void TVcContainerComponent::SetIndex(int Index, int Value) {
  // Any Index other than 0 selects the list index.
  int& field = Index == 0 ? imageIndex_ : listIndex_;
  if (Value < 0 || Value == field) return;
  field = Value;
  if (imageList_) ImageListChanged(nullptr);
}

void TVcContainerComponent::Notification(TComponent* AComponent, TOperation Operation) {
  TVcCustomComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == imageList_) {
    // The list being destroyed has let go of its links already.
    imageList_ = nullptr;
  }
}

TVcBaseDialog::TVcBaseDialog(TComponent* AOwner)
    : TVcContainerComponent(AOwner), hints_(std::make_unique<TStringList>()) {}

TVcBaseDialog::~TVcBaseDialog() = default;

// The title is kept even when no form is shown, for the next ShowDialogForm. On a shown form only
// the first styler found repaints its caption.
void TVcBaseDialog::SetCaptionTitle(const std::string& Value) {
  captionTitle_ = Value;
  if (!form_) return;
  form_->SetCaption(Value);
  for (int i = 0; i < form_->ComponentCount(); ++i)
    if (auto* s = dynamic_cast<TVcFormStyler*>(form_->Components(i))) {
      s->RepaintCaption();
      break;
    }
}

void TVcBaseDialog::DoCustomize(TForm* Form) {
  if (OnCustomize) OnCustomize(Form);
}

// The form stays the caller's to destroy. form_ is set first, so ShownForm and SetCaptionTitle
// work while the dialog is customised and shown, and it is cleared on the normal and the exception
// path alike.
TModalResult TVcBaseDialog::ShowDialogForm(TForm* Form, TWinControl* RelativeControl,
                                           const std::string& DefaultCaption, TVcBack* Back,
                                           TVcFormStyler* Styler, TControl* CustomButtonControl) {
  form_ = Form;
  Form->SetCaption(captionTitle_.empty() ? DefaultCaption : captionTitle_);
  if (CustomButtonControl) {
    if (!CustomButton.empty()) {
      CustomButtonControl->SetCaption(CustomButton);
      CustomButtonControl->SetVisible(true);
      if (OnCustomClick) CustomButtonControl->OnClick = OnCustomClick;
    } else {
      CustomButtonControl->SetVisible(false);
    }
  }
  TRect area;
  if (RelativeControl) {
    area = RelativeControl->BoundsRect();
    if (RelativeControl->Parent()) {
      // BoundsRect is relative to the parent, so the parent's client origin is added: a control at
      // (10, 20) in a parent whose client area starts at (300, 200) gives (310, 220).
      const TPoint o = RelativeControl->Parent()->ClientToScreen({0, 0});
      area = OffsetRect(area, o.X, o.Y);
    }
  } else {
    area = PositionArea(RelatePos);
  }
  const TRect screen = Bounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const TPoint at = PlaceWindowPoint(Form->BoundsRect(), area, Position, screen);
  Form->SetPosition(poDesigned);
  Form->SetBounds(at.X, at.Y, Form->Width(), Form->Height());
  // The effects come after SetBounds because their frames grow towards the form's final bounds,
  // and before ShowModal, which returns only when the dialog closes.
  if (Effect == deExplode) ExplodeWindow(*Form);
  if (Effect == deExplodeExt) ExplodeWindowExt(*Form);
  if (Styler) {
    Styler->SetEnabled(CaptionFill);
    if (CaptionFill) Styler->SetColors(Colors);
    TVcFormStyleOptions o = Styler->Options();
    o.Include(fsCheckSystemGradient);
    Styler->SetOptions(o);
  }
  if (Back && ImageList()) {
    Back->SetImageList(ImageList());
    Back->SetIndex(1, ListIndex());
    Back->SetIndex(0, ImageIndex());
    Back->SetEnabled(true);
  }
  ApplyCtlXP(Form, CtlXP);
  // Customising comes last before showing, so a handler can override the place, the colours and
  // the visual-styles switch set above.
  DoCustomize(Form);
  TModalResult result = mrNone;
  try {
    result = Form->ShowModal();
  } catch (...) {
    form_ = nullptr;
    throw;
  }
  form_ = nullptr;
  return result;
}
