/*
 * Turns a report's bands and data set into recorded pages. Prepare lets a TRpReportRunner walk the
 * records once, then hands its pages to printer_, from which they are previewed or printed. In the
 * runner, PrintBody fills columns and PrintWide spans the page; both ask the band's BeforePrint,
 * break the page when needed and end in Place, which draws through the shared context_. Preview
 * prepares the report and then pumps messages until its previews are closed.
 */
#include "platform/report/band_rep.h"

#include <algorithm>

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/report/preview_form.h"
#include "platform/report/printable.h"
#include "platform/rtl/text.h"

// Walks the data set once and records the pages (see band_rep.h). Page
// positions are page units (hundredths of a millimetre).
class TRpReportRunner {
 public:
  explicit TRpReportRunner(TBandRep& report) : r_(report) {}

  void Run() {
    context_.Report = &r_;
    context_.Measurer = &measurer_;
    context_.PrintTime = Now();
    // For each kind but the group header, the first enabled band counts and later ones are
    // ignored. Groups are collected in band order, outermost first; their footers are reached
    // through FooterBand.
    for (TRpBand* band : r_.bands_) {
      if (!band->Enabled()) continue;
      switch (band->BandType()) {
        case rbTitle:
          title_ = title_ ? title_ : band;
          break;
        case rbPageHeader:
          pageHeader_ = pageHeader_ ? pageHeader_ : band;
          break;
        case rbPageFooter:
          pageFooter_ = pageFooter_ ? pageFooter_ : band;
          break;
        case rbColumnHeader:
          columnHeader_ = columnHeader_ ? columnHeader_ : band;
          break;
        case rbSummary:
          summary_ = summary_ ? summary_ : band;
          break;
        case rbDetail:
          detail_ = detail_ ? detail_ : band;
          break;
        case rbGroupHeader:
          if (auto* g = dynamic_cast<TRpGroup*>(band)) groups_.push_back(g);
          break;
        case rbGroupFooter:
          break;
      }
    }
    paperWidth_ = RpUnits(r_.PaperWidth());
    paperHeight_ = RpUnits(r_.PaperHeight());
    left_ = RpUnits(r_.LeftMargin());
    // Taken as the difference of two converted edges, so the first column's right edge falls where
    // its true position converts to.
    columnWidth_ = RpUnits(r_.LeftMargin() + r_.ColumnWidth()) - left_;
    columnPitch_ = RpUnits(r_.ColumnWidth() + r_.ColumnSpace());
    fullWidth_ = RpUnits(r_.PaperWidth() - r_.RightMargin()) - left_;

    TDataSet* ds = r_.DataSet();
    bool opened = false;
    if (ds && !ds->Active()) {
      ds->Open();
      opened = true;
    }
    // Its destructor runs on every way out, including the early return and exceptions from
    // handlers, and closes the data set only if this run opened it.
    struct Restore {
      TDataSet* ds;
      bool opened;
      ~Restore() {
        if (!ds) return;
        ds->EnableControls();
        if (opened) ds->Close();
      }
    } restore{ds, opened};
    if (ds) ds->DisableControls();

    // A report without a data set is not empty: its body runs once. An empty data set with
    // PrintIfEmpty gives a page with title and summary but no body bands.
    const bool empty = ds && ds->IsEmpty();
    if (empty && !r_.PrintIfEmpty()) return;
    StartPage();
    if (title_) PrintWide(title_);
    if (!empty) {
      if (ds) ds->First();
      std::vector<std::string> previous;
      bool first = true;
      for (;;) {
        std::vector<std::string> keys = GroupKeys();
        std::size_t changed = groups_.size();
        if (first) {
          changed = 0;
        } else {
          // Finds the outermost group whose key changed; it and all groups inside it end and start
          // again, even if an inner key stayed the same. With keys (A, 1) followed by (A, 2),
          // `changed` is 1 and only the inner group restarts.
          for (std::size_t i = 0; i < groups_.size(); ++i)
            if (keys[i] != previous[i]) {
              changed = i;
              break;
            }
          if (changed < groups_.size()) {
            // The footers see the group's last record.
            const bool back = ds && !ds->IsUniDirectional();
            // The keys of the new record were read above, so stepping back and forward again does
            // not disturb the comparison.
            if (back) ds->Prior();
            PrintFooters(changed, false);
            if (back) ds->Next();
          }
        }
        for (std::size_t i = changed; i < groups_.size(); ++i) PrintBody(groups_[i], nullptr);
        // Counted after the group headers, so headers and footers printed above still see the
        // previous record's number.
        ++r_.recordNumber_;
        context_.RecordNumber = r_.recordNumber_;
        if (detail_) PrintBody(detail_, nullptr);
        previous = std::move(keys);
        first = false;
        if (!ds) break;
        ds->Next();
        if (ds->Eof()) break;
      }
      PrintFooters(0, true);
    }
    if (summary_) PrintWide(summary_);
    EndPage(true);
  }

  // Moves the pages out, so it is to be called once, after Run.
  std::vector<std::shared_ptr<const TMetafile>> TakePages() { return std::move(pages_); }

 private:
  std::vector<std::string> GroupKeys() {
    std::vector<std::string> keys;
    TDataSet* ds = r_.DataSet();
    for (TRpGroup* g : groups_) {
      std::string key;
      if (ds) {
        std::size_t start = 0;
        const std::string& e = g->Expression();
        while (start < e.size()) {
          std::size_t plus = e.find('+', start);
          if (plus == std::string::npos) plus = e.size();
          const std::string name = Trim(e.substr(start, plus - start));
          // The separator ends each field's text, so "AB" + "C" and "A" + "BC" give different
          // keys.
          if (!name.empty()) key += ds->FieldByName(name)->AsString() + '\x1F';
          start = plus + 1;
        }
      }
      keys.push_back(std::move(key));
    }
    return keys;
  }

  // The footers of groups `from`.. (innermost first).
  void PrintFooters(std::size_t from, bool atEnd) {
    // The decrement sits in the test so that the unsigned index can reach `from`, even 0. With
    // three groups and `from` 1 it visits 2, then 1.
    for (std::size_t i = groups_.size(); i-- > from;) {
      TRpBand* footer = groups_[i]->FooterBand();
      // At the end of the report only the outermost footer, printed last, has to hold room for the
      // summary.
      if (footer && footer->Enabled()) PrintBody(footer, atEnd && i == from ? summary_ : nullptr);
    }
  }

  // The band's height now (stretching controls included).
  int BandHeight(TRpBand* band, int width) {
    // The set height is the minimum; controls can only increase it. A null canvas marks this pass
    // as measuring.
    int height = RpUnits(band->Height());
    context_.BandWidth = width;
    context_.Canvas = nullptr;
    for (int i = 0; i < band->ControlCount(); ++i) {
      TRpPrintable* control = band->Controls(i);
      if (control->Enabled()) height = std::max(height, control->NeededBottom(context_));
    }
    return height;
  }

  bool BeforePrint(TRpBand* band) {
    bool print = true;
    if (band->BeforePrint) band->BeforePrint(band, print);
    return print;
  }

  // The units that must stay free below a band that is placed now: its
  // linked band, and the summary kept with the last footer.
  int LinkedHeight(TRpBand* band, TRpBand* keptWith, int width) {
    // The linked band counts with its set height, without stretching, because its own BeforePrint
    // has not run yet.
    int extra = 0;
    if (band->LinkBand() && band->LinkBand()->Enabled())
      extra += RpUnits(band->LinkBand()->Height());
    if (keptWith && keptWith->LinkBand() == band) extra += BandHeight(keptWith, width);
    return extra;
  }

  void StartPage() {
    ++r_.pageNumber_;
    context_.PageNumber = r_.pageNumber_;
    page_ = std::make_shared<TMetafile>();
    page_->SetExtent({paperWidth_, paperHeight_});
    canvas_ = std::make_unique<TMetafileCanvas>(*page_);
    y_ = RpUnits(r_.TopMargin());
    bottom_ = RpUnits(r_.PaperHeight() - r_.BottomMargin());
    footerTop_ = bottom_;
    // Room for the page footer is reserved on every page, even one where the footer is then left
    // out.
    if (pageFooter_) footerTop_ = bottom_ - RpUnits(pageFooter_->Height());
    if (pageHeader_ && (r_.pageNumber_ > 1 || r_.PrintFirstPageHeader()) &&
        BeforePrint(pageHeader_))
      Place(pageHeader_, left_, y_, fullWidth_, BandHeight(pageHeader_, fullWidth_), y_);
    // Assigned after the header is placed, because Place only raises pageBottom_ and it still
    // holds the previous page's lowest edge.
    pageBottom_ = y_;
    column_ = -1;
    bodyStarted_ = false;
  }

  void EndPage(bool last) {
    if (pageFooter_ && (!last || r_.PrintLastPageFooter()) && BeforePrint(pageFooter_)) {
      int unused = 0;
      Place(pageFooter_, left_, footerTop_, fullWidth_, BandHeight(pageFooter_, fullWidth_),
            unused);
    }
    // The canvas draws into *page_, so it is finished before the page is handed over.
    canvas_.reset();
    pages_.push_back(std::move(page_));
  }

  // Starts the next column (or page) of body bands.
  void NextColumn() {
    // StartPage sets column_ back to -1, so the code below then opens column 0. With two columns,
    // leaving column 1 starts a page; leaving column 0 does not.
    if (column_ + 1 >= r_.Columns() && column_ >= 0) {
      EndPage(false);
      StartPage();
    }
    if (column_ < 0) columnTop_ = pageBottom_;
    ++column_;
    y_ = columnTop_;
    if (columnHeader_ && BeforePrint(columnHeader_))
      Place(columnHeader_, ColumnLeft(), y_, columnWidth_, BandHeight(columnHeader_, columnWidth_),
            y_);
    // Stays true after the column header, so PrintBody places a band too tall for any column here
    // instead of breaking again and again.
    columnEmpty_ = true;
  }

  int ColumnLeft() const { return left_ + column_ * columnPitch_; }

  // A detail, group or column band in the current column.
  void PrintBody(TRpBand* band, TRpBand* keptWith) {
    // Asked before measuring, since the handler may change captions and so the height, and asked
    // once even if the band then moves to another column.
    if (!BeforePrint(band)) return;
    if (column_ < 0) NextColumn();
    const int height = BandHeight(band, columnWidth_);
    const int needed = height + LinkedHeight(band, keptWith, columnWidth_);
    // At y_ 25000 with height 1000, a linked band of 1500 and footerTop_ 27000, the sum 27500 is
    // too much, so the band moves on together with its link.
    if (y_ + needed > footerTop_ && !columnEmpty_) NextColumn();
    Place(band, ColumnLeft(), y_, columnWidth_, height, y_);
    columnEmpty_ = false;
    bodyStarted_ = true;
  }

  // A band across the page below everything on it (title, summary).
  void PrintWide(TRpBand* band) {
    if (!BeforePrint(band)) return;
    const int height = BandHeight(band, fullWidth_);
    // Measured from the lowest edge on the page, not from y_, because an earlier column may be
    // longer. Without a body band or title on the page a break would gain no room.
    if (pageBottom_ + height > footerTop_ && bodyStarted_) {
      EndPage(false);
      StartPage();
    }
    int bottom = 0;
    Place(band, left_, pageBottom_, fullWidth_, height, bottom);
    // Columns opened later on this page must start below the wide band too.
    columnTop_ = bottom;
    if (column_ >= 0) y_ = bottom;
    bodyStarted_ = true;
  }

  // Records the band at (x, top); `bottom` gets its lower edge.
  void Place(TRpBand* band, int x, int top, int width, int height, int& bottom) {
    // The controls take their position and canvas from context_, so it is filled before any of
    // them prints.
    context_.Canvas = canvas_.get();
    context_.BandLeft = x;
    context_.BandTop = top;
    context_.BandWidth = width;
    context_.BandHeight = height;
    const TColor color = band->Color();
    // Compared as RGB as well, so a system colour that resolves to white is not painted either.
    if (color != clWhite && color != clNone && ColorToRGB(color) != ColorToRGB(clWhite)) {
      canvas_->SetBrush(color, bsSolid);
      canvas_->FillRect({x, top, x + width, top + height});
    }
    for (int i = 0; i < band->ControlCount(); ++i) {
      TRpPrintable* control = band->Controls(i);
      if (control->Enabled()) control->Print(context_);
    }
    context_.Canvas = nullptr;
    bottom = top + height;
    pageBottom_ = std::max(pageBottom_, bottom);
  }

  TBandRep& r_;
  TRpTextMeasurer measurer_;
  TRpPrintContext context_;
  TRpBand *title_ = nullptr, *pageHeader_ = nullptr, *pageFooter_ = nullptr,
          *columnHeader_ = nullptr, *summary_ = nullptr, *detail_ = nullptr;
  std::vector<TRpGroup*> groups_;
  int paperWidth_ = 0, paperHeight_ = 0, left_ = 0, columnWidth_ = 0, columnPitch_ = 0,
      fullWidth_ = 0;
  std::shared_ptr<TMetafile> page_;
  std::unique_ptr<TMetafileCanvas> canvas_;
  std::vector<std::shared_ptr<const TMetafile>> pages_;
  // y_ is where the next body band goes, footerTop_ the limit for bands, pageBottom_ the lowest
  // edge placed so far and columnTop_ the common start of the page's columns.
  int y_ = 0, bottom_ = 0, footerTop_ = 0, pageBottom_ = 0, columnTop_ = 0;
  // -1 until the first body band opens a column on the page.
  int column_ = -1;
  bool columnEmpty_ = true;
  bool bodyStarted_ = false;  // a band other than the page header is on the page
};

// --- TBandRep ----------------------------------------------------------------------------

TBandRep::TBandRep(TComponent* AOwner) : TComponent(AOwner), printer_(this) {
  font_ = RpDefaultFont();
}

TBandRep::~TBandRep() {
  // SetReport(nullptr) erases the band from bands_, so the loop walks a copy.
  for (TRpBand* band : std::vector<TRpBand*>(bands_)) band->SetReport(nullptr);
  SetDataSet(nullptr);
}

void TBandRep::SetDataSet(TDataSet* Value) {
  if (dataSet_ == Value) return;
  if (dataSet_) dataSet_->RemoveFreeNotification(this);
  dataSet_ = Value;
  if (dataSet_) dataSet_->FreeNotification(this);
}

void TBandRep::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

double TBandRep::PaperWidth() const { return orientation_ == poPortrait ? 210.0 : 297.0; }

double TBandRep::PaperHeight() const { return orientation_ == poPortrait ? 297.0 : 210.0; }

double TBandRep::ColumnWidth() const {
  // In portrait with margins of 10 mm, two columns and a space of 5 mm, each column gets (190 - 5)
  // / 2 = 92.5 mm. columns_ must not be 0.
  const double printable = PaperWidth() - leftMargin_ - rightMargin_;
  return (printable - (columns_ - 1) * columnSpace_) / columns_;
}

void TBandRep::Prepare() {
  // Handlers run during the preparation and could call back in here; running_ stays set through
  // AfterPrint and is cleared by Done even when an exception leaves.
  if (running_) throw EInvalidOperation("The report is already running");
  running_ = true;
  pageNumber_ = 0;
  recordNumber_ = 0;
  struct Done {
    TBandRep& r;
    ~Done() { r.running_ = false; }
  } done{*this};
  bool printReport = true;
  if (BeforePrint) BeforePrint(this, printReport);
  std::vector<std::shared_ptr<const TMetafile>> pages;
  if (printReport) {
    TRpReportRunner runner(*this);
    runner.Run();
    pages = runner.TakePages();
  }
  // When BeforePrint refuses, an empty list replaces the earlier pages. An exception in the run
  // skips this line, so the earlier pages stay.
  printer_.SetPages(std::move(pages));
  if (AfterPrint) AfterPrint(this);
}

void TBandRep::Preview() {
  Prepare();
  if (OnPreview) {
    OnPreview(this);
  } else {
    TRpPreviewForm* form = TRpPreviewForm::Create(this);
    form->Show();
  }
  WaitForPreviewEnd();
}

void TBandRep::WaitForPreviewEnd() {
  // The token is held by this function, so it can still be read if a handled message destroys the
  // report; it must be tested before printer_ is touched.
  const std::shared_ptr<bool> alive = printer_.AliveToken();
  while (*alive && printer_.PreviewCount() > 0) {
    if (Application) {
      if (Application->Terminated()) break;
      Application->HandleMessage();
    } else {
      MSG msg;
      // A false result means the quit message was taken from the queue; it is posted again so that
      // the outer message loop ends too.
      if (!GetMessage(msg)) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  }
}

void TBandRep::Print() { printer_.Print(); }
