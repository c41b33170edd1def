/*
 * Turns the argument list into an Invocation, or throws a UsageError worded in English and
 * Japanese. ParseCommandLine goes through the words once, with an index that ReadOption and
 * OptionValue move past a value standing in its own word. Options, action and operands are stored
 * as they are met; whether they belong together is left to Check, which runs after the last word.
 * Help and version return early and skip it. The usage and version texts are built here too.
 */
#include "cli/command_line.h"

#include <map>
#include <string_view>

#include "cli/language.h"
#include "platform/files/recorded_folders.h"

namespace cli {

namespace {

// Matched exactly, case included. Help and Version have no word here because they are reached
// through options.
const std::map<std::string_view, Action> kActions = {
    {"capture", Action::Capture}, {"compare", Action::Compare}, {"list", Action::List},
    {"delete", Action::Delete},   {"run", Action::Run}};

// The value of an option that takes one: "--name=VALUE" or "--name VALUE".
std::string OptionValue(const std::vector<std::string>& arguments, size_t& at, std::string_view name) {
  const std::string& argument = arguments[at];
  std::string value;
  // A longer argument can only be the "=" form, since TakesValue let it through. For "--prefix=/w"
  // the name has 8 characters, so substr(9) gives "/w".
  if (argument.size() > name.size()) {
    value = argument.substr(name.size() + 1);
  } else if (++at < arguments.size()) {
    // The index now rests on the value, so the caller's loop does not read it again as an
    // argument. Whatever stands there is taken, even a word that begins with "-".
    value = arguments[at];
  }
  // Catches "--prefix=", an option that ends the line, and an empty word given as the value.
  if (value.empty()) throw UsageError(Say(std::string(name) + " needs a value", std::string(name) + " には値が必要です"));
  return value;
}

// Testing for "=" right after the name keeps longer words apart: "--prefixes" does not match
// "--prefix" and ends up as an unknown option.
bool TakesValue(std::string_view argument, std::string_view name) {
  return argument == name || (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=');
}

// On return `at` stands on the last word used: the option itself, or its value when that was a
// separate word. An option given twice keeps the later value.
void ReadOption(const std::vector<std::string>& arguments, size_t& at, Invocation& invocation) {
  const std::string& argument = arguments[at];
  if (argument == "--live") {
    invocation.live = true;
  } else if (argument == "--no-size") {
    invocation.size_check = false;
  } else if (argument == "--no-date") {
    invocation.date_check = false;
  } else if (argument == "--json") {
    invocation.json = true;
  } else if (TakesValue(argument, "--prefix")) {
    invocation.prefix = OptionValue(arguments, at, "--prefix");
  } else if (TakesValue(argument, "--system")) {
    invocation.system_folder = OptionValue(arguments, at, "--system");
    // Compared exactly, so "System32" is refused. The test runs only when the option is given.
    if (invocation.system_folder != "system32" && invocation.system_folder != "syswow64") {
      throw UsageError(Say("--system takes system32 or syswow64", "--system には system32 か syswow64 を与えます"));
    }
  } else if (TakesValue(argument, "--save-before")) {
    invocation.save_before = OptionValue(arguments, at, "--save-before");
  } else if (TakesValue(argument, "--save-after")) {
    invocation.save_after = OptionValue(arguments, at, "--save-after");
  } else if (TakesValue(argument, "--report")) {
    invocation.report = OptionValue(arguments, at, "--report");
  } else {
    throw UsageError(Say("unknown option " + argument, "不明なオプション " + argument));
  }
}

// Works on the finished Invocation, because an option may come before the command it goes with.
// --prefix and --system are not tested, so they are accepted with every command.
void Check(const Invocation& invocation) {
  const size_t operands = invocation.operands.size();
  const bool comparing = invocation.action == Action::Compare || invocation.action == Action::Run;
  // The two checks count as used when false, since their options switch them off.
  if (!comparing && (invocation.live || !invocation.size_check || !invocation.date_check ||
                     !invocation.report.empty() || invocation.json)) {
    throw UsageError(Say("--live, --no-size, --no-date, --report and --json go with compare or run",
                         "--live, --no-size, --no-date, --report, --json は compare か run とともに使います"));
  }
  if (invocation.action != Action::Run && (!invocation.save_before.empty() || !invocation.save_after.empty())) {
    throw UsageError(Say("--save-before and --save-after go with run", "--save-before, --save-after は run とともに使います"));
  }
  switch (invocation.action) {
    case Action::Capture:
      if (operands != 1) throw UsageError(Say("capture takes one NAME", "capture には名前を一つ与えます"));
      break;
    case Action::Compare:
      // With --live the present folders stand in for the newer file, so one operand is enough;
      // without it both files are needed.
      if (operands != (invocation.live ? 1u : 2u)) {
        throw UsageError(Say("compare takes OLD.WSE NEW.WSE, or --live OLD.WSE",
                             "compare には 旧.WSE 新.WSE、または --live 旧.WSE を与えます"));
      }
      break;
    case Action::List:
      if (operands != 0) throw UsageError(Say("list takes no names", "list は名前を取りません"));
      break;
    case Action::Delete:
      if (operands == 0) throw UsageError(Say("delete takes at least one NAME", "delete には名前を一つ以上与えます"));
      break;
    case Action::Run:
      // Operands are not counted for run: the parser puts its first plain word and all that follow
      // into `command`, so none are ever stored.
      if (invocation.live) throw UsageError(Say("--live goes with compare", "--live は compare とともに使います"));
      // Empty when nothing but options follows, as in "run --json" or "run --".
      if (invocation.command.empty()) {
        throw UsageError(Say("run takes -- COMMAND [ARGUMENTS...]", "run には -- コマンド [引数...] を与えます"));
      }
      break;
    case Action::Help:
    case Action::Version:
      break;
  }
}

}  // namespace

std::string UsageText() {
  // Asked for at run time and put into the text of both languages.
  const std::string c_library = platform::CLibraryDirectory();
  // Both texts describe the same options, so a change to one needs the same change in the other.
  return Say(
      "Usage: nupeluka-cli [--prefix DIR] [--system FOLDER] COMMAND ...\n"
      "Records and compares the Windows folder and the System folder of a Wine prefix\n"
      "in the environment files (.WSE) that the windowed program keeps.\n"
      "\n"
      "  capture NAME               scan both folders and write NAME.WSE here\n"
      "  compare OLD.WSE NEW.WSE    what NEW added, removed or changed against OLD\n"
      "  compare --live OLD.WSE     the same for the folders as they are now\n"
      "      --no-size, --no-date   do not compare sizes, dates\n"
      "      --report FILE          write the report as the windowed program saves it\n"
      "      --json                 print the lists as JSON instead of a listing\n"
      "  list                       the environment files here\n"
      "  delete NAME...             delete these environment files here\n"
      "  run [OPTIONS] -- COMMAND [ARGUMENTS...]\n"
      "                             record, run COMMAND, wait for it and for every\n"
      "                             process of the prefix (wineserver -w), record\n"
      "                             again and compare, with compare's options\n"
      "      --save-before NAME, --save-after NAME\n"
      "                             keep the two records as NAME.WSE here\n"
      "\n"
      "  --prefix DIR               the Wine prefix (default: $WINEPREFIX, else ~/.wine)\n"
      "  --system system32|syswow64 the System folder of the prefix to record\n"
      "                             (default: $NUPELUKA_SYSTEM_FOLDER, else as below)\n"
      "  -h, --help, --version\n"
      "\n"
      "The Windows folder is the prefix's drive_c/windows. Its System folder is\n"
      "drive_c/windows/syswow64 when that holds anything (the 32-bit system of a\n"
      "64-bit prefix, where 32-bit installers write), else drive_c/windows/system32.\n"
      "A prefix named by --prefix or WINEPREFIX must hold drive_c/windows. With\n"
      "neither, and no ~/.wine/drive_c/windows, /etc and " + c_library + "\n"
      "are recorded instead.\n"
      "\n"
      "Exit status: 0 no differences, 1 differences, 2 trouble; for run, that of\n"
      "the comparison, whatever the command's (which is told on standard error).\n"
      "See man nupeluka-cli. Report bugs to: " NUPELUKA_MAINTAINER "\n",
      "使い方: nupeluka-cli [--prefix フォルダー] [--system フォルダー] コマンド ...\n"
      "Wine のプレフィックスの Windowsフォルダーとシステムフォルダーを、ウィンドウ版と\n"
      "同じ環境ファイル (.WSE) に記録して比べます。\n"
      "\n"
      "  capture 名前               両フォルダーを調べて、ここに 名前.WSE を書きます\n"
      "  compare 旧.WSE 新.WSE      旧と比べて新で追加・削除・変更されたもの\n"
      "  compare --live 旧.WSE      同じことを今のフォルダーについて\n"
      "      --no-size, --no-date   サイズ、日付を比べません\n"
      "      --report ファイル      ウィンドウ版と同じ結果ファイルを書きます\n"
      "      --json                 一覧の代わりに JSON を出力します\n"
      "  list                       ここにある環境ファイル\n"
      "  delete 名前...             ここにあるこれらの環境ファイルを削除します\n"
      "  run [オプション] -- コマンド [引数...]\n"
      "                             記録し、コマンドを実行して、それとプレフィックスの\n"
      "                             すべてのプロセスの終わりを待ち (wineserver -w)、\n"
      "                             もう一度記録して、compare のオプションで比べます\n"
      "      --save-before 名前, --save-after 名前\n"
      "                             二つの記録をここに 名前.WSE として残します\n"
      "\n"
      "  --prefix フォルダー        Wine のプレフィックス (既定: $WINEPREFIX、なければ ~/.wine)\n"
      "  --system system32|syswow64 記録するプレフィックスのシステムフォルダー\n"
      "                             (既定: $NUPELUKA_SYSTEM_FOLDER、なければ下のとおり)\n"
      "  -h, --help, --version\n"
      "\n"
      "Windowsフォルダーはプレフィックスの drive_c/windows です。システムフォルダーは、\n"
      "drive_c/windows/syswow64 に何かあればそれ (64 ビットのプレフィックスの 32 ビットの\n"
      "システムで、32 ビットのインストーラーが書き込む所)、なければ drive_c/windows/system32 です。\n"
      "--prefix や WINEPREFIX で指定するプレフィックスには drive_c/windows が必要です。\n"
      "どちらもなく ~/.wine/drive_c/windows もなければ、/etc と " + c_library + "\n"
      "を記録します。\n"
      "\n"
      "終了ステータス: 0 違いなし、1 違いあり、2 問題あり。run では、コマンドのステータスに\n"
      "かかわらず比較のもの (コマンドのステータスは標準エラー出力に書きます)。\n"
      "詳しくは man nupeluka-cli を見てください。不具合の報告先: " NUPELUKA_MAINTAINER "\n");
}

std::string VersionText() {
  // NUPELUKA_VERSION has to be a string literal, because it is joined to its neighbours at compile
  // time.
  return "nupeluka-cli " NUPELUKA_VERSION "\nCopyright (c) 2026 The Nupeluka developers\n" +
         Say("This is free software under the MIT License; there is NO WARRANTY.\n",
             "これは MIT ライセンスのフリーソフトウェアです。保証は一切ありません。\n");
}

// Options may stand before or after the command. For run they must come before the command to be
// executed, as everything from there on belongs to it.
Invocation ParseCommandLine(const std::vector<std::string>& arguments) {
  Invocation invocation;
  bool command_seen = false;
  bool options_ended = false;
  // Counted by index and not by a range loop, because ReadOption may move `at` on by one.
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    // run's command begins at its first word and takes every word after it.
    if (command_seen && invocation.action == Action::Run &&
        (options_ended || !argument.starts_with("-") || argument == "-")) {
      // Copied unread: "run --json make --help" gives --json to this program and "make --help" to
      // the command. This test comes before the option tests for that reason.
      invocation.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(at), arguments.end());
      break;
    }
    // Only the first "--" is dropped. Later words are then plain even with a leading "-", so
    // "delete -- -old" gives the operand "-old".
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && (argument == "--help" || argument == "-h" || argument == "--version")) {
      // Returns at once without Check, so "compare --help" works with no files named. A mistake in
      // an earlier word has already thrown by then.
      invocation.action = argument == "--version" ? Action::Version : Action::Help;
      return invocation;
    } else if (!options_ended && argument.starts_with("-") && argument != "-") {
      // A lone "-" does not come here but counts as a plain word.
      ReadOption(arguments, at, invocation);
    } else if (!command_seen) {
      // The first plain word is the command, so "--json compare" and "compare --json" mean the
      // same.
      auto action = kActions.find(argument);
      if (action == kActions.end()) throw UsageError(Say("unknown command " + argument, "不明なコマンド " + argument));
      invocation.action = action->second;
      command_seen = true;
    } else {
      invocation.operands.push_back(argument);
    }
  }
  // Reached with no arguments or with options alone. It must precede Check, which would otherwise
  // judge an action nobody chose.
  if (!command_seen) throw UsageError(Say("no command given", "コマンドがありません"));
  Check(invocation);
  return invocation;
}

}  // namespace cli
