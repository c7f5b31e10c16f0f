/*
 * Builds the export's progress dialog over the base form's widgets.
 */
#include "export/progress_window.h"

TFPrgrs::TFPrgrs(TComponent* AOwner) : TRpProgressForm(AOwner), Accion(Text()), PB(Bar()) {
  SetCaption("Exportando...");
  PB->SetStep(1);
}
