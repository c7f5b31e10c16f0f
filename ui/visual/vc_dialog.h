#pragma once
// `TVcContainerComponent`: a non-visual component that refers to an image
// (an image list with a list index and an image index) and hears when the
// image list changes. `TVcBaseDialog` is the common part of the set's
// dialog components: a dialog builds a form of its own on each Execute,
// and ShowDialogForm gives it its caption, the extra button, the
// visual-styles switch of its controls, a background picture, the caption
// gradient, its place (relative to the screen, the work area, the main
// form or the active window), runs the opening effect (frames growing
// from the mouse to the dialog's place) and shows it modally.
//
// Thread rule: user-interface thread only. Nothing raises here.

#include <memory>
#include <string>

#include "platform/gui/form.h"
#include "platform/rtl/string_list.h"
#include "ui/visual/base_controller.h"
#include "ui/visual/vc_container.h"
#include "ui/visual/vc_dlg_position.h"

class TVcBack;
class TVcFormStyler;
class TWinControl;

class TVcContainerComponent : public TVcCustomComponent {
 public:
  explicit TVcContainerComponent(TComponent* AOwner);
  ~TVcContainerComponent() override;

  TVcCustomContainer* ImageList() const { return imageList_; }
  void SetImageList(TVcCustomContainer* Value);
  int ImageIndex() const { return imageIndex_; }
  int ListIndex() const { return listIndex_; }
  // Index 0 ImageIndex, 1 ListIndex; negative or unchanged values are
  // ignored.
  void SetIndex(int Index, int Value);
  virtual void ImageListChanged(TObject*) {}

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TVcCustomContainer* imageList_ = nullptr;
  int imageIndex_ = 0, listIndex_ = 0;
  TVcChangeLink link_;
};

enum TVcDlgEffect { deNone, deExplode, deExplodeExt };

class TVcBaseDialog : public TVcContainerComponent {
 public:
  explicit TVcBaseDialog(TComponent* AOwner);
  ~TVcBaseDialog() override;

  const std::string& CaptionTitle() const { return captionTitle_; }
  // A shown form takes the new caption at once.
  void SetCaptionTitle(const std::string& Value);
  std::string CustomButton;
  TVcDlgEffect Effect = deNone;
  TStrings* Hints() const { return hints_.get(); }
  void SetHints(const TStrings* Value) { hints_->Assign(const_cast<TStrings*>(Value)); }
  bool CtlXP = true;
  bool ShowHints = true;
  bool CaptionFill = false;
  int Colors = 32;
  TVcDlgPosition Position = bpCenter;
  TVcDlgPosRel RelatePos = brScreen;
  TNotifyEvent OnCustomize;
  TNotifyEvent OnCustomClick;

  // The form being shown, or null.
  TForm* ShownForm() const { return form_; }
  virtual void DoCustomize(TForm* Form);
  virtual bool Execute() { return false; }

 protected:
  // Places, prepares and shows the built form modally; returns the modal
  // result.
  TModalResult ShowDialogForm(TForm* Form, TWinControl* RelativeControl, const std::string& DefaultCaption,
                              TVcBack* Back, TVcFormStyler* Styler, TControl* CustomButtonControl);

 private:
  std::string captionTitle_;
  std::unique_ptr<TStrings> hints_;
  TForm* form_ = nullptr;
};
