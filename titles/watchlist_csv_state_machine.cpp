// The rows parsed one unit at a time, by a state machine over where a unit lies in its field: the
// way of the blocks that break the block scanner's rules (titles/watchlist_csv_blocks.cpp), of the
// bytes after its last whole block, and of the end of the data. "Vu !" finds an export's film
// records by the same machine (VisitRecords), so that it takes out exactly the rows the reader
// took titles from.
#include <cstddef>
#include <string_view>

#include "titles/watchlist_csv.h"
#include "titles/watchlist_csv_units.h"

namespace zapotine {

using watchlist_csv::ByteUnits;
using watchlist_csv::kComma;
using watchlist_csv::kCr;
using watchlist_csv::kCtrlZ;
using watchlist_csv::kLf;
using watchlist_csv::kQuote;
using watchlist_csv::Spells;

namespace {

// A list export's row that says its films follow, in these columns.
constexpr std::string_view kListFilmsHeader = "Position,Name,Year,URL,Description";

}  // namespace

template <class Units, class Char, class Sink>
bool WatchlistCsv::ParseUnits(Char* buffer, std::size_t end, Sink& sink) {
  constexpr std::size_t k = Units::kSize;
  std::size_t p = position_;
  while (p < end) {
    if constexpr (kMayStop<Sink>) {
      if (sink.stopped) {
        break;
      }
    }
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
  if constexpr (kMayStop<Sink>) {
    return sink.stopped;
  }
  return false;
}

void WatchlistCsv::Finish(char* buffer, CsvTitleSink& sink) {
  FinishRows(buffer, sink);
}

void WatchlistCsv::VisitRecords(const char* buffer, std::size_t dataStart, std::size_t rowsStart,
                                std::size_t end, CsvRecordSink& sink) {
  WatchlistCsv rows(buffer, dataStart, rowsStart);
  RecordSearch search{sink, {}, false};
  // Byte by byte: a search stops early as often as not, and the block scanner writes the titles.
  rows.ParseUnits<ByteUnits>(buffer, end, search);
  if (!search.stopped) {
    rows.FinishRows(buffer, search);
  }
}

template <class Char, class Sink>
void WatchlistCsv::FinishRows(Char* buffer, Sink& sink) {
  using Units = ByteUnits;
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
  if (field_ < kKnownColumns) {
    fields_[static_cast<std::size_t>(columns_.holds[field_])] = {start, end, doubledQuotes_};
  }
  ++field_;
}

template <class Units, class Char, class Sink>
void WatchlistCsv::EndRow(Char* buffer, std::size_t contentEnd, std::size_t next, Sink& sink) {
  if (!columns_.films) {
    if (!malformed_ && Spells<Units>(buffer + rowStart_, (contentEnd - rowStart_) / Units::kSize,
                                     kListFilmsHeader)) {
      columns_ = ListFilmsColumns();
    }
  } else if (!malformed_ && field_ >= columns_.fields) {
    FilmRow<Units>(buffer, contentEnd, next, sink);
  }
  state_ = State::kFieldStart;
  rowStart_ = next;
  field_ = 0;
  malformed_ = false;
  fields_ = {};
}

template <class Units>
void WatchlistCsv::FilmRow(char* buffer, std::size_t /*contentEnd*/, std::size_t /*next*/,
                           CsvTitleSink& sink) {
  EndFilm<Units>(buffer, sink, fields_);
}

template <class Units>
void WatchlistCsv::FilmRow(const char* buffer, std::size_t contentEnd, std::size_t next,
                           RecordSearch& search) {
  search.title.clear();
  AppendTitle(buffer, fields_[static_cast<std::size_t>(Column::kName)],
              fields_[static_cast<std::size_t>(Column::kYear)], search.title);
  const Span& genres = fields_[static_cast<std::size_t>(Column::kGenres)];
  search.stopped =
      !search.sink.Record({rowStart_, contentEnd, next, search.title,
                           std::string_view(buffer + genres.start, genres.end - genres.start)});
}

// The block scanner goes on with these where the rows leave its rules.
template bool WatchlistCsv::ParseUnits<ByteUnits>(char* buffer, std::size_t end,
                                                  CsvTitleSink& sink);
template void WatchlistCsv::EndRow<ByteUnits>(char* buffer, std::size_t contentEnd,
                                              std::size_t next, CsvTitleSink& sink);

}  // namespace zapotine
