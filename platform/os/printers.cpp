// The printer list: the CUPS destinations.

#include "platform/os/printers.h"

#include <cups/cups.h>

#include "platform/rtl/code_page.h"

namespace {

// The destinations without instances, in the scheduler's order.
struct Destinations {
  // When no scheduler answers, count stays 0, and both the walk and the freeing then have nothing
  // to do.
  Destinations() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
  ~Destinations() { cupsFreeDests(count, dests); }
  template <class F>
  void ForEach(F&& f) const {
    // An instance is a saved option set of the same queue, so listing it would show the printer
    // twice.
    for (int i = 0; i < count; ++i)
      if (!dests[i].instance) f(dests[i]);
  }
  cups_dest_t* dests = nullptr;
  int count = 0;
};

}  // namespace

std::vector<std::string> InstalledPrinters() {
  std::vector<std::string> names;
  Destinations d;
  d.ForEach([&](const cups_dest_t& dest) { names.push_back(Utf8ToCp1250(dest.name)); });
  return names;
}

int DefaultPrinterIndex() {
  int index = -1, i = 0;
  Destinations d;
  // Counts in the walk InstalledPrinters() uses: for A, A/draft and B with B the default, the
  // result is 1.
  d.ForEach([&](const cups_dest_t& dest) {
    if (dest.is_default && index < 0) index = i;
    ++i;
  });
  return index;
}
