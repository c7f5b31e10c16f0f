/*
 * Checks that exceptions caught by a base class keep their class name, message and place in the
 * hierarchy, and that ExceptionMessage finds a text for whatever was thrown.
 */
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ExceptionsTest, ClassIdentityAndMessages) {
  try {
    throw EConvertError("bad");
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EConvertError");
    EXPECT_EQ(e.Message(), "bad");
    EXPECT_STREQ(e.what(), "bad");
    EXPECT_NE(dynamic_cast<const EConvertError*>(&e), nullptr);
    EXPECT_EQ(dynamic_cast<const EListError*>(&e), nullptr);
  }
  EDivByZero div("x");
  EXPECT_NE(dynamic_cast<EIntError*>(&div), nullptr);
  EXPECT_NE(dynamic_cast<EExternal*>(&div), nullptr);
  EOverflow overflow("y");
  EXPECT_NE(dynamic_cast<EMathError*>(&overflow), nullptr);
  EFOpenError open("z");
  EXPECT_NE(dynamic_cast<EStreamError*>(&open), nullptr);
  // The text from what() has to follow a later change of the message.
  open.SetMessage("changed");
  EXPECT_STREQ(open.what(), "changed");
}

TEST(ExceptionsTest, AbortIsQuietAndMessagesOfForeignErrors) {
  EXPECT_THROW(Abort(), EAbort);
  EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(std::runtime_error("boom"))), "boom");
  EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(EListError("list"))), "list");
  // A thrown int carries no text, so a fixed one is used; a null pointer, meaning no exception,
  // gives an empty text.
  EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(42)), "Unknown exception");
  EXPECT_EQ(ExceptionMessage(nullptr), "");
}

}  // namespace
