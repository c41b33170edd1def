// The CP932 bytes of the report's titles and tags and of the lists'
// headings, spelled out, for expectations written in the tests.
#pragma once

#include <string>

namespace report_bytes {

const std::string kDeletedTitle = "\x8A\xC2\x8B\xAB\x82\xE6\x82\xE8\x8D\xED\x8F\x9C\x82\xB3\x82\xEA\x82\xBD\x83\x74\x83\x40\x83\x43\x83\x8B\x8C\x51";  // 環境より削除されたファイル群
const std::string kAddedTitle = "\x8A\xC2\x8B\xAB\x82\xC9\x92\xC7\x89\xC1\x82\xB3\x82\xEA\x82\xBD\x83\x74\x83\x40\x83\x43\x83\x8B\x8C\x51";  // 環境に追加されたファイル群
const std::string kDifferingTitle = "\x83\x54\x83\x43\x83\x59\x20\x96\x94\x82\xCD\x20\x93\xFA\x95\x74\x82\xCC\x88\xE1\x82\xA4\x83\x74\x83\x40\x83\x43\x83\x8B\x8C\x51";  // サイズ 又は 日付の違うファイル群
const std::string kDeletedTag = "\x5B\x8D\xED\x8F\x9C\x5D";                  // [削除]
const std::string kAddedTag = "\x5B\x92\xC7\x89\xC1\x5D";                    // [追加]
const std::string kDifferingTag = "\x5B\xBB\xB2\xBD\xDE\x93\xFA\x95\x74\x5D";  // [ｻｲｽﾞ日付]
const std::string kWindowsHeading = "[Windows\xCC\xAB\xD9\xC0\xDE\xB0]";      // [Windowsﾌｫﾙﾀﾞｰ]
const std::string kSystemHeading = "[System\xCC\xAB\xD9\xC0\xDE\xB0]";        // [Systemﾌｫﾙﾀﾞｰ]
const std::string kFolderWord = "\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B";   // フォルダー

// The endings of report lines: the tag, and for the added and differing
// sections a tab, then CR LF.
const std::string kDeletedEnd = " " + kDeletedTag + "\r\n";
const std::string kAddedEnd = " " + kAddedTag + "\t\r\n";
const std::string kDifferingEnd = " " + kDifferingTag + "\t\r\n";

}  // namespace report_bytes
