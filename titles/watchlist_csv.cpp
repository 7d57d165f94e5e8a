#include "titles/watchlist_csv.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zapotine {

namespace {

constexpr std::size_t kNoColumn = SIZE_MAX;
// A first line longer than this is no header: a plain file is never held up waiting for its end.
constexpr std::size_t kLongestHeader = 1024;

constexpr std::string_view kLetterboxdHeader = "Date,Name,Year,Letterboxd URI";
constexpr std::string_view kListExportStart = "Letterboxd list export v";
constexpr std::string_view kListFilmsHeader = "Position,Name,Year,URL,Description";

// IMDb's exports: how their headers begin, and which column is the title's.
struct ImdbHeader {
  std::string_view start;
  std::size_t titleColumn;
};
constexpr ImdbHeader kImdbHeaders[] = {
    // Lists and the watchlist.
    {"Position,Const,Created,Modified,Description,Title,", 5},
    // The ratings.
    {"Const,Your Rating,Date Rated,Title,", 3},
    // Lists and the watchlist as IMDb wrote them before.
    {"position,const,created,modified,description,Title,Title type,Directors,You rated,IMDb "
     "Rating,Runtime (mins),Year,",
     5},
};

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kCtrlZ = u'\x1A';
constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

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

#if defined(__SSE2__)
// Rows are parsed 64 bytes at a time where they follow the rules: a bit a byte for the characters
// that matter, and the quoted spans from the quotes' running parity, so that finding a field's end
// costs a few instructions instead of a look at each byte.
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

// Bit i set when an odd number of the bits 0 to i of `bits` are: inside quotes, counting the
// opening quote in and the closing one out. Six shifts, where a carry-less multiply would need an
// instruction that not every processor this program runs on has.
constexpr std::uint64_t PrefixXor(std::uint64_t bits) {
  for (unsigned shift = 1; shift < 64; shift *= 2) {
    bits ^= bits << shift;
  }
  return bits;
}
#endif

// Copies `count` bytes from `from` to `to`, at or before it, in a buffer whose bytes up to `end`
// may be read. A name or a year is short: a call to memmove for each costs more than the copy.
// Sixteen bytes at a time, the last of them past the field, when they land before the field's
// end and only already-read bytes are loaded: each piece is loaded before it is stored, and a
// store never reaches the bytes of the next piece.
inline void CopyBack(char* buffer, std::size_t to, std::size_t from, std::size_t count,
                     [[maybe_unused]] std::size_t end) {
#if defined(__SSE2__)
  constexpr std::size_t kPiece = 16;
  if (from - to >= kPiece && count <= 4 * kPiece && end >= from + count + kPiece) {
    for (std::size_t i = 0; i < count; i += kPiece) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + to + i), bytes);
    }
    return;
  }
#endif
  std::memmove(buffer + to, buffer + from, count);
}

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

template <class Units>
bool StartsWith(const char* at, std::size_t count, std::string_view text) {
  return count >= text.size() && Spells<Units>(at, text.size(), text);
}

// Whether `count` units at `at` may be the start of a header, more units to come.
template <class Units>
bool MayStartHeader(const char* at, std::size_t count) {
  const auto mayStart = [&](std::string_view start) {
    return Spells<Units>(at, std::min(count, start.size()), start.substr(0, count));
  };
  if (mayStart(kLetterboxdHeader) || mayStart(kListExportStart)) {
    return true;
  }
  for (const ImdbHeader& imdb : kImdbHeaders) {
    if (mayStart(imdb.start)) {
      return true;
    }
  }
  return false;
}

struct HeaderColumns {
  bool films = true;  // false for a list export, whose films come after rows about the list
  std::size_t name = 1;
  std::size_t year = 2;
  std::size_t fields = 4;
};

// The columns the header line of `count` units at `line` announces, or nothing for no header.
template <class Units>
std::optional<HeaderColumns> HeaderOf(const char* line, std::size_t count) {
  constexpr std::size_t k = Units::kSize;
  const auto fieldCount = [&] {
    std::size_t fields = 1;
    for (std::size_t i = 0; i < count; ++i) {
      if (Units::At(line + i * k) == kComma) {
        ++fields;
      }
    }
    return fields;
  };
  if (Spells<Units>(line, count, kLetterboxdHeader) ||
      (StartsWith<Units>(line, count, kLetterboxdHeader) &&
       Units::At(line + kLetterboxdHeader.size() * k) == kComma)) {
    return HeaderColumns{true, 1, 2, fieldCount()};
  }
  for (const ImdbHeader& imdb : kImdbHeaders) {
    if (!StartsWith<Units>(line, count, imdb.start)) {
      continue;
    }
    // The year is the column named "Year" after the title: a title is always written before it.
    HeaderColumns columns{true, imdb.titleColumn, kNoColumn, fieldCount()};
    std::size_t column = 0;
    std::size_t fieldStart = 0;
    for (std::size_t i = 0; i <= count; ++i) {
      if (i < count && Units::At(line + i * k) != kComma) {
        continue;
      }
      if (column > imdb.titleColumn &&
          Spells<Units>(line + fieldStart * k, i - fieldStart, "Year")) {
        columns.year = column;
        break;
      }
      ++column;
      fieldStart = i + 1;
    }
    return columns;
  }
  if (StartsWith<Units>(line, count, kListExportStart) && count > kListExportStart.size()) {
    for (std::size_t i = kListExportStart.size(); i < count; ++i) {
      const char16_t unit = Units::At(line + i * k);
      if (unit < u'0' || unit > u'9') {
        return std::nullopt;
      }
    }
    return HeaderColumns{false, 0, 0, 0};
  }
  return std::nullopt;
}

template <class Units>
CsvHeaderVerdict RecogniseUnits(const char* buffer, std::size_t dataStart, std::size_t filled,
                                bool atEnd) {
  constexpr std::size_t k = Units::kSize;
  const char* const data = buffer + dataStart;
  const std::size_t count = (filled - dataStart) / k;
  const std::size_t searched = std::min(count, kLongestHeader + 1);
  std::size_t lineEnd = 0;
  while (lineEnd < searched) {
    const char16_t unit = Units::At(data + lineEnd * k);
    if (unit == kCr || unit == kLf || unit == kCtrlZ) {
      break;
    }
    ++lineEnd;
  }
  const CsvHeaderVerdict plain{CsvHeaderVerdict::kPlainText};
  const CsvHeaderVerdict needMore{CsvHeaderVerdict::kNeedMore};
  if (lineEnd > kLongestHeader) {
    return plain;
  }
  if (lineEnd == count && !atEnd) {
    return MayStartHeader<Units>(data, count) ? needMore : plain;
  }
  // The header line ends with a row end, a Ctrl-Z or the end of the data; a lone CR is a plain
  // file's line end.
  std::size_t rowsStart = lineEnd;
  if (lineEnd < count) {
    const char16_t unit = Units::At(data + lineEnd * k);
    if (unit == kLf) {
      rowsStart = lineEnd + 1;
    } else if (unit == kCr) {
      if (lineEnd + 1 == count) {
        if (!atEnd) {
          return needMore;
        }
        rowsStart = count;
      } else if (Units::At(data + (lineEnd + 1) * k) == kLf) {
        rowsStart = lineEnd + 2;
      } else if (Units::At(data + (lineEnd + 1) * k) == kCtrlZ) {
        rowsStart = lineEnd + 1;  // a CR at the end of the data
      } else {
        return plain;
      }
    }
  }
  if (!HeaderOf<Units>(data, lineEnd)) {
    return plain;
  }
  return {CsvHeaderVerdict::kExport, dataStart + rowsStart * k};
}

}  // namespace

CsvUnits CsvUnitsOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf16LittleEndian:
      return CsvUnits::kUtf16LittleEndian;
    case TextEncoding::Utf16BigEndian:
      return CsvUnits::kUtf16BigEndian;
    default:
      return CsvUnits::kBytes;
  }
}

CsvHeaderVerdict WatchlistCsv::Recognise(const char* buffer, std::size_t dataStart,
                                         std::size_t filled, CsvUnits units, bool atEnd) {
  // The sites write their exports in UTF-8: a UTF-16 file is a plain one, which keeps the
  // program small.
  if (units != CsvUnits::kBytes) {
    return {CsvHeaderVerdict::kPlainText};
  }
  return RecogniseUnits<ByteUnits>(buffer, dataStart, filled, atEnd);
}

WatchlistCsv::Columns WatchlistCsv::ColumnsOf(const char* buffer, std::size_t dataStart,
                                              std::size_t rowsStart) {
  std::size_t end = rowsStart;
  // Back over the row end (LF, CR LF, a CR at the end of the data) or the Ctrl-Z.
  while (end > dataStart) {
    const char16_t unit = ByteUnits::At(buffer + end - 1);
    if (unit != kCr && unit != kLf) {
      break;
    }
    --end;
  }
  const std::optional<HeaderColumns> columns =
      HeaderOf<ByteUnits>(buffer + dataStart, end - dataStart);
  if (!columns) {
    return {};
  }
  return {columns->films, columns->name, columns->year, columns->fields};
}

WatchlistCsv::WatchlistCsv(const char* buffer, std::size_t dataStart, std::size_t rowsStart)
    : position_(rowsStart), out_(dataStart), rowStart_(rowsStart) {
  const Columns columns = ColumnsOf(buffer, dataStart, rowsStart);
  inFilms_ = columns.films;
  nameColumn_ = columns.name;
  yearColumn_ = columns.year;
  fieldCount_ = columns.fields;
}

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
  std::size_t nameColumn = nameColumn_;
  std::size_t yearColumn = yearColumn_;
  Span name = name_;
  Span year = year_;
  bool fieldBegan = false;  // a field began since the parse left the byte by byte way
  for (; end - p >= kBlock; p += kBlock) {
    const BlockMasks masks = MasksOf(buffer + p);
    if (masks.ctrlZ) {
      break;
    }
    const std::uint64_t quotes = masks.quotes;
    const std::uint64_t inside =
        PrefixXor(quotes) ^ (state == State::kQuoted ? ~std::uint64_t{0} : 0);
    const std::uint64_t ends = masks.separators & ~inside;
    if (quotes != 0) {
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
    // A quoted field is copied as if it held doubled quotes: between its quotes a quote can only
    // be one of a pair.
    for (std::uint64_t rest = ends; rest != 0; rest &= rest - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(rest));
      const std::size_t at = p + bit;
      const bool rowEnd = ((masks.lfs >> bit) & 1) != 0;
      if (field == nameColumn || field == yearColumn) {
        const bool quoted = buffer[begin] == '"';
        std::size_t contentEnd = at;
        if (quoted) {
          contentEnd = buffer[at - 1] == '"' ? at - 1 : at - 2;
        } else if (rowEnd && buffer[at - 1] == '\r') {
          contentEnd = at - 1;
        }
        (field == nameColumn ? name : year) = {begin + (quoted ? 1 : 0), contentEnd, quoted};
      }
      ++field;
      if (rowEnd) {
        if (inFilms_ && !malformed_) {
          if (field >= fieldCount_) {
            WriteTitle<ByteUnits>(buffer, sink, name, year);
          }
          rowStart_ = at + 1;
        } else {
          // A row about a list, which may announce the films' columns, or one that broke the
          // rules before these blocks: never a title.
          field_ = field;
          EndRow<ByteUnits>(buffer, buffer[at - 1] == '\r' ? at - 1 : at, at + 1, sink);
          nameColumn = nameColumn_;
          yearColumn = yearColumn_;
        }
        field = 0;
        name = {};
        year = {};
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
  name_ = name;
  year_ = year;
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

void WatchlistCsv::Finish(char* buffer, CsvTitleSink& sink) {
  return FinishUnits<ByteUnits>(buffer, sink);
}

template <class Units>
bool WatchlistCsv::ParseUnits(char* buffer, std::size_t end, CsvTitleSink& sink) {
  constexpr std::size_t k = Units::kSize;
  std::size_t p = position_;
  while (p < end) {
    switch (state_) {
      case State::kFieldStart:
        doubledQuotes_ = false;
        if (Units::At(buffer + p) == kQuote) {
          state_ = State::kQuoted;
          p += k;
          fieldStart_ = p;
          continue;
        }
        fieldStart_ = p;
        state_ = State::kUnquoted;
        [[fallthrough]];
      case State::kUnquoted: {
        p = static_cast<std::size_t>(Units::FindInUnquoted(buffer + p, buffer + end) - buffer);
        if (p == end) {
          continue;
        }
        const char16_t unit = Units::At(buffer + p);
        if (unit == kComma) {
          CloseField<Units>(fieldStart_, p);
          state_ = State::kFieldStart;
        } else if (unit == kLf) {
          const std::size_t contentEnd =
              p > fieldStart_ && Units::At(buffer + p - k) == kCr ? p - k : p;
          CloseField<Units>(fieldStart_, contentEnd);
          EndRow<Units>(buffer, contentEnd, p + k, sink);
        } else if (unit == kQuote) {
          malformed_ = true;  // a quote may only open a field
        } else {
          position_ = p;
          return true;
        }
        p += k;
        continue;
      }
      case State::kQuoted: {
        p = static_cast<std::size_t>(Units::FindInQuoted(buffer + p, buffer + end) - buffer);
        if (p == end) {
          continue;
        }
        if (Units::At(buffer + p) == kCtrlZ) {
          position_ = p;
          return true;
        }
        state_ = State::kQuoteInQuoted;
        p += k;
        continue;
      }
      case State::kQuoteInQuoted:
        if (Units::At(buffer + p) == kQuote) {
          doubledQuotes_ = true;
          state_ = State::kQuoted;
          p += k;
          continue;
        }
        CloseField<Units>(fieldStart_, p - k);
        state_ = State::kAfterQuote;
        continue;
      case State::kAfterQuote: {
        const char16_t unit = Units::At(buffer + p);
        if (unit == kComma) {
          state_ = State::kFieldStart;
        } else if (unit == kLf) {
          EndRow<Units>(buffer, p, p + k, sink);
        } else if (unit == kCr) {
          state_ = State::kAfterQuoteCr;
        } else if (unit == kCtrlZ) {
          position_ = p;
          return true;
        } else {
          // Whatever follows is parsed as if unquoted, only to find where the row ends.
          malformed_ = true;
          state_ = State::kUnquoted;
          continue;
        }
        p += k;
        continue;
      }
      case State::kAfterQuoteCr:
        if (Units::At(buffer + p) == kLf) {
          EndRow<Units>(buffer, p - k, p + k, sink);
          p += k;
          continue;
        }
        if (Units::At(buffer + p) == kCtrlZ) {
          position_ = p;  // a CR at the end of the data
          return true;
        }
        malformed_ = true;
        state_ = State::kUnquoted;
        continue;
    }
  }
  position_ = p;
  return false;
}

template <class Units>
void WatchlistCsv::FinishUnits(char* buffer, CsvTitleSink& sink) {
  constexpr std::size_t k = Units::kSize;
  const std::size_t p = position_;
  switch (state_) {
    case State::kFieldStart:
      if (field_ == 0 && p == rowStart_) {
        return;  // the last row ended with its row end
      }
      CloseField<Units>(p, p);
      return EndRow<Units>(buffer, p, p, sink);
    case State::kUnquoted: {
      // A CR at the very end of the data is the last row's end, cut short.
      const std::size_t contentEnd =
          p > fieldStart_ && Units::At(buffer + p - k) == kCr ? p - k : p;
      CloseField<Units>(fieldStart_, contentEnd);
      return EndRow<Units>(buffer, contentEnd, p, sink);
    }
    case State::kQuoted:
      malformed_ = true;  // an unclosed quote
      return EndRow<Units>(buffer, p, p, sink);
    case State::kQuoteInQuoted:
      CloseField<Units>(fieldStart_, p - k);
      return EndRow<Units>(buffer, p, p, sink);
    case State::kAfterQuote:
      return EndRow<Units>(buffer, p, p, sink);
    case State::kAfterQuoteCr:
      return EndRow<Units>(buffer, p - k, p, sink);
  }
}

template <class Units>
void WatchlistCsv::CloseField(std::size_t start, std::size_t end) {
  if (field_ == nameColumn_) {
    name_ = {start, end, doubledQuotes_};
  } else if (field_ == yearColumn_) {
    year_ = {start, end, doubledQuotes_};
  }
  ++field_;
}

template <class Units>
void WatchlistCsv::EndRow(char* buffer, std::size_t contentEnd, std::size_t next,
                          CsvTitleSink& sink) {
  if (!inFilms_) {
    if (!malformed_ && Spells<Units>(buffer + rowStart_, (contentEnd - rowStart_) / Units::kSize,
                                     kListFilmsHeader)) {
      inFilms_ = true;
      nameColumn_ = 1;
      yearColumn_ = 2;
      fieldCount_ = 5;
    }
  } else if (!malformed_ && field_ >= fieldCount_) {
    WriteTitle<Units>(buffer, sink, name_, year_);
  }
  state_ = State::kFieldStart;
  rowStart_ = next;
  field_ = 0;
  malformed_ = false;
  name_ = {};
  year_ = {};
}

template <class Units>
void WatchlistCsv::WriteTitle(char* buffer, CsvTitleSink& sink, const Span& name,
                              const Span& year) {
  constexpr std::size_t k = Units::kSize;
  // The doubled quotes are found with memchr: exports are read from one-byte units only.
  static_assert(k == 1);
  sink.BeginTitle(out_);
  // Every byte is written at or before the one it comes from, which is read first.
  std::size_t out = out_;
  const auto copy = [&](const Span& field) {
    if (!field.doubledQuotes) {
      CopyBack(buffer, out, field.start, field.end - field.start, end_);
      out += field.end - field.start;
      return;
    }
    // Runs up to and including a quote, whose double is then left out.
    std::size_t at = field.start;
    while (at < field.end) {
      const auto* quote = static_cast<const char*>(std::memchr(buffer + at, '"', field.end - at));
      const std::size_t runEnd =
          quote == nullptr ? field.end : static_cast<std::size_t>(quote - buffer) + k;
      std::memmove(buffer + out, buffer + at, runEnd - at);
      out += runEnd - at;
      at = quote == nullptr ? field.end : runEnd + k;
    }
  };
  const auto put = [&](char16_t character) {
    Units::Put(buffer + out, character);
    out += k;
  };
  copy(name);
  if (year.end > year.start) {
    put(u' ');
    put(u'(');
    copy(year);
    put(u')');
  }
  put(kCr);  // the title list's line end
  out_ = out;
}

}  // namespace zapotine
