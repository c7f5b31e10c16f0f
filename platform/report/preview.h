#pragma once
// `TRpPreview`: the control that shows the pages of a report's printer
// object. It shows one page at a time at Zoom per cent of its size on the
// screen (96 pixels per inch), on a grey desk, centred when it is narrower
// than the control; larger pages scroll with the mouse wheel, the arrow
// keys or by dragging. Page Up and Page Down (and Home, End) turn pages.
//
// Attaching a printer object (SetPrinter) shows its first page and raises
// OnPageAvailable; so does a new run of the report while attached.
// Attaching null detaches, which also ends the report's Preview call
// waiting on it. PageNumber ignores numbers outside 1..PageCount (the page
// stays); Zoom keeps to 30..300.
//
// Belongs to the user-interface thread.

#include <memory>

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_control.h"

class TRpPrinter;

class TRpPreview : public TCustomControl {
 public:
  explicit TRpPreview(TComponent* AOwner);
  ~TRpPreview() override;

  TRpPrinter* Printer() const { return printer_; }
  void SetPrinter(TRpPrinter* Value);

  int Zoom() const { return zoom_; }
  void SetZoom(int Value);
  int PageNumber() const { return pageNumber_; }
  void SetPageNumber(int Value);
  // The attached printer object's page count (0 without one).
  int PageCount() const;

  // Scrolls the page by pixels (kept within the page).
  void ScrollBy(int DX, int DY);
  TPoint ScrollPos() const { return scroll_; }

  TNotifyEvent OnPageAvailable;

  // Told by the printer object when its pages changed.
  void PagesChanged();

 protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;

 private:
  // The page picture at the zoom, made when first needed.
  const TBitmap* PageBitmap();
  // Where the page's top left corner is in the control.
  TPoint PageOrigin();
  void ClampScroll();
  void DropCache();

  TRpPrinter* printer_ = nullptr;
  int zoom_ = 100;
  int pageNumber_ = 0;
  TPoint scroll_;
  std::unique_ptr<TBitmap> cache_;
  int cachePage_ = 0, cacheZoom_ = 0;
  bool dragging_ = false;
  TPoint dragFrom_;
};
