#pragma once
// `TVcCustomScrollBox`: the set's scrolling container: the platform's
// border replaced by a `TVcBevel` frame painted in the non-client area
// (in bmWindows mode the platform's client edge, or a single border
// without Ctl3D), transparency over the parent's picture, a background
// for its own children, OnScroll when a bar's position really changed,
// and SaveResources, which frees the windows of children scrolled out of
// view and makes them again when they come back.
//
// Thread rule: user-interface thread only; nothing raises beyond window
// creation.

#include <string>

#include "platform/gui/scroll_box.h"
#include "ui/visual/vc_bevel.h"
#include "ui/visual/vc_control_base.h"

class TVcScrollBoxBevel : public TVcBevel {
 public:
  TVcScrollBoxBevel() {
    WindowsBorderSupported = true;
    SetMode(bmWindows);
  }
};

class TVcCustomScrollBox : public TScrollBox, public IVcBackground {
 public:
  explicit TVcCustomScrollBox(TComponent* AOwner);
  ~TVcCustomScrollBox() override;

  TVcScrollBoxBevel& Bevel() { return bevel_; }
  void SetBevel(TVcBevel& Value) { bevel_.Assign(&Value); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  bool CtlXP() const { return ctlXP_; }
  void SetCtlXP(bool Value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  bool FullRepaint = false;
  bool SaveResources = false;
  TNotifyEvent OnScroll;

  virtual void BevelChanged(TObject* Sender);
  virtual void ThemeChanged();
  virtual bool ThemedBorderCapable() { return true; }
  // Whether the visual-styles border is used (never without the styles).
  bool UseXPBorder();

  TBitmap* BackgroundBitmap() override { return ParentBackgroundBitmap(this); }
  bool HasBackground() override { return ParentHasBackground(this); }
  bool DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) override;
  bool IsBackgroundTransparent() override { return transparent_; }
  TPoint MapToBackground(TPoint P) override;
  HPALETTE BackgroundPalette() override { return ParentBackgroundPalette(this); }
  void UpdateBackground() override;
  TControl* BackgroundClient(int Index) override;
  int BackgroundClientCount() override { return ControlCount(); }

  // Frees the windows of children out of view, makes those in view.
  void UpdateChildHandles();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void PaintWindow(TCanvas& Canvas) override;
  void DrawFrame(TCanvas& Canvas);

 private:
  TVcScrollBoxBevel bevel_;
  bool transparent_ = false;
  bool ctlXP_ = true;
  bool ctl3D_ = true;
  bool paintedOnce_ = false;
};
