#include "export/report_export.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "export/print_pdf.h"
#include "export/progress_window.h"
#include "platform/gui/application.h"
#include "platform/gui/color_quantizer.h"
#include "platform/gui/image_codecs.h"
#include "platform/gui/metafile.h"
#include "platform/report/band_rep.h"
#include "platform/report/preview.h"
#include "platform/rtl/format.h"

TReportExport::TReportExport(TComponent* AOwner) : TComponent(AOwner) {}

TReportExport::~TReportExport() {
  SetReport(nullptr);
  SetPreview(nullptr);
}

void TReportExport::SetReport(TBandRep* Value) {
  if (report_ == Value) return;
  if (report_) report_->RemoveFreeNotification(this);
  report_ = Value;
  if (report_) report_->FreeNotification(this);
}

void TReportExport::SetPreview(TRpPreview* Value) {
  if (preview_ == Value) return;
  if (preview_) preview_->RemoveFreeNotification(this);
  preview_ = Value;
  if (preview_) preview_->FreeNotification(this);
}

void TReportExport::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == report_) report_ = nullptr;
  if (AComponent == preview_) preview_ = nullptr;
}

namespace {

// `page` in 8 bits per pixel, as a conversion of the bitmap's pixel format
// makes it (the same palette and indices), into `indexed`, whose memory is
// used again from page to page.
void ToIndexed(const TBitmap& page, TBitmap& indexed) {
  const int w = page.GetWidth(), h = page.GetHeight();
  if (indexed.GetPixelFormat() != pf8bit) indexed.SetPixelFormat(pf8bit);
  indexed.SetSize(w, h);
  std::vector<TColor> palette =
      ChoosePalette(page.Pixels32(), static_cast<std::size_t>(w) * h, 256);
  palette.resize(256, clBlack);
  indexed.SetPalette(palette);
  TPaletteMapper mapper(indexed.GetPalette());
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* from = page.Pixels32() + static_cast<std::size_t>(y) * w;
    std::uint8_t* to = indexed.ScanLine(y);
    for (int x = 0; x < w; ++x) to[x] = mapper.IndexOf(static_cast<TColor>(from[x]));
  }
}

// The most pixels of one page image: the largest picture the platform takes
// (A4 at some 830 pixels per inch), beyond which a JPEG page image fails
// anyway. The memory an export holds follows the pixels: some 5 bytes each
// for a report's pages in indexed images (340 MB at the bound), up to 16 for
// JPEG images or a preview's 24-bit pages (1 GB), where a resolution of
// thousands would ask for tens of gigabytes. A printer needs no more than 600
// pixels per inch (35 million on A4).
constexpr double kMaxPagePixels = static_cast<double>(MaxPicturePixels);

// Refuses a page whose image would not fit that bound, before anything is
// rendered: its size in pixels as the rendering figures it, in doubles, so
// that no resolution overflows.
void CheckPageImageSize(const TMetafile& Page, int Number, int Resolution, int Zoom) {
  const double scale = static_cast<double>(Resolution) * Zoom / 100.0 / Page.GetUnitsPerInch();
  const double w = std::max(1.0, std::round(Page.GetExtent().cx * scale));
  const double h = std::max(1.0, std::round(Page.GetExtent().cy * scale));
  if (w * h <= kMaxPagePixels) return;
  const std::string at = Zoom == 100
                             ? Format("při rozlišení %d dpi", Resolution)
                             : Format("při rozlišení %d dpi a zvětšení %d %%", Resolution, Zoom);
  throw Exception(
      Format("Obraz stránky %d by %s měl %.0f × %.0f pixelů, víc než %d milionů. "
             "Zvolte menší rozlišení.",
             Number, at, w, h, static_cast<int>(kMaxPagePixels / 1e6)));
}

}  // namespace

bool TReportExport::ExportToPDF(const std::string& FileName, bool Flate, bool FromPreview) {
  lastError_.clear();
  try {
    // Below one pixel per inch a page would be an empty picture.
    if (resolution_ < 1)
      throw Exception(
          Format("Rozlišení exportu musí být alespoň 1 dpi (zadáno %d dpi).", resolution_));
    TRpPrinter* pages = nullptr;
    if (FromPreview) {
      if (!preview_ || !preview_->Printer()) throw Exception("The preview shows no report");
      pages = preview_->Printer();
    } else {
      if (!report_) throw Exception("No report is given");
      pages = report_->Printer();
    }
    const int count = pages->PageCount();
    std::unique_ptr<TFPrgrs> progress(new TFPrgrs(this));
    progress->SetCaption("Export tisku...");
    progress->PB->SetMin(0);
    progress->PB->SetMax(count - 1);
    progress->PB->SetPosition(0);
    progress->Accion->SetCaption(Format("Strana... 1 z%d", count));
    progress->Show();
    progress->ShowNow();
    if (count == 0) throw Exception("The report has no pages");
    TBandRep* report = pages->Report();
    const int zoom = report ? report->Zoom() : 100;
    // Nor below one per cent of the page's size.
    if (zoom < 1)
      throw Exception(Format("Zvětšení exportu musí být alespoň 1 %% (zadáno %d %%).", zoom));
    for (int i = 1; i <= count; ++i) CheckPageImageSize(*pages->Pages(i), i, resolution_, zoom);

    TPrintPDF pdf(nullptr);
    pdf.SetFileName(FileName + ".PDF");
    pdf.BeginDoc();
    // The media box is the report's paper (A4 for our reports, turned for a
    // landscape one) as the pages were recorded, and each page picture
    // fills it at its true size: the PDF holds what the preview shows.
    pdf.SetActualSize(true);
    const TMetafile& first = *pages->Pages(1);
    const double units = first.GetUnitsPerInch();
    pdf.SetPageWidth(static_cast<int>(std::lround(first.GetExtent().cx * 72 / units)));
    pdf.SetPageHeight(static_cast<int>(std::lround(first.GetExtent().cy * 72 / units)));
    TBitmap page, indexed;
    for (int i = 1; i <= count; ++i) {
      progress->Accion->SetCaption(Format("Strana... %d z %d", i, count));
      progress->Accion->Invalidate();
      progress->ShowNow();
      TRpPrinter::RenderPage(*pages->Pages(i), resolution_, zoom, page);
      const TBitmap* bitmap = &page;
      if (!FromPreview) {
        ToIndexed(page, indexed);
        bitmap = &indexed;
      }
      // A zoomed rendering is larger than the paper: it is given the
      // resolution that brings it back to the paper's size.
      const int ppi = std::max(1, resolution_ * zoom / 100);
      if (Flate)
        pdf.DrawBitmap(0, 0, *bitmap, ppi);
      else
        pdf.DrawBitmapJpeg(0, 0, *bitmap, ppi);
      if (i < count) pdf.NewPage();
      progress->PB->StepIt();
    }
    pdf.EndDoc();
    return true;
  } catch (const Exception& e) {
    lastError_ = e.Message();
  } catch (const std::exception& e) {
    lastError_ = e.what();
  }
  try {
    throw Exception("Chyba při exportu tisku\r\n" + lastError_);
  } catch (...) {
    HandleApplicationException(this);
  }
  return false;
}
