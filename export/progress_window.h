#pragma once
// `TFPrgrs`: the progress window of the report-to-PDF export: a dialog
// without border icons, centred on the screen, 265 x 84 pixels, with the
// text `Accion` above the progress bar `PB` (step 1). Its caption is set by
// the export.

#include "platform/report/progress_form.h"

class TFPrgrs : public TRpProgressForm {
 public:
  explicit TFPrgrs(TComponent* AOwner);

  TRpStaticText* Accion;
  TRpProgressBar* PB;
};
