// User-perceived characters: Unicode's extended grapheme clusters (UAX #29) in UTF-16 text.
// A letter with its accents, an emoji with its skin tone or its zero-width-joined family, a
// flag's two regional indicators, a Hangul syllable written as jamo: each is one cluster.
#pragma once

#include <cstddef>
#include <string_view>

namespace zapotine {

// The index just after the cluster that starts at `from`; text.size() when `from` is at or past
// the end. A surrogate pair is never split, and a lone surrogate is a cluster of its own.
std::size_t NextGraphemeBoundary(std::u16string_view text, std::size_t from);

// Whether Unicode calls `codePoint` default-ignorable: a character with no glyph of its own
// unless it is shown on purpose, such as a joiner, a variation selector, a direction mark or a
// tag.
bool IsDefaultIgnorable(char32_t codePoint);

}  // namespace zapotine
