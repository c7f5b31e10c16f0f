#pragma once
// Components that change how their owner form is painted, by watching its
// window's messages (`TVcWndProcComponent`):
// - `TVcCustomFormFill` paints the form's client background itself (through
//   OnPaint in pcOwnerDraw) and is the form's IVcBackground provider for
//   transparent controls;
// - `TVcBack` tiles an image of an image list over the form;
// - `TVcFormStyler` paints the caption bar with a colour gradient. Here the
//   window manager draws the caption bar, so the window layer gives the
//   program no caption area to paint: PaintCaption paints nothing, while
//   the styler still reports the caption " " to the window layer when
//   fsUseFormCaption is off (and gives the real one back when unhooked).
//
// Thread rule: user-interface thread only. Nothing raises.

#include <functional>
#include <string>

#include "platform/gui/form.h"
#include "ui/visual/vc_control_base.h"
#include "ui/visual/vc_gradient.h"
#include "ui/visual/wnd_proc_component.h"

enum TVcPaintMode { pcNone, pcControl, pcOwnerDraw };
using TVcPaintEvent = std::function<void(TObject* Sender, TCanvas& aCanvas, const TRect& Dest)>;

class TVcCustomFormFill : public TVcWndProcComponent, public IVcBackground {
 public:
  explicit TVcCustomFormFill(TComponent* AOwner);
  ~TVcCustomFormFill() override;

  bool DefaultFill = true;
  TVcCustomContainer* ImageList() const { return imageList_; }
  void SetImageList(TVcCustomContainer* Value);
  int ImageIndex() const { return imageIndex_; }
  int ListIndex() const { return listIndex_; }
  // Index 0 ImageIndex, 1 ListIndex: negative or unchanged values are
  // ignored.
  void SetIndex(int Index, int Value);
  TVcPaintMode PaintMode() const { return paintMode_; }
  void SetPaintMode(TVcPaintMode Value);
  TVcPaintEvent OnPaint;

  virtual void ImageChanged(TObject* Sender);
  // Paints the background on the canvas; false lets the platform erase.
  virtual bool PaintBackground(TCanvas& Canvas);

  TBitmap* BackgroundBitmap() override { return cached_.get(); }
  bool HasBackground() override { return cached_ != nullptr; }
  bool DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) override;
  bool IsBackgroundTransparent() override { return false; }
  TPoint MapToBackground(TPoint P) override { return P; }
  HPALETTE BackgroundPalette() override { return 0; }
  void UpdateBackground() override;
  TControl* BackgroundClient(int Index) override;
  int BackgroundClientCount() override;

  void ChildChanged(TObject* Sender) override;

 protected:
  void WndProc(TMessage& Message) override;
  void InitHook() override;
  void RestoreHook() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TForm* OwnerForm() const { return dynamic_cast<TForm*>(Owner()); }
  void InvalidateForm();
  TVcImageListItem* ImageItem() const;

  // A descendant's picture of the whole client area, offered to controls.
  std::unique_ptr<TBitmap> cached_;

 private:
  TVcCustomContainer* imageList_ = nullptr;
  int imageIndex_ = 0, listIndex_ = 0;
  TVcPaintMode paintMode_ = pcControl;
  TVcChangeLink link_;
  bool sizeChanged_ = false;
};

class TVcBack : public TVcCustomFormFill {
 public:
  using TVcCustomFormFill::TVcCustomFormFill;
  // Tiles the image in pcControl; otherwise (or without a valid image)
  // the inherited behaviour.
  bool PaintBackground(TCanvas& Canvas) override;
};

enum TVcFormStyleOption {
  fsAdjustRect, fsUseDefaultFont, fsUseFontColor, fsInactiveGradient, fsDrawCaptionEvent,
  fsUseFormCaption, fsCheckSystemGradient
};
using TVcFormStyleOptions = TSet<TVcFormStyleOption>;

class TVcFormStyler : public TVcWndProcComponent {
 public:
  explicit TVcFormStyler(TComponent* AOwner);
  ~TVcFormStyler() override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  int Colors() const { return colors_; }
  // 2 .. 236.
  void SetColors(int Value);
  TFont& Font() { return font_; }
  TVc3DCaption& Font3D() { return font3D_; }
  TVcPaintMode PaintMode() const { return paintMode_; }
  void SetPaintMode(TVcPaintMode Value);
  TVcFormStyleOptions Options() const { return options_; }
  void SetOptions(TVcFormStyleOptions Value);
  TVcPaintEvent OnPaint;
  TVcPaintEvent OnCaptionPaint;

  // Paints the caption bar where the window layer has one (here: none).
  void PaintCaption(bool SaveIcon);
  void RepaintCaption();
  void RedrawNonClient();
  // Caption bar paintings done.
  int CaptionPaints() const { return paints_; }

 protected:
  void WndProc(TMessage& Message) override;
  void InitHook() override;
  void RestoreHook() override;

 private:
  TForm* OwnerForm() const { return dynamic_cast<TForm*>(Owner()); }
  bool Active() const;

  TAlignment alignment_ = taLeftJustify;
  int colors_ = 32;
  TFont font_;
  TVc3DCaption font3D_;
  TVcPaintMode paintMode_ = pcControl;
  TVcFormStyleOptions options_{fsAdjustRect, fsUseDefaultFont, fsUseFormCaption, fsCheckSystemGradient};
  bool active_ = true;
  std::string savedCaption_;
  bool painting_ = false;
  int paints_ = 0;
};
