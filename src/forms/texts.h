// The system's own texts: captions and messages, held as CP932.
#pragma once

#include <string>

#include "platform/text_codec.h"

namespace texts {

using platform::literals::operator""_sjis;

// Application and main window
inline const std::string kAppTitle = "ヌペルカ"_sjis;
inline const std::string kMainCaption = "ヌペルカ　Ver1.30"_sjis;
inline const std::string kFontName = "ＭＳ Ｐゴシック"_sjis;
inline const std::string kSaveEnvButton = "現環境の保存"_sjis;
inline const std::string kRelationEnvButton = "環境の比較"_sjis;
inline const std::string kEndButton = "終　　　了"_sjis;
inline const std::string kMinimizeButton = "-"_sjis;
inline const std::string kDeleteEnvButton = "登録環境の削除"_sjis;

// Progress window
inline const std::string kProgressInitial = "環境ファイル群調査中です"_sjis;
inline const std::string kCancelButton = "中止"_sjis;

// Naming dialog and saving

// Comparison dialog and environment file reader

// Result window, report and printout

// Delete and list dialogs

}  // namespace texts
