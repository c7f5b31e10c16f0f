#pragma once
// The program's one driver object of each engine and its registration with
// the driver manager. A driver's registration call is
//
//   void RegisterXDriver() { RegisterDriverOnce<TDbXDriver>(); }
//
// The driver is made on first use and kept until the program ends (it holds
// its client library's plain drivers); registering it again changes
// nothing, as the same object stays registered once. Nothing registers a
// driver behind the program's back: a static initialiser in a static
// library is dropped by the linker when nothing else uses its file.

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/driver_manager.h"

template <class TDriver>
const Ref<IDbDriver>& DriverSingleton() {
  static const Ref<IDbDriver> driver(new TDriver);
  return driver;
}

template <class TDriver>
void RegisterDriverOnce() {
  DriverManager->RegisterDriver(DriverSingleton<TDriver>());
}
