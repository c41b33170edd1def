/*
 * Checks the report writer byte for byte. Each fixture test gets a fresh folder, has the three
 * lists written there through an atomic file that is then committed, and reads the result back raw
 * to compare it with the expected bytes. A counter handed to the writer shows how often it reports
 * progress. The last test cuts a write short and looks at what is left in the folder. The rule for
 * the file name is checked apart and needs no folder.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/files/atomic_file.h"
#include "platform/text/text_codec.h"
#include "results/report.h"
#include "support/file_size_limit.h"
#include "support/report_bytes.h"

namespace {

using Lines = std::vector<std::string>;
using namespace report_bytes;

class ReportTest : public testing::Test {
 protected:
  // mkdtemp replaces the X's in place, so it needs a writable string that ends in six of them;
  // dir_ takes its own copy before the string goes away.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "nupeluka-report-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes and commits the report; whether both succeeded.
  bool Write(const Lines& deleted, const Lines& added, const Lines& differing) {
    // Commit is reached only when WriteReport returned true; after a failed write the file goes
    // out of scope uncommitted.
    platform::AtomicFile file(platform::NativePath{Path().string()});
    return results::WriteReport(file, {deleted, added, differing}, ticks_) && file.Commit();
  }
  const std::filesystem::path& Dir() const { return dir_; }
  std::filesystem::path Path() const { return dir_ / "report.TXT"; }
  // Binary mode keeps each CR and LF as written. A missing report reads as an empty string, not as
  // an error.
  std::string Bytes() const {
    std::ifstream in(Path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Counts the ticks of the writing.
  struct Ticks : progress::NoProgress {
    // GoogleTest builds a new fixture for each test, so the count starts at 0; a second Write in
    // one test would add to it.
    void Tick() override { ++count; }
    int count = 0;
  } ticks_;

 private:
  std::filesystem::path dir_;
};

TEST_F(ReportTest, ThreeEmptyListsGiveTheThreeTitlesOnly) {
  EXPECT_TRUE(Write({}, {}, {}));
  EXPECT_EQ(Bytes(), "\r\n" + kDeletedTitle + "\r\n\r\n" + kAddedTitle + "\r\n\r\n" + kDifferingTitle + "\r\n");
  // The six line breaks take 12 bytes and the three titles the other 86.
  EXPECT_EQ(Bytes().size(), 98u);
  EXPECT_EQ(ticks_.count, 3) << "one tick before each section";
}

TEST_F(ReportTest, ComparisonWithoutFindings) {
  EXPECT_TRUE(Write({kWindowsHeading, kSystemHeading}, {kWindowsHeading, kSystemHeading}, {}));
  // The headings are spelled out here instead of taken from the constants that went in, so their
  // bytes are checked too. A line of the added list ends in a tab after its tag, a line of the
  // deleted list does not.
  EXPECT_EQ(Bytes(), "\r\n" + kDeletedTitle + "\r\n" +
                         "[Windows\xCC\xAB\xD9\xC0\xDE\xB0] " + kDeletedTag + "\r\n" +
                         "[System\xCC\xAB\xD9\xC0\xDE\xB0] " + kDeletedTag + "\r\n" +
                         "\r\n" + kAddedTitle + "\r\n" +
                         "[Windows\xCC\xAB\xD9\xC0\xDE\xB0] " + kAddedTag + "\t\r\n" +
                         "[System\xCC\xAB\xD9\xC0\xDE\xB0] " + kAddedTag + "\t\r\n" +
                         "\r\n" + kDifferingTitle + "\r\n");
  // The four lines are two deleted and two added; the empty third list costs only its section's
  // tick.
  EXPECT_EQ(ticks_.count, 3 + 4) << "one tick before each section and one per line";
}

TEST_F(ReportTest, ListLinesAreWrittenAsHeldWithTheirLineFeeds) {
  // This line feed belongs to the list line and is written with it, so the space and the tag land
  // at the start of the next line of the report. The line without one keeps its tag beside it.
  const std::string from_file = "old.dll \t  1024 \t  12/31/1999 \t 23:59:59\n";
  const std::string live = "new.dll \t  2048 \t  01/02/2003 \t 04:05:06";
  const std::string folder = "fonts\t \x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B";  // listed "fonts\t*フォルダー"
  const std::string before = "app.exe \t  10 \t  01/01/2000 \t 00:00:00\n";
  const std::string after = "app.exe \t  12 \t  01/01/2001 \t 00:00:00";
  EXPECT_TRUE(Write({kWindowsHeading, from_file, kSystemHeading}, {kWindowsHeading, live, folder, kSystemHeading},
                    {kWindowsHeading, before, after, kSystemHeading}));
  EXPECT_EQ(Bytes(), "\r\n" + kDeletedTitle + "\r\n" +
                         kWindowsHeading + " " + kDeletedTag + "\r\n" +
                         "old.dll \t  1024 \t  12/31/1999 \t 23:59:59\n " + kDeletedTag + "\r\n" +
                         kSystemHeading + " " + kDeletedTag + "\r\n" +
                         "\r\n" + kAddedTitle + "\r\n" +
                         kWindowsHeading + " " + kAddedTag + "\t\r\n" +
                         "new.dll \t  2048 \t  01/02/2003 \t 04:05:06 " + kAddedTag + "\t\r\n" +
                         "fonts\t \x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B " + kAddedTag + "\t\r\n" +
                         kSystemHeading + " " + kAddedTag + "\t\r\n" +
                         "\r\n" + kDifferingTitle + "\r\n" +
                         kWindowsHeading + " " + kDifferingTag + "\t\r\n" +
                         "app.exe \t  10 \t  01/01/2000 \t 00:00:00\n " + kDifferingTag + "\t\r\n" +
                         "app.exe \t  12 \t  01/01/2001 \t 00:00:00 " + kDifferingTag + "\t\r\n" +
                         kSystemHeading + " " + kDifferingTag + "\t\r\n");
}

TEST_F(ReportTest, ALongListLineIsWrittenWhole) {
  const std::string long_line = std::string(300, 'x') + "\n";
  EXPECT_TRUE(Write({long_line}, {}, {}));
  EXPECT_EQ(Bytes(), "\r\n" + kDeletedTitle + "\r\n" + std::string(300, 'x') + "\n " + kDeletedTag + "\r\n" +
                         "\r\n" + kAddedTitle + "\r\n\r\n" + kDifferingTitle + "\r\n");
}

TEST(ReportFileName, SuffixIsAlwaysAppended) {
  struct Case {
    std::string chosen, file;
  } cases[] = {
      {"/tmp/report", "/tmp/report.TXT"},
      {"/tmp/report.txt", "/tmp/report.txt.TXT"},
      {"/tmp/report.TXT", "/tmp/report.TXT.TXT"},
      {"", ".TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(results::ReportFileName(c.chosen), c.file) << c.chosen;
}

// A report is complete or not there: a failure half-way keeps the earlier
// report of that name whole, and leaves nothing else behind.
TEST_F(ReportTest, AFailureHalfWayKeepsTheEarlierReport) {
  { std::ofstream(Path(), std::ios::binary) << "earlier report"; }
  // The lines hold 1,200,000 bytes even without their tags, against a limit of 307,200, so the
  // write breaks off inside the added section, after much has already gone out.
  std::vector<std::string> many(20000, std::string(60, 'x'));
  bool written;
  {
    testing_support::FileSizeLimit full_disk(300 * 1024);
    written = Write({"a"}, many, {"e"});
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(Bytes(), "earlier report");
  // The default-made iterator is the end of the listing; the one entry counted is the earlier
  // report itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 1) << "a temporary file was left";
}

}  // namespace
