/*
 * Holds a report's pages, tells attached previews when they change, and prints them by turning
 * each page into a bitmap, the bitmaps into one PDF, and the PDF into a CUPS job as it is written.
 * Previews are held by plain pointer, so they must detach before they go; the destructor detaches
 * those still attached.
 */
#include "platform/os/printers.h"
#include "platform/report/rp_printer.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/window_system.h"
#include "platform/report/band_rep.h"
#include "platform/report/cups_printers.h"
#include "platform/report/preview.h"
#include "platform/report/print_document.h"
#include "platform/report/progress_form.h"
#include "platform/rtl/format.h"

TRpPrinter::TRpPrinter(TBandRep* Report) : report_(Report) {}

TRpPrinter::~TRpPrinter() {
  *alive_ = false;
  // Walks a copy, because detaching a preview changes previews_ during the loop.
  for (TRpPreview* preview : std::vector<TRpPreview*>(previews_)) preview->SetPrinter(nullptr);
}

std::shared_ptr<const TMetafile> TRpPrinter::Pages(int Index) const {
  if (Index < 1 || Index > PageCount())
    throw EListError(Format("List index out of bounds (%d)", Index));
  return pages_[Index - 1];
}

TPrinterOrientation TRpPrinter::Orientation() const {
  return report_ ? report_->Orientation() : poPortrait;
}

// The new pages are in place before any preview is told, so a preview that asks for the page count
// gets the new one.
void TRpPrinter::SetPages(std::vector<std::shared_ptr<const TMetafile>> Pages) {
  pages_ = std::move(Pages);
  for (TRpPreview* preview : std::vector<TRpPreview*>(previews_)) preview->PagesChanged();
}

void TRpPrinter::AttachPreview(TRpPreview* Preview) {
  if (std::find(previews_.begin(), previews_.end(), Preview) == previews_.end())
    previews_.push_back(Preview);
}

// Only the departure of the last preview posts the message; detaching one that was not attached
// does nothing.
void TRpPrinter::DetachPreview(TRpPreview* Preview) {
  if (std::erase(previews_, Preview) && previews_.empty())
    PostMessage(0, WM_NULL);  // wakes a Preview call waiting for this
}

TBitmap TRpPrinter::RenderPage(const TMetafile& Page, int PixelsPerInch, int Zoom) {
  TBitmap bitmap;
  RenderPage(Page, PixelsPerInch, Zoom, bitmap);
  return bitmap;
}

void TRpPrinter::RenderPage(const TMetafile& Page, int PixelsPerInch, int Zoom, TBitmap& Target) {
  // Pixels per page unit. A page 21000 units wide, at 2540 units per inch, comes to 2480 pixels at
  // 300 per inch and 100 per cent.
  const double scale = static_cast<double>(PixelsPerInch) * Zoom / 100.0 / Page.GetUnitsPerInch();
  // At least one pixel, so a tiny or empty page still gives a valid bitmap.
  const int w = std::max(1, static_cast<int>(std::lround(Page.GetExtent().cx * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(Page.GetExtent().cy * scale)));
  if (Target.GetPixelFormat() != pf24bit) Target.SetPixelFormat(pf24bit);
  Target.SetSize(w, h);
  // A reused bitmap still holds the previous page, and drawing a page covers only its own marks.
  std::fill(Target.Pixels32(), Target.Pixels32() + static_cast<std::size_t>(w) * h, 0xFFFFFFFFu);
  Page.Draw(Target.GetCanvas(), {0, 0, w, h});
}

int TRpPrinter::Print() {
  const std::vector<std::string> printers = InstalledPrinters();
  if (printers.empty()) throw ERpPrintError("No printer is installed");
  // Any negative index means the default printer, which may itself be absent.
  const int index = printerIndex_ >= 0 ? printerIndex_ : DefaultPrinterIndex();
  if (index < 0) throw ERpPrintError("No printer is chosen and there is no default printer");
  if (index >= static_cast<int>(printers.size()))
    throw ERpPrintError(Format("There is no printer number %d (%d are installed)", index + 1,
                               static_cast<int>(printers.size())));

  std::unique_ptr<TRpProgressForm> progress(new TRpProgressForm(nullptr));
  progress->SetCaption("Tisk");
  progress->Show();
  progress->Progress("Příprava tisku...", 0);
  if (report_) report_->Prepare();
  // Counted after Prepare, which may have replaced the pages; the document needs the final number
  // up front.
  const int count = PageCount();
  if (count == 0) throw ERpPrintError("The report has no pages to print");
  progress->Bar()->SetMax(count);

  const std::string title = report_ ? report_->ReportTitle() : std::string("Report");
  // Made before the document, whose sink writes into it by reference.
  TCupsJob job(printers[index], title, copies_, "application/pdf");
  TPrintDocument document([&](const char* data, std::size_t size) { job.Write(data, size); },
                          count);
  TBitmap page;
  for (int i = 1; i <= count; ++i) {
    // Shows i - 1 pages done while page i is being rendered, so the bar is full only after the
    // loop.
    progress->Progress(Format("Strana %d z %d", i, count), i - 1);
    RenderPage(*pages_[i - 1], resolution_, 100, page);
    document.AddPage(page, resolution_);
  }
  progress->Progress(Format("Strana %d z %d", count, count), count);
  // The document's closing table still goes through the job, so the job must be finished last.
  document.Finish();
  job.Finish();
  return job.JobId();
}
