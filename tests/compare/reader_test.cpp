/*
 * Writes environment files into a temporary directory, reads them back through the reader and
 * checks the outcome together with the Windows and System tables it fills. Such a file holds two
 * sections, each a header line, a count line and that many entry lines. In most tests bytes go
 * from Write to disk, and Read passes them through ReadEnvironmentFile into win_ and sys_, which
 * the fixture does not clear between readings. A progress object carries a pending cancel and an
 * action to run at each breath. The last tests run the same reading through ReadAhead.
 */
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "compare/environment_reader.h"
#include "compare/read_ahead.h"
#include "platform/text/text_codec.h"

namespace {

using compare::ReadOutcome;
using model::EnvironmentTable;
using platform::literals::operator""_sjis;

// A reading's progress: a cancel pending or not, and what each breath does.
struct ReadingProgress : progress::NoProgress {
  // By default no cancel is pending and a breath does nothing: the empty function is tested before
  // it is called, since calling an empty std::function throws.
  explicit ReadingProgress(bool pending = false, std::function<void()> each_breath = {})
      : cancel(pending), breath(std::move(each_breath)) {}
  // Gives the same answer at every call, so a cancel is pending from the start of a reading and
  // not from some point within it.
  bool CancelRequested() override { return cancel; }
  void Breathe() override {
    if (breath) breath();
  }

  bool cancel;
  std::function<void()> breath;
};

class ReaderTest : public testing::Test {
 protected:
  // The test's name is part of the path, so tests of this fixture do not see each other's files.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("nupeluka-reader-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The stream is a temporary: it is closed at the end of the statement, so the bytes are in the
  // file before a reading starts. An existing file of that name is replaced.
  void Write(const std::string& disk_name, const std::string& bytes) {
    std::ofstream(dir_ / disk_name, std::ios::binary) << bytes;
  }
  // The directory is passed with its trailing slash, and the results go to win_ and sys_. A test
  // that reads more than once and needs empty tables has to reset them itself.
  ReadOutcome Read(const std::string& name, bool cancel = false) {
    ReadingProgress progress(cancel);
    return compare::ReadEnvironmentFile(dir_.string() + "/", {name}, win_, sys_, progress);
  }

  std::filesystem::path dir_;
  EnvironmentTable win_;
  EnvironmentTable sys_;
};

const std::string kWinIni = "win.ini \t *1234 \t \\03/07/1999 \t 14:05:09";

TEST_F(ReaderTest, CompleteFileKeepsEveryLineWithItsLineFeed) {
  for (const char* eol : {"\r\n", "\n"}) {
    const std::string e = eol;
    // The second Windows entry holds bytes outside ASCII. They are expected back unchanged, so the
    // reader must not convert or reject them.
    Write("env.WSE", "[* Windows Folder *]" + e + "2" + e + kWinIni + e + "system\t*" + "\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B" +
                         e + "[* System Folder *]" + e + "1" + e + "x.dll \t *5 \t \\01/02/2003 \t 04:05:06" + e);
    // Without the reset, the second pass could be satisfied by what the first one left in the
    // tables.
    win_ = sys_ = {};
    ASSERT_EQ(Read("env.WSE"), ReadOutcome::Loaded) << "line end " << (e.size() == 2 ? "CR LF" : "LF");
    EXPECT_EQ(win_.count, 2);
    // The expected entries are the same for both line ends: a CR LF in the file is kept as a
    // single LF.
    EXPECT_EQ(win_.entries, (std::vector<std::string>{"win.ini \t *1234 \t \\03/07/1999 \t 14:05:09\n",
                                                      "system\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\n"}));
    EXPECT_EQ(sys_.count, 1);
    EXPECT_EQ(sys_.entries, std::vector<std::string>{"x.dll \t *5 \t \\01/02/2003 \t 04:05:06\n"});
    EXPECT_TRUE(win_.owned && sys_.owned);
  }
}

// An entry's LF comes from the file and is not added: the last line, written without one, is held
// without one. The line of 300 bytes must come back as one entry, neither cut nor split.
TEST_F(ReaderTest, LastLineWithoutLineFeedAndLongLines) {
  const std::string long_name(300, 'a');
  Write("env.WSE", "[* Windows Folder *]\r\n1\r\n" + long_name + "\r\n[* System Folder *]\r\n1\r\n" + kWinIni);
  ASSERT_EQ(Read("env.WSE"), ReadOutcome::Loaded);
  EXPECT_EQ(win_.entries, std::vector<std::string>{long_name + "\n"});
  EXPECT_EQ(sys_.entries, std::vector<std::string>{kWinIni});
}

// The header text is not checked, as "any header" is accepted. A negative count is kept as read,
// here -5, but like 0 it gives no entries and leaves owned false.
TEST_F(ReaderTest, ZeroAndNegativeCountsGiveEmptyTables) {
  Write("env.WSE", "any header\r\n0\r\nother header\r\n-5\r\n");
  ASSERT_EQ(Read("env.WSE"), ReadOutcome::Loaded);
  EXPECT_EQ(win_.count, 0);
  EXPECT_EQ(sys_.count, -5);
  EXPECT_TRUE(win_.entries.empty() && sys_.entries.empty());
  EXPECT_FALSE(win_.owned || sys_.owned);
}

// The Windows count of 0 leaves no entry to read there, so the reading gets as far as the System
// count. That count, 3, is stored although none of the three lines after it is kept.
TEST_F(ReaderTest, PendingCancelReadsHeadersAndCountsOnly) {
  Write("env.WSE", "[* Windows Folder *]\r\n0\r\n[* System Folder *]\r\n3\r\na\r\nb\r\nc\r\n");
  ASSERT_EQ(Read("env.WSE", /*cancel=*/true), ReadOutcome::Cancelled);
  EXPECT_EQ(win_.count, 0);
  EXPECT_EQ(sys_.count, 3);
  EXPECT_TRUE(win_.entries.empty() && sys_.entries.empty());
  EXPECT_FALSE(win_.owned || sys_.owned);
}

TEST_F(ReaderTest, FileEndingBeforeItsCountsIsAReadFailure) {
  struct Case {
    const char* what;
    std::string bytes;
    // Entries read before the file ran out stay in the table: a count of 3 followed by the lines a
    // and b leaves 2.
    size_t win_entries_kept;
  };
  const Case cases[] = {
      {"empty file", "", 0},
      {"missing Windows count", "[* Windows Folder *]\r\n", 0},
      {"missing entry", "[* Windows Folder *]\r\n3\r\na\r\nb\r\n", 2},
      {"missing System section", "[* Windows Folder *]\r\n1\r\na\r\n", 1},
      {"missing System entry", "[* Windows Folder *]\r\n0\r\n[* System Folder *]\r\n1\r\n", 0},
      {"huge count", "[* Windows Folder *]\r\n2000000000\r\na\r\n", 1},
  };
  for (const Case& c : cases) {
    Write("env.WSE", c.bytes);
    win_ = sys_ = {};
    // The time limit is for the huge count: with 2000000000 announced and one line present, the
    // reader has to stop at the end of the file and not work through the count.
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Read("env.WSE"), ReadOutcome::ReadFailure) << c.what;
    EXPECT_EQ(win_.entries.size(), c.win_entries_kept) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.what;
  }
}

TEST_F(ReaderTest, OnlyFilesOfTheStartDirectoryAreOpened) {
  // The smallest complete file, two headers with a count of 0 each. Its content cannot be the
  // cause of a refusal, so CannotOpen below must come from the name.
  const std::string complete = "h\r\n0\r\nh\r\n0\r\n";
  std::filesystem::create_directories(dir_ / "sub");
  std::filesystem::create_directories(dir_ / "dir.WSE");
  Write("sub/inner.WSE", complete);
  Write("\xE8\xA1\xA8\xE7\xA4\xBA.WSE", complete);  // 表示.WSE on disk
  EXPECT_EQ(Read("missing.WSE"), ReadOutcome::CannotOpen);
  EXPECT_EQ(Read("sub/inner.WSE"), ReadOutcome::CannotOpen);
  // This path leads back to a file that exists and is complete. It is refused all the same,
  // because a name may not contain a way through directories.
  EXPECT_EQ(Read("../" + dir_.filename().string() + "/sub/inner.WSE"), ReadOutcome::CannotOpen);
  EXPECT_EQ(Read("dir.WSE"), ReadOutcome::CannotOpen);
  EXPECT_EQ(Read(""), ReadOutcome::CannotOpen);
  // The disk holds the name as UTF-8 bytes, while the literal gives its CP932 bytes. The reader
  // does not convert between them, so it finds no such file.
  EXPECT_EQ(Read("表示.WSE"_sjis), ReadOutcome::CannotOpen) << "names are taken as the disk spells them";
  EXPECT_EQ(Read("\xE8\xA1\xA8\xE7\xA4\xBA.WSE"), ReadOutcome::Loaded);
}

// Each is opened (or refused) in a thread of its own, so that a reader that
// waits or reads forever fails the test instead of hanging it.
TEST_F(ReaderTest, OnlyRegularFilesAreRead) {
  const std::string complete = "h\r\n1\r\n" + kWinIni + "\r\nh\r\n0\r\n";
  Write("file.WSE", complete);
  // A link is judged by what it leads to: one to a regular file is read, while those to the pipe,
  // the devices and the folder are refused.
  std::filesystem::create_symlink(dir_ / "file.WSE", dir_ / "link.WSE");
  // Nobody writes to this pipe, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(mkfifo((dir_ / "pipe.WSE").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir_ / "pipe.WSE", dir_ / "to-pipe.WSE");
  // Reading from this device does not end, so a reader that went by the end of the file would not
  // return.
  std::filesystem::create_symlink("/dev/zero", dir_ / "zero.WSE");
  std::filesystem::create_symlink("/dev/null", dir_ / "null.WSE");
  std::filesystem::create_directories(dir_ / "folder.WSE");
  std::filesystem::create_symlink(dir_ / "folder.WSE", dir_ / "to-folder.WSE");
  int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir_ / "socket.WSE").string();
  // Strictly less, as the terminating zero copied by strcpy needs a byte too.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  // Binding is what creates the socket's entry in the directory, so it has to precede the
  // readings.
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, 1), 0);

  const std::pair<const char*, ReadOutcome> cases[] = {
      {"file.WSE", ReadOutcome::Loaded},        {"link.WSE", ReadOutcome::Loaded},
      {"pipe.WSE", ReadOutcome::CannotOpen},    {"to-pipe.WSE", ReadOutcome::CannotOpen},
      {"zero.WSE", ReadOutcome::CannotOpen},    {"null.WSE", ReadOutcome::CannotOpen},
      {"folder.WSE", ReadOutcome::CannotOpen},  {"to-folder.WSE", ReadOutcome::CannotOpen},
      {"socket.WSE", ReadOutcome::CannotOpen},
  };
  for (const auto& [name, expected] : cases) {
    // The thread has tables and a progress of its own and shares just dir_, which it reads. The
    // name is copied into a string for it.
    auto read = std::async(std::launch::async, [this, name = std::string(name)] {
      EnvironmentTable win, sys;
      ReadingProgress progress;
      ReadOutcome outcome = compare::ReadEnvironmentFile(dir_.string() + "/", {name}, win, sys, progress);
      if (outcome != ReadOutcome::Loaded && (win.owned || sys.owned)) ADD_FAILURE() << name << ": entries kept";
      return outcome;
    });
    // A future from std::async waits for its thread when destroyed. Leaving the test in the
    // ordinary way would therefore hang on a stuck reader, which is why the process is ended
    // below.
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << name << ": still reading after 10 s";
      std::_Exit(1);  // the reader never returns: end here rather than hang
    }
    EXPECT_EQ(read.get(), expected) << name;
  }
  close(listening);
}

// The process's address space in use, in bytes.
rlim_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string field;
  rlim_t kib = 0;
  while (status >> field && field != "VmSize:") status.ignore(1 << 20, '\n');
  // The loop stops just behind the label, so the next value is the size in KiB. If the label is
  // not found, nothing can be read and the result is 0.
  status >> kib;
  return kib * 1024;
}

// With 256 MiB of address space left, a file of 1 GiB is refused before
// anything of it is read, and a small one is read as ever.
TEST_F(ReaderTest, AFileLargerThanTheMemoryLeftIsRefusedBeforeReading) {
  Write("small.WSE", "[* Windows Folder *]\r\n1\r\n" + kWinIni + "\r\n[* System Folder *]\r\n0\r\n");
  Write("huge.WSE", "");
  // Extending the file gives it its size without writing 1 GiB of data.
  std::filesystem::resize_file(dir_ / "huge.WSE", std::uintmax_t{1} << 30);
  // The limit is set in a child process, since it would otherwise hold for the tests that follow.
  pid_t child = fork();
  if (child == 0) {
    // Measured in the child itself: what it uses now plus 256 * 1024 * 1024 = 268435456 bytes, a
    // quarter of the large file.
    const rlim_t limit = AddressSpaceInUse() + (rlim_t{256} << 20);
    struct rlimit address_space = {limit, limit};
    if (setrlimit(RLIMIT_AS, &address_space) != 0) _exit(9);
    const ReadOutcome huge = Read("huge.WSE");
    // Taken before the small file is read, because that reading fills the same tables.
    const bool huge_untouched = win_.count == 0 && sys_.count == 0 && !win_.owned;
    const ReadOutcome small = Read("small.WSE");
    // The exit status carries both results to the parent as bits, 1 | 2 = 3 when both hold. _exit
    // leaves without running TearDown, which would remove the directory the parent still uses.
    _exit((huge == ReadOutcome::TooLarge && huge_untouched ? 1 : 0) | (small == ReadOutcome::Loaded ? 2 : 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "1: the large file refused untouched, 2: the small one read";
}

TEST_F(ReaderTest, ReadsNoFurtherThanTheSizeAtOpen) {
  // The System entry the file lacks is written while the file is read: the
  // tick after each 4 MiB read appends it.
  std::string entries;
  // Each line is 40 bytes and CR LF, 42 in all. The 200000 lines make 8400000 bytes, and headers
  // and counts bring the file to 8400017.
  for (int i = 0; i < 200000; ++i) entries += kWinIni + "\r\n";
  Write("growing.WSE", "h\r\n200000\r\n" + entries + "h\r\n1\r\n");
  std::ofstream more(dir_ / "growing.WSE", std::ios::binary | std::ios::app);
  int ticks = 0;
  auto grow = [&] {
    ++ticks;
    // The flush puts the entry into the file at once, so a reader that went on to the current end
    // of the file would find it and report Loaded.
    more << kWinIni << "\r\n" << std::flush;
  };
  ReadingProgress progress(false, grow);
  EXPECT_EQ(compare::ReadEnvironmentFile(dir_.string() + "/", {"growing.WSE"}, win_, sys_, progress),
            ReadOutcome::ReadFailure);
  EXPECT_EQ(win_.entries.size(), 200000u);
  EXPECT_EQ(win_.entries[199999], kWinIni + "\n");
  EXPECT_EQ(sys_.count, 1);
  EXPECT_TRUE(sys_.entries.empty());
  // Two reads of 4194304 bytes make 8388608. The remaining 11409 bytes are less than a full read
  // and bring no tick.
  EXPECT_EQ(ticks, 2) << "one tick per 4 MiB read, of 8.01 MiB";
}

// Leading blanks and one sign are accepted, then digits up to the first other character: "  +7x"
// gives 7, and "- 4" gives 0 because a blank follows the sign. Text without a number gives 0, and
// values beyond 32 bits are held at the nearest limit.
TEST(ParseCount, ReadsAsAtolDoes) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"12\n", 12},        {"  +7x", 7},       {"\t-3\n", -3},          {"abc", 0},
      {"", 0},             {"- 4", 0},         {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
      {"2000000000", 2000000000},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(compare::ParseCount(text), expected) << text;
}

}  // namespace

namespace {

// Takes over the directory and the tables of ReaderTest under a suite name of its own.
class ReadAheadTest : public ReaderTest {};

TEST_F(ReadAheadTest, GivesWhatTheReaderGivesAndCanBeAbandonedMidway) {
  Write("env.WSE", "[* Windows Folder *]\n1\n" + kWinIni + "\n[* System Folder *]\n0\n");
  {
    compare::ReadAhead ahead(dir_.string() + "/", {"env.WSE"}, win_, sys_);
    ReadingProgress progress;
    // Outcome gives the result of the reading, and the tables are looked at after it.
    EXPECT_EQ(ahead.Outcome(progress), ReadOutcome::Loaded);
    EXPECT_EQ(win_.entries, std::vector<std::string>{kWinIni + "\n"});
  }
  {
    compare::ReadAhead ahead(dir_.string() + "/", {"missing.WSE"}, win_, sys_);
    ReadingProgress progress;
    EXPECT_EQ(ahead.Outcome(progress), ReadOutcome::CannotOpen);
  }
  // 64 MiB of entries, dropped at once: the reading stops at its next 4 MiB,
  // or has ended; either way the tables are left whole for their release.
  std::string entries;
  // Each line is 62 + 1 + 1 = 64 bytes and there are 1048576 of them, more than the 1000000 the
  // count asks for, so the entries cannot run out.
  for (int i = 0; i < (64 << 20) / 64; ++i) entries += std::string(62, 'x') + "*\n";
  Write("big.WSE", "[* Windows Folder *]\n1000000\n" + entries + "[* System Folder *]\n0\n");
  // Declared outside the block below, so that the tables outlive the ReadAhead that fills them.
  EnvironmentTable win, sys;
  { compare::ReadAhead ahead(dir_.string() + "/", {"big.WSE"}, win, sys); }
  // How many entries were read depends on timing, so their number is not checked. Each one present
  // must have its full 64 bytes, as a line cut by the stop would be shorter.
  for (std::string_view entry : win.entries) ASSERT_EQ(entry.size(), 64u);
  model::ReleaseTable(win);
}

}  // namespace
