/*
 * Maintains the links between bands, their report, their controls and their group footers, so that
 * no side keeps a pointer to a destroyed one. Links to other bands rely on free notifications,
 * which the setters move from the old target to the new.
 */
#include "platform/report/band.h"

#include <algorithm>

#include "platform/report/band_rep.h"
#include "platform/report/printable.h"

TRpBand::TRpBand(TComponent* AOwner, TRpBandType BandType)
    : TComponent(AOwner), bandType_(BandType) {}

TRpBand::~TRpBand() {
  SetReport(nullptr);
  // Walks a copy, so the loop stays valid when SetBand takes the control out of controls_.
  for (TRpPrintable* control : std::vector<TRpPrintable*>(controls_)) control->SetBand(nullptr);
  SetLinkBand(nullptr);
}

void TRpBand::SetReport(TBandRep* Value) {
  if (report_ == Value) return;
  if (report_) std::erase(report_->bands_, this);
  report_ = Value;
  if (report_) report_->bands_.push_back(this);
}

void TRpBand::SetLinkBand(TRpBand* Value) {
  if (linkBand_ == Value) return;
  if (linkBand_) linkBand_->RemoveFreeNotification(this);
  // A band linked to itself counts as not linked.
  linkBand_ = Value == this ? nullptr : Value;
  if (linkBand_) linkBand_->FreeNotification(this);
}

void TRpBand::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == linkBand_) linkBand_ = nullptr;
}

TRpGroup::TRpGroup(TComponent* AOwner) : TRpBand(AOwner, rbGroupHeader) {}

TRpGroup::~TRpGroup() { SetFooterBand(nullptr); }

void TRpGroup::SetFooterBand(TRpBand* Value) {
  if (footerBand_ == Value) return;
  if (footerBand_) footerBand_->RemoveFreeNotification(this);
  footerBand_ = Value == this ? nullptr : Value;
  if (footerBand_) {
    // A footer that is replaced keeps the kind rbGroupFooter.
    footerBand_->SetBandType(rbGroupFooter);
    footerBand_->FreeNotification(this);
  }
}

void TRpGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TRpBand::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == footerBand_) footerBand_ = nullptr;
}
