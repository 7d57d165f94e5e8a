// The rows parsed one unit at a time, by a state machine over where a unit lies in its field: the
// way of the blocks that break the block scanner's rules (titles/watchlist_csv_blocks.cpp), of the
// bytes after its last whole block, and of the end of the data.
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

void WatchlistCsv::Finish(char* buffer, CsvTitleSink& sink) {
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

// The block scanner goes on with these where the rows leave its rules.
template bool WatchlistCsv::ParseUnits<ByteUnits>(char* buffer, std::size_t end,
                                                  CsvTitleSink& sink);
template void WatchlistCsv::EndRow<ByteUnits>(char* buffer, std::size_t contentEnd,
                                              std::size_t next, CsvTitleSink& sink);

}  // namespace zapotine
