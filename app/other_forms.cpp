/*
 * Defines the program's shared form pointers, null until set, and the placeholder constructors,
 * which only pass on the owner and give the form its name.
 */
#include "app/other_forms.h"

#include "app/output_form.h"

TBandReport1* BandReport1 = nullptr;
TForm6* Form6 = nullptr;
Tpracuji* pracuji = nullptr;
Ttisk* tisk = nullptr;
Ttiskjc* tiskjc = nullptr;
Tdtext* dtext = nullptr;
Tidtsm* idtsm = nullptr;

TBandReport1::TBandReport1(TComponent* AOwner) : TForm(AOwner) { SetName("BandReport1"); }
Ttisk::Ttisk(TComponent* AOwner) : TForm(AOwner) { SetName("tisk"); }
Ttiskjc::Ttiskjc(TComponent* AOwner) : TForm(AOwner) { SetName("tiskjc"); }
Tdtext::Tdtext(TComponent* AOwner) : TForm(AOwner) { SetName("dtext"); }
