#pragma once
// `TImage`: shows a picture on its parent: at its top left, centred,
// stretched (optionally keeping the proportions); with AutoSize the
// control takes the picture's size whenever the picture changes.

#include "platform/gui/graphic_control.h"
#include "platform/gui/picture.h"

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);

  TPicture* Picture() { return &picture_; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool Center() const { return center_; }
  void SetCenter(bool Value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);

 protected:
  void Paint() override;
  // Where the picture is drawn in the client area.
  TRect DestRect() const;

 private:
  void PictureChanged();

  TPicture picture_;
  bool autoSize_ = false;
  bool stretch_ = false;
  bool center_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
};
