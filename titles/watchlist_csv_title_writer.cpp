// The titles written over the bytes of the rows they come from, "Name (Year)" followed by a CR:
// the name and the year moved back, their doubled quotes made single. The same title is also
// appended to a string for a record that "Vu !" looks at, where nothing may be written over.
#include <cstring>
#include <string>
#include <string_view>

#include "titles/watchlist_csv.h"
#include "titles/watchlist_csv_units.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zapotine {

using watchlist_csv::ByteUnits;
using watchlist_csv::kCr;

namespace {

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

}  // namespace

template <class Units>
void WatchlistCsv::EndFilm(char* buffer, CsvTitleSink& sink, const RowFields& fields) {
  if (facts_ != nullptr) {
    KeepFacts(buffer, fields);
  }
  WriteTitle<Units>(buffer, sink, fields[static_cast<std::size_t>(Column::kName)],
                    fields[static_cast<std::size_t>(Column::kYear)]);
}

// The columns the facts are read from.
constexpr WatchlistCsv::Column kFactColumns[] = {
    WatchlistCsv::Column::kMinutes, WatchlistCsv::Column::kYear, WatchlistCsv::Column::kGenres,
    WatchlistCsv::Column::kKind, WatchlistCsv::Column::kId};

// Before the title is written: it may cover these fields.
void WatchlistCsv::KeepFacts(const char* buffer, const RowFields& fields) {
  // The fields whose doubled quotes are made single, one after the other: room for them all is
  // made before the first, so that none moves. Most rows have none.
  std::string single;
  const auto text = [&](Column column) -> std::string_view {
    const Span& field = fields[static_cast<std::size_t>(column)];
    const std::string_view bytes(buffer + field.start, field.end - field.start);
    if (!field.doubledQuotes || bytes.find('"') == std::string_view::npos) {
      return bytes;
    }
    if (single.empty()) {
      std::size_t all = 0;
      for (const Column kept : kFactColumns) {
        all += fields[static_cast<std::size_t>(kept)].end -
               fields[static_cast<std::size_t>(kept)].start;
      }
      single.reserve(all);
    }
    const std::size_t start = single.size();
    AppendTitle(buffer, field, {}, single);
    return std::string_view(single).substr(start);
  };
  facts_->Add({text(Column::kMinutes), text(Column::kYear), text(Column::kGenres),
               text(Column::kKind), text(Column::kId)});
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

void WatchlistCsv::AppendTitle(const char* buffer, const Span& name, const Span& year,
                               std::string& title) {
  const auto append = [&](const Span& field) {
    const std::string_view bytes(buffer + field.start, field.end - field.start);
    if (!field.doubledQuotes) {
      title.append(bytes);
      return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      title.push_back(bytes[i]);
      if (bytes[i] == '"') {
        ++i;  // the quote that doubled it
      }
    }
  };
  append(name);
  if (year.end > year.start) {
    title.append(" (");
    append(year);
    title.push_back(')');
  }
}

// The film row both the block scanner and the byte by byte parse end.
template void WatchlistCsv::EndFilm<ByteUnits>(char* buffer, CsvTitleSink& sink,
                                               const RowFields& fields);

}  // namespace zapotine
