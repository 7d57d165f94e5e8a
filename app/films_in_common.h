// "À deux": the films of one list that are also in another, found by their IMDb identifiers or
// by their names and years.
//
// Two films are the same when both have an IMDb identifier and the identifiers are equal; when
// either has none, when their names have the same key (titles/match_key.h), not an empty one,
// and, if both have a year, the years are equal or one apart (release dates differ between
// sites). Nothing else is guessed: "The Thing (1982)" and "The Thing (2011)" are two films, "Le
// Mépris" and "Contempt" two names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "titles/title_list.h"

namespace zapotine {

// A film as it is matched.
struct Film {
  std::u16string name;
  // Its year, 0 when none is known; a value outside 1 to 9999 counts as none.
  std::int32_t year = 0;
  // The number of its IMDb identifier ("tt0211915" is 211915), 0 when it has none.
  std::uint64_t imdbId = 0;
};

// The earliest and latest years a plain list's title can end with.
inline constexpr std::int32_t kFirstTitleYear = 1870;
inline constexpr std::int32_t kLastTitleYear = 2099;

// The film a title of a plain list names: a title that ends with " (YYYY)", YYYY from 1870 to
// 2099, is the name before it and that year; any other is a name alone. An export's titles
// ("Name (Year)", as the reader writes them) read the same way.
Film FilmOfTitle(std::u16string title);

// The number of an IMDb identifier, as IMDb's "Const" column holds it: "tt" followed by digits
// (at most 18), nothing else. 0 for any other text.
std::uint64_t ImdbIdOf(std::string_view text);

// Whether `a` and `b` are the same film, by the rule above.
bool SameFilm(const Film& a, const Film& b);

// The films of a list, one an entry, in the list's order.
class FilmSource {
 public:
  virtual ~FilmSource() = default;
  virtual std::int32_t FilmCount() const = 0;
  // Requires 0 <= index < FilmCount().
  virtual Film FilmAt(std::int32_t index) const = 0;
};

// The films of a title list, each title read by FilmOfTitle. The list must outlive it.
class TitleListFilms final : public FilmSource {
 public:
  explicit TitleListFilms(const TitleList& titles) : titles_(titles) {}
  std::int32_t FilmCount() const override { return titles_.TitleCount(); }
  Film FilmAt(std::int32_t index) const override;

 private:
  const TitleList& titles_;
};

// The films of a list made ready for "is this film among them?", in one pass over the list:
// their identifiers in one hash table, their keys with each year in another. It keeps no
// reference to the list it was made from. Each question costs a key and at most five lookups,
// however many films share a name or a year.
class FilmIndex {
 public:
  explicit FilmIndex(const FilmSource& films);

  // Whether some film of the index is the same film as `film`.
  bool Holds(const Film& film) const;

  // Whether the index holds a film the same as one of `key` (AppendMatchKey's), `year` and
  // `imdbId` (as in Film).
  bool HoldsKey(std::u16string_view key, std::int32_t year, std::uint64_t imdbId) const;

 private:
  // An entry of the names' table: a key, and a year (kNoYear, a year, or kAnyYear: every film of
  // the key, whatever its year), with what the films that gave it have.
  struct Entry {
    std::uint32_t hash = 0;  // the high half of the entry's hash; 0 only for an empty slot
    std::uint32_t keyStart = 0;
    std::uint32_t keyLength = 0;
    std::int16_t year = 0;
    std::uint8_t films = 0;  // kSomeFilm | kSomeFilmWithoutId
  };
  static constexpr std::int16_t kNoYear = 0;
  static constexpr std::int16_t kAnyYear = -1;
  static constexpr std::uint8_t kSomeFilm = 1;
  static constexpr std::uint8_t kSomeFilmWithoutId = 2;

  void Add(const Film& film, std::u16string& key);
  void AddEntry(std::u16string_view key, std::uint64_t keyHash, std::int16_t year,
                std::uint8_t films, std::uint32_t& keyStart);
  void AddId(std::uint64_t imdbId);
  const Entry* Find(std::u16string_view key, std::uint64_t keyHash, std::int16_t year) const;
  bool HoldsId(std::uint64_t imdbId) const;

  // The distinct keys, one after the other; entries point into it.
  std::u16string keys_;
  // Open addressing, linear probing, a power of two of slots, at most half of them used.
  std::vector<Entry> entries_;
  std::size_t usedEntries_ = 0;
  std::vector<std::uint64_t> ids_;  // 0: an empty slot
  std::size_t usedIds_ = 0;
};

// The entries of `films` that are the same film as one of `others`, in increasing order: one pass
// over the films, a key and a few lookups each.
std::vector<std::int32_t> FilmsInCommon(const FilmSource& films, const FilmIndex& others);

}  // namespace zapotine
