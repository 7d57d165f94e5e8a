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
using watchlist_csv::kCr;
using watchlist_csv::kCtrlZ;
using watchlist_csv::kLf;
using watchlist_csv::Spells;

namespace {

// A first line longer than this is no header: a plain file is never held up waiting for its end.
constexpr std::size_t kLongestHeader = 1024;

constexpr std::string_view kLetterboxdHeader = "Date,Name,Year,Letterboxd URI";
constexpr std::string_view kListExportStart = "Letterboxd list export v";
// The header of a list export's rows about the list itself, on its second line.
constexpr std::string_view kListInfoHeader = "Date,Name,Tags,URL,Description";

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
  // Quoted names are only known once the line is whole.
  if (count != 0 && Units::At(at) == watchlist_csv::kQuote) {
    return true;
  }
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

using Column = WatchlistCsv::Column;
using Columns = WatchlistCsv::Columns;

// IMDb's names of the columns the facts come from: the year's is only one after the title.
struct NamedColumn {
  std::string_view name;
  Column holds;
};
constexpr NamedColumn kImdbColumns[] = {
    {"Runtime (mins)", Column::kMinutes},
    {"Genres", Column::kGenres},
    {"Title Type", Column::kKind},
    {"Title type", Column::kKind},
    {"Const", Column::kId},
    {"const", Column::kId},
};

// The header line as its names read: IMDb wrote each name in quotes from 2012 to 2017
// ("position","const",...), which say nothing more. A line whose quotes do not pair up as whole
// fields is left as it is, and matches no header.
std::string Unquoted(std::string_view line) {
  if (line.empty() || line.front() != '"') {
    return std::string(line);
  }
  std::string names;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] != '"') {
      return std::string(line);
    }
    ++at;
    for (;;) {
      if (at == line.size()) {
        return std::string(line);
      }
      if (line[at] == '"') {
        if (at + 1 < line.size() && line[at + 1] == '"') {
          names.push_back('"');
          at += 2;
          continue;
        }
        ++at;
        break;
      }
      names.push_back(line[at++]);
    }
    if (at < line.size()) {
      if (line[at] != ',') {
        return std::string(line);
      }
      names.push_back(',');
      ++at;
      if (at == line.size()) {
        return std::string(line);
      }
    }
  }
  return names;
}

// A list export's films, from the row that announces them on.
constexpr Columns kListFilms{true, 5, {Column::kOther, Column::kName, Column::kYear}};

// The columns the header line `line` announces, or nothing for no header. An empty line is a
// list export's whose first line was lost: Recognise() looks at the line after it.
std::optional<Columns> HeaderOf(std::string_view quotedLine) {
  if (quotedLine.empty()) {
    return Columns{false, 0, {}};
  }
  const std::string line = Unquoted(quotedLine);
  const auto fieldCount = static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
  const std::string_view text = line;
  if (text == kLetterboxdHeader ||
      (text.starts_with(kLetterboxdHeader) && text[kLetterboxdHeader.size()] == ',')) {
    return Columns{true, fieldCount, {Column::kOther, Column::kName, Column::kYear}};
  }
  for (const ImdbHeader& imdb : kImdbHeaders) {
    if (!text.starts_with(imdb.start)) {
      continue;
    }
    Columns columns{true, fieldCount, {}};
    columns.holds[imdb.titleColumn] = Column::kName;
    // The year is the column named "Year" after the title: a title is always written before it.
    std::size_t column = 0;
    bool yearFound = false;
    for (std::size_t fieldStart = 0;
         fieldStart <= text.size() && column < WatchlistCsv::kKnownColumns; ++column) {
      const std::size_t comma = std::min(text.find(',', fieldStart), text.size());
      const std::string_view name = text.substr(fieldStart, comma - fieldStart);
      fieldStart = comma + 1;
      if (column > imdb.titleColumn && !yearFound && name == "Year") {
        columns.holds[column] = Column::kYear;
        yearFound = true;
        continue;
      }
      for (const NamedColumn& named : kImdbColumns) {
        if (name == named.name && columns.Of(named.holds) == SIZE_MAX &&
            columns.holds[column] == Column::kOther) {
          columns.holds[column] = named.holds;
        }
      }
    }
    return columns;
  }
  if (text.starts_with(kListExportStart) && text.size() > kListExportStart.size()) {
    for (std::size_t i = kListExportStart.size(); i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') {
        return std::nullopt;
      }
    }
    return Columns{false, 0, {}};
  }
  return std::nullopt;
}

// After an empty first line, a list export is known by its second, the header of the rows about
// the list: some of Letterboxd's list exports lack the line that names them.
template <class Units>
CsvHeaderVerdict ListInfoFollows(const char* data, std::size_t rowsStart, std::size_t count,
                                 bool atEnd) {
  constexpr std::size_t k = Units::kSize;
  const std::size_t length = kListInfoHeader.size();
  const std::size_t available = count - rowsStart;
  const CsvHeaderVerdict plain{CsvHeaderVerdict::kPlainText};
  if (rowsStart == 0 || !Spells<Units>(data + rowsStart * k, std::min(available, length),
                                       kListInfoHeader.substr(0, std::min(available, length)))) {
    return plain;
  }
  // The end of the data, or a Ctrl-Z that ends it there, ends the row as an LF would.
  const auto at = [&](std::size_t i) {
    const char16_t unit = i < available ? Units::At(data + (rowsStart + i) * k) : kLf;
    return unit == kCtrlZ ? kLf : unit;
  };
  // The header whole, then its row end (LF or CR LF) or the end of the data. Only a CR needs the
  // unit after it: after a Ctrl-Z nothing more may be read.
  if (!atEnd && (available <= length || (available == length + 1 && at(length) == kCr))) {
    return {CsvHeaderVerdict::kNeedMore};
  }
  if (available < length) {
    return plain;
  }
  const bool rowEnds = at(length) == kLf || (at(length) == kCr && at(length + 1) == kLf) ||
                       (at(length) == kCr && length + 1 == available);
  if (!rowEnds) {
    return plain;
  }
  return {CsvHeaderVerdict::kExport, rowsStart * k};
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
  if (lineEnd == 0) {
    CsvHeaderVerdict verdict = ListInfoFollows<Units>(data, rowsStart, count, atEnd);
    verdict.rowsStart += verdict.kind == CsvHeaderVerdict::kExport ? dataStart : 0;
    return verdict;
  }
  if (!HeaderOf(std::string_view(data, lineEnd))) {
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
  return HeaderOf(std::string_view(buffer + dataStart, end - dataStart)).value_or(Columns{});
}

std::size_t WatchlistCsv::Columns::Of(Column what) const {
  const auto found = std::find(holds.begin(), holds.end(), what);
  return found == holds.end() ? SIZE_MAX : static_cast<std::size_t>(found - holds.begin());
}

WatchlistCsv::WatchlistCsv(const char* buffer, std::size_t dataStart, std::size_t rowsStart)
    : position_(rowsStart), out_(dataStart), rowStart_(rowsStart) {
  columns_ = ColumnsOf(buffer, dataStart, rowsStart);
}

const WatchlistCsv::Columns& WatchlistCsv::ListFilmsColumns() {
  return kListFilms;
}

}  // namespace zapotine
