/*
 * Feeds small lists through ListOf and checks how a choice of runtime, decade, kind and genres
 * narrows them. FilmsKept turns a FilmChoice into one bit per entry and a count, while OfferOf
 * gathers what a list can be narrowed by, which ChoiceSummary and FittedTo then take. The last two
 * tests build such bits by hand and give them to TitleRounds through KeepOnly, so that drawing is
 * checked apart from filtering. KeepOnly comes before the draws it is to restrict, and a later
 * call changes the restriction within the same round.
 */
#include <doctest/doctest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fakes.h"
#include "titles/film_choice.h"
#include "titles/pick.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

// Rows under this header need fourteen fields in this order: the runtime is the ninth, the year
// the tenth, the genres the eleventh. An empty field stands for a fact the export does not give.
const std::string kImdb =
    "Const,Your Rating,Date Rated,Title,Original Title,URL,Title Type,IMDb Rating,Runtime "
    "(mins),Year,Genres,Num Votes,Release Date,Directors\n";

// Eight films: what each says decides which choices keep it.
const std::string kFilms = kImdb +
                           "t0,8,d,Court,,u,Movie,7,85,1972,\"Comedy, Drama\",1,,R\n"     // 0
                           "t1,8,d,Moyen,,u,Movie,7,90,1975,Drama,1,,R\n"                 // 1
                           "t2,8,d,Long,,u,Movie,7,140,1979,\"Crime, Thriller\",1,,R\n"   // 2
                           "t3,8,d,Fleuve,,u,Movie,7,200,1959,War,1,,R\n"                 // 3
                           "t4,8,d,Série,,u,TV Series,7,45,1971,Comedy,1,,R\n"            // 4
                           "t5,8,d,Sans durée,,u,Movie,7,,1970,commedia,1,,R\n"           // 5
                           "t6,8,d,Sans année,,u,,7,120,,\"Drama, Écran\",1,,R\n"         // 6
                           "t7,8,d,Documentaire,,u,Short,7,121,2021,Documentary,1,,R\n";  // 7

// Reads the bits back as ascending entry numbers: entry 70 would be bit 6 of word 1. Empty bits
// give an empty result here although they mean that the whole list is kept, so a test of that case
// must look at `bits` and `count` instead.
std::vector<int> Entries(const KeptFilms& kept, std::int32_t count) {
  std::vector<int> entries;
  for (int i = 0; i < count; ++i) {
    if (!kept.bits.empty() && (kept.bits[static_cast<std::size_t>(i) / 64] >> (i % 64) & 1) != 0) {
      entries.push_back(i);
    }
  }
  return entries;
}

}  // namespace

TEST_CASE("a choice keeps the films whose facts fit it, and none whose facts are missing") {
  const TitleList titles = ListOf(kFilms);
  REQUIRE(titles.TitleCount() == 8);
  struct Case {
    const char* name;
    // The values are, in order, the longest runtime in minutes, the first year of a decade, films
    // only, and genres of which one is enough. Zero, false and an empty set each leave that part
    // open.
    FilmChoice choice;
    std::vector<int> kept;
  };
  // The parts of a choice must all hold. With "all at once", t0 (85 minutes, 1972, comedy and
  // drama) and t1 (90, 1975, drama) pass; t4 is a series, t5 has no runtime, t6 has no year, and
  // t2, t3 and t7 fail on the runtime alone.
  const std::vector<Case> cases = {
      {"1 h 30 ou moins: 90 minutes kept, no runtime left out", {90, 0, false, {}}, {0, 1, 4}},
      {"2 h ou moins", {120, 0, false, {}}, {0, 1, 4, 6}},
      {"2 h 30 ou moins", {150, 0, false, {}}, {0, 1, 2, 4, 6, 7}},
      {"the 1970s: 1970 to 1979, no year left out", {0, 1970, false, {}}, {0, 1, 2, 4, 5}},
      {"the 1950s", {0, 1950, false, {}}, {3}},
      {"films only: a film without a type stays", {0, 0, true, {}}, {0, 1, 2, 3, 5, 6}},
      {"a genre", {0, 0, false, {"comedy"}}, {0, 4}},
      {"two genres: either", {0, 0, false, {"comedy", "war"}}, {0, 3, 4}},
      {"a genre only a localised export names", {0, 0, false, {"commedia"}}, {5}},
      {"all at once", {120, 1970, true, {"drama", "comedy"}}, {0, 1}},
      {"nothing fits", {90, 1950, false, {}}, {}},
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    CAPTURE(name);
    const KeptFilms kept = FilmsKept(titles, c.choice);
    CHECK(Entries(kept, titles.TitleCount()) == c.kept);
    // The count is a field of its own beside the bits, so it could disagree with them and is
    // checked separately.
    CHECK(kept.count == static_cast<std::int32_t>(c.kept.size()));
  }
  // No choice keeps every entry, with no bits to look at.
  const KeptFilms all = FilmsKept(titles, {});
  CHECK(all.bits.empty());
  CHECK(all.count == 8);
}

TEST_CASE("runtimes and years at the ends of what a film's facts hold choose as they read") {
  // The film facts keep 255 minutes and more as 255, and years from 1870 to 2099 only. Entry 4
  // therefore has a runtime but no year, and entry 5 has neither, 65535 being read as no runtime.
  const TitleList titles = ListOf(kImdb +
                                  "t0,8,d,A,,u,Movie,7,150,1870,,1,,R\n"      // 0
                                  "t1,8,d,B,,u,Movie,7,151,1879,,1,,R\n"      // 1
                                  "t2,8,d,C,,u,Movie,7,254,2099,,1,,R\n"      // 2
                                  "t3,8,d,D,,u,Movie,7,255,2090,,1,,R\n"      // 3
                                  "t4,8,d,E,,u,Movie,7,65534,1869,,1,,R\n"    // 4
                                  "t5,8,d,F,,u,Movie,7,65535,2100,,1,,R\n");  // 5
  REQUIRE(titles.TitleCount() == 6);
  // The limit is inclusive and exact to the minute: 150 stays and 151 goes. Entry 5 must not slip
  // in as a film of zero minutes.
  CHECK(Entries(FilmsKept(titles, {150, 0, false, {}}), 6) == std::vector<int>{0});
  CHECK(Entries(FilmsKept(titles, {90, 0, false, {}}), 6).empty());
  CHECK(Entries(FilmsKept(titles, {0, 1870, false, {}}), 6) == std::vector<int>{0, 1});
  CHECK(Entries(FilmsKept(titles, {0, 2090, false, {}}), 6) == std::vector<int>{2, 3});
  // The years 1869 and 2100 add no decade: 1860 and 2100 are not offered.
  CHECK(OfferOf(titles).decades == std::vector<int>{1870, 2090});
  CHECK(OfferOf(titles).minutes);
}

TEST_CASE("a plain list offers the decades its titles end with, and nothing else") {
  const TitleList titles =
      ListOf("Playtime (1967)\r\nAlien (1979)\r\nBrazil\r\nMon oncle (1958)\r\nX (1870)\r\n");
  const ChoiceOffer offer = OfferOf(titles);
  CHECK_FALSE(offer.minutes);
  CHECK_FALSE(offer.kinds);
  CHECK(offer.genres.empty());
  // Decades come in ascending order, each rounded down from its year, not in the order of the
  // lines: 1967, 1979, 1958 and 1870 give 1870, 1950, 1960, 1970.
  CHECK(offer.decades == std::vector<int>{1870, 1950, 1960, 1970});
  CHECK(Entries(FilmsKept(titles, {0, 1950, false, {}}), titles.TitleCount()) ==
        std::vector<int>{3});
  // The titles stay as they are.
  CHECK(titles.TitleText(0) == u"Playtime (1967)");
  const ChoiceOffer none = OfferOf(ListOf("Alien\r\nBrazil\r\n"));
  CHECK(none.decades.empty());
}

TEST_CASE("an export offers what its films say, genres in French alphabetical order") {
  const ChoiceOffer offer = OfferOf(ListOf(kFilms));
  CHECK(offer.minutes);
  CHECK(offer.kinds);
  CHECK(offer.decades == std::vector<int>{1950, 1970, 2020});
  std::vector<std::u16string> labels;
  for (const ChoiceOffer::Genre& genre : offer.genres) {
    labels.push_back(genre.label);
  }
  // The order follows the French labels, not the keys of the export: "crime" becomes Policier and
  // so comes after Guerre. Accents do not count as later letters; by plain character values
  // Comédie would follow Commedia, and Écran would come last. A genre with no French label, such
  // as "commedia", keeps its own word with a capital.
  CHECK(labels == std::vector<std::u16string>{u"Comédie", u"Commedia", u"Documentaire", u"Drame",
                                              u"Écran", u"Guerre", u"Policier", u"Thriller"});
  // A Letterboxd export: years only.
  const ChoiceOffer letterboxd = OfferOf(ListOf("Date,Name,Year,Letterboxd URI\nd,A,2001,u\n"));
  CHECK_FALSE(letterboxd.minutes);
  CHECK_FALSE(letterboxd.kinds);
  CHECK(letterboxd.genres.empty());
  CHECK(letterboxd.decades == std::vector<int>{2000});
}

TEST_CASE("the caption tells the choice in the menu's order") {
  const ChoiceOffer offer = OfferOf(ListOf(kFilms));
  struct Case {
    // The count is handed in and printed as given, so these numbers need not match what the choice
    // would keep in kFilms.
    FilmChoice choice;
    std::int32_t count;
    std::u16string text;
  };
  // Genres are named in the order of the offer's labels, whatever their order in the choice:
  // "war", "crime", "commedia" reads Commedia, Guerre, Policier. Only 1 takes the singular; 0
  // takes "films".
  const std::vector<Case> cases = {
      {{120, 1970, false, {"drama", "comedy"}},
       23,
       u"2 h ou moins, années 1970, Comédie ou Drame : 23 films"},
      {{90, 0, true, {}}, 1, u"1 h 30 ou moins, films seulement : 1 film"},
      {{150, 0, false, {}}, 0, u"2 h 30 ou moins : 0 films"},
      {{0, 1950, false, {}}, 1000000, u"années 1950 : 1000000 films"},
      {{0, 0, false, {"war", "crime", "commedia"}}, 2, u"Commedia ou Guerre ou Policier : 2 films"},
  };
  for (const Case& c : cases) {
    CHECK(ChoiceSummary(c.choice, offer, c.count) == c.text);
  }
  CHECK(DurationText(90) == u"1 h 30 ou moins");
  CHECK(DurationText(120) == u"2 h ou moins");
  // The menu's own text starts with a capital, while the caption writes "années" in lower case
  // even when the decade comes first.
  CHECK(DecadeText(1910) == u"Années 1910");
}

TEST_CASE("a choice loses what the list no longer offers") {
  const ChoiceOffer offer = OfferOf(ListOf(kFilms));
  // Only the genre that no film names is dropped; "drama" and the other parts stay. When the last
  // part goes, as with the 1980s below, the result equals an empty choice, which keeps the whole
  // list.
  CHECK(FittedTo({120, 1970, true, {"drama", "horror"}}, offer) ==
        FilmChoice{120, 1970, true, {"drama"}});
  CHECK(FittedTo({0, 1980, false, {}}, offer) == FilmChoice{});
  const ChoiceOffer plain = OfferOf(ListOf("A (1972)\r\nB\r\n"));
  // A plain list offers decades alone, so the runtime, the kind and the genres all fall away.
  CHECK(FittedTo({90, 1970, true, {"drama"}}, plain) == FilmChoice{0, 1970, false, {}});
}

TEST_CASE("draws within a choice: never a film left out, and a round is the films kept") {
  // The sizes try the edges of the 64-bit words: 64 fills one word exactly, and 513 needs a ninth
  // word for a single bit.
  for (const std::int32_t count : {1, 3, 64, 513, 1500, 5000}) {
    // Every third entry, and a few at the ends.
    std::vector<std::uint64_t> kept((static_cast<std::size_t>(count) + 63) / 64, 0);
    std::set<std::int32_t> expected;
    for (std::int32_t i = 0; i < count; ++i) {
      // Taking the last entry as well guarantees at least one kept film: with a count of 1, no
      // entry satisfies i % 3 == 1.
      if (i % 3 == 1 || i == count - 1) {
        kept[static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
        expected.insert(i);
      }
    }
    CAPTURE(count);
    TitleRounds rounds;
    rounds.KeepOnly(count, kept);
    CHECK(rounds.Remaining() == static_cast<std::int32_t>(expected.size()));
    std::uint32_t seed = 12345;
    std::int32_t last = -1;
    // Nothing is called between rounds: once Remaining() is 0, the next Draw opens a new round
    // within the same kept entries.
    for (int round = 0; round < 3; ++round) {
      std::set<std::int32_t> drawn;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        seed = seed * 2654435761u + 7;
        const std::int32_t entry = rounds.Draw(seed, count);
        CHECK(expected.count(entry) == 1);
        CHECK(drawn.insert(entry).second);
        // With a single kept film a repeat cannot be avoided, so the check needs two or more.
        if (i == 0 && round > 0 && expected.size() >= 2) {
          CHECK(entry != last);  // a new round does not begin with the title on screen
        }
        last = entry;
      }
      CHECK(drawn == expected);
      CHECK(rounds.Remaining() == 0);
    }
  }
}

TEST_CASE("what a round has shown stays shown when the choice changes") {
  const std::int32_t count = 1200;
  const auto keep = [&](auto wanted) {
    std::vector<std::uint64_t> bits((count + 63) / 64, 0);
    for (std::int32_t i = 0; i < count; ++i) {
      if (wanted(i)) {
        bits[static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
      }
    }
    return bits;
  };
  TitleRounds rounds;
  // First the whole list: some entries shown.
  std::set<std::int32_t> shown;
  std::uint32_t seed = 99;
  // 400 draws from 1200 entries stay within the first round, so they are all different.
  for (int i = 0; i < 400; ++i) {
    seed = seed * 2654435761u + 11;
    shown.insert(rounds.Draw(seed, count));
  }
  // Then the even entries: those shown already do not come again this round.
  rounds.KeepOnly(count, keep([](std::int32_t i) { return i % 2 == 0; }));
  const auto evenShown = static_cast<std::int32_t>(
      std::count_if(shown.begin(), shown.end(), [](std::int32_t i) { return i % 2 == 0; }));
  CHECK(rounds.Remaining() == count / 2 - evenShown);
  std::set<std::int32_t> rest;
  // Stops exactly at the end of the round; one more Draw would start another and could bring back
  // entries from `shown`.
  while (rounds.Remaining() > 0) {
    seed = seed * 2654435761u + 11;
    const std::int32_t entry = rounds.Draw(seed, count);
    CHECK(entry % 2 == 0);
    CHECK(shown.count(entry) == 0);
    CHECK(rest.insert(entry).second);
  }
  CHECK(static_cast<std::int32_t>(rest.size()) == count / 2 - evenShown);
  // Back to the whole list: the round goes on with the entries neither way showed.
  rounds.KeepOnly(count, {});
  // The two sets share no entry, so their sizes add up. If 200 of the first 400 were even, 400
  // even ones followed, and 1200 - 800 leaves 400, all odd.
  CHECK(rounds.Remaining() == count - static_cast<std::int32_t>(shown.size() + rest.size()));
}
