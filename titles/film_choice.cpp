/*
 * Turns what a list says of its films into the options a menu can offer, then an option set into a
 * bitmap of kept films and a French caption. OfferOf() scans the films once and gathers decades
 * and genres as bit masks before unpacking them into sorted options. FittedTo() drops from a
 * choice what such an offer lacks, and FilmsKept() tests each title against what remains. Titles
 * with facts are judged by those facts, and titles without them only by the year that ends their
 * text. Nothing is kept between calls: the offer and the choice carry everything.
 */
#include "titles/film_choice.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "titles/film_facts.h"
#include "titles/text_encoding.h"

namespace zapotine {

namespace {

struct FrenchName {
  std::string_view key;
  std::u16string_view label;
};
// IMDb's genres, by GenreKey(), as a French reader names them.
constexpr std::array<FrenchName, 28> kFrenchGenres = {{
    {"action", u"Action"},
    {"adult", u"Adulte"},
    {"adventure", u"Aventure"},
    {"animation", u"Animation"},
    {"biography", u"Biographie"},
    {"comedy", u"Comédie"},
    {"crime", u"Policier"},
    {"documentary", u"Documentaire"},
    {"drama", u"Drame"},
    {"family", u"Famille"},
    {"fantasy", u"Fantastique"},
    {"filmnoir", u"Film noir"},
    {"gameshow", u"Jeu télévisé"},
    {"history", u"Histoire"},
    {"horror", u"Horreur"},
    {"music", u"Musique"},
    {"musical", u"Comédie musicale"},
    {"mystery", u"Mystère"},
    {"news", u"Actualités"},
    {"realitytv", u"Téléréalité"},
    {"romance", u"Romance"},
    {"scifi", u"Science-fiction"},
    {"short", u"Court métrage"},
    {"sport", u"Sport"},
    {"talkshow", u"Talk-show"},
    {"thriller", u"Thriller"},
    {"war", u"Guerre"},
    {"western", u"Western"},
}};

// Latin-1's letters with accents, from U+00C0, as their letter alone in lower case.
constexpr std::u16string_view kLatin1Folded =
    u"aaaaaaaceeeeiiiidnooooo\u00D7ouuuuyts"   // U+00C0 to U+00DF
    u"aaaaaaaceeeeiiiidnooooo\u00F7ouuuuyty";  // U+00E0 to U+00FF

// One unit in, one unit out, so a label can be folded in place. The œ ligature therefore sorts as
// a plain o, its second letter lost.
char16_t Folded(char16_t c) {
  if (c >= u'A' && c <= u'Z') {
    return static_cast<char16_t>(c - u'A' + u'a');
  }
  // The table has 64 entries, one for each unit of this range: É (U+00C9) reads index 9, an e.
  if (c >= 0xC0 && c <= 0xFF) {
    return kLatin1Folded[c - 0xC0];
  }
  if (c == u'œ' || c == u'Œ') {
    return u'o';
  }
  return c;
}

// French alphabetical order: accents and case ignored first, then kept to part the rest.
bool FrenchBefore(std::u16string_view a, std::u16string_view b) {
  const auto folded = [](std::u16string_view text) {
    std::u16string result(text);
    std::transform(result.begin(), result.end(), result.begin(), Folded);
    return result;
  };
  const std::u16string foldedA = folded(a);
  const std::u16string foldedB = folded(b);
  // Labels that differ only by case or accents fall back to comparing their raw units, so the
  // order stays strict and two labels tie only when identical.
  return foldedA != foldedB ? foldedA < foldedB : a < b;
}

// A genre outside the table keeps the file's own spelling, decoded, with its first letter raised
// to match the French labels.
std::u16string GenreLabel(const ListFacts::Genre& genre, TextEncoding encoding) {
  for (const FrenchName& name : kFrenchGenres) {
    if (name.key == genre.key) {
      return std::u16string(name.label);
    }
  }
  std::u16string label = DecodeText(genre.spelling, encoding);
  if (!label.empty()) {
    const char16_t first = label.front();
    // Lower and upper case lie 0x20 apart here: é (U+00E9) becomes É (U+00C9). The division sign
    // (U+00F7) is no letter, and ÿ (U+00FF) is left out because subtracting would give ß.
    if ((first >= u'a' && first <= u'z') || (first >= 0xE0 && first <= 0xFE && first != 0xF7)) {
      label.front() = static_cast<char16_t>(first - 0x20);
    }
  }
  return label;
}

std::u16string Number(std::int32_t count) {
  std::u16string digits;
  // Digits come out last first, so each goes in front: 120 gives 0, then 2, then 1. The test comes
  // after the insertion, so zero still yields one digit.
  for (auto rest = static_cast<std::uint32_t>(count);; rest /= 10) {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
    if (rest < 10) {
      return digits;
    }
  }
}

// Bit i of the list's genres for each genre chosen that it has.
std::uint64_t GenreMask(const ListFacts& facts, const std::vector<std::string>& keys) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < facts.Genres().size(); ++i) {
    if (std::find(keys.begin(), keys.end(), facts.Genres()[i].key) != keys.end()) {
      // The shift stays below 64 because a list keeps at most kMaxGenres genres. A chosen key the
      // list does not name adds no bit.
      mask |= std::uint64_t{1} << i;
    }
  }
  return mask;
}

}  // namespace

std::u16string DurationText(int maxMinutes) {
  const int hours = maxMinutes / 60;
  const int minutes = maxMinutes % 60;
  std::u16string text = Number(hours);
  text.append(u" h");
  if (minutes != 0) {
    text.append(u" ").append(Number(minutes));
  }
  text.append(u" ou moins");
  return text;
}

std::u16string DecadeText(int decade) {
  return u"Années " + Number(decade);
}

ChoiceOffer OfferOf(const TitleList& titles) {
  ChoiceOffer offer;
  // One bit a decade: the 23 decades from 1870 to 2099 fit in 32 bits.
  std::uint32_t decades = 0;
  const ListFacts* facts = titles.Facts();
  if (facts == nullptr) {
    for (std::int32_t i = 0; i < titles.TitleCount(); ++i) {
      const int year = YearAtTitleEnd(titles.TitleBytes(i), titles.Encoding());
      // A year of 0 means none and must not reach the shift, since DecadeOf(0) is negative.
      decades |= year != 0 ? std::uint32_t{1} << DecadeOf(year) : 0;
    }
  } else {
    offer.minutes = facts->SaysMinutes();
    offer.kinds = facts->SaysKinds();
    std::uint64_t genres = 0;
    for (std::size_t i = 0; i < facts->Count(); ++i) {
      const FilmFacts& film = (*facts)[i];
      decades |= film.Year() != 0 ? std::uint32_t{1} << DecadeOf(film.Year()) : 0;
      genres |= facts->GenresOf(film);
    }
    for (std::size_t i = 0; i < facts->Genres().size(); ++i) {
      // Only genres carried by some film are offered, even if the list has others on record.
      if ((genres >> i & 1) != 0) {
        offer.genres.push_back(
            {facts->Genres()[i].key, GenreLabel(facts->Genres()[i], titles.Encoding())});
      }
    }
    // At most 64 of them: sorted in place, a few lines of code in a program kept small.
    for (std::size_t i = 1; i < offer.genres.size(); ++i) {
      for (std::size_t j = i;
           j > 0 && FrenchBefore(offer.genres[j].label, offer.genres[j - 1].label); --j) {
        std::swap(offer.genres[j], offer.genres[j - 1]);
      }
    }
  }
  // Rising bits give the oldest decade first: bit 8 becomes 1870 + 80, or 1950.
  for (int decade = 0; decade < kDecades; ++decade) {
    if ((decades >> decade & 1) != 0) {
      offer.decades.push_back(kFirstYear + 10 * decade);
    }
  }
  return offer;
}

FilmChoice FittedTo(FilmChoice choice, const ChoiceOffer& offer) {
  if (!offer.minutes) {
    choice.maxMinutes = 0;
  }
  if (!offer.kinds) {
    choice.filmsOnly = false;
  }
  // A decade of 0 is never in the offer either, and simply stays 0.
  if (std::find(offer.decades.begin(), offer.decades.end(), choice.decade) == offer.decades.end()) {
    choice.decade = 0;
  }
  std::erase_if(choice.genres, [&](const std::string& key) {
    return std::none_of(offer.genres.begin(), offer.genres.end(),
                        [&](const ChoiceOffer::Genre& genre) { return genre.key == key; });
  });
  return choice;
}

KeptFilms FilmsKept(const TitleList& titles, const FilmChoice& choice) {
  KeptFilms kept;
  // With no choice, the count covers every title while the bits stay empty, so empty bits here
  // mean all films, not none.
  if (choice.IsEmpty()) {
    kept.count = titles.TitleCount();
    return kept;
  }
  const auto count = static_cast<std::size_t>(titles.TitleCount());
  // Rounded up to whole words: 65 titles take two.
  kept.bits.assign((count + 63) / 64, 0);
  const ListFacts* facts = titles.Facts();
  const std::uint64_t genres = facts != nullptr ? GenreMask(*facts, choice.genres) : 0;
  // -1 stands for every era, because 0 is a real decade, the 1870s.
  const int decade = choice.decade == 0 ? -1 : DecadeOf(choice.decade);
  const auto keeps = [&](std::size_t entry) {
    if (facts == nullptr) {
      // A plain list says only the years its titles end with.
      const int year =
          YearAtTitleEnd(titles.TitleBytes(static_cast<std::int32_t>(entry)), titles.Encoding());
      // A plain list cannot answer for a runtime, type or genre, so asking for one keeps nothing.
      // Otherwise a decade must have been chosen, as the choice is not empty.
      return choice.maxMinutes == 0 && !choice.filmsOnly && choice.genres.empty() && year != 0 &&
             DecadeOf(year) == decade;
    }
    // Facts are found by the title's own index, so they must hold an entry for each title.
    const FilmFacts& film = (*facts)[entry];
    // A film with no runtime fails any duration limit, and one with no year fails any decade, but
    // a film with no type passes as a film. Genres need one bit in common; if none of the chosen
    // keys is in the list, the mask is 0 and no film passes.
    return (choice.maxMinutes == 0 || (film.minutes != 0 && film.minutes <= choice.maxMinutes)) &&
           (decade < 0 || (film.Year() != 0 && DecadeOf(film.Year()) == decade)) &&
           (!choice.filmsOnly || film.notFilm == 0) &&
           (choice.genres.empty() || (facts->GenresOf(film) & genres) != 0);
  };
  for (std::size_t entry = 0; entry < count; ++entry) {
    if (keeps(entry)) {
      // Entry 70 sets bit 6 of word 1.
      kept.bits[entry / 64] |= std::uint64_t{1} << (entry % 64);
      ++kept.count;
    }
  }
  return kept;
}

std::u16string ChoiceSummary(const FilmChoice& choice, const ChoiceOffer& offer,
                             std::int32_t count) {
  return ChoiceWords(choice, offer) + FilmCountWords(count);
}

std::u16string FilmCountWords(std::int32_t count) {
  return u" : " + Number(count) + (count == 1 ? u" film" : u" films");
}

std::u16string ChoiceWords(const FilmChoice& choice, const ChoiceOffer& offer) {
  std::vector<std::u16string> parts;
  if (choice.maxMinutes != 0) {
    parts.push_back(DurationText(choice.maxMinutes));
  }
  if (choice.decade != 0) {
    parts.push_back(u"années " + Number(choice.decade));
  }
  if (choice.filmsOnly) {
    parts.emplace_back(u"films seulement");
  }
  std::u16string genres;
  // Walking the offer rather than the choice gives the genres in menu order, and leaves out a
  // chosen key that the offer lacks.
  for (const ChoiceOffer::Genre& genre : offer.genres) {
    if (std::find(choice.genres.begin(), choice.genres.end(), genre.key) != choice.genres.end()) {
      genres += (genres.empty() ? u"" : u" ou ") + genre.label;
    }
  }
  if (!genres.empty()) {
    parts.push_back(genres);
  }
  std::u16string summary;
  for (const std::u16string& part : parts) {
    summary += (summary.empty() ? u"" : u", ") + part;
  }
  return summary;
}

}  // namespace zapotine
