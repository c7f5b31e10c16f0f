#include "platform/report/text_printables.h"

#include <algorithm>

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/report/band_rep.h"
#include "platform/report/number_mask.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

// --- TRpCustomText ------------------------------------------------------------------

TRpCustomText::TRpCustomText(TComponent* AOwner) : TRpPrintable(AOwner) {}

std::vector<std::string> TRpCustomText::LayoutLines(TRpPrintContext& Context) {
  const std::string text = PrintText(Context);
  if (text.empty()) return {};
  const int width = RpUnits(Left() + Width()) - RpUnits(Left());
  return Context.Measurer->BreakLines(PrintFont(), text, width, wordWrap_);
}

void TRpCustomText::Print(TRpPrintContext& Context) {
  const std::vector<std::string> lines = LayoutLines(Context);
  if (lines.empty() || !Context.Canvas) return;
  const TFont& font = PrintFont();
  TMetafileCanvas& canvas = *Context.Canvas;
  canvas.SetFont(TRpTextMeasurer::PageFont(font));
  const TRect box = PageRect(Context);
  int left = box.Left, right = box.Right;
  if (alignToBand_) {
    left = Context.BandLeft;
    right = Context.BandLeft + Context.BandWidth;
  }
  int x = left;
  unsigned align = TA_LEFT;
  if (alignment_ == taRightJustify) {
    x = right;
    align = TA_RIGHT;
  } else if (alignment_ == taCenter) {
    x = (left + right) / 2;
    align = TA_CENTER;
  }
  const int lineHeight = Context.Measurer->LineHeight(font);
  // The cell starts its internal leading above Top: the em box of the
  // first line fills the control from Top (see InternalLeading).
  const int leading = Context.Measurer->InternalLeading(font);
  const bool clip = Clipped();
  TRect clipBox = box;
  clipBox.Top -= leading;  // accents above capitals stay whole
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int y = box.Top - leading + lineHeight * static_cast<int>(i);
    // Each line's measured width goes with it: drawn at another resolution
    // it is kept within that width, whole, as at the page's own.
    const int width = Context.Measurer->TextWidth(font, lines[i]);
    if (clip) {
      if (y >= box.Bottom) break;
      canvas.TextRect(clipBox, x, y, lines[i], align, width);
    } else {
      canvas.TextOut(x, y, lines[i], align, width);
    }
  }
}

bool TRpCustomText::InkBox(TRpPrintContext& Context, TRect& Box) {
  if (!Enabled()) return false;
  const std::vector<std::string> lines = LayoutLines(Context);
  if (lines.empty()) return false;
  const TFont& font = PrintFont();
  const TRect box = PageRect(Context);
  int left = box.Left, right = box.Right;
  if (alignToBand_) {
    left = Context.BandLeft;
    right = Context.BandLeft + Context.BandWidth;
  }
  int widest = 0;
  for (const std::string& line : lines)
    widest = std::max(widest, Context.Measurer->TextWidth(font, line));
  if (alignment_ == taRightJustify)
    left = right - widest;
  else if (alignment_ == taCenter)
    left = (left + right - widest) / 2;
  right = left + widest;
  const int top = box.Top - Context.Measurer->InternalLeading(font);
  int bottom = top + Context.Measurer->LineHeight(font) * static_cast<int>(lines.size());
  if (Clipped()) bottom = std::min(bottom, box.Bottom);
  Box = {left, top, right, bottom};
  return true;
}

// --- TRpDBText ------------------------------------------------------------------------

TRpDBText::TRpDBText(TComponent* AOwner) : TRpCustomText(AOwner) {}

TRpDBText::~TRpDBText() { SetDataSet(nullptr); }

void TRpDBText::SetDataSet(TDataSet* Value) {
  if (dataSet_ == Value) return;
  if (dataSet_) dataSet_->RemoveFreeNotification(this);
  dataSet_ = Value;
  if (dataSet_) dataSet_->FreeNotification(this);
}

void TRpDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TRpCustomText::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

std::string TRpDBText::PrintText(TRpPrintContext& Context) {
  TDataSet* ds = dataSet_ ? dataSet_ : (Context.Report ? Context.Report->DataSet() : nullptr);
  if (!ds || dataField_.empty() || !ds->Active()) return {};
  TField* field = ds->FieldByName(dataField_);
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

int TRpMemo::NeededBottom(TRpPrintContext& Context) {
  const int designed = TRpCustomText::NeededBottom(Context);
  if (!autoStretch_) return designed;
  const int lines = static_cast<int>(LayoutLines(Context).size());
  return std::max(designed, RpUnits(Top()) + lines * Context.Measurer->LineHeight(PrintFont()));
}

// --- TRpSysData ---------------------------------------------------------------------------

std::string TRpSysData::PrintText(TRpPrintContext& Context) {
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
