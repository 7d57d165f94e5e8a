// The lists people already keep: film sites' watchlist exports opened as they are, and
// "Un autre..." going round the whole list before any title comes again.
#include <doctest/doctest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

namespace fs = std::filesystem;

// UTF-8 without a byte order mark, as Letterboxd writes it.
const std::string kLetterboxdWatchlist =
    "Date,Name,Year,Letterboxd URI\n"
    "2024-01-15,Le Fabuleux Destin d'Am\xC3\xA9lie Poulain,2001,https://boxd.it/2b0k\n"
    "2024-01-16,\"Tigre et Dragon, le retour\",2000,https://boxd.it/2b0m\n"
    "2024-01-17,\"Le \"\"Grand\"\" Bleu\",1988,https://boxd.it/2b0n\n";
const std::vector<std::wstring> kLetterboxdTitles = {
    L"Le Fabuleux Destin d'Am\u00e9lie Poulain (2001)", L"Tigre et Dragon, le retour (2000)",
    L"Le \"Grand\" Bleu (1988)"};

// IMDb's, with its byte order mark and CR LF row ends.
const std::string kImdbList =
    "\xEF\xBB\xBFPosition,Const,Created,Modified,Description,Title,Original Title,URL,Title "
    "Type,IMDb Rating,Runtime (mins),Year,Genres,Num Votes,Release Date,Directors,Your Rating,"
    "Date Rated\r\n"
    "1,tt0062136,2024-01-01,2024-01-01,,Playtime,Playtime,https://www.imdb.com/title/tt0062136/,"
    "Movie,7.8,124,1967,Comedy,23000,1967-12-16,Jacques Tati,,\r\n"
    "2,tt0041113,2024-01-01,2024-01-01,,Jour de f\xC3\xAAte,Jour de f\xC3\xAAte,"
    "https://www.imdb.com/title/tt0041113/,Movie,7.3,76,1949,Comedy,9000,1949-05-11,"
    "Jacques Tati,,\r\n";
const std::vector<std::wstring> kImdbTitles = {L"Playtime (1967)", L"Jour de f\u00eate (1949)"};

// IMDb's ratings, the export people download most: the title fourth, the year further on.
const std::string kImdbRatings =
    "Const,Your Rating,Date Rated,Title,Original Title,URL,Title Type,IMDb Rating,Runtime (mins),"
    "Year,Genres,Num Votes,Release Date,Directors\r\n"
    "tt8946378,8,2020-08-17,\"Knives Out\",\"Knives Out\",https://www.imdb.com/title/tt8946378/,"
    "Movie,7.9,130,2019,\"Comedy, Crime, Drama\",800000,2019-09-07,Rian Johnson\r\n"
    "tt0057345,9,2021-03-02,Le M\xC3\xA9pris,Le "
    "M\xC3\xA9pris,https://www.imdb.com/title/tt0057345/,"
    "Movie,7.6,103,1963,Drama,40000,1963-12-20,Jean-Luc Godard\r\n";
const std::vector<std::wstring> kImdbRatingsTitles = {L"Knives Out (2019)",
                                                      L"Le M\u00e9pris (1963)"};

// A list as IMDb wrote them before, the first names in lower case.
const std::string kImdbOlderList =
    "position,const,created,modified,description,Title,Title type,Directors,You rated,IMDb "
    "Rating,Runtime (mins),Year,Genres,Num. Votes,Release Date (month/day/year),URL\n"
    "1,tt0062136,Mon Jan 15 00:00:00 2024,,,Playtime,Feature Film,Jacques Tati,,7.8,124,1967,"
    "comedy,23000,1967-12-16,https://www.imdb.com/title/tt0062136/\n"
    "2,tt0050783,Mon Jan 15 00:00:00 2024,,,\"Les Nuits de Cabiria\",Feature Film,Federico "
    "Fellini,,8.1,110,1957,drama,50000,1957-05-10,https://www.imdb.com/title/tt0050783/\n";
const std::vector<std::wstring> kImdbOlderTitles = {L"Playtime (1967)",
                                                    L"Les Nuits de Cabiria (1957)"};

// A plain list with LF line ends, as written on a Mac or on Linux.
const std::string kLfList = "Alien\nLe M\xC3\xA9pris\nPlaytime\n";
const std::vector<std::wstring> kLfTitles = {L"Alien", L"Le M\u00e9pris", L"Playtime"};

// Presses "Un autre..." and returns the title typed out next, or nothing when the label still
// shows the title it showed: the press brought the same title back.
std::wstring PressForAnother(const App& app, const std::vector<std::wstring>& entries) {
  const std::wstring before = app.LabelText();
  PostClick(app.Button());
  if (!WaitFor([&] { return app.LabelText() != before && app.RevealDone(entries); }, 5s)) {
    return {};
  }
  return app.LabelText();
}

}  // namespace

TEST_SUITE("the lists people already keep") {
  TEST_CASE("a Letterboxd watchlist named on the command line shows its films with their years") {
    CleanKey key;
    TempFolder folder;
    const fs::path watchlist = folder.Write(L"watchlist.csv", kLetterboxdWatchlist);
    App app(gProgram, folder.path(), L"\"" + watchlist.wstring() + L"\"");
    REQUIRE(app.WaitMainWindow() != nullptr);
    REQUIRE(app.WaitRevealDone(kLetterboxdTitles));
    CheckStored(watchlist.wstring());
    // The other two come next, whatever the clock.
    std::set<std::wstring> shown{app.LabelText()};
    for (int press = 0; press < 2; ++press) {
      shown.insert(PressForAnother(app, kLetterboxdTitles));
    }
    CHECK(shown == std::set<std::wstring>(kLetterboxdTitles.begin(), kLetterboxdTitles.end()));
    CHECK_FALSE(app.ShowsProgramError());
  }

  TEST_CASE("an IMDb export remembered from the last run shows its films with their years") {
    CleanKey key;
    TempFolder folder;
    const fs::path list = folder.Write(L"imdb.csv", kImdbList);
    SetStoredDataFileName(list.wstring());
    App app(gProgram, folder.path());
    REQUIRE(app.WaitMainWindow() != nullptr);
    CHECK(app.WaitRevealDone(kImdbTitles));
    CHECK_FALSE(app.ShowsProgramError());
  }

  TEST_CASE("IMDb ratings and an older IMDb list show their films with their years") {
    const struct {
      const wchar_t* name;
      const std::string& bytes;
      const std::vector<std::wstring>& titles;
    } lists[] = {{L"ratings.csv", kImdbRatings, kImdbRatingsTitles},
                 {L"older.csv", kImdbOlderList, kImdbOlderTitles}};
    for (const auto& list : lists) {
      const std::string firstColumn = list.bytes.substr(0, list.bytes.find(','));
      CAPTURE(firstColumn);
      CleanKey key;
      TempFolder folder;
      const fs::path file = folder.Write(list.name, list.bytes);
      App app(gProgram, folder.path(), L"\"" + file.wstring() + L"\"");
      REQUIRE(app.WaitMainWindow() != nullptr);
      REQUIRE(app.WaitRevealDone(list.titles));
      const std::set<std::wstring> shown{app.LabelText(), PressForAnother(app, list.titles)};
      CHECK(shown == std::set<std::wstring>(list.titles.begin(), list.titles.end()));
      CHECK_FALSE(app.ShowsProgramError());
    }
  }

  TEST_CASE("a plain list with LF line ends shows one title a line") {
    CleanKey key;
    TempFolder folder;
    const fs::path list = folder.Write(L"films.txt", kLfList);
    App app(gProgram, folder.path(), L"\"" + list.wstring() + L"\"");
    REQUIRE(app.WaitMainWindow() != nullptr);
    REQUIRE(app.WaitRevealDone(kLfTitles));
    std::set<std::wstring> shown{app.LabelText()};
    for (int press = 0; press < 2; ++press) {
      shown.insert(PressForAnother(app, kLfTitles));
    }
    CHECK(shown == std::set<std::wstring>(kLfTitles.begin(), kLfTitles.end()));
    CHECK_FALSE(app.ShowsProgramError());
  }

  TEST_CASE("five titles: the first and four presses show all five, the next press another") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    std::vector<std::wstring> shown{run.app->LabelText()};
    // A title that came back shows as an empty one.
    for (int press = 0; press < 5; ++press) {
      shown.push_back(PressForAnother(*run.app, run.entries));
    }
    const std::set<std::wstring> firstRound(shown.begin(), shown.begin() + 5);
    CHECK(firstRound.size() == 5);
    CHECK_FALSE(firstRound.contains(L""));
    // A new round never starts with the title on the screen.
    CHECK_FALSE(shown[5].empty());
  }
}

}  // namespace zapotine::e2e
