// "À deux": the films of one list that are also in another, found by their IMDb identifiers or
// by their names and years.
//
// Two films are the same when both have an IMDb identifier and the identifiers are equal; when
// either has none, when their names have the same key (titles/match_key.h), not an empty one,
// and, if both have a year, the years are equal or one apart (release dates differ between
// sites). Nothing else is guessed: "The Thing (1982)" and "The Thing (2011)" are two films, "Le
// Mépris" and "Contempt" two names.
#pragma once

#include <array>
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

// The film a title of a plain list names: a title that ends with " (YYYY)", YYYY from 1870 to
// 2099 (YearAtTitleEnd(), as "Ce soir" reads it), is the name before it and that year; any other
// is a name alone. An export's titles ("Name (Year)", as the reader writes them) read the same way.
// ImdbIdOf() (titles/film_facts.h) reads an identifier.
Film FilmOfTitle(std::u16string title);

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

// The films of a title list, each title read by FilmOfTitle, with the IMDb identifier an export's
// "Const" column gave it. The list must outlive it.
class TitleListFilms final : public FilmSource {
 public:
  explicit TitleListFilms(const TitleList& titles) : titles_(titles) {}
  std::int32_t FilmCount() const override { return titles_.TitleCount(); }
  Film FilmAt(std::int32_t index) const override;

 private:
  const TitleList& titles_;
};

// The films of a list made ready for "is this film among them?", in one pass over the list:
// their identifiers in one hash table, their names' keys in another, each key with the years its
// films have. It keeps no reference to the list it was made from. A question costs a key and a
// lookup or two; a key of more than two years keeps the others in a third table, (key, year), so
// that a name of many years costs three lookups more, never a walk through its years.
class FilmIndex {
 public:
  explicit FilmIndex(const FilmSource& films);

  // Whether some film of the index is the same film as `film`.
  bool Holds(const Film& film) const;

  // Whether the index holds a film the same as one of `key` (AppendMatchKey's), `year` and
  // `imdbId` (as in Film).
  bool HoldsKey(std::u16string_view key, std::int32_t year, std::uint64_t imdbId) const;

 private:
  // What the films that gave an entry have: some film, some film without an identifier (the only
  // ones a film with an identifier can be by its name).
  using Films = std::uint8_t;
  static constexpr Films kSomeFilm = 1;
  static constexpr Films kSomeFilmWithoutId = 2;

  // A key of the names' table and the years of its films: the films of any year, those of no
  // year, of the first two years met; of the others, whether there are any.
  struct KeyEntry {
    std::uint32_t hash = 0;  // the high half of the key's hash; 0 only for an empty slot
    std::uint32_t keyStart = 0;
    std::array<std::int16_t, 2> years{};  // 0: none yet
    Films anyYear = 0;
    Films noYear = 0;
    std::array<Films, 2> ofYears{};
    bool moreYears = false;
  };
  // A year of a key beyond its first two: the key's start in keys_, and the year, packed.
  struct YearEntry {
    std::uint64_t keyAndYear = 0;  // 0 only for an empty slot
    Films films = 0;
  };

  void Add(const Film& film, std::u16string_view key);
  KeyEntry& KeyEntryFor(std::u16string_view key, std::uint64_t hash);
  const KeyEntry* FindKey(std::u16string_view key, std::uint64_t hash) const;
  bool IsKeyAt(std::uint32_t keyStart, std::u16string_view key) const;
  void AddYear(KeyEntry& entry, std::int16_t year, Films films);
  Films FilmsOfYear(const KeyEntry& entry, std::int16_t year) const;
  void AddId(std::uint64_t imdbId);
  bool HoldsId(std::uint64_t imdbId) const;

  // The distinct keys, each followed by a 0 unit (no key holds one); entries point into it.
  std::u16string keys_;
  // Open addressing, linear probing, a power of two of slots, at most half of them used.
  std::vector<KeyEntry> keyEntries_;
  std::size_t usedKeyEntries_ = 0;
  std::vector<YearEntry> yearEntries_;
  std::size_t usedYearEntries_ = 0;
  std::vector<std::uint64_t> ids_;  // 0: an empty slot
  std::size_t usedIds_ = 0;
};

// The entries of `films` that are the same film as one of `others`, in increasing order: one pass
// over the films, a key and a few lookups each.
std::vector<std::int32_t> FilmsInCommon(const FilmSource& films, const FilmIndex& others);

}  // namespace zapotine
