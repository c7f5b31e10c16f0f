#pragma once
// `TBandRep`: a banded report over a data set. Its bands (band.h) carry
// printable controls; running the report walks the data set once and
// records each page as a page picture (a TMetafile in hundredths of a
// millimetre) into the report's printer object (TRpPrinter), from which the
// preview shows them, the printer prints them and the PDF export writes
// them.
//
// Paper is A4 in portrait or landscape; positions are millimetres; the
// margins are 10 mm unless set. With Columns above 1 the detail, group and
// column header bands go into that many columns of (page width - margins -
// ColumnSpace between them) / Columns each, filled top to bottom and left
// to right; title, page header and footer and summary span the page.
//
// Running (Prepare): BeforePrint (which may open the data set and fill
// labels, or cancel the run); the data set is opened if it is not; the
// title, then per record the group headers whose groups start, the detail,
// and the group footers of the groups that end (each with the group's last
// record current); the summary after the last footers; pages end where a
// band does not fit above the page footer; AfterPrint. A data set the
// report opened is closed again. An empty data set gives one page (title,
// headers, footers, summary) when PrintIfEmpty, else no page; without a
// data set the detail prints once.
//
// Preview runs the report and shows its pages: through OnPreview when
// assigned (the handler attaches the printer object to a preview control
// of its own), else in the engine's preview window. It returns only when
// no preview control shows the printer object any more, handling messages
// meanwhile (a nested message loop).
//
// Print runs the report again and prints it (see TRpPrinter::Print).
//
// All of this belongs to the user-interface thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/font.h"
#include "platform/report/band.h"
#include "platform/report/rp_printer.h"
#include "platform/rtl/classes.h"

class TDataSet;
class TRpGroup;

enum TRpPaperSize { rpA4 };

using TRpReportBeforePrintEvent = std::function<void(TObject* Sender, bool& PrintReport)>;

class TBandRep : public TComponent {
 public:
  explicit TBandRep(TComponent* AOwner);
  ~TBandRep() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* Value);

  TRpPaperSize PaperSize() const { return paperSize_; }
  void SetPaperSize(TRpPaperSize Value) { paperSize_ = Value; }
  TPrinterOrientation Orientation() const { return orientation_; }
  void SetOrientation(TPrinterOrientation Value) { orientation_ = Value; }
  // The paper's size in millimetres for the orientation.
  double PaperWidth() const;
  double PaperHeight() const;
  double LeftMargin() const { return leftMargin_; }
  double TopMargin() const { return topMargin_; }
  double RightMargin() const { return rightMargin_; }
  double BottomMargin() const { return bottomMargin_; }
  void SetLeftMargin(double Value) { leftMargin_ = Value; }
  void SetTopMargin(double Value) { topMargin_ = Value; }
  void SetRightMargin(double Value) { rightMargin_ = Value; }
  void SetBottomMargin(double Value) { bottomMargin_ = Value; }
  int Columns() const { return columns_; }
  // At least 1.
  void SetColumns(int Value) { columns_ = Value < 1 ? 1 : Value; }
  double ColumnSpace() const { return columnSpace_; }
  void SetColumnSpace(double Value) { columnSpace_ = Value; }
  // The width of one column in millimetres.
  double ColumnWidth() const;

  // The size of the page pictures in the export, in per cent (100: the
  // paper's size).
  int Zoom() const { return zoom_; }
  void SetZoom(int Value) { zoom_ = Value; }
  bool PrintFirstPageHeader() const { return printFirstPageHeader_; }
  void SetPrintFirstPageHeader(bool Value) { printFirstPageHeader_ = Value; }
  bool PrintLastPageFooter() const { return printLastPageFooter_; }
  void SetPrintLastPageFooter(bool Value) { printLastPageFooter_ = Value; }
  bool PrintIfEmpty() const { return printIfEmpty_; }
  void SetPrintIfEmpty(bool Value) { printIfEmpty_ = Value; }
  // The default font of the controls (Tahoma 10 pt).
  TFont* Font() { return &font_; }
  const TFont& GetFont() const { return font_; }
  // The title of print jobs and of the preview window.
  const std::string& ReportTitle() const { return reportTitle_; }
  void SetReportTitle(const std::string& Value) { reportTitle_ = Value; }

  // The bands in the order they were added.
  int BandCount() const { return static_cast<int>(bands_.size()); }
  TRpBand* Bands(int Index) const { return bands_.at(Index); }

  // The printer object: the pages of the last run and the print settings.
  TRpPrinter* Printer() { return &printer_; }

  // While running: the page being recorded (1-based) and the number of the
  // current detail record (1-based, counting printed and left-out ones).
  int PageNumber() const { return pageNumber_; }
  int RecordNumber() const { return recordNumber_; }
  bool Running() const { return running_; }

  // Runs the report into the printer object's pages.
  void Prepare();
  // Runs the report and shows its pages; returns when the preview ends.
  void Preview();
  // Runs the report again and prints it (see TRpPrinter::Print).
  void Print();

  TRpReportBeforePrintEvent BeforePrint;
  TNotifyEvent AfterPrint;
  TNotifyEvent OnPreview;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TRpBand;
  friend class TRpReportRunner;
  // Handles messages while a preview control shows the printer object.
  void WaitForPreviewEnd();

  TDataSet* dataSet_ = nullptr;
  TRpPaperSize paperSize_ = rpA4;
  TPrinterOrientation orientation_ = poPortrait;
  double leftMargin_ = 10, topMargin_ = 10, rightMargin_ = 10, bottomMargin_ = 10;
  int columns_ = 1;
  double columnSpace_ = 0;
  int zoom_ = 100;
  bool printFirstPageHeader_ = true;
  bool printLastPageFooter_ = true;
  bool printIfEmpty_ = true;
  TFont font_;
  std::string reportTitle_ = "Report";
  std::vector<TRpBand*> bands_;
  TRpPrinter printer_;
  int pageNumber_ = 0;
  int recordNumber_ = 0;
  bool running_ = false;
};
