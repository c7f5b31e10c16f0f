#pragma once
// The printable controls that print pictures: images (`TRpImage`) and
// shapes (`TRpShape`).

#include <memory>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/brush.h"
#include "platform/gui/pen.h"
#include "platform/report/printable.h"

// A picture (BMP, PNG or JPEG). AutoSize (the start) makes the control as
// large as the picture at the screen's 96 pixels per inch; otherwise
// Stretch scales the picture to the box (keeping nothing of its
// proportions) and without it the picture prints at its own size, in the
// box's top left corner or, with Center, in its middle, clipped to the box.
class TRpImage : public TRpPrintable {
 public:
  explicit TRpImage(TComponent* AOwner);

  // The picture; empty at the start. Changing it after a run does not
  // change the pages already made.
  const TBitmap& Picture() const { return *picture_; }
  void SetPicture(const TBitmap& Value);
  // Reads the picture from a file (EFOpenError, EInvalidGraphic).
  void LoadFromFile(const std::string& FileName);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value) { autoSize_ = Value; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value) { stretch_ = Value; }
  bool Center() const { return center_; }
  void SetCenter(bool Value) { center_ = Value; }

  void Print(TRpPrintContext& Context) override;

 private:
  std::shared_ptr<const TBitmap> picture_;
  bool autoSize_ = true;
  bool stretch_ = false;
  bool center_ = false;
};

enum TRpShapeType { stRectangle, stRoundRect, stEllipse, stHorLine, stVertLine };

// A shape in the box: outlined with the pen (its width in screen pixels,
// 1/96 inch) and filled with the brush. A horizontal line runs across the
// box's width at the middle of its height (in a box lower than the pen, a
// rule of no height, the stroke's upper edge is at Top), a vertical one
// down its height at the middle of its width. A horizontal line that would
// run through the lines of a text on its band (it starts below the text's
// Top) is a rule under that text: it is drawn 0.5 mm below the text's
// descenders instead, within the band.
class TRpShape : public TRpPrintable {
 public:
  explicit TRpShape(TComponent* AOwner);

  TRpShapeType Shape() const { return shape_; }
  void SetShape(TRpShapeType Value) { shape_ = Value; }
  TPen* Pen() { return &pen_; }
  TBrush* Brush() { return &brush_; }

  void Print(TRpPrintContext& Context) override;

 private:
  // The height of a horizontal rule moved below the texts it would cross.
  int ClearOfText(TRpPrintContext& Context, const TRect& Box, int Y, int Stroke);
  TRpShapeType shape_ = stRectangle;
  TPen pen_;
  TBrush brush_;
};
