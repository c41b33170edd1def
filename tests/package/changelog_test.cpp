// The metainfo's release notes, made from the changelog.
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "changelog.h"

namespace {

// Puts the text into a stream for the reader and lets its exceptions through, which the refusal
// test relies on.
std::vector<changelog::Entry> Read(const std::string& text) {
  std::istringstream stream(text);
  return changelog::Read(stream);
}

TEST(Changelog, EntriesBecomeReleaseNotes) {
  // Two entries, newest first, with a change that holds markup, a change continued on an indented
  // line and a date whose day has one digit.
  const auto entries = Read(
      "nupeluka (1.31) unstable; urgency=medium\n"
      "\n"
      "  * Compares <b>faster</b> & better.\n"
      "  * A change told on two lines,\n"
      "    continued here.\n"
      "\n"
      " -- Some One <one@example.org>  Mon, 04 Jan 2027 10:00:00 +0900\n"
      "\n"
      "nupeluka (1.30) unstable; urgency=low\n"
      "\n"
      "  * First.\n"
      "\n"
      " -- Some One <one@example.org>  Thu, 7 Dec 2026 12:00:00 +0000\n");
  // Markup characters come out escaped, the continued line is joined with one space, and the dates
  // are turned round: "7 Dec 2026" becomes 2026-12-07, its day padded. Distribution, urgency and
  // signer are left out.
  EXPECT_EQ(changelog::ReleasesXml(entries, 2),
            "  <releases>\n"
            "    <release version=\"1.31\" date=\"2027-01-04\">\n"
            "      <description>\n"
            "        <ul>\n"
            "          <li>Compares &lt;b&gt;faster&lt;/b&gt; &amp; better.</li>\n"
            "          <li>A change told on two lines, continued here.</li>\n"
            "        </ul>\n"
            "      </description>\n"
            "    </release>\n"
            "    <release version=\"1.30\" date=\"2026-12-07\">\n"
            "      <description>\n"
            "        <ul>\n"
            "          <li>First.</li>\n"
            "        </ul>\n"
            "      </description>\n"
            "    </release>\n"
            "  </releases>\n");
}

TEST(Changelog, WhatDoesNotFitItsFormatIsRefused) {
  // In turn: no entry at all, a version without parentheses, no closing line, a date without
  // weekday and time, an unknown month name, and a change marked "-" instead of "*".
  const char* const broken[] = {
      "",
      "nupeluka 1.30 unstable; urgency=medium\n",
      "nupeluka (1.30) unstable; urgency=medium\n\n  * First.\n",
      "nupeluka (1.30) unstable; urgency=medium\n\n  * First.\n\n -- One <one@example.org>  17 Dec 2026\n",
      "nupeluka (1.30) unstable; urgency=medium\n\n  * First.\n\n -- One <one@example.org>  Thu, 17 Dez 2026 "
      "12:00:00 +0000\n",
      "nupeluka (1.30) unstable; urgency=medium\n\n  - First.\n\n -- One <one@example.org>  Thu, 17 Dec 2026 "
      "12:00:00 +0000\n",
  };
  for (const char* text : broken) EXPECT_THROW(Read(text), std::runtime_error) << text;
}

}  // namespace
