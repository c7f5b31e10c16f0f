#pragma once
// `TRpPrinter`: a report's printer object. It holds the pages of the
// report's last run as page pictures, the print settings (which installed
// printer, how many copies, at what resolution) and prints.
//
// Print runs the report again (so the pages are current), renders each
// page at Resolution and sends them as one job of Copies collated copies to
// the chosen CUPS destination, showing a progress window. A failure raises
// ERpPrintError with the reason; the unfinished job is cancelled, so
// nothing of it stays in the queue. Copies is used for that job only as it
// stands; the object does not change it.
//
// Preview controls (TRpPreview) attach themselves to show the pages and
// are told when the pages change; the report's Preview call waits until
// none is attached.
//
// All of this belongs to the user-interface thread.

#include <memory>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/metafile.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"

class TBandRep;
class TRpPreview;

MX_DECLARE_EXCEPTION(ERpPrintError, Exception);

enum TPrinterOrientation { poPortrait, poLandscape };

class TRpPrinter : public TObject {
 public:
  explicit TRpPrinter(TBandRep* Report);
  ~TRpPrinter() override;

  TBandRep* Report() const { return report_; }

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // Page `Index` (1-based); EListError outside 1..PageCount.
  std::shared_ptr<const TMetafile> Pages(int Index) const;
  // The orientation of the report's paper.
  TPrinterOrientation Orientation() const;

  // The index into InstalledPrinters(); -1 (the start) prints on the
  // default destination.
  int PrinterIndex() const { return printerIndex_; }
  void SetPrinterIndex(int Value) { printerIndex_ = Value; }
  int Copies() const { return copies_; }
  // At least 1.
  void SetCopies(int Value) { copies_ = Value < 1 ? 1 : Value; }
  // Pixels per inch of printed and exported pages (300 at the start).
  int Resolution() const { return resolution_; }
  void SetResolution(int Value) { resolution_ = Value < 36 ? 36 : Value; }

  // Runs the report again and prints it; returns the CUPS job id.
  int Print();

  // A page drawn on white at `pixelsPerInch` and `zoom` per cent, 24 bits
  // per pixel.
  static TBitmap RenderPage(const TMetafile& Page, int PixelsPerInch, int Zoom = 100);
  // The same into `Target`, whose memory is used again when it is large
  // enough (the pages of a print or an export are all one size).
  static void RenderPage(const TMetafile& Page, int PixelsPerInch, int Zoom, TBitmap& Target);

  // For preview controls.
  void AttachPreview(TRpPreview* Preview);
  void DetachPreview(TRpPreview* Preview);
  int PreviewCount() const { return static_cast<int>(previews_.size()); }

  // Replaces the pages (the report's runs) and tells the previews.
  void SetPages(std::vector<std::shared_ptr<const TMetafile>> Pages);
  // Set while the object exists; lets a waiting caller notice its end.
  std::shared_ptr<bool> AliveToken() const { return alive_; }

 private:
  TBandRep* report_;
  std::vector<std::shared_ptr<const TMetafile>> pages_;
  int printerIndex_ = -1;
  int copies_ = 1;
  int resolution_ = 300;
  std::vector<TRpPreview*> previews_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
