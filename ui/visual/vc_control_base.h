#pragma once
// What the controls of the set share: the background interface through
// which a transparent control asks its container (a form's fill component,
// a scroll box) for the picture behind it, the visual-styles switch every
// control of a dialog can be given at once, the routines that find a
// control's background provider and map points into its picture, and the
// bases of the window-less controls (`TVcControl`, `TVcBaseControl` with an
// image-list link and a bitmap effect, `TVcBaseGraphicControl` with
// transparency).
//
// The interfaces are implemented by the control objects themselves, which
// belong to their forms; nothing counts references to them.
//
// User-interface thread only; nothing here raises.

#include <cstdint>
#include <functional>

#include "platform/gui/graphic_control.h"
#include "ui/visual/base_controller.h"
#include "ui/visual/vc_container.h"
#include "ui/visual/vc_fill.h"
#include "ui/visual/vc_messages.h"

class TBitmap;
class TCanvas;
class TForm;

// A palette handle (0: none); pictures here are true colour.
using HPALETTE = std::uintptr_t;

// Offered by anything with a background picture.
class IVcBackground {
 public:
  virtual ~IVcBackground() = default;
  // The bitmap holding the picture, or null.
  virtual TBitmap* BackgroundBitmap() = 0;
  virtual bool HasBackground() = 0;
  // Copies into Rect of Canvas the part of the picture behind the object
  // at Offset (a point of the object's client area matching Rect's top
  // left).
  virtual bool DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) = 0;
  virtual bool IsBackgroundTransparent() = 0;
  // A client point as a point of BackgroundBitmap.
  virtual TPoint MapToBackground(TPoint P) = 0;
  virtual HPALETTE BackgroundPalette() = 0;
  // The picture behind the object changed.
  virtual void UpdateBackground() = 0;
  // The controls that may draw on this background.
  virtual TControl* BackgroundClient(int Index) = 0;
  virtual int BackgroundClientCount() = 0;
};

// Offered by controls with a visual-styles switch.
class IVcXPControl {
 public:
  virtual ~IVcXPControl() = default;
  virtual bool GetCtlXP() = 0;
  virtual void SetCtlXP(bool Value) = 0;
  virtual bool XPCapable() = 0;
};

// False for null; otherwise whether the object offers the interface.
template <class I>
bool SupportsInterface(TObject* Component, I*& Intf) {
  Intf = Component ? dynamic_cast<I*>(Component) : nullptr;
  return Intf != nullptr;
}

// The first component of the form, in component order, that is not a
// control and offers IVcBackground.
bool FindFormBackground(TComponent* Form, IVcBackground*& Intf);
// The background bitmap of the control's parent (on a form: of the form's
// provider), or null.
TBitmap* ParentBackgroundBitmap(TControl* Control);
// Whether the control may draw from its parent's picture: on a form the
// provider has one; in another container the control is transparent and
// the container has one.
bool ParentHasBackground(TControl* Control);
// A point of the control's client area in its parent's picture.
TPoint MapToParentBackground(TControl* Control, TPoint Point);
HPALETTE ParentBackgroundPalette(TControl* Control);
// UpdateBackground on every client of the provider (Container when it
// offers IVcBackground, else Sender) except Sender.
void NotifyBackgroundClients(TObject* Sender, TObject* Container);
// SetCtlXP on every component of the form that offers IVcXPControl.
void ApplyCtlXP(TComponent* Form, bool Value);
// Copies the rectangle of Rect's size at `From` of the bitmap onto Rect.
void CopyFromBackground(TCanvas& Canvas, const TRect& Rect, const TBitmap& Bitmap, TPoint From);

// Bits of a bounds change.
constexpr int vbResized = 1;
constexpr int vbMoved = 2;
using TVcBoundsChangedEvent = std::function<void(TObject* Sender, int Flags)>;

class TVcControl : public TGraphicControl, public IVcXPControl, public IVcBackground {
 public:
  explicit TVcControl(TComponent* AOwner);

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;
  TVcBoundsChangedEvent OnBoundsChanged;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  bool IsUpdating() const { return updateCount_ > 0; }

  virtual void ThemeChanged();
  bool XPCapable() override { return false; }
  virtual void BoundsChanged(int Flags);
  virtual void DoMouseEnter();
  virtual void DoMouseExit();
  virtual void Redraw(TObject* Sender);
  // Whether the control has nothing of its own to paint.
  virtual bool IsEmpty() { return true; }

  bool GetCtlXP() override { return ctlXP_; }
  void SetCtlXP(bool Value) override;

  TBitmap* BackgroundBitmap() override { return ParentBackgroundBitmap(this); }
  bool HasBackground() override { return ParentHasBackground(this); }
  bool DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) override;
  bool IsBackgroundTransparent() override { return false; }
  TPoint MapToBackground(TPoint P) override;
  HPALETTE BackgroundPalette() override { return 0; }
  void UpdateBackground() override {}
  TControl* BackgroundClient(int) override { return nullptr; }
  int BackgroundClientCount() override { return 0; }

  void WndProc(TMessage& Message) override;

 protected:
  // Loading, reading or being destroyed.
  bool Busy() const;
  void DrawDesignFrame(TCanvas& Canvas);
  void FillBackground(TCanvas& Canvas);

  int updateCount_ = 0;

 private:
  bool ctlXP_ = false;
};

class TVcBaseControl : public TVcControl {
 public:
  explicit TVcBaseControl(TComponent* AOwner);
  ~TVcBaseControl() override;

  virtual bool UsesBackground() { return false; }
  virtual void ImageListChanged(TObject* Sender);
  void UpdateBackground() override;

  TVcCustomContainer* ImageList() const { return imageList_; }
  void SetImageList(TVcCustomContainer* Value);
  int ImageIndex() const { return imageIndex_; }
  int ListIndex() const { return listIndex_; }
  TVcBitmapEffectObject& Effect() { return effect_; }

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The image of (ListIndex, ImageIndex), or null.
  TVcImageListItem* ImageItem() const;

  int imageIndex_ = 0;
  int listIndex_ = 0;

 private:
  TVcCustomContainer* imageList_ = nullptr;
  TVcChangeLink link_;
  TVcBitmapEffectObject effect_;
};

class TVcBaseGraphicControl : public TVcBaseControl {
 public:
  explicit TVcBaseGraphicControl(TComponent* AOwner);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);

  bool UsesBackground() override { return ParentHasBackground(this); }
  bool IsBackgroundTransparent() override { return transparent_; }
  void Redraw(TObject* Sender) override;
  void WndProc(TMessage& Message) override;

 protected:
  void Paint() override {}

 private:
  bool transparent_ = true;
};
