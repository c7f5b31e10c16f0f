/*
 * Lays out and prints the text of report controls. A derived class supplies the string through
 * PrintText, and Layout turns it into lines, an em height and a vertical drop. Print, InkBox and
 * the memo's NeededBottom each call Layout afresh, so measuring and drawing follow the same rules.
 * With ShrinkToFit, Layout first asks Fit for a size that holds the text and falls back to the
 * font's own size when there is none. In a layout, Height 0 stands for that own size and goes to
 * the measurer as it is.
 */
#include "platform/report/text_printables.h"

#include <algorithm>
#include <limits>

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/report/band_rep.h"
#include "platform/report/number_mask.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

// --- TRpCustomText ------------------------------------------------------------------

TRpCustomText::TRpCustomText(TComponent* AOwner) : TRpPrintable(AOwner) {}

// Fit, Print and InkBox all take their edges from here, so a text is fitted, drawn and reported
// against the same width.
void TRpCustomText::HorizontalBox(const TRpPrintContext& Context, int& Left, int& Right) const {
  const TRect box = PageRect(Context);
  Left = box.Left;
  Right = box.Right;
  if (alignToBand_) {
    Left = Context.BandLeft;
    Right = Context.BandLeft + Context.BandWidth;
  }
}

// Searches the em heights from Lowest to Highest by halving the range. Returns false and leaves
// Result untouched for a box of no width, an empty range, or when even Lowest does not fit.
bool TRpCustomText::Fit(TRpPrintContext& Context, const std::string& Text, bool Wrap, int Lowest,
                        int Highest, TLayout& Result) {
  int left, right;
  HorizontalBox(Context, left, right);
  const int width = right - left;
  if (width <= 0 || Lowest < 1 || Lowest > Highest) return false;
  const TFont& font = PrintFont();
  TRpTextMeasurer& measurer = *Context.Measurer;
  const int own = TRpTextMeasurer::ReferenceHeight(font);
  // The lines' cells run from their internal leading above Top; the last
  // one's descenders stay inside the box, which holds at least one line
  // of the font's own size.
  const long long room = Stretches() ? std::numeric_limits<long long>::max()
                                     : std::max<long long>(PageRect(Context).Height(),
                                                           measurer.LineHeight(font, own) -
                                                               measurer.InternalLeading(font, own));
  auto fits = [&](int height, std::vector<std::string>& lines) {
    lines = measurer.BreakLines(font, Text, width, Wrap, height);
    // The first line's internal leading lies above the box and takes no room: three lines of
    // height 120 with a leading of 20 need 340.
    const long long needed =
        static_cast<long long>(lines.size()) * measurer.LineHeight(font, height) -
        measurer.InternalLeading(font, height);
    if (needed > room) return false;
    // Breaking alone does not settle the width: without Wrap a line keeps its length, and a single
    // long word can still be too wide.
    for (const std::string& line : lines)
      if (measurer.TextWidth(font, line, height) > width) return false;
    return true;
  };
  // Smaller text is narrower and lower, so the sizes that fit lie below
  // those that do not; each size kept was seen to fit.
  std::vector<std::string> lines;
  int best = 0;
  // If 6 is the largest fit in 1 to 10, this tries 5, 8, 6 and 7 and ends with best at 6.
  for (int low = Lowest, high = Highest; low <= high;) {
    const int middle = low + (high - low) / 2;
    if (fits(middle, lines)) {
      best = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  if (best == 0) return false;
  // The last size tried may have failed and left its own line breaks in lines, so they are made
  // again for best.
  fits(best, lines);
  Result.Lines = std::move(lines);
  Result.Height = best == own ? 0 : best;
  Result.Fitted = true;
  Result.Drop = 0;
  // Moves a smaller single line down to the old baseline: if the own size has 80 units from Top to
  // the baseline and the smaller one 60, Drop is 20. Several lines start at Top instead.
  if (Result.Height != 0 && Result.Lines.size() == 1)
    Result.Drop = (measurer.Ascent(font, own) - measurer.InternalLeading(font, own)) -
                  (measurer.Ascent(font, best) - measurer.InternalLeading(font, best));
  return true;
}

TRpCustomText::TLayout TRpCustomText::Layout(TRpPrintContext& Context) {
  const std::string text = PrintText(Context);
  // A layout without lines is the sign for Print and InkBox that there is nothing to draw.
  if (text.empty()) return {};
  const TFont& font = PrintFont();
  if (shrinkToFit_) {
    const int own = TRpTextMeasurer::ReferenceHeight(font);
    TLayout fitted;
    // As it is, when it fits; else one line as large as fits (down to the
    // floor with WordWrap), else lines broken between words.
    if (Fit(Context, text, wordWrap_ && minFontSize_ <= 0, own, own, fitted)) return fitted;
    if (!wordWrap_) {
      // The own size has just failed unbroken, so the search starts one below it. If own is 1 the
      // range is empty and Fit returns false.
      if (Fit(Context, text, false, 1, own - 1, fitted)) return fitted;
    } else {
      if (minFontSize_ > 0) {
        TFont floorFont = font;
        floorFont.SetSize(minFontSize_);
        // A MinFontSize above the font's own size is cut to own. The range up to own - 1 is then
        // empty, and the text goes straight to wrapping.
        const int floor = std::min(own, TRpTextMeasurer::ReferenceHeight(floorFont));
        if (Fit(Context, text, false, std::max(1, floor), own - 1, fitted)) return fitted;
      }
      // The range includes own again: with a minimum size set, only the unbroken text was tried at
      // it, and broken lines may still fit there.
      if (Fit(Context, text, true, 1, own, fitted)) return fitted;
    }
    // No size fits (a box of no width): as without ShrinkToFit.
  }
  const int width = RpUnits(Left() + Width()) - RpUnits(Left());
  // Fitted stays false here, so Clipped() decides whether the text is cut at the box.
  return {Context.Measurer->BreakLines(font, text, width, wordWrap_), 0, false};
}

void TRpCustomText::Print(TRpPrintContext& Context) {
  const TLayout layout = Layout(Context);
  const std::vector<std::string>& lines = layout.Lines;
  if (lines.empty() || !Context.Canvas) return;
  const TFont& font = PrintFont();
  TMetafileCanvas& canvas = *Context.Canvas;
  canvas.SetFont(TRpTextMeasurer::PageFont(font, layout.Height));
  const TRect box = PageRect(Context);
  int left, right;
  HorizontalBox(Context, left, right);
  int x = left;
  // x is an anchor and align says which part of the line sits on it, so lines of different widths
  // need no offsets of their own.
  unsigned align = TA_LEFT;
  if (alignment_ == taRightJustify) {
    x = right;
    align = TA_RIGHT;
  } else if (alignment_ == taCenter) {
    x = (left + right) / 2;
    align = TA_CENTER;
  }
  const int lineHeight = Context.Measurer->LineHeight(font, layout.Height);
  // The cell starts its internal leading above Top: the em box of the
  // first line fills the control from Top (see InternalLeading).
  const int leading = Context.Measurer->InternalLeading(font, layout.Height);
  // Fit grants at least one line of the own size even in a lower box, so clipping could cut a text
  // that counts as fitting.
  const bool clip = Clipped() && !layout.Fitted;
  TRect clipBox = box;
  clipBox.Top -= leading;  // accents above capitals stay whole
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // With Top 1000, Drop 20, leading 15 and a line height of 100, the third line starts at 1205.
    const int y = box.Top + layout.Drop - leading + lineHeight * static_cast<int>(i);
    // Each line's measured width goes with it: drawn at another resolution
    // it is kept within that width, whole, as at the page's own.
    const int width = Context.Measurer->TextWidth(font, lines[i], layout.Height);
    if (clip) {
      // Lines only go downwards, so once one starts at the bottom edge the rest would be invisible
      // too.
      if (y >= box.Bottom) break;
      canvas.TextRect(clipBox, x, y, lines[i], align, width);
    } else {
      canvas.TextOut(x, y, lines[i], align, width);
    }
  }
}

// Repeats Print's placement without drawing; the two must change together. Box is written only
// when the result is true.
bool TRpCustomText::InkBox(TRpPrintContext& Context, TRect& Box) {
  if (!Enabled()) return false;
  const TLayout layout = Layout(Context);
  if (layout.Lines.empty()) return false;
  const TFont& font = PrintFont();
  const TRect box = PageRect(Context);
  int left, right;
  HorizontalBox(Context, left, right);
  int widest = 0;
  for (const std::string& line : layout.Lines)
    widest = std::max(widest, Context.Measurer->TextWidth(font, line, layout.Height));
  // Places the widest line as Print would: between 100 and 500, a centred width of 100 gives 250
  // to 350.
  if (alignment_ == taRightJustify)
    left = right - widest;
  else if (alignment_ == taCenter)
    left = (left + right - widest) / 2;
  right = left + widest;
  const int top = box.Top + layout.Drop - Context.Measurer->InternalLeading(font, layout.Height);
  int bottom = top + Context.Measurer->LineHeight(font, layout.Height) *
                         static_cast<int>(layout.Lines.size());
  if (Clipped() && !layout.Fitted) bottom = std::min(bottom, box.Bottom);
  Box = {left, top, right, bottom};
  return true;
}

// --- TRpDBText ------------------------------------------------------------------------

TRpDBText::TRpDBText(TComponent* AOwner) : TRpCustomText(AOwner) {}

// Withdraws the notification request, so the data set does not keep a pointer to a destroyed
// control.
TRpDBText::~TRpDBText() { SetDataSet(nullptr); }

void TRpDBText::SetDataSet(TDataSet* Value) {
  if (dataSet_ == Value) return;
  if (dataSet_) dataSet_->RemoveFreeNotification(this);
  dataSet_ = Value;
  if (dataSet_) dataSet_->FreeNotification(this);
}

void TRpDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TRpCustomText::Notification(AComponent, Operation);
  // The data set is going away, so the pointer is just dropped. From then on PrintText uses the
  // report's data set.
  if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

std::string TRpDBText::PrintText(TRpPrintContext& Context) {
  TDataSet* ds = dataSet_ ? dataSet_ : (Context.Report ? Context.Report->DataSet() : nullptr);
  if (!ds || dataField_.empty() || !ds->Active()) return {};
  TField* field = ds->FieldByName(dataField_);
  // Tested before the mask, so a null number prints nothing instead of being formatted as a value.
  if (field->IsNull()) return {};
  if (mask_.empty()) return field->DisplayText();
  switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return FormatNumberMask(mask_, field->AsFloat());
    default:
      break;
  }
  // Other types are parsed with invariant settings, independent of the user's separators. Trimming
  // serves the test only; text that is no number is returned with its spaces.
  const std::string text = field->AsString();
  double value;
  if (TryStrToFloat(Trim(text), value, TFormatSettings::Invariant()))
    return FormatNumberMask(mask_, value);
  return text;
}

// --- TRpMemo ----------------------------------------------------------------------------

TRpMemo::TRpMemo(TComponent* AOwner) : TRpCustomText(AOwner) {
  SetWordWrap(true);
  SetAutoSize(false);
}

TRpMemo::~TRpMemo() = default;

std::string TRpMemo::PrintText(TRpPrintContext&) {
  std::string text;
  for (int i = 0; i < lines_.Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines_.Strings(i);
  }
  return text;
}

// Never returns less than the designed bottom. With Top at 200 units, five lines of 100 need 700,
// so a designed bottom of 600 grows to 700.
int TRpMemo::NeededBottom(TRpPrintContext& Context) {
  const int designed = TRpCustomText::NeededBottom(Context);
  if (!autoStretch_) return designed;
  const TLayout layout = Layout(Context);
  const int lines = static_cast<int>(layout.Lines.size());
  return std::max(
      designed, RpUnits(Top()) + lines * Context.Measurer->LineHeight(PrintFont(), layout.Height));
}

// --- TRpSysData ---------------------------------------------------------------------------

std::string TRpSysData::PrintText(TRpPrintContext& Context) {
  // Nothing is put between the two parts, so Text carries its own space: "Page " with page 3 gives
  // "Page 3".
  switch (data_) {
    case sdDate:
      return text_ + DateToStr(Context.PrintTime);
    case sdTime:
      return text_ + TimeToStr(Context.PrintTime);
    case sdDateTime:
      return text_ + DateTimeToStr(Context.PrintTime);
    case sdPageNumber:
      return text_ + std::to_string(Context.PageNumber);
    case sdRecordNumber:
      return text_ + std::to_string(Context.RecordNumber);
  }
  return text_;
}
