// UTF-16 code units: surrogate pairs and the code points they make, units in either byte order,
// the line-end characters. Small enough to inline into the loops that read titles.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zapotine {

// The program's own texts are written as they read, in UTF-8 source, and kept as UTF-8 in narrow
// strings: the compiler must read the source as UTF-8 and write narrow literals in UTF-8 (the
// build asks for both). A build under another setting stops here rather than show "donnÃ©es".
static_assert(sizeof("é") == 3 && static_cast<unsigned char>("é"[0]) == 0xC3 &&
                  static_cast<unsigned char>("é"[1]) == 0xA9,
              "narrow literals must be UTF-8, read from UTF-8 source");
static_assert(sizeof(L"é") == 2 * sizeof(wchar_t) && L"é"[0] == 0xE9,
              "wide literals must be read from UTF-8 source");

inline constexpr char16_t kCr = u'\r';
inline constexpr char16_t kLf = u'\n';
inline constexpr char16_t kReplacementCharacter = u'\uFFFD';
inline constexpr char16_t kByteOrderMark = u'\uFEFF';

inline constexpr char32_t kFirstSupplementary = 0x10000;

// Taking char32_t, these serve char16_t and Windows' wchar_t units as well as code points.
constexpr bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr bool IsSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

// The code point of a high surrogate followed by a low one.
constexpr char32_t CodePointOfPair(char16_t high, char16_t low) {
  return kFirstSupplementary + ((char32_t{high} - 0xD800) << 10 | (char32_t{low} - 0xDC00));
}

struct CodePointAt {
  char32_t value;
  std::size_t length;  // in UTF-16 units: 2 for a surrogate pair, 1 otherwise
};

// The code point that starts at `index` (< text.size()). A lone surrogate comes out as itself.
constexpr CodePointAt DecodeCodePoint(std::u16string_view text, std::size_t index) {
  const char16_t unit = text[index];
  if (IsHighSurrogate(unit) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) {
    return {CodePointOfPair(unit, text[index + 1]), 2};
  }
  return {unit, 1};
}

// Appends `codePoint` (no surrogate, at most U+10FFFF) as one unit or a surrogate pair.
inline void AppendUtf16(char32_t codePoint, std::u16string& out) {
  if (codePoint < kFirstSupplementary) {
    out.push_back(static_cast<char16_t>(codePoint));
    return;
  }
  const char32_t offset = codePoint - kFirstSupplementary;
  out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

// The UTF-16 unit stored in the two bytes at `bytes`, in the byte order given.
template <bool kBigEndian>
constexpr char16_t Utf16UnitAt(const char* bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  return static_cast<char16_t>(kBigEndian ? first << 8 | second : second << 8 | first);
}
constexpr char16_t Utf16UnitAt(const char* bytes, bool bigEndian) {
  return bigEndian ? Utf16UnitAt<true>(bytes) : Utf16UnitAt<false>(bytes);
}

}  // namespace zapotine
