#pragma once
// Registration of the document writers' published classes (TNativeExcel,
// TPrintPDF) with the property registry, so that form descriptions can name
// them. Calling it again does nothing.

void RegisterExportClasses();

// The single classes, for callers that need only one of them.
void RegisterNativeExcelClass();
void RegisterPrintPDFClass();
