/*
 * Shows a picture inside a control, at its own size or fitted to the control. A change of the
 * picture, of the automatic size or of transparency goes through PictureChanged, which brings
 * graphic and control size into line before repainting; the other settings only repaint. Paint
 * asks DestRect for the place and scales only when the size differs.
 */
#include "platform/gui/image.h"

#include <algorithm>

#include "platform/gui/canvas.h"

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csReplicatable});
  SetBounds(Left(), Top(), 105, 105);
  picture_.OnChange = [this] { PictureChanged(); };
}

void TImage::PictureChanged() {
  // The flag is passed on at each change, since a newly loaded graphic has not been given this
  // control's setting.
  if (TGraphic* g = picture_.Graphic()) g->SetTransparent(transparent_);
  if (autoSize_ && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Invalidate();
}

void TImage::SetAutoSize(bool Value) {
  autoSize_ = Value;
  PictureChanged();
}

void TImage::SetStretch(bool Value) {
  stretch_ = Value;
  Invalidate();
}

void TImage::SetCenter(bool Value) {
  center_ = Value;
  Invalidate();
}

void TImage::SetProportional(bool Value) {
  proportional_ = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value) {
  transparent_ = Value;
  PictureChanged();
}

TRect TImage::DestRect() const {
  int w = picture_.Width(), h = picture_.Height();
  int cw = Width(), ch = Height();
  // Proportional without stretch only shrinks: a picture that already fits keeps its size.
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_ && w > 0 && h > 0) {
      // The largest size of the picture's proportions that fits.
      if (static_cast<long long>(cw) * h > static_cast<long long>(ch) * w) {
        w = static_cast<int>(static_cast<long long>(w) * ch / h);
        h = ch;
      } else {
        // The width is the tighter limit here: a 200 by 100 picture in a 100 by 100 control
        // becomes 100 by 50, and centring puts its top at 25.
        h = static_cast<int>(static_cast<long long>(h) * cw / w);
        w = cw;
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r = Bounds(0, 0, w, h);
  if (center_) r = OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  const TGraphic* g = picture_.Graphic();
  if (!g || g->Empty()) return;
  TRect r = DestRect();
  if (r.Width() == g->GetWidth() && r.Height() == g->GetHeight())
    Canvas()->Draw(r.Left, r.Top, *g);
  else
    Canvas()->StretchDraw(r, *g);
}
