#include "titles/match_key.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "titles/utf16.h"

namespace zapotine {

namespace {

// The tables, generated at build time from Debian's copy of the Unicode Character Database by
// cmake/make_unicode_tables.py, which checks every code point against the rule before writing
// them. A code point's key is looked up in this order:
// 1. a Hangul syllable is decomposed by Unicode's arithmetic: its letters, all kept;
// 2. kFinalKeys gives the whole key of the few code points that need more than one unit or
//    fold to more than one code point ("ß", "ﬁ");
// 3. kFoldRuns folds a code point to itself plus a delta;
// 4. kBases and kDenseBases give what the folded code point is without its marks;
// 5. kKeptToggles tells whether that is a letter or a number, which is kept.

struct FinalKey {
  char16_t source;
  std::array<char16_t, 3> units;  // ending at the first 0 unit, if any
};

struct BasePair {
  char16_t source;
  char16_t base;
};

// Code points from `first` on whose bases are listed a unit each from kDenseBases[offset]: 0 for
// none, else the base's low 16 bits, in the first plane or in the code point's own as
// kDenseInOwnPlane's bit says.
struct DenseRange {
  char32_t first;
  std::uint16_t count;
  std::uint16_t offset;
};

#include "match_key_tables.inc"

// A fold run packs its first code point, its length less one and whether it takes every other
// code point: first << 11 | (length - 1) << 1 | everyOther.
constexpr char32_t RunFirst(std::uint32_t run) {
  return run >> 11;
}
constexpr char32_t RunLast(std::uint32_t run) {
  return RunFirst(run) + (run >> 1 & 0x3FF) * ((run & 1) + 1);
}

constexpr char32_t kPlaneCount = 17;
constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulLast = 0xD7A3;
constexpr char32_t kHangulLeadingFirst = 0x1100;
constexpr char32_t kHangulVowelFirst = 0x1161;
constexpr char32_t kHangulTrailingBefore = 0x11A7;
constexpr char32_t kHangulVowels = 21;
constexpr char32_t kHangulTrailingForms = 28;

static_assert(std::size(kFoldRuns) == std::size(kFoldDeltas));
static_assert(std::size(kPlaneToggles) == kPlaneCount + 1);
static_assert(std::is_sorted(std::begin(kFinalKeys), std::end(kFinalKeys),
                             [](FinalKey a, FinalKey b) { return a.source < b.source; }));
static_assert(std::is_sorted(std::begin(kBases), std::end(kBases),
                             [](BasePair a, BasePair b) { return a.source < b.source; }));
// Runs never overlap: the last one that starts at or before a code point is the only one that
// can hold it.
static_assert(std::adjacent_find(std::begin(kFoldRuns), std::end(kFoldRuns),
                                 [](std::uint32_t a, std::uint32_t b) {
                                   return RunLast(a) >= RunFirst(b);
                                 }) == std::end(kFoldRuns));
static_assert(std::adjacent_find(std::begin(kDenseRanges), std::end(kDenseRanges),
                                 [](DenseRange a, DenseRange b) {
                                   return a.first + a.count > b.first;
                                 }) == std::end(kDenseRanges));

// ASCII's keys, the bulk of most names, without a look at the tables: a letter in lower case, a
// digit as it is, 0 for anything else.
constexpr std::array<char16_t, 0x80> kAsciiKeys = [] {
  std::array<char16_t, 0x80> keys{};
  for (char16_t unit = u'0'; unit <= u'9'; ++unit) {
    keys[unit] = unit;
  }
  for (char16_t unit = u'a'; unit <= u'z'; ++unit) {
    keys[unit] = unit;
    keys[unit - (u'a' - u'A')] = unit;
  }
  return keys;
}();

const FinalKey* FinalKeyOf(char32_t codePoint) {
  const auto found =
      std::lower_bound(std::begin(kFinalKeys), std::end(kFinalKeys), codePoint,
                       [](const FinalKey& entry, char32_t value) { return entry.source < value; });
  return found != std::end(kFinalKeys) && found->source == codePoint ? found : nullptr;
}

char32_t Folded(char32_t codePoint) {
  const auto after =
      std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), codePoint,
                       [](char32_t value, std::uint32_t run) { return value < RunFirst(run); });
  if (after == std::begin(kFoldRuns)) {
    return codePoint;
  }
  const std::uint32_t run = *std::prev(after);
  const char32_t offset = codePoint - RunFirst(run);
  if (codePoint > RunLast(run) || offset % ((run & 1) + 1) != 0) {
    return codePoint;
  }
  const std::int32_t delta = kFoldDeltas[std::prev(after) - std::begin(kFoldRuns)];
  return static_cast<char32_t>(static_cast<std::int32_t>(codePoint) + delta);
}

char32_t DenseBase(char32_t codePoint) {
  const auto after =
      std::upper_bound(std::begin(kDenseRanges), std::end(kDenseRanges), codePoint,
                       [](char32_t value, const DenseRange& range) { return value < range.first; });
  if (after == std::begin(kDenseRanges)) {
    return codePoint;
  }
  const DenseRange& range = *std::prev(after);
  if (codePoint - range.first >= range.count) {
    return codePoint;
  }
  const std::size_t slot = range.offset + (codePoint - range.first);
  const char16_t base = kDenseBases[slot];
  if (base == 0) {
    return codePoint;
  }
  const bool ownPlane = (kDenseInOwnPlane[slot / 8] >> (slot % 8) & 1) != 0;
  return (ownPlane ? codePoint & ~char32_t{0xFFFF} : 0) | base;
}

char32_t Based(char32_t codePoint) {
  if (codePoint < kFirstSupplementary) {
    const auto found =
        std::lower_bound(std::begin(kBases), std::end(kBases), codePoint,
                         [](const BasePair& pair, char32_t value) { return pair.source < value; });
    if (found != std::end(kBases) && found->source == codePoint) {
      return found->base;
    }
  }
  return DenseBase(codePoint);
}

bool IsKept(char32_t codePoint) {
  const char32_t plane = codePoint >> 16;
  const auto first = std::begin(kKeptToggles) + kPlaneToggles[plane];
  const auto last = std::begin(kKeptToggles) + kPlaneToggles[plane + 1];
  // Each toggle flips the answer, "not kept" at the plane's start.
  const auto toggles = std::upper_bound(first, last, codePoint & 0xFFFF) - first;
  return toggles % 2 == 1;
}

void AppendHangulJamo(char32_t syllable, std::u16string& key) {
  const char32_t index = syllable - kHangulFirst;
  key.push_back(
      static_cast<char16_t>(kHangulLeadingFirst + index / (kHangulVowels * kHangulTrailingForms)));
  key.push_back(static_cast<char16_t>(
      kHangulVowelFirst + index % (kHangulVowels * kHangulTrailingForms) / kHangulTrailingForms));
  if (index % kHangulTrailingForms != 0) {
    key.push_back(static_cast<char16_t>(kHangulTrailingBefore + index % kHangulTrailingForms));
  }
}

void AppendKeyOf(char32_t codePoint, std::u16string& key) {
  if (codePoint >= kHangulFirst && codePoint <= kHangulLast) {
    AppendHangulJamo(codePoint, key);
    return;
  }
  if (const FinalKey* final = FinalKeyOf(codePoint)) {
    for (const char16_t unit : final->units) {
      if (unit == 0) {
        break;
      }
      key.push_back(unit);
    }
    return;
  }
  const char32_t out = Based(Folded(codePoint));
  if (IsKept(out)) {
    AppendUtf16(out, key);
  }
}

// Goes through the name's code points, ASCII's keyed at once, the others by `keyOf`.
template <typename KeyOf>
void ForEachCodePoint(std::u16string_view name, std::u16string& key, KeyOf keyOf) {
  for (std::size_t at = 0; at < name.size();) {
    const char16_t unit = name[at];
    if (unit < kAsciiKeys.size()) {
      if (kAsciiKeys[unit] != 0) {
        key.push_back(kAsciiKeys[unit]);
      }
      ++at;
      continue;
    }
    const CodePointAt codePoint = DecodeCodePoint(name, at);
    // A lone surrogate stands for no character: it is no letter, and IsKept says so.
    keyOf(codePoint.value);
    at += codePoint.length;
  }
}

}  // namespace

void AppendMatchKey(std::u16string_view name, std::u16string& key) {
  ForEachCodePoint(name, key, [&](char32_t codePoint) { AppendKeyOf(codePoint, key); });
}

void MatchKeyMaker::Append(std::u16string_view name, std::u16string& key) {
  ForEachCodePoint(name, key, [&](char32_t codePoint) {
    Remembered& slot = remembered_[codePoint % remembered_.size()];
    // Slot 0 starts out as U+0000's, which is ASCII's and never asked here.
    if (slot.codePoint != codePoint) {
      const std::size_t before = key.size();
      AppendKeyOf(codePoint, key);
      slot.codePoint = codePoint;
      slot.length = static_cast<std::uint8_t>(key.size() - before);
      std::copy(key.begin() + static_cast<std::ptrdiff_t>(before), key.end(), slot.units.begin());
      return;
    }
    key.append(slot.units.data(), slot.length);
  });
}

}  // namespace zapotine
