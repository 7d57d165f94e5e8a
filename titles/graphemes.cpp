#include "titles/graphemes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "titles/utf16.h"

namespace zapotine {

namespace {

// Grapheme_Cluster_Break values, with Extended_Pictographic as one more: no code point has both.
enum class GraphemeProperty : std::uint8_t {
  Other,
  CR,
  LF,
  Control,
  Extend,
  ZWJ,
  RegionalIndicator,
  Prepend,
  SpacingMark,
  L,
  V,
  T,
  LV,
  LVT,
  ExtendedPictographic,
  // Only in the table: a Hangul syllable, LV or LVT by its place in the block.
  HangulSyllable,
};

// The precomposed Hangul syllables start with an LV syllable, followed by its 27 LVT forms (one
// for each trailing consonant), then the next LV syllable.
constexpr char32_t kFirstHangulSyllable = 0xAC00;
constexpr char32_t kHangulSyllableForms = 28;

// A run of code points that share one property, up to where the next run begins. Packed in 32
// bits: the first code point above, the property in the low byte.
class GraphemeRange {
 public:
  constexpr GraphemeRange(char32_t first, GraphemeProperty property)
      : packed_(static_cast<std::uint32_t>(first) << 8 | static_cast<std::uint32_t>(property)) {}

  constexpr char32_t First() const { return packed_ >> 8; }
  constexpr GraphemeProperty Property() const {
    return static_cast<GraphemeProperty>(packed_ & 0xFF);
  }

 private:
  std::uint32_t packed_;
};

// Generated at build time from Debian's copy of the Unicode Character Database.
constexpr GraphemeRange kRanges[] = {
#include "grapheme_ranges.inc"
};

static_assert(kRanges[0].First() == 0, "every code point lies in a run");
static_assert(std::is_sorted(std::begin(kRanges), std::end(kRanges),
                             [](GraphemeRange a, GraphemeRange b) {
                               return a.First() < b.First();
                             }));

struct CodePointRun {
  char32_t first;
  char32_t last;
};

constexpr CodePointRun kDefaultIgnorables[] = {
#include "default_ignorables.inc"
};

static_assert(std::is_sorted(std::begin(kDefaultIgnorables), std::end(kDefaultIgnorables),
                             [](CodePointRun a, CodePointRun b) { return a.last < b.first; }));

GraphemeProperty PropertyOf(char32_t codePoint) {
  // Only a lone surrogate decodes to one. Unicode leaves it out of its data (text holding one is
  // not well formed); as a control it stands alone and never takes a neighbour with it.
  if (IsSurrogate(codePoint)) {
    return GraphemeProperty::Control;
  }
  const auto after =
      std::upper_bound(std::begin(kRanges), std::end(kRanges), codePoint,
                       [](char32_t value, GraphemeRange range) { return value < range.First(); });
  const GraphemeProperty property = std::prev(after)->Property();
  if (property != GraphemeProperty::HangulSyllable) {
    return property;
  }
  return (codePoint - kFirstHangulSyllable) % kHangulSyllableForms == 0 ? GraphemeProperty::LV
                                                                        : GraphemeProperty::LVT;
}

// The cluster read so far, as much of it as the rules look back at.
class Cluster {
 public:
  explicit Cluster(GraphemeProperty first) { Take(first); }

  // Takes a code point with property `next` into the cluster, unless a boundary comes before it.
  bool Add(GraphemeProperty next) {
    if (!Joins(next)) {
      return false;
    }
    Take(next);
    return true;
  }

 private:
  // An emoji sequence in progress: a pictograph, any extenders, then a joiner (rule GB11).
  enum class Emoji { None, Pictograph, Joiner };

  bool Joins(GraphemeProperty next) const {
    using enum GraphemeProperty;
    if (last_ == CR) {
      return next == LF;  // GB3, GB4
    }
    if (last_ == LF || last_ == Control || next == CR || next == LF || next == Control) {
      return false;  // GB4, GB5
    }
    if (JoinsHangul(next) || next == Extend || next == ZWJ || next == SpacingMark ||
        last_ == Prepend) {
      return true;  // GB6 to GB9b
    }
    if (next == ExtendedPictographic) {
      return emoji_ == Emoji::Joiner;  // GB11
    }
    // A flag is a pair of regional indicators; a third one starts another flag (GB12, GB13).
    return next == RegionalIndicator && oddRegionalIndicators_;
  }

  bool JoinsHangul(GraphemeProperty next) const {
    using enum GraphemeProperty;
    switch (last_) {
      case L:
        return next == L || next == V || next == LV || next == LVT;
      case LV:
      case V:
        return next == V || next == T;
      case LVT:
      case T:
        return next == T;
      default:
        return false;
    }
  }

  void Take(GraphemeProperty next) {
    using enum GraphemeProperty;
    if (next == ExtendedPictographic) {
      emoji_ = Emoji::Pictograph;
    } else if (next == ZWJ && emoji_ == Emoji::Pictograph) {
      emoji_ = Emoji::Joiner;
    } else if (next != Extend || emoji_ != Emoji::Pictograph) {
      emoji_ = Emoji::None;
    }
    oddRegionalIndicators_ = next == RegionalIndicator && !oddRegionalIndicators_;
    last_ = next;
  }

  GraphemeProperty last_ = GraphemeProperty::Other;
  Emoji emoji_ = Emoji::None;
  bool oddRegionalIndicators_ = false;
};

}  // namespace

bool IsDefaultIgnorable(char32_t codePoint) {
  const auto after =
      std::upper_bound(std::begin(kDefaultIgnorables), std::end(kDefaultIgnorables), codePoint,
                       [](char32_t value, CodePointRun run) { return value < run.first; });
  return after != std::begin(kDefaultIgnorables) && codePoint <= std::prev(after)->last;
}

std::size_t NextGraphemeBoundary(std::u16string_view text, std::size_t from) {
  if (from >= text.size()) {
    return text.size();
  }
  const CodePointAt first = DecodeCodePoint(text, from);
  Cluster cluster(PropertyOf(first.value));
  std::size_t position = from + first.length;
  while (position < text.size()) {
    const CodePointAt next = DecodeCodePoint(text, position);
    if (!cluster.Add(PropertyOf(next.value))) {
      break;
    }
    position += next.length;
  }
  return position;
}

}  // namespace zapotine
