// How a data file reads, worked out a byte (or a UTF-16 unit) at a time with nothing clever in the
// way: the reader's tests and its fuzz target compare the reader with it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "titles/text_encoding.h"
#include "titles/title_list.h"

namespace zapotine::testing {

// The fields of a film row its facts come from, doubled quotes made single; empty when the export
// has no such column.
struct ModelFilmFields {
  std::string minutes;
  std::string year;
  std::string genres;
  std::string kind;
  std::string id;
};

struct ModelList {
  TextEncoding encoding = TextEncoding::Windows1252;
  // Each title's bytes as the file holds them, without its line end.
  std::vector<std::string> titles;
  // LF when the data hold LFs and no CR, and are no export.
  LineEnds lineEnds = LineEnds::kCr;
  // Bytes up to the end of the Ctrl-Z that ends the data, or the file's size: a reader has no
  // reason to read further.
  std::size_t bytesNeeded = 0;
  // For an export, the fields each film's facts come from, one a title.
  std::vector<ModelFilmFields> films;
};

// Well-formed UTF-8, as the Unicode Standard's table 3-7 lists the byte sequences.
inline bool ModelIsUtf8(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = at(i);
    std::size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead <= 0x7F) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead == 0xE0) {
      length = 3, low = 0xA0;
    } else if (lead == 0xED) {
      length = 3, high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
      length = 3;
    } else if (lead == 0xF0) {
      length = 4, low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      length = 4;
    } else if (lead == 0xF4) {
      length = 4, high = 0x8F;
    } else {
      return false;
    }
    if (i + length > bytes.size()) {
      return false;
    }
    for (std::size_t n = 1; n < length; ++n) {
      const unsigned char byte = at(i + n);
      if (byte < (n == 1 ? low : 0x80) || byte > (n == 1 ? high : 0xBF)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// One character of the data and the bytes it takes; an odd last byte of UTF-16 is kModelBroken.
struct ModelCharacter {
  std::uint32_t code;
  std::string_view bytes;
};
inline constexpr std::uint32_t kModelBroken = 0xFFFFFFFF;

// The titles of a watchlist export, or nothing when the data is no export: the first line, up to
// its CR or LF, is a header and ends with LF, CR LF, the end of the data or a CR at the end; then
// RFC 4180 rows, one title a good film row.
inline std::optional<std::vector<std::string>> ModelExportTitles(
    std::vector<ModelCharacter> characters, std::size_t unit, bool bigEndian,
    std::vector<ModelFilmFields>* filmFields = nullptr) {
  if (!characters.empty() && characters.back().code == kModelBroken) {
    characters.pop_back();  // no CSV unit
  }
  const std::size_t n = characters.size();
  const auto code = [&](std::size_t i) { return characters[i].code; };
  // Characters as ASCII text; anything else as a byte no header holds.
  const auto ascii = [&](std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
      text.push_back(code(i) < 0x80 ? static_cast<char>(code(i)) : '\x7F');
    }
    return text;
  };
  std::size_t lineEnd = 0;
  while (lineEnd < n && code(lineEnd) != '\r' && code(lineEnd) != '\n') {
    ++lineEnd;
  }
  if (lineEnd > 1024) {
    return std::nullopt;
  }
  std::size_t r = lineEnd;
  if (lineEnd < n && code(lineEnd) == '\n') {
    r = lineEnd + 1;
  } else if (lineEnd < n) {
    if (lineEnd + 1 == n) {
      r = n;
    } else if (code(lineEnd + 1) == '\n') {
      r = lineEnd + 2;
    } else {
      return std::nullopt;
    }
  }
  std::string header = ascii(0, lineEnd);
  const auto split = [](const std::string& line) {
    std::vector<std::string> names(1);
    for (const char c : line) {
      if (c == ',') {
        names.emplace_back();
      } else {
        names.back().push_back(c);
      }
    }
    return names;
  };
  // IMDb's names in quotes, each field whole.
  if (header.starts_with('"')) {
    std::string unquoted;
    bool whole = true;
    std::size_t i = 0;
    while (whole && i < header.size()) {
      whole = header[i] == '"';
      for (++i; whole; ++i) {
        if (i == header.size()) {
          whole = false;
        } else if (header[i] == '"' && i + 1 < header.size() && header[i + 1] == '"') {
          unquoted.push_back('"');
          ++i;
        } else if (header[i] == '"') {
          ++i;
          break;
        } else {
          unquoted.push_back(header[i]);
        }
      }
      if (whole && i < header.size()) {
        whole = header[i] == ',' && i + 1 < header.size();
        unquoted.push_back(',');
        ++i;
      }
    }
    if (whole) {
      header = unquoted;
    }
  }
  const std::vector<std::string> columns = split(header);
  const std::string letterboxd = "Date,Name,Year,Letterboxd URI";
  // IMDb's headers, each with its title's column.
  const std::vector<std::pair<std::string, std::size_t>> imdbHeaders = {
      {"Position,Const,Created,Modified,Description,Title,", 5},
      {"Const,Your Rating,Date Rated,Title,", 3},
      {"position,const,created,modified,description,Title,Title type,Directors,You rated,IMDb "
       "Rating,Runtime (mins),Year,",
       5},
  };
  const auto imdb = std::find_if(imdbHeaders.begin(), imdbHeaders.end(), [&](const auto& start) {
    return header.starts_with(start.first);
  });
  const std::string list = "Letterboxd list export v";
  constexpr std::size_t kNone = SIZE_MAX;
  bool films = true;
  std::size_t nameColumn = 1, yearColumn = 2, fieldCount = columns.size();
  std::size_t minutesColumn = kNone, genresColumn = kNone, kindColumn = kNone, idColumn = kNone;
  if (lineEnd == 0) {
    // A list export without its first line: known by its second.
    const std::string info = "Date,Name,Tags,URL,Description";
    std::size_t end = r;
    while (end < n && code(end) != '\r' && code(end) != '\n') {
      ++end;
    }
    const bool ends = end == n || code(end) == '\n' ||
                      (code(end) == '\r' && (end + 1 == n || code(end + 1) == '\n'));
    if (r == 0 || ascii(r, end) != info || !ends) {
      return std::nullopt;
    }
    films = false;
  } else if (header == letterboxd || header.starts_with(letterboxd + ",")) {
  } else if (imdb != imdbHeaders.end()) {
    nameColumn = imdb->second;
    yearColumn = kNone;
    for (std::size_t c = nameColumn + 1; c < columns.size() && c < 32; ++c) {
      if (columns[c] == "Year") {
        yearColumn = c;
        break;
      }
    }
    for (std::size_t c = 0; c < columns.size() && c < 32; ++c) {
      if (c == yearColumn || c == nameColumn) {
        continue;
      }
      if (columns[c] == "Runtime (mins)" && minutesColumn == kNone) {
        minutesColumn = c;
      } else if (columns[c] == "Genres" && genresColumn == kNone) {
        genresColumn = c;
      } else if ((columns[c] == "Title Type" || columns[c] == "Title type") &&
                 kindColumn == kNone) {
        kindColumn = c;
      } else if ((columns[c] == "Const" || columns[c] == "const") && idColumn == kNone) {
        idColumn = c;
      }
    }
  } else if (header.starts_with(list) && header.size() > list.size() &&
             std::all_of(header.begin() + static_cast<std::ptrdiff_t>(list.size()), header.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
    films = false;
  } else {
    return std::nullopt;
  }

  const auto encoded = [&](char c) {
    std::string bytes(unit, '\0');
    bytes[unit == 2 && !bigEndian ? 0 : unit - 1] = c;
    return bytes;
  };
  std::vector<std::string> titles;
  while (r < n) {
    const std::size_t rowStart = r;
    std::size_t contentEnd = n;
    bool bad = false;
    std::vector<std::string> fields;
    for (bool rowOpen = true; rowOpen;) {
      std::string field;
      bool unquoted = true;
      if (r < n && code(r) == '"') {
        unquoted = false;
        bool closed = false;
        for (++r; r < n; ++r) {
          if (code(r) == '"') {
            if (r + 1 < n && code(r + 1) == '"') {
              field += characters[r++].bytes;
              continue;
            }
            ++r;
            closed = true;
            break;
          }
          field += characters[r].bytes;
        }
        if (!closed) {
          bad = true;
          contentEnd = n;
          break;
        }
        fields.push_back(field);
        if (r == n) {
          contentEnd = n;
          break;
        }
        if (code(r) == ',') {
          ++r;
          continue;
        }
        if (code(r) == '\n' || (code(r) == '\r' && (r + 1 == n || code(r + 1) == '\n'))) {
          contentEnd = r;
          r += code(r) == '\n' || r + 1 == n ? std::size_t{1} : std::size_t{2};
          break;
        }
        bad = true;  // the rest as if unquoted, to find the row's end
        field.clear();
        fields.pop_back();
        unquoted = true;
      }
      if (unquoted) {
        bool lastIsCr = false;
        std::string crBytes;
        while (r < n && code(r) != ',' && code(r) != '\n') {
          bad = bad || code(r) == '"';
          lastIsCr = code(r) == '\r';
          field += characters[r].bytes;
          crBytes = characters[r].bytes;
          ++r;
        }
        if (r < n && code(r) == ',') {
          fields.push_back(field);
          ++r;
          continue;
        }
        contentEnd = r;
        if (lastIsCr) {
          field.resize(field.size() - crBytes.size());
          --contentEnd;
        }
        fields.push_back(field);
        r += r < n ? 1 : 0;
        rowOpen = false;
      }
    }
    if (!films) {
      films = !bad && ascii(rowStart, contentEnd) == "Position,Name,Year,URL,Description";
      if (films) {
        nameColumn = 1, yearColumn = 2, fieldCount = 5;
      }
      continue;
    }
    if (bad || fields.size() < fieldCount) {
      continue;
    }
    std::string title = fields[nameColumn];
    if (yearColumn != kNone && !fields[yearColumn].empty()) {
      title += encoded(' ') + encoded('(') + fields[yearColumn] + encoded(')');
    }
    titles.push_back(title);
    const auto field = [&](std::size_t c) { return c == kNone ? std::string() : fields[c]; };
    if (filmFields) {
      filmFields->push_back({field(minutesColumn), field(yearColumn), field(genresColumn),
                             field(kindColumn), field(idColumn)});
    }
  }
  if (titles.empty()) {
    titles.emplace_back();
    if (filmFields) {
      filmFields->emplace_back();
    }
  }
  return titles;
}

inline ModelList ModelRead(std::string_view file) {
  ModelList list;
  std::size_t unit = 1;
  bool bigEndian = false;
  std::size_t start = 0;
  bool marked = true;
  if (file.starts_with("\xEF\xBB\xBF")) {
    list.encoding = TextEncoding::Utf8;
    start = 3;
  } else if (file.starts_with("\xFF\xFE")) {
    list.encoding = TextEncoding::Utf16LittleEndian;
    unit = 2;
    start = 2;
  } else if (file.starts_with("\xFE\xFF")) {
    list.encoding = TextEncoding::Utf16BigEndian;
    unit = 2;
    bigEndian = true;
    start = 2;
  } else {
    marked = false;
  }

  // The characters up to the first Ctrl-Z, each with its bytes; an odd last byte of UTF-16 is a
  // character of its own (kBroken).
  constexpr std::uint32_t kBroken = kModelBroken;
  using Character = ModelCharacter;
  std::vector<Character> characters;
  list.bytesNeeded = file.size();
  for (std::size_t i = start; i < file.size(); i += unit) {
    Character c{kBroken, file.substr(i, unit)};
    if (unit == 1) {
      c.code = static_cast<unsigned char>(file[i]);
    } else if (i + 1 < file.size()) {
      const auto first = static_cast<unsigned char>(file[i]);
      const auto second = static_cast<unsigned char>(file[i + 1]);
      c.code = bigEndian ? first * 256u + second : second * 256u + first;
    }
    if (c.code == 0x1A) {
      list.bytesNeeded = i + unit;
      break;
    }
    characters.push_back(c);
  }

  if (!marked) {
    std::string data;
    for (const Character& c : characters) {
      data += c.bytes;
    }
    const bool nonAscii =
        std::any_of(data.begin(), data.end(), [](char byte) { return (byte & 0x80) != 0; });
    list.encoding = nonAscii && ModelIsUtf8(data) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  }

  // Exports are read in UTF-8 or Windows-1252 only.
  if (auto exported =
          unit == 1 ? ModelExportTitles(characters, unit, bigEndian, &list.films) : std::nullopt) {
    list.titles = std::move(*exported);
    return list;
  }
  // Data without a single CR end their lines with LF.
  const auto isCode = [](std::uint32_t code) {
    return [code](const Character& c) { return c.code == code; };
  };
  const bool lfLines = std::none_of(characters.begin(), characters.end(), isCode('\r'));
  if (lfLines && std::any_of(characters.begin(), characters.end(), isCode('\n'))) {
    list.lineEnds = LineEnds::kLf;
  }
  const std::uint32_t lineEnd = lfLines ? '\n' : '\r';
  list.titles.emplace_back();
  for (std::size_t k = 0; k < characters.size(); ++k) {
    if (characters[k].code != lineEnd) {
      list.titles.back() += characters[k].bytes;
      continue;
    }
    if (!lfLines && k + 1 < characters.size() && characters[k + 1].code == '\n') {
      ++k;
    }
    if (k + 1 < characters.size()) {
      list.titles.emplace_back();
    }
  }
  return list;
}

// A film's facts as the model reads them from its fields: a runtime and a year as whole numbers of
// digits (spaces around them ignored, years 1870 to 2099, runtimes 1 to 65534 else none, those of
// 255 or more as 255), genres as their keys (lower case, no spaces, "-" or "_"), and whether its
// type is no film.
struct ModelFacts {
  int minutes = 0;
  int year = 0;
  std::vector<std::string> genres;  // keys, sorted
  bool notFilm = false;
  // "tt" and 1 to 18 digits, spaces around them ignored; 0 for none and past 32 bits.
  std::uint64_t imdbId = 0;
  friend bool operator==(const ModelFacts&, const ModelFacts&) = default;
};

// The facts of every film, in order: only the first 64 genres of the file are told apart, and the
// first 32767 sets of them that films name: a film of another set has none.
inline std::vector<ModelFacts> ModelFactsOf(const std::vector<ModelFilmFields>& films) {
  const auto trimmed = [](std::string text) {
    while (!text.empty() && text.front() == ' ') {
      text.erase(text.begin());
    }
    while (!text.empty() && text.back() == ' ') {
      text.pop_back();
    }
    return text;
  };
  const auto number = [&](const std::string& field) -> long long {
    const std::string digits = trimmed(field);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return 0;
    }
    long long value = 0;  // held at a million: every number past it is too large alike
    for (const char c : digits) {
      value = std::min(1000000LL, value * 10 + (c - '0'));
    }
    return value;
  };
  const auto key = [](const std::string& name) {
    std::string k;
    for (const char c : name) {
      if (c != ' ' && c != '-' && c != '_') {
        k.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      }
    }
    return k;
  };
  const std::vector<std::string> notFilms = {
      "tvseries", "tvminiseries", "miniseries", "tvepisode",     "short",          "shortfilm",
      "tvshort",  "videogame",    "tvspecial",  "podcastseries", "podcastepisode", "musicvideo"};
  std::vector<std::string> known;
  std::set<std::vector<std::string>> sets;  // of genres that some film named
  std::vector<ModelFacts> facts;
  for (const ModelFilmFields& film : films) {
    ModelFacts f;
    const long long minutes = number(film.minutes);
    f.minutes = minutes >= 1 && minutes <= 65534 ? static_cast<int>(std::min(minutes, 255LL)) : 0;
    const long long year = number(film.year);
    f.year = year >= 1870 && year <= 2099 ? static_cast<int>(year) : 0;
    std::string name;
    for (std::size_t i = 0; i <= film.genres.size(); ++i) {
      if (i < film.genres.size() && film.genres[i] != ',') {
        name.push_back(film.genres[i]);
        continue;
      }
      const std::string k = key(name);
      name.clear();
      if (k.empty()) {
        continue;
      }
      if (std::find(known.begin(), known.end(), k) == known.end()) {
        if (known.size() == 64) {
          continue;
        }
        known.push_back(k);
      }
      if (std::find(f.genres.begin(), f.genres.end(), k) == f.genres.end()) {
        f.genres.push_back(k);
      }
    }
    std::sort(f.genres.begin(), f.genres.end());
    if (!f.genres.empty() && !sets.contains(f.genres)) {
      if (sets.size() == 32767) {
        f.genres.clear();
      } else {
        sets.insert(f.genres);
      }
    }
    const std::string kind = key(trimmed(film.kind));
    f.notFilm = std::find(notFilms.begin(), notFilms.end(), kind) != notFilms.end();
    const std::string id = trimmed(film.id);
    if (id.size() >= 3 && id.size() <= 20 && id.starts_with("tt") &&
        std::all_of(id.begin() + 2, id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const std::uint64_t value = std::stoull(id.substr(2));
      f.imdbId = value <= 0xFFFFFFFFu ? value : 0;
    }
    facts.push_back(f);
  }
  return facts;
}

// The list's facts in the model's terms; nothing for a list without any.
inline std::vector<ModelFacts> FactsOfList(const TitleList& titles) {
  std::vector<ModelFacts> result;
  const ListFacts* facts = titles.Facts();
  if (facts == nullptr) {
    return result;
  }
  for (std::size_t i = 0; i < facts->Count(); ++i) {
    const FilmFacts& film = (*facts)[i];
    ModelFacts f;
    f.minutes = static_cast<int>(film.minutes);
    f.year = film.Year();
    const std::uint64_t mask = facts->GenresOf(film);
    for (std::size_t g = 0; g < facts->Genres().size(); ++g) {
      if ((mask >> g & 1) != 0) {
        f.genres.push_back(facts->Genres()[g].key);
      }
    }
    std::sort(f.genres.begin(), f.genres.end());
    f.notFilm = film.notFilm != 0;
    f.imdbId = facts->ImdbId(i);
    result.push_back(f);
  }
  return result;
}

}  // namespace zapotine::testing
