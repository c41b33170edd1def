// Steps the real-display suites share: an environment file laid ready, the
// main window waited for, and a comparison made through the windows.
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

// A window the program opens and makes active, waited for until it holds
// the focus: the program asks for that once the window is on the screen,
// so a request of the test's made earlier would be undone by it. The window
// manager may give a new window the focus before the program has seen it
// on the screen, so the program is also waited for until it has. 0 if it
// never came or never got the focus.
inline Window Opened(x_session::DisplaySession& session, const char* utf8_name, x_session::Point size = {0, 0}) {
  const Window window = session.WaitWindow(utf8_name, size);
  return window && session.WaitFocus(window) && session.CaughtUp(window) && session.WaitFocus(window) ? window : 0;
}

// The main window, once shown with the focus; 0 (and a failure) if it
// never came.
inline Window Main(x_session::DisplaySession& session) {
  const Window main = Opened(session, kMain, kMainSize);
  EXPECT_NE(main, 0u) << "no main window with the focus\n" << session.Describe();
  return main;
}

// A window opened by a button of the main window; 0 (and a failure that
// says whether the click was taken) if it never came.
inline Window OpenFromMain(x_session::DisplaySession& session, Window main, x_session::Point button,
                           const char* utf8_name, x_session::Point size = {0, 0}) {
  const bool clicked = session.Click(main, button);
  const Window window = Opened(session, utf8_name, size);
  EXPECT_NE(window, 0u) << utf8_name << (clicked ? " did not open" : ": the click was not taken") << "\n"
                        << session.Describe();
  return window;
}

// The naming dialog, opened with the save button.
inline Window OpenNaming(x_session::DisplaySession& session, Window main) {
  return OpenFromMain(session, main, kSaveEnvButton, kNaming);
}

// The comparison dialog, opened from the main window with environment
// files saved.
inline Window OpenComparison(x_session::DisplaySession& session, Window main) {
  return OpenFromMain(session, main, kRelationEnvButton, kComparison, kComparisonSize);
}

// Picks the first saved environment as the comparison environment with
// Down; whether its name came into the box.
inline bool PickFirstSaved(x_session::DisplaySession& session, Window comparison) {
  return session.Click(comparison, kEnv2) && session.Changes(comparison, kEnv2Area.at, kEnv2Area.size, [&] {
           session.PressIn(comparison, "Down");
         });
}

// The result window once a comparison has ended: shown with the focus, the
// progress window gone. 0 if either never came.
inline Window ComparisonResult(x_session::DisplaySession& session) {
  const Window result = Opened(session, kResult);
  const bool ended = x_session::DisplaySession::WaitUntil(
      [&] { return session.FindWindow(nullptr, kProgressSize) == 0; });
  return ended ? result : 0;
}

// Compares the live environment with the first saved one, picked with
// Down; the result window, or 0 if a step failed.
inline Window CompareWithFirstSaved(x_session::DisplaySession& session, Window main) {
  const Window comparison = OpenComparison(session, main);
  if (!comparison || !PickFirstSaved(session, comparison) || !session.Click(comparison, kCompareStart)) return 0;
  return ComparisonResult(session);
}

}  // namespace program_layout
