/*
 * Gathers the two separate class registrations into a single call.
 */
#include "export/export_classes.h"

void RegisterExportClasses() {
  RegisterNativeExcelClass();
  RegisterPrintPDFClass();
}
