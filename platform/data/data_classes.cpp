/*
 * Registers both dataset model classes in one call, the dataset first.
 */
#include "platform/data/data_classes.h"

void RegisterDataClasses() {
  RegisterDataSetClass();
  RegisterDataSourceClass();
}
