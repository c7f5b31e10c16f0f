#pragma once
// The program's other forms, created at start in their fixed order after
// the main form, each under its name. The output form, the busy window and
// the order-entry dialog are the working forms. The offer report, the two
// price lists and the extra-text dialog stay empty, hidden forms that only
// hold their place and name: the reports that print are components of the
// main form's commands (`TOfferReport`, offer_report.h, and
// `TPriceListReport`, price_list_report.h), and the extra-text dialog is
// made for each offer that asks for it (offer_builder.cpp).
//
// User-interface thread only.

#include "app/busy_window.h"
#include "app/order_entry.h"
#include "platform/gui/form.h"

// Offer report's place (the report: `TOfferReport`).
class TBandReport1 : public TForm {
 public:
  explicit TBandReport1(TComponent* AOwner);
};
// Output form: preview, print, PDF, e-mail (output_form.h).
class TForm6;
// Busy window (busy_window.h).
class Tpracuji;
// Price lists' places (the reports: `TPriceListReport`).
class Ttisk : public TForm {
 public:
  explicit Ttisk(TComponent* AOwner);
};
class Ttiskjc : public TForm {
 public:
  explicit Ttiskjc(TComponent* AOwner);
};
// Extra-text dialog's place (the dialog is made for each offer).
class Tdtext : public TForm {
 public:
  explicit Tdtext(TComponent* AOwner);
};
// Identification dialog of order-queue entries: Tidtsm (order_entry.h).

// The single instances, set by the program's entry.
extern TBandReport1* BandReport1;
extern TForm6* Form6;
extern Tpracuji* pracuji;
extern Ttisk* tisk;
extern Ttiskjc* tiskjc;
extern Tdtext* dtext;
extern Tidtsm* idtsm;
