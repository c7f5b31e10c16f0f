#pragma once
// The printable controls that print text: labels (`TRpLabel`), data fields
// (`TRpDBText`), memos (`TRpMemo`) and system data (`TRpSysData`).
//
// Text is placed in the control's box: left-aligned from Left,
// right-aligned ending at Left + Width, centred on the box's middle; with
// AlignToBand the band's width is the box instead. AutoSize (the start)
// lets one line run as long as it is and prints unclipped; a control that
// is not AutoSize keeps its size and clips its text to the box. WordWrap
// breaks lines between words to the box's width. Lines follow one another
// at the font's line height from Top.
//
// ShrinkToFit prints the text whole inside its box, never past it and
// never cut: a text that does not fit at the font's size prints in a
// smaller one, the largest at which it fits (figures and names too wide
// for their column, a long name in a title). Without WordWrap it stays on
// its line. With WordWrap it stays on one line down to MinFontSize
// (points; 0: the font's own size) and, below that, breaks between words
// into as many lines as the box's height holds, at the largest size at
// which they fit (a word wider than the box makes the size smaller still).
// The box is at least one line of the font's own size high; the fitted
// lines keep the band's layout (the band does not grow).

#include <string>
#include <vector>

#include "platform/gui/control.h"
#include "platform/report/printable.h"
#include "platform/rtl/string_list.h"

class TDataSet;

class TRpCustomText : public TRpPrintable {
 public:
  explicit TRpCustomText(TComponent* AOwner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value) { alignment_ = Value; }
  bool AlignToBand() const { return alignToBand_; }
  void SetAlignToBand(bool Value) { alignToBand_ = Value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value) { autoSize_ = Value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value) { wordWrap_ = Value; }
  bool ShrinkToFit() const { return shrinkToFit_; }
  void SetShrinkToFit(bool Value) { shrinkToFit_ = Value; }
  int MinFontSize() const { return minFontSize_; }
  void SetMinFontSize(int Value) { minFontSize_ = Value; }

  // The text the control prints now.
  virtual std::string PrintText(TRpPrintContext& Context) = 0;

  void Print(TRpPrintContext& Context) override;

  // Where the control's text lies on the page when printed now: from the
  // top of its first line's cell to the bottom of its last (descenders
  // included), across the printed width. False when it prints nothing.
  bool InkBox(TRpPrintContext& Context, TRect& Box);

  // The lines printed now and the em height they print at (pixels of the
  // measurer's reference resolution; 0: the font's own size).
  struct TLayout {
    std::vector<std::string> Lines;
    int Height = 0;
    // Made to fit its box (ShrinkToFit): printed whole, never clipped.
    bool Fitted = false;
    // Page units the lines sit lower than Top: one line made smaller keeps
    // the baseline of the font's own size, in line with its neighbours.
    int Drop = 0;
  };
  TLayout Layout(TRpPrintContext& Context);

 protected:
  // Whether the text is clipped to the box.
  virtual bool Clipped() const { return !autoSize_; }
  // Whether the box grows to hold every line (a fitted text then only
  // needs to fit its width).
  virtual bool Stretches() const { return false; }

 private:
  // The box's left and right edges on the page (the band's with
  // AlignToBand).
  void HorizontalBox(const TRpPrintContext& Context, int& Left, int& Right) const;
  // The largest em height at which the text fits the box, one line a
  // paragraph or broken between words; false when none does.
  bool Fit(TRpPrintContext& Context, const std::string& Text, bool Wrap, int Lowest, int Highest,
           TLayout& Result);

  TAlignment alignment_ = taLeftJustify;
  bool alignToBand_ = false;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  bool shrinkToFit_ = false;
  int minFontSize_ = 0;
};

class TRpLabel : public TRpCustomText {
 public:
  using TRpCustomText::TRpCustomText;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; }
  std::string PrintText(TRpPrintContext&) override { return caption_; }

 private:
  std::string caption_;
};

// A field of the current record. With a Mask (number_mask.h) a number is
// printed through it (a text that is a number too; other text as it is);
// without one the field's display text. A null field prints nothing.
class TRpDBText : public TRpCustomText {
 public:
  explicit TRpDBText(TComponent* AOwner);
  ~TRpDBText() override;

  // The data set (null: the report's).
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* Value);
  const std::string& DataField() const { return dataField_; }
  void SetDataField(const std::string& Value) { dataField_ = Value; }
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& Value) { mask_ = Value; }

  std::string PrintText(TRpPrintContext& Context) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDataSet* dataSet_ = nullptr;
  std::string dataField_;
  std::string mask_;
};

// Lines of text, word-wrapped to the box (WordWrap starts on). With
// AutoStretch the box, and its band, grow to hold every line; otherwise
// lines beyond the box are clipped.
class TRpMemo : public TRpCustomText {
 public:
  explicit TRpMemo(TComponent* AOwner);
  ~TRpMemo() override;

  TStringList* Lines() { return &lines_; }
  bool AutoStretch() const { return autoStretch_; }
  void SetAutoStretch(bool Value) { autoStretch_ = Value; }

  std::string PrintText(TRpPrintContext& Context) override;
  int NeededBottom(TRpPrintContext& Context) override;

 protected:
  bool Clipped() const override { return !autoStretch_; }
  bool Stretches() const override { return autoStretch_; }

 private:
  TStringList lines_;
  bool autoStretch_ = false;
};

enum TRpSysDataType { sdDate, sdTime, sdDateTime, sdPageNumber, sdRecordNumber };

// Data of the run: the date and time the run started (DateToStr,
// TimeToStr), the page number or the record number, after the Text
// ("Strana:", "Generováno: ").
class TRpSysData : public TRpCustomText {
 public:
  using TRpCustomText::TRpCustomText;
  TRpSysDataType Data() const { return data_; }
  void SetData(TRpSysDataType Value) { data_ = Value; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value) { text_ = Value; }

  std::string PrintText(TRpPrintContext& Context) override;

 private:
  TRpSysDataType data_ = sdDate;
  std::string text_;
};
