#include "platform/report/picture_printables.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/report/band.h"
#include "platform/report/text_printables.h"

namespace {

// Screen pixels (1/96 inch) to page units.
int ScreenPixelsToUnits(int pixels) {
  return static_cast<int>(std::lround(pixels * 2540.0 / ScreenPixelsPerInch));
}

}  // namespace

// --- TRpImage -----------------------------------------------------------------------

TRpImage::TRpImage(TComponent* AOwner)
    : TRpPrintable(AOwner), picture_(std::make_shared<const TBitmap>()) {}

void TRpImage::SetPicture(const TBitmap& Value) {
  picture_ = std::make_shared<const TBitmap>(Value);
}

void TRpImage::LoadFromFile(const std::string& FileName) {
  auto picture = std::make_shared<TBitmap>();
  picture->LoadFromFile(FileName);
  picture_ = std::move(picture);
}

void TRpImage::Print(TRpPrintContext& Context) {
  if (!Context.Canvas || picture_->Empty()) return;
  TRect box = PageRect(Context);
  const int w = ScreenPixelsToUnits(picture_->GetWidth());
  const int h = ScreenPixelsToUnits(picture_->GetHeight());
  if (autoSize_) {
    Context.Canvas->StretchDraw({box.Left, box.Top, box.Left + w, box.Top + h}, picture_);
    return;
  }
  if (stretch_) {
    Context.Canvas->StretchDraw(box, picture_);
    return;
  }
  // At its own size: the part inside the box.
  int left = box.Left, top = box.Top;
  if (center_) {
    left += (box.Width() - w) / 2;
    top += (box.Height() - h) / 2;
  }
  if (w <= box.Width() && h <= box.Height()) {
    Context.Canvas->StretchDraw({left, top, left + w, top + h}, picture_);
    return;
  }
  const TRect shown = IntersectRect({left, top, left + w, top + h}, box);
  if (shown.IsEmpty()) return;
  // The visible part as a picture of its own, in screen pixels.
  auto part = std::make_shared<TBitmap>(
      std::max(1, static_cast<int>(std::lround(shown.Width() * 96.0 / 2540))),
      std::max(1, static_cast<int>(std::lround(shown.Height() * 96.0 / 2540))), pf24bit);
  const int sx = static_cast<int>(std::lround((shown.Left - left) * 96.0 / 2540));
  const int sy = static_cast<int>(std::lround((shown.Top - top) * 96.0 / 2540));
  part->GetCanvas().CopyBitmapRect({0, 0, part->GetWidth(), part->GetHeight()}, *picture_,
                                   {sx, sy, sx + part->GetWidth(), sy + part->GetHeight()},
                                   cmSrcCopy);
  Context.Canvas->StretchDraw(shown, std::move(part));
}

// A rule that starts inside the lines of a text on its band (below the
// text's Top, above its descenders) is a rule under that text: it goes
// down to run below the descenders, so letters and rule never touch, at
// the page's resolution or at a small preview zoom. It stays on its band.
int TRpShape::ClearOfText(TRpPrintContext& Context, const TRect& Box, int Y, int Stroke) {
  TRpBand* band = Band();
  if (!band) return Y;
  const int clearance = RpUnits(0.5);
  const int lowest = Context.BandTop + Context.BandHeight - (Stroke + 1) / 2;
  // Each move passes one text for good, so the walk ends.
  for (int pass = 0; pass <= band->ControlCount(); ++pass) {
    int moved = Y;
    for (int i = 0; i < band->ControlCount(); ++i) {
      auto* text = dynamic_cast<TRpCustomText*>(band->Controls(i));
      TRect ink;
      if (!text || !text->InkBox(Context, ink)) continue;
      if (ink.Right <= Box.Left || ink.Left >= Box.Right) continue;
      const int textTop = Context.BandTop + RpUnits(text->Top());
      if (Y < textTop || Y - Stroke / 2 >= ink.Bottom + clearance) continue;
      moved = std::max(moved, ink.Bottom + clearance + Stroke / 2);
    }
    if (moved == Y) return Y;
    if (moved > lowest) return std::max(lowest, Y);
    Y = moved;
  }
  return Y;
}

// --- TRpShape -------------------------------------------------------------------------

TRpShape::TRpShape(TComponent* AOwner) : TRpPrintable(AOwner) {}

void TRpShape::Print(TRpPrintContext& Context) {
  if (!Context.Canvas) return;
  TMetafileCanvas& canvas = *Context.Canvas;
  const TRect box = PageRect(Context);
  canvas.SetPen(pen_.GetColor(), ScreenPixelsToUnits(pen_.GetWidth()), pen_.GetStyle());
  canvas.SetBrush(brush_.GetColor(), brush_.GetStyle());
  switch (shape_) {
    case stRectangle:
      canvas.Rectangle(box);
      break;
    case stRoundRect: {
      const int corner = std::min(box.Width(), box.Height()) / 4;
      canvas.RoundRect(box, corner, corner);
      break;
    }
    case stEllipse:
      canvas.Ellipse(box);
      break;
    case stHorLine: {
      // A box lower than the stroke (a rule of no height) keeps the
      // stroke below Top, clear of the text a layout puts just above it.
      const int stroke = ScreenPixelsToUnits(pen_.GetWidth());
      int y = box.Height() < stroke ? box.Top + stroke / 2 : box.Top + box.Height() / 2;
      y = ClearOfText(Context, box, y, stroke);
      canvas.Line({box.Left, y}, {box.Right, y});
      break;
    }
    case stVertLine: {
      const int x = box.Left + box.Width() / 2;
      canvas.Line({x, box.Top}, {x, box.Bottom});
      break;
    }
  }
}
