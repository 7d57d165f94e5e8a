/*
 * Checks drawing a film that two lists share: which entries stay, how the caption and the
 * empty-result box word it, and how the second list is read. Lists are built from literal text, as
 * plain "Title (year)" lines or as CSV, and the second one is turned into an index that the first
 * is matched against. File reading goes through an in-memory set of files and a host that records
 * error boxes, so a test can compare the boxes shown and the names opened.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "app/together.h"
#include "fakes.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

// The title list ends with this call, so the index returned must not refer into it.
FilmIndex IndexOf(const std::string& bytes) {
  const TitleList titles = ListOf(bytes);
  return FilmIndex(TitleListFilms(titles));
}

// Lists the entries whose bit is set, in ascending order. Entry 70, for example, is bit 6 of word
// 1. Empty bits give an empty list here, though FilmsKeptBoth uses them for "every film", so that
// result has to be checked by its count instead.
std::vector<std::int32_t> EntriesOf(const KeptFilms& kept, std::int32_t count) {
  std::vector<std::int32_t> entries;
  for (std::size_t entry = 0; entry < static_cast<std::size_t>(count); ++entry) {
    if (!kept.bits.empty() && (kept.bits[entry / 64] >> (entry % 64) & 1) != 0) {
      entries.push_back(static_cast<std::int32_t>(entry));
    }
  }
  return entries;
}

// Counts every box, and fails on a dialog: reading the second list never asks for another.
class BoxCounter final : public LoadHost {
 public:
  std::vector<std::pair<std::string, std::string>> boxes;
  void ShowErrorBox(std::string_view caption, std::string_view text) override {
    // Copies both texts, as the views need not outlast the call.
    boxes.emplace_back(caption, text);
  }
  std::optional<FileName> RunOpenDialog() override {
    FAIL("a dialog was opened");
    // FAIL throws and ends the test case, so this return only satisfies the signature.
    return std::nullopt;
  }
  bool QuitRequested() override { return false; }
  void ListReplaced() override { FAIL("the data list was replaced"); }
};

}  // namespace

TEST_CASE("the draw keeps the films both lists have, within the choice of Ce soir") {
  const TitleList titles =
      ListOf("Alien (1979)\r\nRan (1985)\r\nBrazil (1985)\r\nPlaytime (1967)\r\nBrazil (1985)\r\n");
  const FilmIndex second = IndexOf(
      "Date,Name,Year,Letterboxd URI\r\nd,Playtime,1967,u\r\nd,BRAZIL,1986,u\r\n"
      "d,Alien,2003,u\r\nd,Stalker,1979,u\r\n");
  const FilmIndex none = IndexOf("Stalker (1979)\r\n");
  FilmChoice eighties;
  eighties.decade = 1980;
  FilmChoice seventies;
  seventies.decade = 1970;
  struct Case {
    const char* what;
    const FilmChoice* choice;
    // Null means no second list, which differs from a list with no film in common: the first
    // leaves the choice alone in force, the second keeps nothing.
    const FilmIndex* second;
    std::vector<std::int32_t> entries;
  };
  const FilmChoice nothing;
  // Entries count from 0 in the first list: Alien 0, Ran 1, Brazil 2 and 4, Playtime 3. BRAZIL of
  // 1986 keeps both Brazils of 1985, since case is ignored and a year's difference still matches;
  // Alien of 2003 is too far from 1979. In the 1970s row Playtime matches but falls outside the
  // decade, so nothing stays.
  const std::vector<Case> cases = {
      {"both lists, no choice: both Brazils", &nothing, &second, {2, 3, 4}},
      {"both lists, the 1980s", &eighties, &second, {2, 4}},
      {"both lists, the 1970s: Alien is another year", &seventies, &second, {}},
      {"no film in common", &nothing, &none, {}},
      {"no second list: the choice alone", &eighties, nullptr, {1, 2, 4}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.what);
    const KeptFilms kept = FilmsKeptBoth(titles, *c.choice, c.second);
    CHECK(EntriesOf(kept, titles.TitleCount()) == c.entries);
    // The count must agree with the bits, duplicates included: the two Brazils count as two.
    CHECK(kept.count == static_cast<std::int32_t>(c.entries.size()));
  }
  // Neither: every film, and no bits to say so.
  const KeptFilms all = FilmsKeptBoth(titles, nothing, nullptr);
  CHECK(all.bits.empty());
  CHECK(all.count == titles.TitleCount());
}

TEST_CASE("the caption's words: the second file's name, then the choice, then the count") {
  FilmChoice twoHours;
  twoHours.maxMinutes = 120;
  const FilmChoice nothing;
  const FileName second = u"C:\\Users\\moi\\watchlist.csv";
  const FileName bare = u"liste.txt";
  const ChoiceOffer offer;
  struct Case {
    const FileName* second;
    const FilmChoice* choice;
    std::int32_t count;
    std::u16string words;
  };
  // With neither a second file nor a choice the words are empty, whatever the count. A count of 1
  // takes the singular "film", and 120 minutes reads as "2 h".
  const std::vector<Case> cases = {
      {nullptr, &nothing, 5, u""},
      {&second, &nothing, 12, u"à deux avec « watchlist.csv » : 12 films"},
      {&second, &twoHours, 12, u"à deux avec « watchlist.csv », 2 h ou moins : 12 films"},
      {&bare, &nothing, 1, u"à deux avec « liste.txt » : 1 film"},
      {nullptr, &twoHours, 1, u"2 h ou moins : 1 film"},
  };
  for (const Case& c : cases) {
    CHECK(DrawSummary(c.second, *c.choice, offer, c.count) == c.words);
  }
}

TEST_CASE("the box when no film is in both names the two files without their folders") {
  // Both separators end a folder, the backslash and the forward slash.
  CHECK(NoFilmInCommonText(u"C:\\films\\liste.txt", u"D:/partage/watchlist.csv") ==
        u"Aucun film de « liste.txt » n'est aussi dans « watchlist.csv ».");
  CHECK(NoFilmInCommonText(u"liste.txt", u"\\\\serveur\\films\\à voir.csv") ==
        u"Aucun film de « liste.txt » n'est aussi dans « à voir.csv ».");
}

TEST_CASE("the second list: read whole, or a data file's error box and nothing else") {
  MemoryDataFiles files;
  files.files[u"ours.csv"] = "Date,Name,Year,Letterboxd URI\r\nd,Alien,1979,u\r\n";
  files.files[u"broken.txt"] = "Alien (1979)\r\nRan (1985)\r\n";
  files.failAfter[u"broken.txt"] = 5;
  BoxCounter host;

  const std::optional<FilmIndex> read = ReadSecondList(files, u"ours.csv", host);
  REQUIRE(read.has_value());
  // Found despite the capitals and a year one off from the file's 1979.
  CHECK(read->Holds({u"ALIEN", 1980, 0}));
  CHECK_FALSE(read->Holds({u"Ran", 1985, 0}));
  CHECK(host.boxes.empty());

  CHECK_FALSE(ReadSecondList(files, u"missing.csv", host).has_value());
  REQUIRE(host.boxes.size() == 1);
  CHECK(host.boxes[0].first == kErrorCaption);
  // Checked before the next read, which would add a third name.
  CHECK(host.boxes[0].second == kDataFileNotFound);
  // Once: no retry, no other name tried.
  CHECK(files.opened == std::vector<FileName>{u"ours.csv", u"missing.csv"});

  // A failure while reading is thrown to the caller instead of shown, so the host still has only
  // the missing file's box.
  CHECK_THROWS_AS(ReadSecondList(files, u"broken.txt", host), InOutError);
  CHECK(host.boxes.size() == 1);
}
