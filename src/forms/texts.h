// The system's own texts: captions and messages, held as CP932.
#pragma once

#include <string>

#include "platform/text/text_codec.h"

namespace texts {

using platform::literals::operator""_sjis;

// Application and main window
inline const std::string kAppTitle = "ヌペルカ"_sjis;
// A new version number has to be entered here, since kAppTitle holds the name alone. The gap
// before "Ver" is a full-width space, two bytes in CP932.
inline const std::string kMainCaption = "ヌペルカ　Ver1.30"_sjis;
// The spelling matters because a font is looked up by name: full-width letters around one
// single-byte space. The delete and list dialogs pair it with a height of -12.
inline const std::string kFontName = "ＭＳ Ｐゴシック"_sjis;
inline const std::string kSaveEnvButton = "現環境の保存"_sjis;
inline const std::string kRelationEnvButton = "環境の比較"_sjis;
// The full-width spaces belong to the caption and spread its two characters across the button.
inline const std::string kEndButton = "終　　　了"_sjis;
inline const std::string kMinimizeButton = "-"_sjis;
// kDeleteDialogCaption reads the same but is a constant of its own, so changing one leaves the
// other as it was.
inline const std::string kDeleteEnvButton = "登録環境の削除"_sjis;
// Shown when the directory the program was started from cannot be had.
inline const std::string kNoStartDirectory = "起動したディレクトリが見つからないか読めません。終了します"_sjis;

// Progress window
inline const std::string kProgressInitial = "環境ファイル群調査中です"_sjis;
inline const std::string kCancelButton = "中止"_sjis;

// Naming dialog and saving
inline const std::string kNamingCaption = "環境ファイル群名保存！！"_sjis;
inline const std::string kNamingLabel1 = "ファイル名を入力してください。"_sjis;
inline const std::string kNamingLabel2 = "この名前が比較する時の表示に使われるので、"_sjis;
inline const std::string kNamingLabel3 = "分かりやすい名前にしておいたほうがよいと思います。"_sjis;
inline const std::string kNamingInitialText = "*.WES"_sjis;
inline const std::string kNamingOkButton = "O　　　　K"_sjis;
inline const std::string kNamingCancelButton = "C a n c e l"_sjis;
inline const std::string kNamingListButton = "一　　　　覧"_sjis;
// The katakana here are half-width, one byte each in CP932: ﾌｧｲﾙ takes 4 bytes where ファイル takes 8.
inline const std::string kCaptureProgress = "環境ﾌｧｲﾙ群調査中"_sjis;
inline const std::string kNoFileHandle = "ファイルハンドルが得られませんでした．"_sjis;
inline const std::string kCannotWrite = "ファイルに書き込めません"_sjis;

// Comparison dialog and environment file reader
inline const std::string kCompareCaption = "Form3"_sjis;
inline const std::string kEnv1Label = "現 環 境"_sjis;
inline const std::string kEnv2Label = "比較環境"_sjis;
inline const std::string kTargetLabel = "検索対象"_sjis;
inline const std::string kLiveEnvironment = "現在の環境"_sjis;
inline const std::string kNameCheck = "ファイル名"_sjis;
inline const std::string kSizeCheck = "サイズ"_sjis;
inline const std::string kDateCheck = "日付"_sjis;
inline const std::string kCompareStartButton = "環境の比較開始"_sjis;
inline const std::string kCompareEndButton = "環境の比較終了"_sjis;
inline const std::string kNoComparisonEnv = "比較環境を指定してください。"_sjis;
inline const std::string kSameEnvironments = "比較する環境が同じです。"_sjis;
inline const std::string kReadingBase = "元環境ﾌｧｲﾙ読み込み中"_sjis;
inline const std::string kReadingComparison = "比較環境ﾌｧｲﾙ読み込み中"_sjis;
inline const std::string kBaseCannotOpen = "元環境ファイルを開けません"_sjis;
inline const std::string kComparisonCannotOpen = "比較環境ファイルを開けません"_sjis;
inline const std::string kBaseReadError = "元環境ファイル読み込み中にエラーが発生しました"_sjis;
inline const std::string kComparisonReadError = "比較環境ファイル読み込み中にエラーが発生しました。"_sjis;
// Shown for an environment file larger than the memory that can be had.
inline const std::string kBaseTooLarge = "元環境ファイルが大きすぎて、メモリに読み込めません。"_sjis;
inline const std::string kComparisonTooLarge = "比較環境ファイルが大きすぎて、メモリに読み込めません。"_sjis;
inline const std::string kPreparing = "比較準備中"_sjis;
// A printf-style format that takes one int: 12 gives "比較中 12 ％". The closing sign is the
// full-width ％, whose CP932 bytes do not include the single-byte "%", so it needs no doubling.
inline const std::string kComparingPercent = "比較中 %d ％"_sjis;
// Unlike kComparingPercent this ends in a single-byte "%", so it must be shown as it stands: in a
// printf format a lone "%" would begin a conversion.
inline const std::string kComparingWindowsRest = "比較中 49%"_sjis;
inline const std::string kComparingSystemRest = "比較中 99%"_sjis;
inline const std::string kWindowsHeading = "[Windowsﾌｫﾙﾀﾞｰ]"_sjis;
inline const std::string kSystemHeading = "[Systemﾌｫﾙﾀﾞｰ]"_sjis;
// The same word closes a folder's entry line, but model/entry_line.cpp spells it out for itself,
// so a change here does not reach the entry lines.
inline const std::string kFolderWord = "フォルダー"_sjis;

// Result window, report and printout
inline const std::string kResultCaption = "環境ファイル群比較結果一覧"_sjis;
// The window, the report and the printout each word this group differently (see
// kReportDeletedTitle and kPrintDeletedTitle), so a change of wording has to be made in each.
inline const std::string kDeletedLabel = "環境から削除されたファイル群"_sjis;
inline const std::string kAddedLabel = "環境に追加されたファイル群"_sjis;
inline const std::string kDifferingLabel = "サイズ　又は　日付が違うファイル群"_sjis;
inline const std::string kResultEndButton = "終　　　　了"_sjis;
inline const std::string kResultSaveButton = "結 果 保 存"_sjis;
inline const std::string kResultPrintButton = "結 果 印 刷"_sjis;
inline const std::string kResultNotSaved = "結果が保存されていません"_sjis;
inline const std::string kResultSaveQuestion = "結果を保存しますか?"_sjis;
inline const std::string kResultSaveCaption = "結果保存確認ウインドウ"_sjis;
inline const std::string kReportProgress = "環境ﾌｧｲﾙ群保存中"_sjis;
inline const std::string kReportWriteFailed = "ファイルに書き込めませんでした"_sjis;
// The dot is part of the suffix, and the letters are upper case, which matters on a disk that
// tells cases apart.
inline const std::string kReportSuffix = ".TXT"_sjis;
inline const std::string kReportDeletedTitle = "環境より削除されたファイル群"_sjis;
inline const std::string kReportAddedTitle = "環境に追加されたファイル群"_sjis;
inline const std::string kReportDifferingTitle = "サイズ 又は 日付の違うファイル群"_sjis;
inline const std::string kReportDeletedTag = "[削除]"_sjis;
inline const std::string kReportAddedTag = "[追加]"_sjis;
// Longer than the other two tags: with half-width katakana it takes 10 bytes in CP932, against 6
// for "[削除]" and "[追加]".
inline const std::string kReportDifferingTag = "[ｻｲｽﾞ日付]"_sjis;
inline const std::string kPrintDeletedTitle = "[削除されたファイル群]"_sjis;
inline const std::string kPrintAddedTitle = "[追加されたファイル群]"_sjis;
inline const std::string kPrintDifferingTitle = "[サイズ 日付の違うファイル群]"_sjis;

// Delete and list dialogs
inline const std::string kDeleteDialogCaption = "登録環境の削除"_sjis;
// Stands at index 0 of the delete dialog's list, which shifts the files by one line.
// TForm5::SelectedFiles counts on that shift, so this line cannot be dropped on its own.
inline const std::string kDeleteGuideLine = "［　削除するファイルを選択　］"_sjis;
inline const std::string kDeleteButton = "削　　　　　除"_sjis;
inline const std::string kDeleteEndButton = "終　　　　　了"_sjis;
// Asked once for the whole selection, not file by file.
inline const std::string kDeleteConfirm = "選択された環境ファイルを削除してもよろしいですね？"_sjis;
inline const std::string kDeleteConfirmCaption = "環境ファイルの削除確認"_sjis;
// Shown for each file that could not be deleted, with that file's path as the caption of the box.
inline const std::string kDeleteFailed = "ふぁいるが削除できませんでした。"_sjis;
// Shared by the delete and list dialogs for a search that matched nothing. A matching directory is
// enough to keep it away, even in the delete dialog, which leaves directories out of its list.
inline const std::string kNothingSaved = "比較条件が何も保存されていません"_sjis;
inline const std::string kListDialogCaption = "環境保存ファイル一覧"_sjis;
// First line of the list dialog's list, above the names.
inline const std::string kListTitle = "登録されている環境ファイル群"_sjis;
inline const std::string kListConfirmButton = "確　　　　認"_sjis;

}  // namespace texts
