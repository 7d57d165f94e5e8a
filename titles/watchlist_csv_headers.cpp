// An export's header recognised from the first line of the data, and the columns of the film rows
// it announces. Each site's header is matched as the site writes it: any other first line makes a
// plain file, whatever its commas.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "titles/watchlist_csv.h"
#include "titles/watchlist_csv_units.h"

namespace zapotine {

using watchlist_csv::ByteUnits;
using watchlist_csv::kComma;
using watchlist_csv::kCr;
using watchlist_csv::kCtrlZ;
using watchlist_csv::kLf;
using watchlist_csv::Spells;

namespace {

constexpr std::size_t kNoColumn = SIZE_MAX;
// A first line longer than this is no header: a plain file is never held up waiting for its end.
constexpr std::size_t kLongestHeader = 1024;

constexpr std::string_view kLetterboxdHeader = "Date,Name,Year,Letterboxd URI";
constexpr std::string_view kListExportStart = "Letterboxd list export v";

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

}  // namespace zapotine
