#pragma once
// The program's other forms, created at start in their fixed order after
// the main form. Each is an empty, hidden form of its class and name until
// its own contents are built.
//
// User-interface thread only.

#include "app/busy_window.h"
#include "app/order_entry.h"
#include "platform/gui/form.h"

// Offer report.
class TBandReport1 : public TForm {
 public:
  explicit TBandReport1(TComponent* AOwner);
};
// Output form: preview, print, PDF, e-mail (output_form.h).
class TForm6;
// Busy window (busy_window.h).
class Tpracuji;
// Price-list reports.
class Ttisk : public TForm {
 public:
  explicit Ttisk(TComponent* AOwner);
};
class Ttiskjc : public TForm {
 public:
  explicit Ttiskjc(TComponent* AOwner);
};
// Extra-text dialog of offers.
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
