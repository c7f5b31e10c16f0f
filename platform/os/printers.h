#pragma once
// The installed printers are the CUPS destinations of the server the CUPS
// client library talks to (the local scheduler, or the one named by the
// CUPS_SERVER environment variable).

#include <string>
#include <vector>

// The names of the destinations (cp1250 text), in the scheduler's order;
// empty when there are none or no scheduler answers.
std::vector<std::string> InstalledPrinters();
// The index of the default destination in InstalledPrinters(), -1 when
// there is none.
int DefaultPrinterIndex();
