// The encodings a data file may be written in, and turning its bytes into UTF-16 text. Which one
// a file is: its byte order mark here, else Utf8Check::UnmarkedEncoding (utf8_check.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zapotine {

enum class TextEncoding { Windows1252, Utf8, Utf16LittleEndian, Utf16BigEndian };

// Bytes in one character's code unit: 2 in UTF-16, 1 otherwise.
constexpr std::size_t UnitSize(TextEncoding encoding) {
  return encoding == TextEncoding::Utf16LittleEndian || encoding == TextEncoding::Utf16BigEndian
             ? 2
             : 1;
}

// What the first bytes of a data file say about its encoding.
struct ByteOrderMark {
  // Meaningful only with a mark: without one, the content decides.
  TextEncoding encoding = TextEncoding::Windows1252;
  // 0 when there is no mark.
  std::size_t length = 0;
};

// The byte order mark that `start` begins with: EF BB BF (UTF-8), FF FE (UTF-16 little endian) or
// FE FF (UTF-16 big endian). Nothing when `start` is the beginning of a mark that more bytes may
// complete and `whole` says more bytes may follow.
std::optional<ByteOrderMark> FindByteOrderMark(std::string_view start, bool whole);

// The character a Windows-1252 byte stands for, as Windows' own code page 1252 maps it: the five
// bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) map to the control characters of the
// same number.
char16_t Windows1252Character(unsigned char byte);

// The text `bytes` spell in `encoding`, as UTF-16. Whatever is broken (a byte that starts no UTF-8
// character, a sequence cut short, a lone surrogate, an odd last byte in UTF-16) becomes U+FFFD,
// one for each maximal part of a sequence that could have been well-formed. NUL characters are
// kept.
std::u16string DecodeText(std::string_view bytes, TextEncoding encoding);

// Appends the UTF-8 bytes of the code point `c` (not a surrogate) to `out`.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zapotine
