// "Ce soir": the films that fit tonight, chosen by what the file says of them
// (titles/film_facts.h): a longest duration, an era, films only, some genres. The menu offers what
// the list says (OfferOf()), the choice keeps films (FilmsKept()), and the caption tells it
// (ChoiceSummary()).
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "titles/title_list.h"

namespace zapotine {

struct FilmChoice {
  int maxMinutes = 0;  // 90, 120 or 150; 0 for every duration
  int decade = 0;      // its first year (1950); 0 for every era
  bool filmsOnly = false;
  std::vector<std::string> genres;  // GenreKey()s: a film of any of them is kept
  bool IsEmpty() const { return maxMinutes == 0 && decade == 0 && !filmsOnly && genres.empty(); }
  friend bool operator==(const FilmChoice&, const FilmChoice&) = default;
};

// The durations offered, shortest first.
inline constexpr int kChoiceMinutes[] = {90, 120, 150};
// A film's runtime is kept exactly up to the longest duration and beyond.
static_assert(kChoiceMinutes[std::size(kChoiceMinutes) - 1] < static_cast<int>(kLongestMinutes));

// What a list lets one choose.
struct ChoiceOffer {
  struct Genre {
    std::string key;
    std::u16string label;  // IMDb's English names in French, any other as the file writes it
  };
  bool minutes = false;       // some film has a runtime
  bool kinds = false;         // some film has a type
  std::vector<int> decades;   // first years of the decades some film is of, oldest first
  std::vector<Genre> genres;  // in French alphabetical order, accents ignored
};
ChoiceOffer OfferOf(const TitleList& titles);

// The choice less what the list no longer offers: a genre or a decade it has no film of.
FilmChoice FittedTo(FilmChoice choice, const ChoiceOffer& offer);

// The entries a choice keeps: bit i of bits for entry i, `count` of them; no bits for no choice.
struct KeptFilms {
  std::vector<std::uint64_t> bits;
  std::int32_t count = 0;
};
// Throws std::bad_alloc.
KeptFilms FilmsKept(const TitleList& titles, const FilmChoice& choice);

// The choice as the caption tells it, in the menu's order, with how many films it keeps:
// "2 h ou moins, années 1970, Comédie ou Drame : 23 films". Requires a choice that is not empty.
std::u16string ChoiceSummary(const FilmChoice& choice, const ChoiceOffer& offer,
                             std::int32_t count);
// The same in two parts, for a caption that says more: the choice's words ("" for no choice), and
// the count's (" : 23 films", " : 1 film").
std::u16string ChoiceWords(const FilmChoice& choice, const ChoiceOffer& offer);
std::u16string FilmCountWords(std::int32_t count);

// The menu's texts of a duration and an era: "2 h 30 ou moins", "Années 1950".
std::u16string DurationText(int maxMinutes);
std::u16string DecadeText(int decade);

}  // namespace zapotine
