/*
 * Checks the conversions between UTF-8 and CP932 both ways, what replaces characters that cannot
 * be converted, and that threads can convert at the same time.
 */
#include "platform/text/text_codec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// In C++20 a u8 literal is made of char8_t, which std::string does not take without this cast.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(TextCodec, Utf8NamesBecomeCp932AndBack) {
  std::string sjis = platform::Cp932FromUtf8(U8(u8"表示ﾌｧｲﾙ.txt"));
  EXPECT_EQ(sjis, std::string("\x95\x5C\x8E\xA6\xCC\xA7\xB2\xD9.txt"));
  EXPECT_EQ(platform::Utf8FromCp932(sjis), U8(u8"表示ﾌｧｲﾙ.txt"));
}

TEST(TextCodec, CharactersWithoutCp932FormBecomeQuestionMarks) {
  EXPECT_EQ(platform::Cp932FromUtf8(U8(u8"a😀b")), "a?b");
  // The literal is split because "b" would otherwise be read as a further hex digit of \xFF.
  EXPECT_EQ(platform::Cp932FromUtf8("a\xFF" "b"), "a?b");
}

TEST(TextCodec, InvalidCp932HasNoUtf8Form) {
  // 0x81 is a lead byte with nothing after it; the strict conversion refuses it, the display one
  // puts U+FFFD there.
  EXPECT_FALSE(platform::Utf8FromCp932("\x81").has_value());
  EXPECT_EQ(platform::DisplayUtf8FromCp932("a\x81"), "a\xEF\xBF\xBD");
}

// The capture and the comparison convert on threads of their own beside the
// windows' thread.
TEST(TextCodec, ConvertsOnSeveralThreadsAtOnce) {
  const std::string utf8 = U8(u8"表示ﾌｧｲﾙ、環境の比較、ファイル名を入力してください。");
  const std::string sjis = platform::Cp932FromUtf8(utf8);
  // Atomic because all the threads count here; gtest's checks stay on the main thread.
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (platform::Cp932FromUtf8(utf8) != sjis || platform::Utf8FromCp932(sjis) != utf8) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
