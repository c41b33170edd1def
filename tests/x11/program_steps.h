// Steps the real-display suites share: an environment file laid ready, and
// the main window waited for.
#pragma once

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "x11/display_session.h"
#include "x11/program_layout.h"

namespace program_layout {

// An environment file with no entries, saved in the start folder as `name`.
inline void WriteSavedEnvironment(const x_session::DisplaySession& session, const std::string& name) {
  std::ofstream(session.StartDirectory() / name, std::ios::binary)
      << "[* Windows Folder *]\r\n0\r\n[* System Folder *]\r\n0\r\n";
}

// The main window, once shown; 0 (and a failure) if it never came.
inline Window Main(x_session::DisplaySession& session) {
  Window main = session.WaitWindow(kMain, kMainSize);
  EXPECT_NE(main, 0u) << "no main window";
  return main;
}

}  // namespace program_layout
