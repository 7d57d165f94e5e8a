#include <doctest/doctest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "titles/match_key.h"
#include "titles/utf16.h"

using namespace zapotine;
using namespace std::literals;

namespace {

// The key of every code point by the rule applied directly to Unicode's data, made at build time
// by cmake/make_unicode_tables.py: runs of code points that are their own keys, that give none,
// or that Unicode leaves unassigned, and every other code point with its key.
struct KeyRun {
  enum Kind { kSame, kNone, kUnassigned };
  char32_t first;
  char32_t last;
  Kind kind;
};

const KeyRun kKeyRuns[] = {
#include "match_key_runs.inc"
};

struct OtherKey {
  char32_t codePoint;
  std::u16string_view key;
};

const OtherKey kOtherKeys[] = {
#include "match_key_others.inc"
};

std::u16string Text(char32_t codePoint) {
  std::u16string text;
  AppendUtf16(codePoint, text);
  return text;
}

// A lone surrogate cannot go through AppendUtf16: it is one unit of its own.
std::u16string TextOf(char32_t codePoint) {
  return IsSurrogate(codePoint) ? std::u16string(1, static_cast<char16_t>(codePoint))
                                : Text(codePoint);
}

std::string Hex(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

std::string Units(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    out += Hex(unit) + " ";
  }
  return out;
}

}  // namespace

TEST_CASE("the key of every code point is the rule's, looked up in the compact tables") {
  std::size_t failures = 0;
  // One maker for every code point, each asked twice: the first time it looks the code point up
  // in place of the one 256 before it, the second time it remembers.
  MatchKeyMaker maker;
  const auto expect = [&](char32_t codePoint, std::u16string_view expected) {
    const std::u16string text = TextOf(codePoint);
    std::u16string made[2];
    maker.Append(text, made[0]);
    maker.Append(text, made[1]);
    for (const std::u16string& key : {MatchKey(text), made[0], made[1]}) {
      // One CHECK a code point would be millions of assertions: report only the differences,
      // the first few in full.
      if (key != expected && ++failures <= 20) {
        FAIL_CHECK(Hex(codePoint) << " gives " << Units(key) << "instead of " << Units(expected));
      }
    }
  };
  std::size_t assigned = 0;
  for (const KeyRun& run : kKeyRuns) {
    for (char32_t codePoint = run.first; codePoint <= run.last; ++codePoint) {
      if (run.kind == KeyRun::kSame) {
        expect(codePoint, TextOf(codePoint));
      } else if (run.kind == KeyRun::kNone) {
        expect(codePoint, u"");
      }
      assigned += run.kind != KeyRun::kUnassigned;
    }
  }
  for (const OtherKey& other : kOtherKeys) {
    expect(other.codePoint, other.key);
  }
  CHECK(failures == 0);
  // The runs cover every code point but the Hangul syllables, one run after the other.
  CHECK(kKeyRuns[0].first == 0);
  char32_t covered = 0;
  for (const KeyRun& run : kKeyRuns) {
    covered += run.last - run.first + 1;
  }
  CHECK(covered + std::size(kOtherKeys) + 11172 == 0x110000);
  CHECK(assigned > 100000);
}

TEST_CASE("the keys of names") {
  struct Row {
    const char* what;
    std::u16string_view name;
    std::u16string_view key;
  };
  const Row kRows[] = {
      {"accents go, case folds", u"Amélie", u"amelie"},
      {"spaces and punctuation go", u"Spider-Man: No Way Home", u"spidermannowayhome"},
      {"digits stay", u"Se7en", u"se7en"},
      {"an accent written as a combining mark", u"Ame\u0301lie", u"amelie"},
      {"several marks on one letter", u"Vi\u1EC7t Nam", u"vietnam"},
      {"the ligature fi folds to two letters", u"Le Sacri\uFB01ce", u"lesacrifice"},
      {"oe is a letter of its own, not two", u"Œdipe roi, Cœur fidèle", u"œdiperoicœurfidele"},
      {"sharp s folds to ss, capital or not", u"Straße STRAẞE", u"strassestrasse"},
      {"dotted capital I folds to i", u"İstanbul", u"istanbul"},
      {"Greek: accents, final sigma", u"Ὀδυσσεύς ΟΔΥΣΣΕΥΣ", u"οδυσσευσοδυσσευσ"},
      {"Greek: the iota below becomes an iota", u"ᾼ ᾳ", u"αιαι"},
      {"Cyrillic: the breve goes too", u"Иван Грозный", u"ивангрозныи"},
      {"fullwidth letters fold but stay fullwidth", u"ＡＫＩＲＡ", u"ａｋｉｒａ"},
      {"fullwidth punctuation goes", u"千と千尋の神隠し！", u"千と千尋の神隠し"},
      {"a compatibility ideograph is the unified one", u"\uFA19", u"\u795E"},
      {"one of the supplement", u"\U0002F800", u"\u4E3D"},
      {"a Hangul syllable is its letters", u"한국", u"\u1112\u1161\u11AB\u1100\u116E\u11A8"},
      {"Hangul written as letters", u"\u1112\u1161\u11AB", u"\u1112\u1161\u11AB"},
      {"kana lose their voicing marks", u"バケモノの子", u"ハケモノの子"},
      {"Arabic: vowel marks go", u"\u0628\u064E\u0628\u0651\u064F", u"\u0628\u0628"},
      {"other digits stay", u"\u0661\u0662 \u0967", u"\u0661\u0662\u0967"},
      {"numbers that are not digits stay too", u"Rocky Ⅱ, Alien³", u"rockyⅱalien³"},
      {"a letter of another plane folds there", u"\U00010400", u"\U00010428"},
      {"an emoji, symbols and spaces go", u"🎬 ★ €\u00A0\u3000«»", u""},
      {"controls and joiners go", u"a\tb\u200Dc\u200E", u"abc"},
      {"a lone surrogate goes",
       u"a\xD83D"
       u"b"sv,
       u"ab"},
      {"a NUL goes", u"a\0b"sv, u"ab"},
      {"an empty name", u"", u""},
  };
  for (const Row& row : kRows) {
    INFO(row.what);
    CHECK(Units(MatchKey(row.name)) == Units(row.key));
  }
}

TEST_CASE("a key is appended to what is there") {
  std::u16string key = u"x";
  AppendMatchKey(u"É", key);
  CHECK(key == u"xe");
  MatchKeyMaker maker;
  maker.Append(u"ß", key);
  maker.Append(u"ß", key);
  CHECK(key == u"xessss");
}
