/*
 * Checks the facts a list keeps about its films, namely runtime, year, genres, type and IMDb
 * number, along with the titles and the kind of data the reader settles on. Most texts are read
 * twice: by the real reader through ListOf, whose result FactsOfList writes out, and by ModelRead,
 * whose films ModelFactsOf brings to the same form. Comparing both with expected values, or with
 * each other where there are too many rows to write out, shows where the fast reader strays. Other
 * tests fill the tables of genres and of genre sets beyond their limits, and the last one reads
 * years from plain titles.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "tests/data_file_model.h"
#include "titles/data_file.h"
#include "titles/film_facts.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

// One text with all that should come out of it. `titles` and `facts` run in parallel, with one
// element for each row that gives a film; a malformed row appears in neither.
struct FactsCase {
  const char* name;
  std::string bytes;
  // The year field goes into the title as it is written, even where it is no usable year: 1869
  // gives "A (1869)" and " 2099" gives "C ( 2099)", though the first has year 0 in its facts and
  // the second 2099. An empty year adds no parentheses.
  std::vector<std::string> titles;
  // In order: minutes, year, genres, whether the type says something other than a film, and the
  // IMDb number. Zero stands for an unknown number. A missing type leaves the flag false, as do
  // "Feature Film" and "Video", while "Short", "Video Game" and "TV Series" set it. Genres are
  // sorted and listed once each.
  std::vector<ModelFacts> facts;
};

// Eighteen columns, so a row needs seventeen commas to count. That is why most rows below end in
// five commas after the genres: they stand for the empty votes, release date, directors, rating
// and rating date.
const std::string kImdb =
    "Position,Const,Created,Modified,Description,Title,Original Title,URL,Title Type,IMDb "
    "Rating,Runtime (mins),Year,Genres,Num Votes,Release Date,Directors,Your Rating,Date Rated\n";
const std::string kImdbRatings =
    "Const,Your Rating,Date Rated,Title,Original Title,URL,Title Type,IMDb Rating,Runtime "
    "(mins),Year,Genres,Num Votes,Release Date,Directors\r\n";
// The type follows the title directly here, the directors come early, and there is no original
// title. Facts must therefore be found by the names in the header, not by fixed positions.
const std::string kImdbOlder =
    "position,const,created,modified,description,Title,Title type,Directors,You rated,IMDb "
    "Rating,Runtime (mins),Year,Genres,Num. Votes,Release Date (month/day/year),URL\n";
// As IMDb wrote its lists from 2012 to 2017: every name quoted.
const std::string kImdbQuoted =
    "\"position\",\"const\",\"created\",\"modified\",\"description\",\"Title\",\"Title type\","
    "\"Directors\",\"You rated\",\"IMDb Rating\",\"Runtime (mins)\",\"Year\",\"Genres\","
    "\"Num. Votes\",\"Release Date (month/day/year)\",\"URL\"\r\n";

// Other tests take elements 0 and 4 by index, so new cases belong after those. Genre keys are
// lower case without spaces, hyphens or underscores: "Sci-Fi, sci_fi,SCI FI , Film-Noir" becomes
// "filmnoir" and "scifi". An identifier is "tt" and digits, with spaces around it allowed;
// 4294967295 is the largest kept, and the nineteen digits ending in 9 give 0 although their value
// is small.
const std::vector<FactsCase> kCases = {
    {"an IMDb list, every column",
     kImdb + "1,tt0211915,c,m,,Amélie,Le Fabuleux Destin,u,Movie,8.3,122,2001,\"Comedy, "
             "Romance\",1,2001-04-25,Jeunet,,\n"
             "2,tt1,c,m,,Sherlock,,u,TV Series,9.1,88,2010,\"Crime, Drama, Mystery\",1,,,,\n"
             "3,tt2,c,m,,Sans rien,,u,,,,,,,,,,\n",
     {"Amélie (2001)", "Sherlock (2010)", "Sans rien"},
     {{122, 2001, {"comedy", "romance"}, false, 211915},
      {88, 2010, {"crime", "drama", "mystery"}, true, 1},
      {0, 0, {}, false, 2}}},
    {"IMDb ratings, CR LF",
     kImdbRatings + "tt8946378,8,d,\"Knives Out\",,u,Movie,7.9,130,2019,\"Comedy, Crime\",1,,R\r\n"
                    "tt3,7,d,Court,,u,Short,7,12,1999,Animation,1,,R\r\n",
     {"Knives Out (2019)", "Court (1999)"},
     {{130, 2019, {"comedy", "crime"}, false, 8946378}, {12, 1999, {"animation"}, true, 3}}},
    {"IMDb's older list, unquoted",
     kImdbOlder + "1,tt0062136,c,,,Playtime,Feature Film,Tati,,7.8,124,1967,comedy,1,d,u\n",
     {"Playtime (1967)"},
     {{124, 1967, {"comedy"}, false, 62136}}},
    {"IMDb's list of 2012-2017, names quoted",
     kImdbQuoted +
         "\"1\",\"tt0062136\",\"c\",\"\",\"\",\"Playtime\",\"Feature Film\",\"Tati\",\"\","
         "\"7.8\",\"124\",\"1967\",\"comedy, music\",\"1\",\"d\",\"u\"\r\n"
         "\"2\",\"tt4\",\"c\",\"\",\"\",\"Twin Peaks\",\"TV Series\",\"Lynch\",\"\",\"8.8\","
         "\"47\",\"1990\",\"Drama\",\"1\",\"d\",\"u\"\r\n",
     {"Playtime (1967)", "Twin Peaks (1990)"},
     {{124, 1967, {"comedy", "music"}, false, 62136}, {47, 1990, {"drama"}, true, 4}}},
    {"a Letterboxd watchlist says only the year",
     "Date,Name,Year,Letterboxd URI\r\nd,Alien,1979,u\r\nd,Sans date,,u\r\n",
     {"Alien (1979)", "Sans date"},
     {{0, 1979, {}, false}, {0, 0, {}, false}}},
    {"a Letterboxd list export without its first line",
     "\r\nDate,Name,Tags,URL,Description\r\n2024-02-01,Mes films,,https://boxd.it/l,\r\n\r\n"
     "Position,Name,Year,URL,Description\r\n1,Playtime,1967,https://boxd.it/a,\r\n",
     {"Playtime (1967)"},
     {{0, 1967, {}, false}}},
    {"genres in every spelling are one genre each",
     kImdb + "1,t,c,m,,A,,u,movie,,90,1950,\"Sci-Fi, sci_fi,SCI FI , Film-Noir\",,,,,\n"
             "2,t,c,m,,B,,u,tvMiniSeries,,91,1951,\" film noir ,,\",,,,,\n",
     {"A (1950)", "B (1951)"},
     {{90, 1950, {"filmnoir", "scifi"}, false}, {91, 1951, {"filmnoir"}, true}}},
    {"genres fields alike at both ends are told apart by their middle",
     kImdb + "1,t,c,m,,A,,u,Movie,,,,\"Comedy, Drama, War, Action\",,,,,\n"
             "2,t,c,m,,B,,u,Movie,,,,\"Comedy, Music, War, Action\",,,,,\n"
             "3,t,c,m,,C,,u,Movie,,,,War,,,,,\n"
             "4,t,c,m,,D,,u,Movie,,,,Wxr,,,,,\n",
     {"A", "B", "C", "D"},
     {{0, 0, {"action", "comedy", "drama", "war"}, false},
      {0, 0, {"action", "comedy", "music", "war"}, false},
      {0, 0, {"war"}, false},
      {0, 0, {"wxr"}, false}}},
    {"several fields of a row with doubled quotes",
     kImdb + "1,t,c,m,,A,,u,\"TV \"\"Mini\"\" Series\",,95,1999,\"Drama, \"\"Noir\"\", "
             "Comedy\",,,,,\n",
     {"A (1999)"},
     {{95, 1999, {"\"noir\"", "comedy", "drama"}, false}}},
    {"what is no runtime, no year, no type",
     kImdb + "1,t,c,m,,A,,u,Video Game,,1 h,1869,Action,,,,,\n"
             "4,t,c,m,,D,,u,Movie,,65535,1950,,,,,,\n"
             "2,t,c,m,,B,,u, tv_special ,,0,2100,,,,,,\n"
             "3,t,c,m,,C,,u,Video,, 95 ,\" 2099\",,,,,,\n",
     {"A (1869)", "D (1950)", "B (2100)", "C ( 2099)"},
     {{0, 0, {"action"}, true}, {0, 1950, {}, false}, {0, 0, {}, true}, {95, 2099, {}, false}}},
    {"runtimes of 255 minutes and more are kept as 255, the years' ends as they are",
     kImdb + "1,t,c,m,,A,,u,Movie,,150,1870,,,,,,\n"
             "2,t,c,m,,B,,u,Movie,,151,2099,,,,,,\n"
             "3,t,c,m,,C,,u,Movie,,254,1879,,,,,,\n"
             "4,t,c,m,,D,,u,Movie,,255,2090,,,,,,\n"
             "5,t,c,m,,E,,u,Movie,,300,,,,,,,\n"
             "6,t,c,m,,F,,u,Movie,,65534,,,,,,,\n",
     {"A (1870)", "B (2099)", "C (1879)", "D (2090)", "E", "F"},
     {{150, 1870, {}, false},
      {151, 2099, {}, false},
      {254, 1879, {}, false},
      {255, 2090, {}, false},
      {255, 0, {}, false},
      {255, 0, {}, false}}},
    {"a row cut short or malformed gives no film",
     kImdb + "1,t,c,m,,A,,u,Movie,,100,2000,Drama\n"
             "2,t,c,m,,B\"x,,u,Movie,,100,2000,Drama,,,,,\n"
             "3,t,c,m,,C,,u,Movie,,100,2000,\"Drama, War\",,,,,\n",
     {"C (2000)"},
     {{100, 2000, {"drama", "war"}, false}}},
    {"what is no IMDb identifier, and one past 32 bits",
     kImdb + "1,tt,c,m,,A,,u,,,,,,,,,,\n"
             "2,tt12x,c,m,,B,,u,,,,,,,,,,\n"
             "3, tt7 ,c,m,,C,,u,,,,,,,,,,\n"
             "4,nm0000001,c,m,,D,,u,,,,,,,,,,\n"
             "5,TT5,c,m,,E,,u,,,,,,,,,,\n"
             "6,tt4294967296,c,m,,F,,u,,,,,,,,,,\n"
             "7,tt4294967295,c,m,,G,,u,,,,,,,,,,\n"
             "8,\"tt0000008\",c,m,,H,,u,,,,,,,,,,\n"
             "9,tt0000000000000000009,c,m,,I,,u,,,,,,,,,,\n"
             "10,tt12345678,c,m,,J,,u,,,,,,,,,,\n"
             "11,tt1234567x,c,m,,K,,u,,,,,,,,,,\n"
             "12,tt12345/7,c,m,,L,,u,,,,,,,,,,\n"
             "13,tt123:567,c,m,,M,,u,,,,,,,,,,\n"
             "14,tt123456\xB5,c,m,,N,,u,,,,,,,,,,\n"
             "15,t1234567,c,m,,O,,u,,,,,,,,,,\n"
             "16,tt987654,c,m,,P,,u,,,,,,,,,,\n",
     {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"},
     {{0, 0, {}, false, 0},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 7},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 4294967295},
      {0, 0, {}, false, 8},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 12345678},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 0},
      {0, 0, {}, false, 987654}}},
};

}  // namespace

TEST_CASE("an export's films say their runtime, year, genres and type, in both ways of the parse") {
  for (const FactsCase& c : kCases) {
    // A row padded long enough that its fields fall to the 64-byte blocks, and short ones that
    // stay byte by byte.
    for (const std::size_t slice : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      const std::string name = c.name;
      CAPTURE(name);
      CAPTURE(slice);
      // The slice size must not change the result: with slices of 1 and 7 bytes, fields, quotes
      // and line ends are cut at many places, while the large one takes each of these texts whole.
      const TitleList titles = ListOf(c.bytes, slice);
      CHECK(TitlesOf(titles) == c.titles);
      CHECK(FactsOfList(titles) == c.facts);
      const ModelList model = ModelRead(c.bytes);
      // The model is held against the written values too, not only against the reader, so a
      // mistake shared by both would still show.
      CHECK(ModelFactsOf(model.films) == c.facts);
    }
  }
}

TEST_CASE("fields long enough for the block scanner give the same facts") {
  // Steps of 3 share no factor with 64, so the fields after the padding start at many different
  // offsets within a 64-byte block, up to a padding of 138 bytes.
  for (std::size_t pad = 0; pad < 140; pad += 3) {
    const std::string padding(pad, 'p');
    // The padding stands in the description, which shifts what follows, and again inside the
    // quoted genres, which moves the comma and closing quote once more. In the second row it makes
    // the last field long.
    const std::string bytes = kImdb + "1,t,c,m," + padding + ",Alien,,u,Movie,,117,1979,\"" +
                              padding + "Horror, Sci-Fi\",,,,,\n2,t,c,m,,Ran,,u,TV Movie,,162," +
                              "1985,\"Drama\"\"x\",,,,," + padding + "\n";
    CAPTURE(pad);
    const TitleList titles = ListOf(bytes);
    // The padding sticks to the first genre, so its key is the padding and "horror" together. A
    // doubled quote inside a quoted field counts as one: Drama""x gives drama"x.
    const std::vector<ModelFacts> expected = {{117, 1979, {padding + "horror", "scifi"}, false},
                                              {162, 1985, {"drama\"x"}, false}};
    CHECK(FactsOfList(titles) == expected);
    CHECK(ModelFactsOf(ModelRead(bytes).films) == expected);
  }
}

TEST_CASE("genres fields alike at both ends and in length are each their own set") {
  // Enough of them that some share the slots they are looked for from.
  std::string bytes = kImdb;
  // The 64 fields have the same length and differ only in two digits near the middle. They name
  // ten genres altogether, well below the limit of 64, so a wrong set can only come from mixing up
  // fields.
  for (int a = 0; a < 8; ++a) {
    for (int b = 0; b < 8; ++b) {
      bytes += "1,t,c,m,,F,,u,Movie,,,,\"Comedy, h" + std::to_string(a) + ", h" +
               std::to_string(b) + ", Action\",,,,,\n";
    }
  }
  const std::vector<ModelFacts> facts = FactsOfList(ListOf(bytes));
  CHECK(facts == ModelFactsOf(ModelRead(bytes).films));
  // Stops the test here if rows are lost, since fixed indices follow.
  REQUIRE(facts.size() == 64);
  // Row 63 has a = b = 7, and the repeated genre is listed once. Row 62 has a = 7 and b = 6, and
  // its genres come out sorted rather than in written order.
  CHECK(facts[63].genres == std::vector<std::string>{"action", "comedy", "h7"});
  CHECK(facts[62].genres == std::vector<std::string>{"action", "comedy", "h6", "h7"});
}

TEST_CASE("genres fields of one length told apart by any one of their bytes") {
  // A field is looked for by the words read at places its length decides: each byte of a field
  // of 17 to 48 bytes, changed alone, makes another genre.
  for (std::size_t size = 17; size <= 48; ++size) {
    CAPTURE(size);
    const std::string same(size, 'x');
    std::string bytes = kImdb + "1,t,c,m,,F,,u,Movie,,,," + same + ",,,,,\n";
    // Each variant is followed by the unchanged field again, so a known field must still be found
    // right after one that differs in a single byte. The variant for `at` is row 2 * at + 1, and
    // the unchanged field is row 2 * at + 2.
    for (std::size_t at = 0; at < size; ++at) {
      std::string other = same;
      other[at] = 'y';
      bytes += "1,t,c,m,,F,,u,Movie,,,," + other + ",,,,,\n" + "1,t,c,m,,F,,u,Movie,,,," + same +
               ",,,,,\n";
    }
    const std::vector<ModelFacts> facts = FactsOfList(ListOf(bytes));
    CHECK(facts == ModelFactsOf(ModelRead(bytes).films));
    REQUIRE(facts.size() == 2 * size + 1);
    CHECK(facts[2 * size].genres == std::vector<std::string>{same});
    // The last variant differs only in its final byte. This check does not lean on the model,
    // which could confuse the two in the same way.
    CHECK(facts[2 * size - 1].genres != facts[2 * size].genres);
  }
}

TEST_CASE("past 64 genres the others are not told apart") {
  std::string bytes = kImdb;
  // G0 to G63 fill the table, with "G0,g0" naming one genre twice. Rows 64 to 69 each bring a
  // genre that no longer fits, and keep only g0, known since the first row.
  for (int i = 0; i < 70; ++i) {
    bytes +=
        "1,t,c,m,,F" + std::to_string(i) + ",,u,Movie,,,,\"G" + std::to_string(i) + ",g0\",,,,,\n";
  }
  const TitleList titles = ListOf(bytes);
  REQUIRE(titles.Facts() != nullptr);
  CHECK(titles.Facts()->Genres().size() == ListFacts::kMaxGenres);
  CHECK(FactsOfList(titles) == ModelFactsOf(ModelRead(bytes).films));
  CHECK(FactsOfList(titles).back().genres == std::vector<std::string>{"g0"});
}

TEST_CASE("past 32767 sets of genres a film of another set has none, and a known set is found") {
  // Sets of two and three of 64 genres, each named once, in order: the first row names g0 to g63.
  std::vector<std::string> sets;
  // Pairs and triples of 64 genres would make 2016 + 41664 = 43680 sets, more than enough to reach
  // the limit, at which the loops stop.
  for (int a = 0; a < 64 && sets.size() < ListFacts::kMaxGenreSets; ++a) {
    for (int b = a + 1; b < 64; ++b) {
      for (int c = b; c < 64 && sets.size() < ListFacts::kMaxGenreSets; ++c) {
        std::string set = "g" + std::to_string(a) + ",g" + std::to_string(b);
        // c == b stands for the pair alone: a = 0, b = 1 gives "g0,g1" first, then "g0,g1,g2".
        // Both are thus among the earliest sets, which the checks at the end rely on.
        sets.push_back(c == b ? set : set + ",g" + std::to_string(c));
      }
    }
  }
  std::string all;
  // Naming all 64 genres in the first row fills the genre table before any set is built on it, so
  // no later row loses a genre to that other limit.
  for (int g = 0; g < 64; ++g) {
    all += (g == 0 ? "g" : ",g") + std::to_string(g);
  }
  std::string bytes = kImdb + "0,t,c,m,,A,,u,Movie,,,,\"" + all + "\",,,,,\n";
  for (const std::string& set : sets) {
    bytes += "1,t,c,m,,F,,u,Movie,,,,\"" + set + "\",,,,,\n";
  }
  // Another new set, then known sets written otherwise, and the empty one.
  bytes += "1,t,c,m,,F,,u,Movie,,,,\"g0,g1,g2,g3\",,,,,\n";
  bytes +=
      "2,t,c,m,,G,,u,Movie,,,,\"G1 , g0\",,,,,\n2,t,c,m,,H,,u,Movie,,,,\"g1,g0,g2\",,,,,\n"
      "3,t,c,m,,I,,u,Movie,,,,,,,,,\n";
  const TitleList titles = ListOf(bytes);
  const std::vector<ModelFacts> facts = FactsOfList(titles);
  // One row before the sets and four after them make the 5; the indices below count from there,
  // with sets[i] in row i + 1.
  REQUIRE(facts.size() == sets.size() + 5);
  CHECK(facts == ModelFactsOf(ModelRead(bytes).films));
  // The first row's set and all but the last of these make the 32767.
  CHECK(facts[sets.size() - 1].genres.size() >= 2);
  // The last generated set is the first that no longer fits. Its film stays in the list with no
  // genres.
  CHECK(facts[sets.size()].genres.empty());
  CHECK(facts[sets.size() + 1].genres.empty());
  // A full table can still be searched, and by content: "G1 , g0" differs in spelling and order
  // from "g0,g1" but is the same set.
  CHECK(facts[sets.size() + 2].genres == std::vector<std::string>{"g0", "g1"});
  CHECK(facts[sets.size() + 3].genres == std::vector<std::string>{"g0", "g1", "g2"});
  CHECK(facts[sets.size() + 4].genres.empty());
}

TEST_CASE("what the list says it has, and a plain list has no facts at all") {
  const TitleList imdb = ListOf(kCases[0].bytes);
  REQUIRE(imdb.Facts() != nullptr);
  CHECK(imdb.Facts()->SaysMinutes());
  CHECK(imdb.Facts()->SaysYears());
  CHECK(imdb.Facts()->SaysKinds());
  const TitleList letterboxd = ListOf(kCases[4].bytes);
  REQUIRE(letterboxd.Facts() != nullptr);
  // Facts exist for this export, yet a column it lacks is reported as not said, which differs from
  // a film whose own field is empty.
  CHECK_FALSE(letterboxd.Facts()->SaysMinutes());
  CHECK(letterboxd.Facts()->SaysYears());
  CHECK_FALSE(letterboxd.Facts()->SaysKinds());
  CHECK(letterboxd.Facts()->Genres().empty());
  // A null pointer means a plain list, so it has to be tested before use. The years of such a list
  // come from the ends of its titles.
  CHECK(ListOf("Alien (1979)\r\nBrazil\r\n").Facts() == nullptr);
  // An export without films: its one empty title says nothing.
  const TitleList empty = ListOf("Date,Name,Year,Letterboxd URI\r\n");
  REQUIRE(empty.Facts() != nullptr);
  CHECK(empty.Facts()->Count() == 1);
  CHECK_FALSE(empty.Facts()->SaysYears());
}

TEST_CASE("a list export needs its second line when its first is empty") {
  struct Plain {
    const char* name;
    std::string bytes;
  };
  // Only the exact second line makes an export: one without Description, or with one letter more,
  // leaves the text a plain list whose bytes are kept.
  const std::vector<Plain> plains = {
      {"an empty first line, then films", "\r\nAlien\r\n"},
      {"another second line", "\nDate,Name,Tags,URL\n1,A,2000,u,\n"},
      {"the second line longer", "\nDate,Name,Tags,URL,Descriptions\n"},
      {"nothing but an empty line", "\r\n"},
  };
  for (const Plain& p : plains) {
    const std::string name = p.name;
    CAPTURE(name);
    // A slice of one byte makes the reader decide about the second line while it arrives piece by
    // piece.
    for (const std::size_t slice : {std::size_t{1}, std::size_t{1} << 20}) {
      const TitleList titles = ListOf(p.bytes, slice);
      CHECK(titles.DataKind() == ListData::kFileBytes);
      CHECK(TitlesOf(titles) == ModelRead(p.bytes).titles);
    }
  }
  // The second line is recognised without a line end, before a final 0x1A byte, and when a UTF-8
  // byte order mark precedes the empty line. With no list after it, the export holds one empty
  // title.
  for (const std::string list :
       {"\nDate,Name,Tags,URL,Description", "\nDate,Name,Tags,URL,Description\r\x1A",
        "\xEF\xBB\xBF\r\nDate,Name,Tags,URL,Description\x1A"}) {
    for (const std::size_t slice : {std::size_t{1}, std::size_t{1} << 20}) {
      CAPTURE(slice);
      CHECK(ListOf(list, slice).DataKind() == ListData::kExportTitles);
      CHECK(TitlesOf(ListOf(list, slice)) == std::vector<std::string>{""});
    }
  }
}

TEST_CASE("a plain title's year is the \" (YYYY)\" it ends with") {
  struct YearCase {
    std::string title;
    int year;
  };
  // The ending needs a space, round brackets, four digits from 1870 to 2099, and nothing after it.
  // A name before the space is not required, and of two years the last one counts.
  const std::vector<YearCase> cases = {
      {"Playtime (1967)", 1967}, {"(1870)", 0},   {" (1870)", 1870}, {"A (2099)", 2099},
      {"A (2100)", 0},           {"A (1869)", 0}, {"A (1967) ", 0},  {"A(1967)", 0},
      {"A (19a7)", 0},           {"1984", 0},     {"A (1967)x", 0},  {"Alien (1979) (2003)", 2003},
      {"A (1967]", 0},           {"A [1967)", 0}, {"A_(1967)", 0},
  };
  for (const YearCase& c : cases) {
    CAPTURE(c.title);
    CHECK(YearAtTitleEnd(c.title, TextEncoding::Utf8) == c.year);
    std::string little;
    std::string big;
    for (const char byte : c.title) {
      // Braces make a string of these two characters; parentheses would take the first as a
      // length. Adding a zero byte is enough because these titles are all ASCII.
      little += std::string{byte, '\0'};
      big += std::string{'\0', byte};
    }
    CHECK(YearAtTitleEnd(little, TextEncoding::Utf16LittleEndian) == c.year);
    CHECK(YearAtTitleEnd(big, TextEncoding::Utf16BigEndian) == c.year);
  }
  // A UTF-16 character whose low byte is a digit is no digit.
  std::string bytes;
  // U+0131 has the low byte 0x31, which is the digit 1 in ASCII. Looking at low bytes alone would
  // read 1967 here, so both bytes of a character must be examined.
  for (const char16_t unit : std::u16string(u" (\u0131967)")) {
    bytes += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  }
  CHECK(YearAtTitleEnd(bytes, TextEncoding::Utf16LittleEndian) == 0);
}
