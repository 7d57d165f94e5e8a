#include "titles/film_facts.h"

#include <algorithm>
#include <array>

#include "titles/utf16.h"

namespace zapotine {

namespace {

constexpr std::uint32_t kMaxMinutes = 0xFFFF;

// IMDb's types that are no film, as GenreKey() makes them.
constexpr std::array<std::string_view, 12> kNotFilms = {
    "tvseries", "tvminiseries", "miniseries", "tvepisode",     "short",          "shortfilm",
    "tvshort",  "videogame",    "tvspecial",  "podcastseries", "podcastepisode", "musicvideo"};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

// A whole number of decimal digits, spaces around it ignored; nothing but digits or it is none.
std::uint32_t NumberIn(std::string_view field, std::uint32_t largest) {
  field = Trimmed(field);
  if (field.empty()) {
    return 0;
  }
  std::uint32_t value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') {
      return 0;
    }
    value = std::min(largest + 1, value * 10 + static_cast<std::uint32_t>(c - '0'));
  }
  return value;
}

std::uint16_t YearIn(std::string_view field) {
  const std::uint32_t year = NumberIn(field, kLastYear);
  return year >= kFirstYear && year <= kLastYear ? static_cast<std::uint16_t>(year) : 0;
}

}  // namespace

int YearAtTitleEnd(std::u16string_view title) {
  constexpr std::size_t kLength = 7;  // " (YYYY)"
  if (title.size() < kLength) {
    return 0;
  }
  const std::u16string_view end = title.substr(title.size() - kLength);
  if (end[0] != u' ' || end[1] != u'(' || end[6] != u')') {
    return 0;
  }
  char digits[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const char16_t c = end[2 + i];
    if (c < u'0' || c > u'9') {
      return 0;
    }
    digits[i] = static_cast<char>(c);
  }
  return YearIn({digits, 4});
}

int YearAtTitleEnd(std::string_view bytes, TextEncoding encoding) {
  constexpr std::size_t kLength = 7;  // " (YYYY)"
  const std::size_t unit = UnitSize(encoding);
  if (bytes.size() < kLength * unit) {
    return 0;
  }
  // The last seven units, each read whole: a unit outside ASCII is no part of " (YYYY)".
  const std::string_view end = bytes.substr(bytes.size() - kLength * unit);
  char16_t units[kLength];
  for (std::size_t i = 0; i < kLength; ++i) {
    char16_t c = static_cast<unsigned char>(end[i * unit]);
    if (unit == 2) {
      const auto high = static_cast<unsigned char>(
          end[i * unit + (encoding == TextEncoding::Utf16BigEndian ? 0 : 1)]);
      const auto low = static_cast<unsigned char>(
          end[i * unit + (encoding == TextEncoding::Utf16BigEndian ? 1 : 0)]);
      c = static_cast<char16_t>(high << 8 | low);
    }
    units[i] = c > 0x7F ? u'\0' : c;
  }
  return YearAtTitleEnd({units, kLength});
}

std::uint64_t ImdbIdOf(std::string_view text) {
  constexpr std::size_t kMostDigits = 18;  // below 2^63: no overflow
  if (text.size() < 3 || text.size() > 2 + kMostDigits || !text.starts_with("tt")) {
    return 0;
  }
  std::uint64_t id = 0;
  for (const char digit : text.substr(2)) {
    if (digit < '0' || digit > '9') {
      return 0;
    }
    id = id * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return id;
}

std::string GenreKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (const char c : name) {
    if (c == ' ' || c == '-' || c == '_') {
      continue;
    }
    key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return key;
}

void ListFacts::Add(const FilmFields& fields) {
  FilmFacts film;
  // A runtime past what 16 bits hold is no runtime, as a year out of range is no year.
  const std::uint32_t minutes = NumberIn(fields.minutes, kMaxMinutes - 1);
  film.minutes = static_cast<std::uint16_t>(minutes < kMaxMinutes ? minutes : 0);
  film.year = YearIn(fields.year);
  film.genreSet = GenreSetOf(fields.genres) & 0x7FFFFFFFu;
  const std::string kind = GenreKey(Trimmed(fields.kind));
  film.notFilm = std::find(kNotFilms.begin(), kNotFilms.end(), kind) != kNotFilms.end() ? 1u : 0u;
  const std::uint64_t id = ImdbIdOf(Trimmed(fields.id));
  if (id != 0 || !ids_.empty()) {
    if (ids_.empty()) {
      // Room for as many films as the facts were made ready for: no copy as the list grows.
      ids_.reserve(std::max(films_.capacity(), films_.size() + 1));
    }
    ids_.resize(films_.size());
    ids_.push_back(id <= UINT32_MAX ? static_cast<std::uint32_t>(id) : 0);
  }
  try {
    films_.push_back(film);
  } catch (...) {
    ids_.resize(std::min(ids_.size(), films_.size()));
    throw;
  }
  saysMinutes_ = saysMinutes_ || film.minutes != 0;
  saysYears_ = saysYears_ || film.year != 0;
  saysKinds_ = saysKinds_ || !kind.empty();
}

std::uint32_t ListFacts::GenreSetOf(std::string_view genres) {
  if (Trimmed(genres).empty()) {
    return 0;
  }
  // Films name the same few sets again and again: most rows find theirs by its bytes at once.
  if (const auto known = setOfField_.find(genres); known != setOfField_.end()) {
    return known->second;
  }
  const std::uint64_t mask = GenreMaskOf(genres);
  auto [set, added] = setOfMask_.try_emplace(mask, static_cast<std::uint32_t>(sets_.size()));
  if (added) {
    try {
      sets_.push_back(mask);
    } catch (...) {
      setOfMask_.erase(set);
      throw;
    }
  }
  setOfField_.emplace(std::string(genres), set->second);
  return set->second;
}

std::uint64_t ListFacts::GenreMaskOf(std::string_view genres) {
  std::uint64_t mask = 0;
  while (!genres.empty()) {
    const std::size_t comma = std::min(genres.find(','), genres.size());
    const std::string_view name = Trimmed(genres.substr(0, comma));
    genres.remove_prefix(std::min(comma + 1, genres.size()));
    const std::string key = GenreKey(name);
    if (key.empty()) {
      continue;
    }
    const auto found = std::find_if(genres_.begin(), genres_.end(),
                                    [&](const Genre& genre) { return genre.key == key; });
    if (found != genres_.end()) {
      mask |= std::uint64_t{1} << (found - genres_.begin());
    } else if (genres_.size() < kMaxGenres) {
      mask |= std::uint64_t{1} << genres_.size();
      genres_.push_back({key, std::string(name)});
    }
  }
  return mask;
}

}  // namespace zapotine
