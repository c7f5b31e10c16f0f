#pragma once
// How an area is filled (nothing, a brush, a bitmap, a bitmap of an image
// list, a gradient), and the small option objects of the control set:
// alpha blend, bitmap effects, a colour, the Transparent/CtlXP pair, and
// the table of named face states.
//
// The alpha and effect settings cannot be switched on: their setters clear
// them whatever value is given, so an effect object never changes a picture.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/brush.h"
#include "ui/visual/vc_container.h"
#include "ui/visual/vc_gradient.h"

enum TVcFillStyle { sfNone, sfBrushBitmap, sfBrush, sfBitmap, sfBitmapList, sfGradient };
enum TVcTileMode { tmNone, tmCenter, tmStretch, tmTile };
constexpr unsigned foFillInner = 1, foQuickDraw = 2, foGrUseBitmap = 4;

class TVcShapeFill : public TVcObject {
 public:
  TVcShapeFill();
  ~TVcShapeFill() override;
  TBitmap Bitmap, ListBitmap;
  TVcGradient& Gradient() { return *gradient_; }
  TVcFillStyle Style() const { return style_; }
  void SetStyle(TVcFillStyle v) { SetField(style_, v); }
  TVcTileMode TileMode() const { return tileMode_; }
  void SetTileMode(TVcTileMode v) { SetField(tileMode_, v); }
  std::string DescribeSettings() const override;

 protected:
  bool CopyFrom(TPersistent* Source) override;
  void CopyShape(TVcShapeFill& s);
  TVcFillStyle style_ = sfBrush;
  TVcTileMode tileMode_ = tmTile;
  std::unique_ptr<TVcGradient> gradient_;
};

class TVcFillObject : public TVcShapeFill {
 public:
  TVcFillObject();
  TBrush Brush;
  unsigned Options() const { return options_; }
  void SetOptions(unsigned v) { SetField(options_, v); }
  TVcAlignment Alignment() const { return alignment_; }
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }
  // Stored always; a notification only where they matter (a placed bitmap).
  void SetAlignment(TVcAlignment v);
  void SetOffset(int index, int v);

 protected:
  bool CopyFrom(TPersistent* Source) override;

 private:
  bool PlacementMatters() const;
  unsigned options_ = foFillInner | foGrUseBitmap;
  TVcAlignment alignment_ = agTopLeft;
  int offsetX_ = 0, offsetY_ = 0;
};

class TVcAlphaObject : public TVcObject {
 public:
  TVcAlphaObject();
  TVcFillObject& FillObject() { return fill_; }
  const TVcFillObject& FillObject() const { return fill_; }
  TVcImageListItem* ImageList() const { return imageList_; }
  int ImageIndex() const { return imageIndex_; }
  int ListIndex() const { return listIndex_; }
  float Strength() const { return strength_; }
  // Each clears its setting whatever value is given.
  void SetImageList(TVcImageListItem* value);
  void SetIndex(int index, int value);
  void SetStrength(float value);
  // Copies the image into the fill's ListBitmap, or clears it.
  void UpdateImage();
  std::string DescribeSettings() const override;

 protected:
  bool CopyFrom(TPersistent* Source) override;

 private:
  TVcFillObject fill_;
  TVcImageListItem* imageList_ = nullptr;
  int imageIndex_ = 0, listIndex_ = 0;
  float strength_ = 0.6f;
  bool transparent_ = false;
};

class TVcBitmapEffectObject : public TVcObject {
 public:
  TVcBitmapEffectObject();
  TVcAlphaObject& AlphaBlend() { return alpha_; }
  // 0 FlipVertical, 1 FlipHorizontal, 2 GrayScale, 3 Invert, 4 Buffered,
  // 5 monochrome.
  bool Switch(int index) const { return index >= 0 && index < 6 && switches_[index]; }
  // Turns the switch off whatever value is given.
  void SetSwitch(int index, bool value);
  int Brightness() const { return brightness_; }
  void SetBrightness(int value);
  bool BufferValid() const { return bufferValid_; }
  void ValidateBuffer() { bufferValid_ = true; }
  void InvalidateBuffer() { bufferValid_ = false; }
  void ChildChanged(TObject* Sender) override;
  std::string DescribeSettings() const override;

 protected:
  bool CopyFrom(TPersistent* Source) override;

 private:
  TVcAlphaObject alpha_;
  bool switches_[6] = {};
  int brightness_ = 0;
  bool bufferValid_ = false;
  std::unique_ptr<TBitmap> buffer_;
};

class TVcColorObject : public TVcObject {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor v) { SetField(color_, v); }
  std::string DescribeSettings() const override;

 protected:
  bool CopyFrom(TPersistent* Source) override;

 private:
  TColor color_ = clBtnFace;
};

class TVcCtlSettings : public TVcObject {
 public:
  // 0 Transparent, 1 CtlXP.
  bool Get(int index) const { return index == 0 ? transparent_ : ctlXP_; }
  void Set(int index, bool value) { SetField(index == 0 ? transparent_ : ctlXP_, value); }

 protected:
  bool CopyFrom(TPersistent* Source) override;

 private:
  bool transparent_ = false, ctlXP_ = true;
};

// The named face states and the condition values that select them (0, 1
// or 2 per condition, in the order of FaceConditionNames).
struct TVcFaceState {
  std::string Name;
  std::uint8_t Conditions[7];
};
const std::vector<TVcFaceState>& FaceStateTable();
extern const char* const FaceConditionNames[7];
