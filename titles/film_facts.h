// What an export says of each film beside its title: its runtime, year, genres and type, read
// from the columns named in its header (titles/watchlist_csv_headers.cpp) in the same pass as the
// titles. A plain list says only the years its titles end with: YearAtTitleEnd().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "titles/memory_block.h"
#include "titles/text_encoding.h"

namespace zapotine {

// The years a film may have: the first films to the end of the century. Decades count from the
// first one, the 1870s.
inline constexpr int kFirstYear = 1870;
inline constexpr int kLastYear = 2099;
inline constexpr int kDecades = (kLastYear - kFirstYear + 1) / 10;
inline int DecadeOf(int year) {
  return (year - kFirstYear) / 10;
}

// A runtime of this many minutes or more is kept as this many: longer than every duration "Ce
// soir" offers (titles/film_choice.h), no choice tells them apart.
inline constexpr unsigned kLongestMinutes = 255;

// Eight bytes a film, its IMDb identifier included: with its title's offset, an export costs 16
// bytes a film beyond its file. Each fact is as narrow as what reads it can tell apart.
struct FilmFacts {
  // Whole minutes, 0 when the file says none; kLongestMinutes for that many or more.
  std::uint64_t minutes : 8 = 0;
  // The year less kFirstYear - 1 (1 for 1870, 230 for 2099), 0 when the file says none: Year().
  std::uint64_t yearSince : 8 = 0;
  // A type that is no film ("TV Series", "Short", ...); a film without a type is a film.
  std::uint64_t notFilm : 1 = 0;
  // Which of the list's sets of genres (ListFacts::GenresOf()); 0 is the empty set.
  std::uint64_t genreSet : 15 = 0;
  // The number of its IMDb identifier (ImdbIdOf()), 0 when it has none. IMDb's numbers have
  // eight digits: one past 32 bits counts as none, and the film is matched by its name.
  std::uint64_t imdbId : 32 = 0;

  int Year() const { return yearSince == 0 ? 0 : kFirstYear - 1 + static_cast<int>(yearSince); }
};
static_assert(sizeof(FilmFacts) == 8);

// The year a title ends with, " (YYYY)", or 0: the one reading of a title's year, for "Ce soir"
// and "À deux" alike.
int YearAtTitleEnd(std::u16string_view title);
// The same of a plain list's title, in its own encoding.
int YearAtTitleEnd(std::string_view titleBytes, TextEncoding encoding);

// The number of an IMDb identifier, as IMDb's "Const" column holds it: "tt" followed by digits
// (at most 18), nothing else. 0 for any other text.
std::uint64_t ImdbIdOf(std::string_view text);

// A genre's name made into what tells it apart: ASCII letters in lower case, spaces, "-" and "_"
// left out ("Sci-Fi" and "sci_fi" are one genre).
std::string GenreKey(std::string_view name);

// The raw fields of a film row that hold its facts, as the file writes them (doubled quotes made
// single): empty for a column the export lacks.
struct FilmFields {
  std::string_view minutes;
  std::string_view year;
  std::string_view genres;
  std::string_view kind;
  std::string_view id;
};

// The facts of an export's films, in file order, and the genres they name.
class ListFacts {
 public:
  // Past this many genres, the others are not told apart: a film of one of them has none.
  static constexpr std::size_t kMaxGenres = 64;
  // Past this many sets of genres (beside the empty one), a film of another set has none: a
  // real list names a few thousand at most (IMDb gives a title up to three of its 28 genres).
  static constexpr std::size_t kMaxGenreSets = (std::size_t{1} << 15) - 1;

  struct Genre {
    std::string key;       // GenreKey() of its name
    std::string spelling;  // as the file first writes it, in the file's encoding
  };

  std::size_t Count() const { return count_; }
  const FilmFacts& operator[](std::size_t film) const { return Films()[film]; }
  // Bit i set for Genres()[i].
  std::uint64_t GenresOf(const FilmFacts& film) const { return sets_[film.genreSet]; }
  const std::vector<Genre>& Genres() const { return genres_; }

  // The film's IMDb identifier (as ImdbIdOf() reads it), 0 when it has none.
  std::uint64_t ImdbId(std::size_t film) const { return film < count_ ? Films()[film].imdbId : 0; }

  // What some film of the list says: a runtime, a year, a type.
  bool SaysMinutes() const { return saysMinutes_; }
  bool SaysYears() const { return saysYears_; }
  bool SaysKinds() const { return saysKinds_; }

  // Room for about `films` films at once, where growing would copy them.
  void Reserve(std::size_t films);
  // Reads a film's fields and keeps its facts. Throws std::bad_alloc, keeping the films before.
  void Add(const FilmFields& fields);
  // As many films as the list has titles: a film whose facts could not be kept says nothing.
  void Resize(std::size_t films);

 private:
  std::uint32_t GenreSetOf(std::string_view genres);
  std::uint32_t SetOfMask(std::uint64_t mask);
  std::uint64_t GenreMaskOf(std::string_view genres);

  // What a field made, found by the field's own bytes: an open table of a power of two slots,
  // each the field's ends and where its bytes are kept, for a few steps a film. A field of 16
  // bytes or less is told apart by its ends alone, read in two words, one of up to 40 (a genres
  // field of three names) by three more words between them: no call to compare either.
  class FieldTable {
   public:
    struct Key {
      std::uint64_t first = 0;  // the first eight bytes, or fewer
      std::uint64_t last = 0;   // the last eight bytes, or fewer
      std::uint64_t hash = 0;
    };
    static Key KeyOf(std::string_view field);
    // What the field made when it was kept, or nullptr.
    const std::uint32_t* Find(std::string_view field, const Key& key) const;
    // Keeps what `field` made, unless it is too long for its length to be kept or the table
    // already holds `most` fields.
    void Keep(std::string_view field, const Key& key, std::uint32_t made, std::size_t most);

   private:
    static bool SameMiddle(const char* kept, std::string_view field);
    struct Slot {
      std::uint64_t first = 0;
      std::uint64_t last = 0;
      std::uint32_t made = 0;
      std::uint32_t length = 0;
      std::size_t bytes = SIZE_MAX;  // in bytes_; SIZE_MAX for an empty slot
    };
    std::vector<Slot> slots_;
    std::string bytes_;
    std::size_t kept_ = 0;
  };
  std::uint32_t KindOf(std::string_view kind);

  FilmFacts* Films() const { return reinterpret_cast<FilmFacts*>(films_.get()); }
  void Grow(std::size_t films);

  // In one block like the file's bytes, large ones of huge pages: faulting fresh memory in a
  // small page at a time costs more than reading the facts on some machines.
  MemoryBlock films_;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
  std::vector<Genre> genres_;
  // Every set of genres a film names, the empty one first.
  std::vector<std::uint64_t> sets_{0};
  // The set each genres field names.
  FieldTable genreFields_;
  // Each set's index by its mask, in an open table of a power of two slots (0: empty, else the
  // index plus one): a set is looked for only when a field is new.
  std::vector<std::uint32_t> setSlots_;
  // What each type field says: whether it names a type, and one that is no film.
  FieldTable kindFields_;
  bool saysMinutes_ = false;
  bool saysYears_ = false;
  bool saysKinds_ = false;
};

}  // namespace zapotine
