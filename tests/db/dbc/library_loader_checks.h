#pragma once
// Checks shared by the tests of the client-library loaders.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/native_library_loader.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/exceptions.h"

// Loads with `loader`, which must fail with the platform error (not a
// database error) naming every file tried: `files`, joined by ", ".
inline void ExpectNoLibraryFound(TDbNativeLibraryLoader& loader, const std::string& files) {
  try {
    loader.LoadIfNeeded();
    ADD_FAILURE() << "no error";
  } catch (const EDbSQLThrowable&) {
    ADD_FAILURE() << "raised as a database error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "None of the dynamic libraries can be found: " + files);
  }
}
