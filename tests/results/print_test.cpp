// Printing through a real print server: the private CUPS server that the
// test command starts (scripts/print-server.sh), whose default queue keeps
// each job as a PDF file.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "forms/windows.h"
#include "platform/print/printer.h"
#include "platform/text/error.h"
#include "results/result_window.h"
#include "support/gui.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Click;
using testing_support::ModalAnswers;
using testing_support::Sjis;

const fs::path kPrintouts = PRINTOUT_DIR;

// Runs a command of poppler-utils and gives back its standard output.
std::string Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  bool finished = process.waitForFinished(60000);
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput().toStdString();
}

int PageCount(const fs::path& pdf) {
  std::string info = Run("pdfinfo", {QString::fromStdString(pdf.string())});
  auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The text of one page, in UTF-8, as poppler reads it off the paper.
std::string PageText(const fs::path& pdf, int page) {
  QString number = QString::number(page);
  return Run("pdftotext", {"-f", number, "-l", number, "-layout", QString::fromStdString(pdf.string()), "-"});
}

// Page one as a picture in the build folder, for a look.
void SavePageOne(const fs::path& pdf, const std::string& name) {
  fs::create_directories(kPrintouts);
  Run("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", QString::fromStdString(pdf.string()),
                   QString::fromStdString((kPrintouts / name).string())});
  EXPECT_TRUE(fs::exists(kPrintouts / (name + ".png")));
}

class PrintServer : public testing::Test {
 protected:
  void SetUp() override {
    const char* jobs = std::getenv("NUPELUKA_PRINT_JOBS");
    if (jobs == nullptr) {
      if (std::getenv("CI") != nullptr) FAIL() << "NUPELUKA_PRINT_JOBS is not set: run the tests through scripts/test.sh";
      GTEST_SKIP() << "no private print server; scripts/test.sh starts one";
    }
    jobs_ = jobs;
    const char* server = std::getenv("CUPS_SERVER");
    ASSERT_NE(server, nullptr) << "CUPS_SERVER is not set";
    try {
      ASSERT_EQ(platform::TPrinter().PrinterName(), "NupelukaTest")
          << "the default printer is not the private server's queue at " << server;
    } catch (const platform::Error& error) {
      FAIL() << "the private print server does not answer at " << server << ": " << error.what();
    }
  }

  std::set<fs::path> Jobs() const {
    std::set<fs::path> jobs;
    for (const auto& entry : fs::directory_iterator(jobs_)) {
      if (entry.path().extension() == ".pdf") jobs.insert(entry.path());
    }
    return jobs;
  }

  // The jobs that arrive after `before`, once `count` of them have; the
  // backend gives a job its name only when it is complete.
  std::vector<fs::path> NewJobs(const std::set<fs::path>& before, size_t count) const {
    QDeadlineTimer deadline(60000);
    std::vector<fs::path> added;
    while (!deadline.hasExpired()) {
      added.clear();
      for (const fs::path& job : Jobs()) {
        if (!before.contains(job)) added.push_back(job);
      }
      if (added.size() >= count) break;
      QThread::msleep(20);
    }
    EXPECT_EQ(added.size(), count) << "jobs arrived in " << jobs_;
    return added;
  }

  // The lists as a comparison leaves them, in the shown result window.
  static void ShowResult(const std::vector<std::string>& deleted, const std::vector<std::string>& added) {
    Form4->ListBox1->Items().Assign(platform::LineList(deleted));
    Form4->ListBox2->Items().Assign(platform::LineList(added));
    Form4->ListBox3->Items().Clear();
    Form4->Show();
  }

  void ExpectHeadingsOnOnePageTheSameEachTime();
  void ExpectLongListsBrokenAtTheDevicesPageHeight();

  fs::path jobs_;
  testing_support::TempDir dir_;
  ProgramWindows windows_;
};

// One test, so that no other test's jobs arrive meanwhile.
TEST_F(PrintServer, PrintsTheListsPageByPage) {
  ExpectHeadingsOnOnePageTheSameEachTime();
  ExpectLongListsBrokenAtTheDevicesPageHeight();
}

void PrintServer::ExpectHeadingsOnOnePageTheSameEachTime() {
  const std::string windows = Sjis("[Windowsﾌｫﾙﾀﾞｰ]");
  const std::string system = Sjis("[Systemﾌｫﾙﾀﾞｰ]");
  ShowResult({windows, system}, {windows, "new.dll \t  1024 \t  12/31/1999 \t 23:59:59\n", system});
  std::set<fs::path> before = Jobs();
  ModalAnswers no_box;
  Click("Form4", "PrintButton");
  Click("Form4", "PrintButton");
  std::vector<fs::path> jobs = NewJobs(before, 2);
  ASSERT_EQ(jobs.size(), 2u);

  EXPECT_EQ(PageCount(jobs[0]), 1);
  std::string text = PageText(jobs[0], 1);
  size_t at = 0;
  for (const char* line : {"[削除されたファイル群]", "[Windowsﾌｫﾙﾀﾞｰ]", "[Systemﾌｫﾙﾀﾞｰ]", "[追加されたファイル群]",
                           "[Windowsﾌｫﾙﾀﾞｰ]", "new.dll", "1024", "12/31/1999", "23:59:59", "[Systemﾌｫﾙﾀﾞｰ]",
                           "[サイズ 日付の違うファイル群]"}) {
    at = text.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << text;
  }
  EXPECT_EQ(PageCount(jobs[1]), 1);
  EXPECT_EQ(PageText(jobs[1], 1), text);
  SavePageOne(jobs[0], "printout-headings");
}

// The deleted list fills two pages to the last line and starts a third; the
// page height and the pitch are the printer's own, read from a document that
// is then abandoned.
void PrintServer::ExpectLongListsBrokenAtTheDevicesPageHeight() {
  std::set<fs::path> before = Jobs();
  platform::TPrinter probe;
  probe.BeginDoc();
  const int pitch = probe.TextHeight(Sjis("[Windowsﾌｫﾙﾀﾞｰ]")) + 10;
  const int page_height = probe.PageHeight();
  probe.Abort();
  const int lines_per_page = (page_height - 1) / pitch;
  ASSERT_GT(lines_per_page, 10) << "page height " << page_height << ", pitch " << pitch;

  std::vector<std::string> deleted = {Sjis("[Windowsﾌｫﾙﾀﾞｰ]")};
  for (int i = 1; i <= 2 * lines_per_page; ++i) deleted.push_back("line" + std::to_string(i) + ".dll");
  ShowResult(deleted, {});
  ModalAnswers no_box;
  Click("Form4", "PrintButton");
  std::vector<fs::path> jobs = NewJobs(before, 1);
  ASSERT_EQ(jobs.size(), 1u) << "the abandoned document must not be printed";

  EXPECT_EQ(PageCount(jobs[0]), 3);
  auto line = [](int i) { return "line" + std::to_string(i) + ".dll"; };
  std::string page_one = PageText(jobs[0], 1);
  std::string page_two = PageText(jobs[0], 2);
  std::string page_three = PageText(jobs[0], 3);
  EXPECT_NE(page_one.find(line(lines_per_page - 1)), std::string::npos);
  EXPECT_EQ(page_one.find(line(lines_per_page)), std::string::npos);
  EXPECT_EQ(page_two.find(line(lines_per_page)), page_two.find_first_not_of(" \n"));
  EXPECT_NE(page_two.find(line(2 * lines_per_page - 1)), std::string::npos);
  EXPECT_EQ(page_three.find(line(2 * lines_per_page)), page_three.find_first_not_of(" \n"));
  EXPECT_NE(page_three.find("[追加されたファイル群]"), std::string::npos);
  EXPECT_NE(page_three.find("[サイズ 日付の違うファイル群]"), std::string::npos);
  SavePageOne(jobs[0], "printout-long");
}

// A printer that refuses the job: the standard error report, nothing left
// spooled, and the program goes on.
TEST_F(PrintServer, ARefusedJobIsReportedAndNothingIsLeftBehind) {
  setenv("PRINTER", "NupelukaRejecting", 1);
  setenv("TMPDIR", dir_.Path().c_str(), 1);  // where the document is spooled
  QDir spool(QDir::tempPath());
  ASSERT_EQ(spool, QDir(QString::fromStdString(dir_.Path().string())));
  ShowResult({Sjis("[Windowsﾌｫﾙﾀﾞｰ]")}, {});
  ModalAnswers answers;
  answers.Press("OK");
  Click("Form4", "PrintButton");
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].caption, Sjis("ヌペルカ"));
  EXPECT_EQ(answers.Seen()[0].text, Sjis("プリンタ NupelukaRejecting に印刷できません."));
  EXPECT_EQ(spool.entryList(QDir::Files), QStringList()) << "nothing left spooled";
  EXPECT_TRUE(Form4->Visible());
  unsetenv("PRINTER");
  unsetenv("TMPDIR");
}

// No print server at all, so no default printer: whatever the machine's own
// printers, this runs against a port where nothing listens.
TEST(Printing, WithoutADefaultPrinterTheErrorIsReportedAndTheProgramGoesOn) {
  setenv("CUPS_SERVER", "127.0.0.1:1", 1);
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  testing_support::TempDir dir;
  ProgramWindows windows;
  Form4->ListBox1->Items().Add(Sjis("[Windowsﾌｫﾙﾀﾞｰ]"));
  Form4->Show();
  ModalAnswers answers;
  answers.Press("OK").Press("OK");
  Click("Form4", "PrintButton");
  Click("Form4", "PrintButton");
  ASSERT_EQ(answers.Seen().size(), 2u);
  for (const auto& seen : answers.Seen()) {
    EXPECT_EQ(seen.caption, Sjis("ヌペルカ"));
    EXPECT_EQ(seen.text, Sjis("通常使うプリンタが設定されていません."));
  }
  EXPECT_TRUE(Form4->Visible());
}

}  // namespace
