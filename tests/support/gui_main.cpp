// Test main for tests on the real windows: headless unless a display is
// asked for, with the application object the windows need.
#include <cstdlib>

#include <gtest/gtest.h>

#include "forms/texts.h"
#include "platform/toolkit/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TZ", "UTC", 0);
  testing::InitGoogleTest(&argc, argv);
  platform::TApplication application(argc, argv);
  application.SetTitle(texts::kAppTitle);
  return RUN_ALL_TESTS();
}
