// Rows are parsed 64 bytes at a time where they follow the rules: a bit a byte for the characters
// that matter, and the quoted spans from the quotes' running parity, so that finding a field's end
// costs a few instructions instead of a look at each byte. A block that breaks the rules, holds a
// Ctrl-Z or ends with a closing quote goes to the byte by byte parse
// (titles/watchlist_csv_state_machine.cpp), and so do the bytes after the last whole block, and all
// of them without SSE2.
#include <array>
#include <bit>
#include <cstdint>

#include "titles/watchlist_csv.h"
#include "titles/watchlist_csv_units.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zapotine {

using watchlist_csv::ByteUnits;

#if defined(__SSE2__)
namespace {

constexpr std::size_t kBlock = 64;
constexpr std::uint64_t kLastOfBlock = std::uint64_t{1} << (kBlock - 1);

struct BlockMasks {
  std::uint64_t separators = 0;  // commas and LFs
  std::uint64_t lfs = 0;
  std::uint64_t quotes = 0;
  bool ctrlZ = false;
};

BlockMasks MasksOf(const char* block) {
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i ctrlZ = _mm_set1_epi8('\x1A');
  BlockMasks masks;
  __m128i anyCtrlZ = _mm_setzero_si128();
  for (std::size_t i = 0; i < kBlock / 16; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const __m128i lfBytes = _mm_cmpeq_epi8(bytes, lf);
    const auto separators = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), lfBytes)));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(lfBytes));
    const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
    masks.separators |= std::uint64_t{separators} << (16 * i);
    masks.lfs |= std::uint64_t{lfs} << (16 * i);
    masks.quotes |= std::uint64_t{quotes} << (16 * i);
    anyCtrlZ = _mm_or_si128(anyCtrlZ, _mm_cmpeq_epi8(bytes, ctrlZ));
  }
  masks.ctrlZ = _mm_movemask_epi8(anyCtrlZ) != 0;
  return masks;
}

// Where the bytes equal to `wanted` are among the 64 at `block`.
std::uint64_t MaskOf(const char* block, char wanted) {
  const __m128i character = _mm_set1_epi8(wanted);
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kBlock / 16; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, character)));
    mask |= std::uint64_t{found} << (16 * i);
  }
  return mask;
}

// Bits `from` to `to`, `to` left out (1 <= from <= to < 64).
constexpr std::uint64_t BitsFrom(std::size_t from, std::size_t to) {
  return ((std::uint64_t{1} << to) - 1) & ~((std::uint64_t{1} << from) - 1);
}

// Bit i set when an odd number of the bits 0 to i of `bits` are: inside quotes, counting the
// opening quote in and the closing one out. Six shifts, where a carry-less multiply would need an
// instruction that not every processor this program runs on has.
constexpr std::uint64_t PrefixXor(std::uint64_t bits) {
  for (unsigned shift = 1; shift < 64; shift *= 2) {
    bits ^= bits << shift;
  }
  return bits;
}

}  // namespace
#endif

bool WatchlistCsv::Parse(char* buffer, std::size_t end, CsvTitleSink& sink) {
  end_ = end;
#if defined(__SSE2__)
  std::size_t p = ParseBlocks(buffer, position_, end, sink);
  while (end - p >= kBlock) {
    // A block that breaks the rules goes byte by byte, and so does the byte after a closing
    // quote at a block's end.
    const bool blockMayStart =
        state_ == State::kFieldStart || state_ == State::kUnquoted || state_ == State::kQuoted;
    position_ = p;
    if (ParseUnits<ByteUnits>(buffer, blockMayStart ? p + kBlock : p + 1, sink)) {
      return true;
    }
    p = ParseBlocks(buffer, position_, end, sink);
  }
  position_ = p;
#endif
  return ParseUnits<ByteUnits>(buffer, end, sink);
}

#if defined(__SSE2__)
std::size_t WatchlistCsv::ParseBlocks(char* buffer, std::size_t p, std::size_t end,
                                      CsvTitleSink& sink) {
  if (state_ != State::kFieldStart && state_ != State::kUnquoted && state_ != State::kQuoted) {
    return p;
  }
  // The row's state is kept in locals: the titles' bytes written to the buffer could otherwise be
  // members. `begin`: where the open field begins, at its opening quote if it has one (in a row
  // already malformed, a field's begin may be wrong: its fields are unused).
  const State entryState = state_;
  State state = entryState;
  std::size_t begin = p;
  if (state == State::kQuoted) {
    begin = fieldStart_ - 1;
  } else if (state == State::kUnquoted) {
    begin = fieldStart_;
  }
  std::size_t field = field_;
  std::array<Column, kKnownColumns> holds = columns_.holds;
  RowFields fields = fields_;
  bool fieldBegan = false;  // a field began since the parse left the byte by byte way
  for (; end - p >= kBlock; p += kBlock) {
    const BlockMasks masks = MasksOf(buffer + p);
    if (masks.ctrlZ) {
      break;
    }
    const std::uint64_t quotes = masks.quotes;
    // Most blocks hold no quote: their bytes are all inside a quoted field or all outside.
    std::uint64_t inside = state == State::kQuoted ? ~std::uint64_t{0} : 0;
    std::uint64_t ends = masks.separators & ~inside;
    if (quotes != 0) {
      inside ^= PrefixXor(quotes);
      ends = masks.separators & ~inside;
      // Taking every quote for the start or the end of a quoted span holds only if each opening
      // quote starts a field (or doubles a quote) and each closing one is followed by a quote, a
      // comma or a row end: anything else is a malformed row, which goes byte by byte.
      const std::uint64_t openers = quotes & inside;
      const std::uint64_t closers = quotes & ~inside;
      const std::uint64_t fieldStarts = ends << 1 | (state == State::kFieldStart ? 1 : 0);
      if ((openers & ~(fieldStarts | closers << 1)) != 0) {
        break;
      }
      const std::uint64_t afterClosers = closers << 1;
      if (afterClosers != 0) {
        const std::uint64_t crs = MaskOf(buffer + p, '\r');
        if ((afterClosers & ~(quotes | masks.separators | crs)) != 0) {
          break;
        }
        // A CR after a closing quote needs an LF right after it, in this block.
        const std::uint64_t crsAfterClosers = afterClosers & crs;
        if ((crsAfterClosers & kLastOfBlock) != 0 || ((crsAfterClosers << 1) & ~masks.lfs) != 0) {
          break;
        }
      }
    }
    // Between a quoted field's quotes a quote can only be one of a pair: one that began in this
    // block holds doubled quotes when a quote lies inside it, one that began before is taken to.
    for (std::uint64_t rest = ends; rest != 0; rest &= rest - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(rest));
      const std::size_t at = p + bit;
      const bool rowEnd = ((masks.lfs >> bit) & 1) != 0;
      const Column column = field < kKnownColumns ? holds[field] : Column::kOther;
      if (column != Column::kOther) {
        const bool quoted = buffer[begin] == '"';
        std::size_t contentEnd = at;
        if (quoted) {
          contentEnd = buffer[at - 1] == '"' ? at - 1 : at - 2;
        } else if (rowEnd && buffer[at - 1] == '\r') {
          contentEnd = at - 1;
        }
        const bool doubled =
            quoted && (begin < p || (quotes & BitsFrom(begin + 1 - p, contentEnd - p)) != 0);
        fields[static_cast<std::size_t>(column)] = {begin + (quoted ? 1 : 0), contentEnd, doubled};
      }
      ++field;
      if (rowEnd) {
        if (columns_.films && !malformed_) {
          // A film row sets every field its columns name before it ends, each of them among the
          // header's fields: the fields of the row before need no clearing, which costs more
          // than the row's other work.
          if (field >= columns_.fields) {
            EndFilm<ByteUnits>(buffer, sink, fields);
          }
          rowStart_ = at + 1;
        } else {
          // A row about a list, which may announce the films' columns, or one that broke the
          // rules before these blocks: never a title.
          field_ = field;
          EndRow<ByteUnits>(buffer, buffer[at - 1] == '\r' ? at - 1 : at, at + 1, sink);
          holds = columns_.holds;
          fields = {};
        }
        field = 0;
      }
      begin = at + 1;
    }
    fieldBegan = fieldBegan || ends != 0 || state == State::kFieldStart;
    if ((ends & kLastOfBlock) != 0) {
      state = State::kFieldStart;
    } else if ((inside & kLastOfBlock) != 0) {
      state = State::kQuoted;
    } else if ((quotes & kLastOfBlock) != 0) {
      // A closing quote, which a quote may still double: the next byte goes byte by byte.
      state = State::kQuoteInQuoted;
      p += kBlock;
      break;
    } else {
      state = State::kUnquoted;
    }
  }
  field_ = field;
  fields_ = fields;
  if (state != entryState || fieldBegan) {
    // The fields the byte by byte way may go on with.
    const bool quoted = state == State::kQuoted || state == State::kQuoteInQuoted;
    doubledQuotes_ = quoted;
    fieldStart_ = begin + (quoted ? 1 : 0);
  } else if (state == State::kQuoted) {
    doubledQuotes_ = true;  // quotes may have been doubled in these blocks
  }
  state_ = state;
  return p;
}
#endif

}  // namespace zapotine
