#pragma once
// Tests of the control set on the X display of the test command: the
// window system shows and hears through that display for the test, and a
// second client of it sees what another program would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/window_system.h"
#include "tests/ui/visual/desktop/desktop_client.h"

class TX11ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("MX_TEST_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
    display_ = display;
    SetScreenBackend(std::make_unique<TX11Backend>(display_));
    other_ = std::make_unique<TDesktopClient>(display_);
    ASSERT_TRUE(other_->Open());
  }
  void TearDown() override {
    other_.reset();
    if (!display_.empty()) SetScreenBackend(std::make_unique<THeadlessBackend>());
  }
  std::string display_;
  std::unique_ptr<TDesktopClient> other_;
};
