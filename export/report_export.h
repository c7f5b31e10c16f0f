#pragma once
// `TReportExport`: writes the prepared pages of a report as a PDF file of
// page images (TPrintPDF), showing its progress window (TFPrgrs).
//
// ExportToPDF(FileName, Flate, FromPreview) writes FileName + ".PDF" (the
// extension is added even when the name has one). Flate chooses indexed
// Flate-compressed images (DrawBitmap), otherwise JPEG images. FromPreview
// takes the pages of the Preview control's printer object, otherwise those
// of the Report's, and only then does a landscape report give 792 x 612
// point pages. Each page is played into a 24-bit bitmap at Resolution
// (300 pixels per inch unless set; 96 is the screen's) scaled by the
// report's Zoom, made 8-bit for a report, and placed at 52, 0 points; the
// writer places a bitmap by its resolution, so the page takes the same
// room at any resolution.
//
// A Resolution below 1, or one at which a page image would have more pixels
// than the platform's largest picture (2^26: A4 at some 830 pixels per
// inch), is refused before anything is rendered, with a Czech reason.
//
// Errors are not raised: they are shown through the application's error
// message ("Chyba při exportu tisku" and the reason) and the result is
// false; no file is left (an existing one stays as it was). A source with
// no pages is an error too, not a blank document.
//
// Belongs to the user-interface thread.

#include <string>

#include "platform/rtl/classes.h"

class TBandRep;
class TRpPreview;

class TReportExport : public TComponent {
 public:
  explicit TReportExport(TComponent* AOwner);
  ~TReportExport() override;

  TBandRep* Report() const { return report_; }
  void SetReport(TBandRep* Value);
  TRpPreview* Preview() const { return preview_; }
  void SetPreview(TRpPreview* Value);
  int Resolution() const { return resolution_; }
  void SetResolution(int Value) { resolution_ = Value; }

  // True when the whole file was written.
  bool ExportToPDF(const std::string& FileName, bool Flate, bool FromPreview);
  // The reason of the last failure ("" after a success).
  const std::string& LastError() const { return lastError_; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TBandRep* report_ = nullptr;
  TRpPreview* preview_ = nullptr;
  int resolution_ = 300;
  std::string lastError_;
};
