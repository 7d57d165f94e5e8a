/*
 * Checks which entries of one film list also occur in another. FilmsInCommon asks a FilmIndex,
 * built from the second list, about each film of the first, and returns entry numbers of the
 * first; SameFilm states the rule for a single pair and serves as the measure for both. Films come
 * from vectors through VectorFilms, or from parsed lists through TitleListFilms. Two identifiers
 * decide alone; otherwise the names must agree once simplified, and the years may differ by one or
 * be absent.
 */
#include <doctest/doctest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/films_in_common.h"
#include "fakes.h"
#include "titles/data_file.h"
#include "titles/stdio_data_files.h"

using namespace zapotine;
using namespace zapotine::testing;
using namespace std::literals;

namespace {

// Lets a test write its films directly, without the text of a list. It owns its copy, so the
// vector it was made from may change or go away.
class VectorFilms final : public FilmSource {
 public:
  explicit VectorFilms(std::vector<Film> films) : films_(std::move(films)) {}
  std::int32_t FilmCount() const override { return static_cast<std::int32_t>(films_.size()); }
  // The index is not checked here and must lie from 0 to FilmCount() - 1.
  Film FilmAt(std::int32_t index) const override { return films_[static_cast<std::size_t>(index)]; }

 private:
  std::vector<Film> films_;
};

// The entries of `films` that are the same film as one of `others`, one pair at a time.
std::vector<std::int32_t> PairByPair(const std::vector<Film>& films,
                                     const std::vector<Film>& others) {
  std::vector<std::int32_t> common;
  for (std::size_t at = 0; at < films.size(); ++at) {
    for (const Film& other : others) {
      if (SameFilm(films[at], other)) {
        common.push_back(static_cast<std::int32_t>(at));
        // One match is enough: a film is listed once however many of the others equal it. Since
        // entries are visited in order, the result is ascending and can be compared directly with
        // that of FilmsInCommon.
        break;
      }
    }
  }
  return common;
}

std::vector<std::int32_t> InCommon(const std::vector<Film>& films,
                                   const std::vector<Film>& others) {
  // Both sources are temporaries that last until the end of this statement, so they outlive the
  // comparison.
  return FilmsInCommon(VectorFilms(films), FilmIndex(VectorFilms(others)));
}

// Converts each UTF-16 unit by itself: é (U+00E9) becomes C3 A9, and the ligature U+FB01 becomes
// EF AC 81. Different texts stay different, so comparing the results is as strict as comparing the
// originals, and failures print readably.
std::string Utf8(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      out.push_back(static_cast<char>(0xC0 | unit >> 6));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | unit >> 12));
      out.push_back(static_cast<char>(0x80 | (unit >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
  return out;
}

TitleList ReadFile(const std::string& name) {
  // The macro has to be a string literal, since it is joined to "/" by the compiler.
  const std::string path = ZAPOTINE_TEST_FILES "/" + name;
  StdioDataFiles files;
  const auto file = files.Open(FileName(path.begin(), path.end()));
  // Ends the test before the pointer is used when the file cannot be opened.
  REQUIRE(file != nullptr);
  TitleList titles;
  ReadTitleList(*file, titles);
  return titles;
}

// Follows the order of `entries`, so a comparison with expected titles also checks the order of
// the result.
std::vector<std::string> TitlesAt(const TitleList& titles,
                                  const std::vector<std::int32_t>& entries) {
  std::vector<std::string> out;
  for (const std::int32_t entry : entries) {
    out.push_back(Utf8(titles.TitleText(entry)));
  }
  return out;
}

}  // namespace

TEST_CASE("a plain list's title: the name, and the year of a \" (YYYY)\" ending") {
  struct Row {
    std::u16string_view title;
    std::u16string_view name;
    std::int32_t year;
  };
  // Only the last year and the single space before it are taken off: two spaces leave one, and
  // "(1960) (1999)" leaves the first year in the name. Full-width digits are not digits here.
  // Where the ending does not qualify, the whole title is the name and the year is 0.
  const Row kRows[] = {
      {u"Le Mépris (1963)", u"Le Mépris", 1963},
      {u"Le Mépris", u"Le Mépris", 0},
      {u"Roundhay (1870)", u"Roundhay", 1870},
      {u"Plus tard (2099)", u"Plus tard", 2099},
      {u"Trop tôt (1869)", u"Trop tôt (1869)", 0},
      {u"Trop tard (2100)", u"Trop tard (2100)", 0},
      {u"2001 (1968)", u"2001", 1968},
      {u" (1999)", u"", 1999},
      {u"(1999)", u"(1999)", 0},
      {u"Sans espace(1999)", u"Sans espace(1999)", 0},
      {u"Deux espaces  (1999)", u"Deux espaces ", 1999},
      {u"Espace après (1999) ", u"Espace après (1999) ", 0},
      {u"Trois chiffres (999)", u"Trois chiffres (999)", 0},
      {u"Cinq chiffres (19999)", u"Cinq chiffres (19999)", 0},
      {u"Une lettre (19a9)", u"Une lettre (19a9)", 0},
      {u"Chiffres larges (１９９９)", u"Chiffres larges (１９９９)", 0},
      {u"Deux années (1960) (1999)", u"Deux années (1960)", 1999},
      {u"", u"", 0},
  };
  for (const Row& row : kRows) {
    INFO(Utf8(row.title));
    const Film film = FilmOfTitle(std::u16string(row.title));
    CHECK(Utf8(film.name) == Utf8(row.name));
    CHECK(film.year == row.year);
    // A plain title carries no identifier, and 0 says so.
    CHECK(film.imdbId == 0);
  }
}

TEST_CASE("an IMDb identifier: tt and digits") {
  struct Row {
    std::string_view text;
    std::uint64_t id;
  };
  // At most eighteen digits are accepted: eighteen nines pass and a 1 with eighteen zeros gives 0.
  // Spaces are refused here, whereas the reader of exports allows them around the field.
  const Row kRows[] = {
      {"tt0211915", 211915},
      {"tt10872600", 10872600},
      {"tt1", 1},
      {"tt999999999999999999", 999999999999999999},
      {"tt1000000000000000000", 0},
      {"tt", 0},
      {"TT0211915", 0},
      {"nm0000123", 0},
      {"tt0211915 ", 0},
      {" tt0211915", 0},
      {"tt02119x5", 0},
      {"tt-1", 0},
      {"", 0},
  };
  for (const Row& row : kRows) {
    INFO(std::string(row.text));
    CHECK(ImdbIdOf(row.text) == row.id);
  }
}

TEST_CASE("which films are the same: each pair by the rule, by an index and in both orders") {
  struct Row {
    Film a;
    Film b;
    bool same;
  };
  // A year of 0 fits any other, and 20000 and -5 are treated as no year. 2013 meets 2014 but not
  // 2015. An identifier on one side only changes nothing, so "Hamlet" of 1990 still meets 1991 and
  // misses 1996. Names lose case, accents, spaces and punctuation, but full-width letters do not
  // become ASCII ones, nor does Œ become two letters.
  const Row kRows[] = {
      {{u"Amélie"}, {u"amelie"}, true},
      {{u"Spider-Man: No Way Home"}, {u"Spider Man No Way Home"}, true},
      {{u"Se7en"}, {u"SE7EN"}, true},
      {{u"Se7en"}, {u"Seven"}, false},
      {{u"The Thing", 1982}, {u"The Thing", 2011}, false},
      {{u"The Thing", 1982}, {u"The Thing"}, true},
      {{u"The Thing"}, {u"The Thing"}, true},
      {{u"Le Mépris", 1963}, {u"Contempt", 1963}, false},
      {{u"The Wind Rises", 2013}, {u"The Wind Rises", 2014}, true},
      {{u"The Wind Rises", 2014}, {u"The Wind Rises", 2013}, true},
      {{u"The Wind Rises", 2013}, {u"The Wind Rises", 2015}, false},
      {{u"Année", 1}, {u"Année", 2}, true},
      {{u"Année", 9999}, {u"Année", 9998}, true},
      {{u"Année hors du temps", 20000}, {u"Année hors du temps", 1999}, true},
      {{u"Année négative", -5}, {u"Année négative", 1999}, true},
      // An identifier on both sides decides alone.
      {{u"Le Mépris", 1963, 57345}, {u"Contempt", 1963, 57345}, true},
      {{u"Hamlet", 1990, 99726}, {u"Hamlet", 1990, 116477}, false},
      {{u"", 0, 57345}, {u"", 0, 57345}, true},
      {{u"Hamlet", 1990, 99726}, {u"Hamlet", 1990}, true},
      {{u"Hamlet", 1990}, {u"Hamlet", 1991, 99726}, true},
      {{u"Hamlet", 1990, 99726}, {u"Hamlet", 1996}, false},
      // What the key makes equal, and what it keeps apart.
      {{u"Le Sacri\uFB01ce"}, {u"Le Sacrifice"}, true},
      {{u"Cœur fidèle"}, {u"Coeur fidele"}, false},
      {{u"Straße"}, {u"STRASSE"}, true},
      {{u"ＡＫＩＲＡ"}, {u"Ａｋｉｒａ"}, true},
      {{u"ＡＫＩＲＡ"}, {u"Akira"}, false},
      {{u"千と千尋の神隠し"}, {u"千と千尋の神隠し！"}, true},
      {{u"\uFA19"}, {u"\u795E"}, true},
      {{u"Ame\u0301lie"}, {u"Amélie"}, true},
      {{u"Rocky II"}, {u"Rocky Ⅱ"}, false},
      {{u"Alien³"}, {u"Alien 3"}, false},
      // A name without a letter or a digit names no film.
      {{u""}, {u""}, false},
      {{u"", 2001}, {u"", 2001}, false},
      {{u"!!!"}, {u"???"}, false},
      {{u"🎬"}, {u"🎬"}, false},
  };
  for (const Row& row : kRows) {
    INFO(Utf8(row.a.name) << " (" << row.a.year << ", tt" << row.a.imdbId << ") and "
                          << Utf8(row.b.name) << " (" << row.b.year << ", tt" << row.b.imdbId
                          << ")");
    // The rule has to be symmetric, and the index must agree with it whichever of the two films is
    // stored and whichever is asked for.
    CHECK(SameFilm(row.a, row.b) == row.same);
    CHECK(SameFilm(row.b, row.a) == row.same);
    CHECK(FilmIndex(VectorFilms({row.b})).Holds(row.a) == row.same);
    CHECK(FilmIndex(VectorFilms({row.a})).Holds(row.b) == row.same);
    // Among other films, and twice.
    const Film other{u"Autre film", 1999, 1};
    // `other` is in both lists, so entry 0 is found in any case. Entries 1 and 2 are the same film
    // twice, and both must be reported when it matches.
    CHECK(InCommon({other, row.a, row.a}, {row.b, other}) ==
          (row.same ? std::vector<std::int32_t>{0, 1, 2} : std::vector<std::int32_t>{0}));
  }
}

TEST_CASE("the films in common are those a film by film comparison finds") {
  // Names of few keys, so that films meet often: a name written several ways, two names that are
  // not one, names of no key.
  const std::u16string_view kNames[] = {
      u"Amélie", u"AMELIE!",   u"amelie",    u"Le Mépris",         u"Contempt", u"",
      u"!!!",    u"The Thing", u"the-thing", u"Ｔｈｅ Ｔｈｉｎｇ", u"Playtime", u"Play Time"};
  // Zero appears twice so that a quarter of the films, on average, have no year. The others lie
  // close together, which makes gaps of one and of two years common.
  const std::int32_t kYears[] = {0, 0, 1981, 1982, 1983, 1984, 2011, 2012};
  // A fixed start gives the same films on every run, so a failing round can be repeated.
  std::uint64_t state = 20270104;
  const auto next = [&](std::size_t bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Uses the upper bits, since the low bits of such a generator repeat after short periods. The
    // bound must not be zero.
    return static_cast<std::size_t>((state >> 33) % bound);
  };
  const auto randomFilms = [&](std::size_t count) {
    std::vector<Film> films;
    for (std::size_t at = 0; at < count; ++at) {
      // Values in braces are evaluated from left to right, so the name is drawn before the year
      // and the sequence does not depend on the compiler.
      Film film{std::u16string(kNames[next(std::size(kNames))]), kYears[next(std::size(kYears))]};
      // Identifiers from a few, so that both equal and different ones meet.
      if (next(3) == 0) {
        // Gives 1 to 6 and never 0, which would mean no identifier.
        film.imdbId = 1 + next(6);
      }
      films.push_back(film);
    }
    return films;
  };
  for (int round = 0; round < 60; ++round) {
    // Sizes run from 0 to 119, so empty lists can occur as well.
    const std::vector<Film> films = randomFilms(next(120));
    const std::vector<Film> others = randomFilms(next(120));
    INFO("round " << round << ": " << films.size() << " films against " << others.size());
    CHECK(InCommon(films, others) == PairByPair(films, others));
  }
}

TEST_CASE("one name in many years: each film finds only its own years") {
  std::vector<Film> others;
  // With four years between entries, three of every four years are within one of some entry: 1899
  // to 1901 meet 1900, while 1902 is two away from both 1900 and 1904.
  for (std::int32_t year = 1900; year < 2100; year += 4) {
    others.push_back({u"Hamlet", year});
  }
  std::vector<Film> films;
  // Starts before the first entry and ends after the last, so both ends of the run of years are
  // tried; 2097 is the last year to meet one, through 2096.
  for (std::int32_t year = 1890; year < 2110; ++year) {
    films.push_back({u"HAMLET", year});
  }
  CHECK(InCommon(films, others) == PairByPair(films, others));
  // The source is gone once the index is built, so the calls below depend on what the index holds
  // itself. The braces also keep this from being read as the declaration of a function.
  const FilmIndex index{VectorFilms(others)};
  CHECK(index.Holds({u"Hamlet", 1899}));
  CHECK(index.Holds({u"Hamlet", 1900}));
  CHECK(index.Holds({u"Hamlet", 1901}));
  CHECK_FALSE(index.Holds({u"Hamlet", 1902}));
  // The stored films have no identifier, so the 7 cannot decide and the year still rules the film
  // out.
  CHECK_FALSE(index.Holds({u"Hamlet", 1902, 7}));
  CHECK_FALSE(index.Holds({u"Hamlet", 1898}));
  // Without a year, any of the stored years will do.
  CHECK(index.Holds({u"Hamlet"}));
  CHECK_FALSE(index.Holds({u"Macbeth"}));
}

TEST_CASE("an empty list has nothing in common with any") {
  CHECK(InCommon({}, {{u"Alien"}}).empty());
  CHECK(InCommon({{u"Alien"}}, {}).empty());
  // An identifier finds nothing either when the index is empty.
  CHECK_FALSE(FilmIndex(VectorFilms({})).Holds({u"Alien", 1979, 78748}));
}

TEST_CASE("a plain list against an export: titles and their years as the reader gives them") {
  // Five entries, the last an empty line. "Alien" is there twice, "Brazil" has no year and so
  // meets 1985, and "Ran" is one year off the export's 1984.
  const std::string plain = "Alien (1979)\r\nAlien (1979)\r\nBrazil\r\nRan (1985)\r\n\r\n";
  const std::string watchlist =
      "Date,Name,Year,Letterboxd URI\n2024-01-15,ALIEN,1979,u\n2024-01-16,Brazil,1985,u\n"
      "2024-01-17,Ran,1984,u\n2024-01-18,,,u\n";
  TitleList plainTitles;
  MemoryDataFile plainFile(plain);
  ReadTitleList(plainFile, plainTitles);
  TitleList exportTitles;
  MemoryDataFile exportFile(watchlist);
  ReadTitleList(exportFile, exportTitles);
  const TitleListFilms plainFilms(plainTitles);
  const TitleListFilms exportFilms(exportTitles);
  // The empty line and the film without a name meet nothing.
  CHECK(FilmsInCommon(plainFilms, FilmIndex(exportFilms)) == std::vector<std::int32_t>{0, 1, 2, 3});
  // The numbers belong to the first list, so the two directions differ: four plain entries meet
  // three rows, because both copies of "Alien" meet the same one.
  CHECK(FilmsInCommon(exportFilms, FilmIndex(plainFilms)) == std::vector<std::int32_t>{0, 1, 2});
}

TEST_CASE("a Letterboxd watchlist and an IMDb watchlist: the films they have in common") {
  const TitleList letterboxd = ReadFile("letterboxd-watchlist.csv");
  const TitleList imdb = ReadFile("imdb-watchlist.csv");
  REQUIRE(letterboxd.TitleCount() == 14);
  REQUIRE(imdb.TitleCount() == 14);
  const TitleListFilms letterboxdFilms(letterboxd);
  const TitleListFilms imdbFilms(imdb);
  // This watchlist has no identifiers, so names and years decide. The titles shown are those of
  // the list on the left.
  CHECK(TitlesAt(letterboxd, FilmsInCommon(letterboxdFilms, FilmIndex(imdbFilms))) ==
        std::vector<std::string>{"Amélie (2001)", "Spider-Man: No Way Home (2021)", "Se7en (1995)",
                                 "Les Misérables (2012)", "La Haine (1995)",
                                 "Crouching Tiger, Hidden Dragon (2000)", "Parasite (2019)",
                                 "Playtime (1967)", "The Wind Rises (2013)"});
  // The same nine films in the other list's words: "Play Time" matches "Playtime" because spaces
  // do not count, and 2014 matches 2013 as one year apart.
  CHECK(TitlesAt(imdb, FilmsInCommon(imdbFilms, FilmIndex(letterboxdFilms))) ==
        std::vector<std::string>{"Amelie (2001)", "Spider-Man: No Way Home (2021)", "Se7en (1995)",
                                 "Les Misérables (2012)", "La haine (1995)",
                                 "Crouching Tiger, Hidden Dragon (2000)", "Parasite (2019)",
                                 "Play Time (1967)", "The Wind Rises (2014)"});
}

TEST_CASE("two IMDb exports: where both rows have an identifier, it alone decides") {
  const TitleList watchlist = ReadFile("imdb-watchlist.csv");
  const TitleList ratings = ReadFile("imdb-ratings.csv");
  // Takes the place of a list without identifiers in the last check: there "Se7en" matches by name
  // and year, while "Amélie" is not found, since the ratings call it by its long French title.
  const TitleList letterboxd = ReadFile("letterboxd-watchlist.csv");
  REQUIRE(ratings.TitleCount() == 6);
  const TitleListFilms watchlistFilms(watchlist);
  const TitleListFilms ratingsFilms(ratings);
  // "Contempt" is "Le Mépris" and "Amelie" is "Le Fabuleux Destin..." by their identifiers; the
  // two "Se7en (1995)" are two films by theirs.
  CHECK(TitlesAt(watchlist, FilmsInCommon(watchlistFilms, FilmIndex(ratingsFilms))) ==
        std::vector<std::string>{"Amelie (2001)", "Contempt (1963)", "Play Time (1967)",
                                 "Dune (1984)"});
  // Seen from the ratings, the same four films appear in that list's order and under its own
  // titles.
  CHECK(TitlesAt(ratings, FilmsInCommon(ratingsFilms, FilmIndex(watchlistFilms))) ==
        std::vector<std::string>{"Le Mépris (1963)", "Le Fabuleux Destin d'Amélie Poulain (2001)",
                                 "Playtime (1967)", "Dune (1985)"});
  // Against a list without identifiers, the names and years decide.
  CHECK(TitlesAt(letterboxd, FilmsInCommon(TitleListFilms(letterboxd), FilmIndex(ratingsFilms))) ==
        std::vector<std::string>{"The Thing (1982)", "Le Mépris (1963)", "Se7en (1995)",
                                 "Playtime (1967)"});
}
