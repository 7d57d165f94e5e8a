/*
 * Checks where NextGraphemeBoundary cuts UTF-16 text and which code points IsDefaultIgnorable
 * accepts. Boundaries walks a text by passing each returned offset back in as the next start, and
 * Clusters turns those offsets into pieces, so both tables exercise the whole walk and not single
 * calls. The Unicode table compares offsets, while the handwritten one compares the pieces
 * themselves, which are easier to read when a row fails. The walk stops before it would ask at the
 * end of a text, so that case has a test of its own.
 */
#include <doctest/doctest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "titles/graphemes.h"

using namespace zapotine;
using namespace std::literals;

namespace {

// Where each cluster of `text` ends, from its start on.
std::vector<std::size_t> Boundaries(std::u16string_view text) {
  std::vector<std::size_t> boundaries;
  for (std::size_t at = 0; at < text.size();) {
    // Offsets count UTF-16 units, not characters: "e", U+0301, "t" gives 2, then 3.
    const std::size_t next = NextGraphemeBoundary(text, at);
    // A boundary that did not advance would keep this loop running forever, so the test case ends
    // here instead.
    REQUIRE(next > at);
    boundaries.push_back(next);
    at = next;
  }
  return boundaries;
}

// Cuts the text at its boundaries: the ends 2 and 3 give the pieces [0, 2) and [2, 3). An empty
// text gives no pieces.
std::vector<std::u16string> Clusters(std::u16string_view text) {
  std::vector<std::u16string> clusters;
  std::size_t start = 0;
  for (const std::size_t end : Boundaries(text)) {
    clusters.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return clusters;
}

// Unicode's own test lines, converted at build time from GraphemeBreakTest.txt.
struct UnicodeCase {
  std::u16string_view text;
  // In the form Boundaries returns: cluster ends in UTF-16 units, without the leading 0.
  std::vector<std::size_t> boundaries;
  const char* line;
};

// The include expands inside the braces, so the generated file can hold nothing but initializers
// in the field order of UnicodeCase.
const UnicodeCase kUnicodeCases[] = {
#include "grapheme_break_test.inc"
};

}  // namespace

TEST_CASE("every line of Unicode's grapheme break test") {
  for (const UnicodeCase& unicodeCase : kUnicodeCases) {
    INFO(std::string(unicodeCase.line));
    // CHECK lets the loop go on, so one failing line does not hide the ones after it.
    CHECK(Boundaries(unicodeCase.text) == unicodeCase.boundaries);
  }
}

TEST_CASE("user-perceived characters of every kind") {
  struct Row {
    const char* name;
    std::u16string_view text;
    std::vector<std::u16string> clusters;
  };
  const Row kRows[] = {
      {"\xC3\xA9 as one code point", u"\u00E9t\u00E9", {u"\u00E9", u"t", u"\u00E9"}},
      {"\xC3\xA9 as e and a combining acute", u"e\u0301te\u0301", {u"e\u0301", u"t", u"e\u0301"}},
      {"two combining marks on one letter", u"a\u0323\u0302b", {u"a\u0323\u0302", u"b"}},
      {"a surrogate pair", u"\U0001D11Ea\U0001D11E", {u"\U0001D11E", u"a", u"\U0001D11E"}},
      {"thumbs up with a skin tone", u"\U0001F44D\U0001F3FD!", {u"\U0001F44D\U0001F3FD", u"!"}},
      {"a family joined by zero-width joiners",
       u"\U0001F468\u200D\U0001F469\u200D\U0001F467x",
       {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", u"x"}},
      {"a joiner after a letter joins nothing more",
       u"a\u200D\U0001F469",
       {u"a\u200D", u"\U0001F469"}},
      {"the French flag", u"\U0001F1EB\U0001F1F7", {u"\U0001F1EB\U0001F1F7"}},
      {"two flags in a row",
       u"\U0001F1EB\U0001F1F7\U0001F1E7\U0001F1EA",
       {u"\U0001F1EB\U0001F1F7", u"\U0001F1E7\U0001F1EA"}},
      {"three regional indicators: a flag and a lone one",
       u"\U0001F1EB\U0001F1F7\U0001F1E7",
       {u"\U0001F1EB\U0001F1F7", u"\U0001F1E7"}},
      {"Hangul syllables", u"\uD55C\uAD6D", {u"\uD55C", u"\uAD6D"}},
      {"a Hangul syllable written as jamo",
       u"\u1112\u1161\u11AB\u1100\u116E\u11A8",
       {u"\u1112\u1161\u11AB", u"\u1100\u116E\u11A8"}},
      {"a syllable and a trailing jamo", u"\uD558\u11AB", {u"\uD558\u11AB"}},
      {"Arabic letters", u"\u0633\u0644\u0627\u0645", {u"\u0633", u"\u0644", u"\u0627", u"\u0645"}},
      {"Arabic letters with their vowel marks",
       u"\u0628\u064E\u0628\u0651\u064F",
       {u"\u0628\u064E", u"\u0628\u0651\u064F"}},
      {"an Arabic number sign before its digit", u"\u06001", {u"\u06001"}},
      {"a Devanagari vowel sign", u"\u0915\u093F\u0924", {u"\u0915\u093F", u"\u0924"}},
      {"variation selectors", u"\u2764\uFE0F\u263A\uFE0E", {u"\u2764\uFE0F", u"\u263A\uFE0E"}},
      {"CR LF is one", u"a\r\nb", {u"a", u"\r\n", u"b"}},
      {"LF CR is two", u"\n\r", {u"\n", u"\r"}},
      {"a combining mark after a line end stands alone", u"\r\n\u0301", {u"\r\n", u"\u0301"}},
      {"a tab", u"a\tb", {u"a", u"\t", u"b"}},
      {"a lone high surrogate", u"a\xD83D\u0301b"sv, {u"a", u"\xD83D", u"\u0301", u"b"}},
      {"a lone high surrogate at the end", u"x\xD83D"sv, {u"x", u"\xD83D"}},
      {"a lone low surrogate", u"\xDC4D\u0301"sv, {u"\xDC4D", u"\u0301"}},
      {"a pair the wrong way round", u"\xDC4D\xD83D"sv, {u"\xDC4D", u"\xD83D"}},
      {"a NUL", u"a\0b"sv, {u"a", u"\0"s, u"b"}},
  };
  for (const Row& row : kRows) {
    INFO(std::string(row.name));
    CHECK(Clusters(row.text) == row.clusters);
  }
}

TEST_CASE("at or past the end, the boundary is the end") {
  CHECK(NextGraphemeBoundary(u"", 0) == 0);
  CHECK(NextGraphemeBoundary(u"ab", 2) == 2);
  // Returning the given offset unchanged would satisfy the two checks above; this one requires 7
  // to be brought back to the length, 2.
  CHECK(NextGraphemeBoundary(u"ab", 7) == 2);
}

TEST_CASE("default-ignorable characters, as Unicode lists them") {
  struct Row {
    char32_t codePoint;
    bool ignorable;
  };
  const Row kRows[] = {
      {U'a', false},
      {U'\u00AD', true},
      {U'\u00E9', false},
      {U'\u034F', true},
      {U'\u200C', true},
      {U'\u200D', true},
      {U'\u200E', true},
      {U'\u2064', true},
      {U'\u2070', false},
      {U'\uFE0E', true},
      {U'\uFE0F', true},
      {U'\uFEFF', true},
      {U'\uFFFD', false},
      {U'\U0001F44D', false},
      {U'\U000E0001', true},
      {U'\U000E0067', true},
      {U'\U000E0100', true},
      {U'\U000E1000', false},
      {0, false},
      {0x10FFFF, false},
  };
  for (const Row& row : kRows) {
    // Captured as an integer so that a failure shows the code point's number, even for characters
    // that cannot be seen.
    CAPTURE(static_cast<std::uint32_t>(row.codePoint));
    CHECK(IsDefaultIgnorable(row.codePoint) == row.ignorable);
  }
}
