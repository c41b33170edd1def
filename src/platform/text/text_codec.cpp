#include "platform/text/text_codec.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "platform/text/characters.h"

namespace platform {
namespace {

// One iconv descriptor per direction and thread, opened on first use: a
// descriptor keeps its shift state between calls, so two threads never share
// one.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; on a byte sequence it cannot take, calls
  // on_invalid(out) and skips `skip(input)` bytes, or fails when skip is 0.
  template <typename OnInvalid, typename Skip>
  std::optional<std::string> Convert(std::string_view in, OnInvalid on_invalid, Skip skip) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[256];
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
      size_t n = skip(std::string_view(src, src_left));
      if (n == 0) return std::nullopt;
      on_invalid(out);
      src += n;
      src_left -= n;
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// The length of the character at the start of `rest`, as far as it is
// well-formed: its lead byte and the continuation bytes that follow.
size_t Utf8SequenceLength(std::string_view rest) {
  auto lead = static_cast<unsigned char>(rest[0]);
  size_t n = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  size_t length = 1;
  while (length < n && length < rest.size() && (static_cast<unsigned char>(rest[length]) & 0xC0) == 0x80) ++length;
  return length;
}

bool IsUtf8Codeset(std::string_view codeset) { return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968"; }

// The locale's encoding; the C locale's ASCII, which holds no Japanese, is
// taken as UTF-8.
const char* LocaleCodeset() {
  const char* codeset = nl_langinfo(CODESET);
  return IsUtf8Codeset(codeset) ? "UTF-8" : codeset;
}

bool LocaleIsUtf8() { return std::string_view(LocaleCodeset()) == "UTF-8"; }

Converter& LocaleFromUtf8Converter() {
  thread_local Converter converter(LocaleCodeset(), "UTF-8");
  return converter;
}

}  // namespace

std::string Cp932FromUtf8(std::string_view utf8) {
  if (IsSingleByteText(utf8)) return std::string(utf8);
  thread_local Converter converter("CP932", "UTF-8");
  return *converter.Convert(
      utf8, [](std::string& out) { out += '?'; }, Utf8SequenceLength);
}

std::optional<std::string> Utf8FromCp932(std::string_view cp932) {
  if (IsSingleByteText(cp932)) return std::string(cp932);
  thread_local Converter converter("UTF-8", "CP932");
  return converter.Convert(
      cp932, [](std::string&) {}, [](std::string_view) { return size_t{0}; });
}

std::string DisplayUtf8FromCp932(std::string_view cp932) {
  if (IsSingleByteText(cp932)) return std::string(cp932);
  thread_local Converter converter("UTF-8", "CP932");
  return *converter.Convert(
      cp932, [](std::string& out) { out += "\xEF\xBF\xBD"; }, [](std::string_view) { return size_t{1}; });
}

std::string TerminalFromCp932(std::string_view cp932) {
  if (IsSingleByteText(cp932)) return std::string(cp932);
  thread_local Converter converter(LocaleCodeset(), "CP932");
  auto character = [](std::string_view rest) {
    return std::min(Cp932CharacterLength(rest, 0, SecondByte::Any), rest.size());
  };
  return *converter.Convert(cp932, [](std::string& out) { out += '?'; }, character);
}

std::string LocaleFromUtf8(std::string_view utf8) {
  if (IsSingleByteText(utf8) || LocaleIsUtf8()) return std::string(utf8);
  return *LocaleFromUtf8Converter().Convert(utf8, [](std::string& out) { out += '?'; }, Utf8SequenceLength);
}

std::optional<std::string> Utf8FromLocale(std::string_view text) {
  if (IsSingleByteText(text) || LocaleIsUtf8()) return std::string(text);
  thread_local Converter converter("UTF-8", LocaleCodeset());
  return converter.Convert(text, [](std::string&) {}, [](std::string_view) { return size_t{0}; });
}

bool LocaleHoldsJapanese() {
  const auto fail = [](std::string_view) { return size_t{0}; };
  return LocaleFromUtf8Converter().Convert("日本語", [](std::string&) {}, fail).has_value();
}

}  // namespace platform
