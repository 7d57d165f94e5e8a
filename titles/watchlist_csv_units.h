// What the parts of the watchlist reader (titles/watchlist_csv.h; the map in docs/ARCHITECTURE.md
// lists them) share: how a unit of the data is read and written, and the characters the rules
// name. Each member template of the parse is instantiated for ByteUnits in the file that defines
// it, where the other parts call it.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zapotine::watchlist_csv {

inline constexpr char16_t kCr = u'\r';
inline constexpr char16_t kLf = u'\n';
inline constexpr char16_t kCtrlZ = u'\x1A';
inline constexpr char16_t kQuote = u'"';
inline constexpr char16_t kComma = u',';

struct ByteUnits {
  static constexpr std::size_t kSize = 1;

  static char16_t At(const char* at) { return static_cast<unsigned char>(*at); }
  static void Put(char* at, char16_t character) { *at = static_cast<char>(character); }

#if defined(__SSE2__)
  // The first of the bytes `wanted` marks from `from` on, sixteen at a time, or `to`.
  template <class Wanted>
  static const char* FindFast(const char* from, const char* to, Wanted wanted) {
    for (; to - from >= 16; from += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const int found = _mm_movemask_epi8(wanted(bytes));
      if (found != 0) {
        return from + std::countr_zero(static_cast<unsigned>(found));
      }
    }
    return from;
  }
#endif

  // The next comma, quote, LF or Ctrl-Z: what an unquoted field stops at.
  static const char* FindInUnquoted(const char* from, const char* to) {
#if defined(__SSE2__)
    from = FindFast(from, to, [](__m128i bytes) {
      return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
                          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x1A'))));
    });
#endif
    for (; from != to; ++from) {
      if (*from == ',' || *from == '"' || *from == '\n' || *from == '\x1A') {
        break;
      }
    }
    return from;
  }
  // The next quote or Ctrl-Z: what a quoted field stops at.
  static const char* FindInQuoted(const char* from, const char* to) {
#if defined(__SSE2__)
    from = FindFast(from, to, [](__m128i bytes) {
      return _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x1A')));
    });
#endif
    for (; from != to; ++from) {
      if (*from == '"' || *from == '\x1A') {
        break;
      }
    }
    return from;
  }
};

// Whether the `count` units at `at` spell `text`.
template <class Units>
bool Spells(const char* at, std::size_t count, std::string_view text) {
  if (count != text.size()) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (Units::At(at + i * Units::kSize) != static_cast<unsigned char>(text[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace zapotine::watchlist_csv
