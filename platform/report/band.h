#pragma once
// `TRpBand`: a horizontal strip of a report, printed once or once per
// record depending on its kind, holding printable controls. `TRpGroup` is a
// group header band: it prints before the first record of each group of
// records whose Expression has the same value, and its FooterBand after the
// group's last record.
//
// Kinds and where they print:
//   rbTitle         once, at the top of the first page (below its header)
//   rbPageHeader    at the top of each page (the first only with the
//                   report's PrintFirstPageHeader)
//   rbColumnHeader  at the top of each column of each page
//   rbGroupHeader   (TRpGroup) when its group starts
//   rbDetail        once per record
//   rbGroupFooter   when its group ends
//   rbSummary       once, after the last record and the last group footers
//   rbPageFooter    at the bottom of each page (the last only with the
//                   report's PrintLastPageFooter)
// Detail, group and column header bands go into the report's columns; the
// others span the page between the margins.
//
// BeforePrint runs for every instance of the band before it is placed:
// setting PrintBand to false leaves that instance out, and the handler may
// change the band's Color or its controls' captions for this instance.
// LinkBand keeps the band and the linked band on one page: a band that
// would fit but whose linked band would not goes to the next page.

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/colors.h"
#include "platform/rtl/classes.h"

class TBandRep;
class TRpPrintable;

enum TRpBandType {
  rbTitle,
  rbPageHeader,
  rbColumnHeader,
  rbDetail,
  rbGroupHeader,
  rbGroupFooter,
  rbSummary,
  rbPageFooter
};

using TRpBandBeforePrintEvent = std::function<void(TObject* Sender, bool& PrintBand)>;

class TRpBand : public TComponent {
 public:
  explicit TRpBand(TComponent* AOwner, TRpBandType BandType = rbDetail);
  ~TRpBand() override;

  TBandRep* Report() const { return report_; }
  // Adds the band to the report's bands (after those added before), or
  // takes it out with null.
  void SetReport(TBandRep* Value);

  TRpBandType BandType() const { return bandType_; }
  void SetBandType(TRpBandType Value) { bandType_ = Value; }
  // Millimetres.
  double Height() const { return height_; }
  void SetHeight(double Value) { height_ = Value; }
  // The band's background; white (the paper) is not painted.
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }
  // A band that is not enabled never prints.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value) { enabled_ = Value; }
  TRpBand* LinkBand() const { return linkBand_; }
  void SetLinkBand(TRpBand* Value);

  // The controls on the band, in the order they were put there.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TRpPrintable* Controls(int Index) const { return controls_.at(Index); }

  TRpBandBeforePrintEvent BeforePrint;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TRpPrintable;
  TBandRep* report_ = nullptr;
  TRpBandType bandType_;
  double height_ = 10;
  TColor color_ = clWhite;
  bool enabled_ = true;
  TRpBand* linkBand_ = nullptr;
  std::vector<TRpPrintable*> controls_;
};

class TRpGroup : public TRpBand {
 public:
  explicit TRpGroup(TComponent* AOwner);
  ~TRpGroup() override;

  // The group's value: a field name of the report's data set, or several
  // joined with "+"; their texts, joined, are compared record to record.
  // Empty: one group for all records.
  const std::string& Expression() const { return expression_; }
  void SetExpression(const std::string& Value) { expression_ = Value; }
  TRpBand* FooterBand() const { return footerBand_; }
  // The footer band (its kind becomes rbGroupFooter).
  void SetFooterBand(TRpBand* Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::string expression_;
  TRpBand* footerBand_ = nullptr;
};
