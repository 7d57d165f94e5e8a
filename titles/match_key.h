// The key by which two films' names are matched: "Amélie" and "AMELIE", "Spider-Man: No Way
// Home" and "Spider Man No Way Home" have one key, "Se7en" keeps its digit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zapotine {

// Appends the key of `name` to `key`. Each code point of the name is full case folded (Unicode's
// case folding, statuses C and F: "ß" gives "ss", the ligature "ﬁ" gives "fi") and canonically
// decomposed, before and after the folding; of what comes out only the letters and numbers stay
// (general categories L and N), so that accents, other marks, spaces, punctuation and symbols go.
// A character that Unicode leaves unassigned counts as its neighbours do; a lone surrogate is
// dropped.
//
// Marks go whatever they mark: kana lose their voicing marks ("バ" and "ハ" have one key), the
// vowel signs of Indic scripts go, Hangul syllables become their letters. What no canonical
// decomposition joins stays apart, however alike it looks: "Œ" is not "OE", fullwidth "Ａ" is not
// "A", "Ⅱ" is not "II".
void AppendMatchKey(std::u16string_view name, std::u16string& key);

// The keys of many names, one after the other: the same as AppendMatchKey's, each character outside
// ASCII looked up in the tables only when it is not among those it last met (the letters of a
// script come again and again in a list of titles).
class MatchKeyMaker {
 public:
  void Append(std::u16string_view name, std::u16string& key);

 private:
  // What a code point gave, kept in the slot of its low bits.
  struct Remembered {
    char32_t codePoint = 0;
    std::array<char16_t, 3> units{};
    std::uint8_t length = 0;
  };
  std::array<Remembered, 256> remembered_{};
};

inline std::u16string MatchKey(std::u16string_view name) {
  std::u16string key;
  AppendMatchKey(name, key);
  return key;
}

}  // namespace zapotine
