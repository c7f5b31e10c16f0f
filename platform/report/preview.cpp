/*
 * Shows one page of a printer object at a time, with zoom, scrolling, keys and mouse dragging.
 * Painting, placing and scroll limits take the page from PageBitmap, which renders it on demand
 * and keeps it until the page, the zoom or the pages themselves change. scroll_ is the pixel
 * offset into the page with its grey margin, and ClampScroll keeps it in range after scrolling,
 * zooming and resizing.
 */
#include "platform/report/preview.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/report/rp_printer.h"

namespace {
constexpr int kDesk = 10;  // grey around the page, in pixels
constexpr int kLine = 40;  // one scroll step
constexpr int kShadow = 3;
}  // namespace

TRpPreview::TRpPreview(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clAppWorkSpace);
  SetTabStop(true);
  SetBounds(0, 0, 400, 300);
}

TRpPreview::~TRpPreview() {
  // Ends the link made by AttachPreview, so the printer object does not go on counting a destroyed
  // control among its previews.
  if (printer_) printer_->DetachPreview(this);
}

void TRpPreview::SetPrinter(TRpPrinter* Value) {
  if (printer_ == Value) return;
  if (printer_) printer_->DetachPreview(this);
  printer_ = Value;
  if (printer_) printer_->AttachPreview(this);
  pageNumber_ = 0;
  DropCache();
  if (printer_) {
    PagesChanged();
  } else {
    Invalidate();
  }
}

int TRpPreview::PageCount() const { return printer_ ? printer_->PageCount() : 0; }

void TRpPreview::PagesChanged() {
  // A new run can leave page number and zoom as they were, which PageBitmap could not tell from
  // the old page, so the cache is dropped explicitly.
  DropCache();
  pageNumber_ = PageCount() > 0 ? 1 : 0;
  scroll_ = {};
  Invalidate();
  if (OnPageAvailable) OnPageAvailable(this);
}

void TRpPreview::SetZoom(int Value) {
  Value = std::clamp(Value, 30, 300);
  if (Value == zoom_) return;
  // On screen, the middle of what is shown stays in the middle.
  if (Showing()) {
    // The centre is scaled and half the window taken off again: from 100 to 200 per cent in a
    // window 400 wide, an offset of 100 becomes (100 + 200) * 2 - 200 = 400. This needs the old
    // zoom_, so it comes before the assignment.
    const double factor = static_cast<double>(Value) / zoom_;
    const TRect client = ClientRect();
    scroll_.X = static_cast<int>((scroll_.X + client.Width() / 2) * factor) - client.Width() / 2;
    scroll_.Y = static_cast<int>((scroll_.Y + client.Height() / 2) * factor) - client.Height() / 2;
  }
  zoom_ = Value;
  DropCache();
  // Needs the new zoom_, since the limits come from the page rendered at that size.
  ClampScroll();
  Invalidate();
}

void TRpPreview::SetPageNumber(int Value) {
  // Numbers out of range are ignored, so Page Up on the first page and Page Down on the last do
  // nothing.
  if (Value < 1 || Value > PageCount() || Value == pageNumber_) return;
  pageNumber_ = Value;
  scroll_.Y = 0;
  DropCache();
  Invalidate();
}

void TRpPreview::DropCache() {
  cache_.reset();
  cachePage_ = cacheZoom_ = 0;
}

// The bitmap belongs to the cache: the pointer holds only until the next DropCache or rendering.
// Null when there is no current page.
const TBitmap* TRpPreview::PageBitmap() {
  if (pageNumber_ < 1 || pageNumber_ > PageCount()) return nullptr;
  if (!cache_ || cachePage_ != pageNumber_ || cacheZoom_ != zoom_) {
    cache_ = std::make_unique<TBitmap>(
        TRpPrinter::RenderPage(*printer_->Pages(pageNumber_), ScreenPixelsPerInch, zoom_));
    cachePage_ = pageNumber_;
    cacheZoom_ = zoom_;
  }
  return cache_.get();
}

TPoint TRpPreview::PageOrigin() {
  const TBitmap* page = PageBitmap();
  const TRect client = ClientRect();
  if (!page) return {kDesk, kDesk};
  int x = kDesk - scroll_.X;
  // A page that fits with its margins is centred across: 300 pixels in a window of 400 start at
  // 50. Vertically it stays at the top.
  if (page->GetWidth() + 2 * kDesk <= client.Width()) x = (client.Width() - page->GetWidth()) / 2;
  return {x, kDesk - scroll_.Y};
}

void TRpPreview::ClampScroll() {
  const TBitmap* page = PageBitmap();
  const TRect client = ClientRect();
  const int w = page ? page->GetWidth() + 2 * kDesk : 0,
            h = page ? page->GetHeight() + 2 * kDesk : 0;
  // The inner max keeps the upper limit from going below zero when the page is smaller than the
  // window, as clamp needs ordered limits.
  scroll_.X = std::clamp(scroll_.X, 0, std::max(0, w - client.Width()));
  scroll_.Y = std::clamp(scroll_.Y, 0, std::max(0, h - client.Height()));
}

void TRpPreview::ScrollBy(int DX, int DY) {
  const TPoint old = scroll_;
  scroll_.X += DX;
  scroll_.Y += DY;
  ClampScroll();
  if (scroll_ != old) Invalidate();
}

void TRpPreview::Paint() {
  TCanvas& c = *Canvas();
  const TRect client = ClientRect();
  c.GetBrush().SetColor(Color());
  c.GetBrush().SetStyle(bsSolid);
  c.FillRect(client);
  const TBitmap* page = PageBitmap();
  if (!page) return;
  const TPoint at = PageOrigin();
  const TRect area = Bounds(at.X, at.Y, page->GetWidth(), page->GetHeight());
  c.GetBrush().SetColor(clBlack);
  // Drawn before the page, which covers all of it but a strip at the right and bottom.
  c.FillRect(OffsetRect(area, kShadow, kShadow));
  c.Draw(at.X, at.Y, *page);
}

void TRpPreview::Resize() {
  ClampScroll();
  TCustomControl::Resize();
}

void TRpPreview::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Keeps the arrow keys from being taken for moving the focus in a dialog, so they reach
      // KeyDown.
      Message.Result = DLGC_WANTARROWS;
      return;
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<short>(HIWORD(Message.WParam));
      // One wheel notch is 120, so turning up by one scrolls by -120 pixels, three steps of kLine.
      ScrollBy(0, -delta / 120 * 3 * kLine);
      Message.Result = 0;
      return;
    }
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

void TRpPreview::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  switch (Key) {
    case VK_UP:
      ScrollBy(0, -kLine);
      break;
    case VK_DOWN:
      ScrollBy(0, kLine);
      break;
    case VK_LEFT:
      ScrollBy(-kLine, 0);
      break;
    case VK_RIGHT:
      ScrollBy(kLine, 0);
      break;
    case VK_PRIOR:
      SetPageNumber(pageNumber_ - 1);
      break;
    case VK_NEXT:
      SetPageNumber(pageNumber_ + 1);
      break;
    case VK_HOME:
      SetPageNumber(1);
      break;
    case VK_END:
      SetPageNumber(PageCount());
      break;
    default:
      TCustomControl::KeyDown(Key, Shift);
      return;
  }
  // Zero marks the key as handled.
  Key = 0;
}

void TRpPreview::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (CanFocus()) SetFocus();
    dragging_ = true;
    dragFrom_ = {X, Y};
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TRpPreview::MouseMove(TShiftState Shift, int X, int Y) {
  if (dragging_ && Shift.Contains(ssLeft)) {
    ScrollBy(dragFrom_.X - X, dragFrom_.Y - Y);
    // Moves the start along, so each move scrolls only by the distance since the last one.
    dragFrom_ = {X, Y};
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TRpPreview::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) dragging_ = false;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}
