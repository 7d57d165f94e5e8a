/*
 * Checks how film exports in CSV become lists of titles, and that plain text files which merely
 * resemble them stay plain. Tables of cases give the bytes of a file and the titles expected from
 * it; the tests read those bytes through an in-memory file in slices of several sizes. Most
 * results are compared twice, with titles written by hand and with ModelRead, a second reading of
 * the same bytes. Further tests cover encodings, a read that fails part way, a limit on the number
 * of titles, and rows shifted byte by byte across block edges.
 */
#include <doctest/doctest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes.h"
#include "tests/data_file_model.h"
#include "titles/data_file.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

// One whole file, header included, with the titles it must give in row order. The name serves to
// identify the case in a failure report.
struct ExportCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> titles;
};

// The shortest header among these constants. A row needs at least its four fields: "d,Trop
// peu,2001" has three and gives nothing, while "d,A,2001,u,x,y" has six and gives "A (2001)".
const std::string kWatchlist = "Date,Name,Year,Letterboxd URI\r\n";
// The title is the 6th column and the year the 12th. "Original Title" stands between the title and
// the URL, and it is not the one shown: the first film reads "Amélie (2001)".
const std::string kImdb =
    "Position,Const,Created,Modified,Description,Title,Original Title,URL,Title Type,IMDb "
    "Rating,Runtime (mins),Year,Genres,Num Votes,Release Date,Directors,Your Rating,Date Rated\n";
// Here the title is the 4th column and the year the 10th, so neither position can be shared with
// the list headers. A row that stops at "Movie", its 7th field, is too short and is dropped.
const std::string kImdbRatings =
    "Const,Your Rating,Date Rated,Title,Original Title,URL,Title Type,IMDb Rating,Runtime "
    "(mins),Year,Genres,Num Votes,Release Date,Directors\r\n";
// Mostly lower-case names, with the title 6th and the year 12th. Case matters: the table below has
// this header with a capital "Position", and that file is read as plain text.
const std::string kImdbOlderList =
    "position,const,created,modified,description,Title,Title type,Directors,You rated,IMDb "
    "Rating,Runtime (mins),Year,Genres,Num. Votes,Release Date (month/day/year),URL\n";
// Without "Original Title" the year moves to the 11th column, one before its place in kImdb, so
// the position has to come from the header actually read.
const std::string kOldImdb =
    "Position,Const,Created,Modified,Description,Title,URL,Title Type,IMDb Rating,Runtime "
    "(mins),Year,Genres,Num Votes,Release Date,Directors\n";

// A title is the name, followed by the year in parentheses when the year isn't empty. Quoted
// fields lose their outer quotes and each doubled quote becomes one, so "Le ""Grand"" Bleu" with
// the year "19""88" reads Le "Grand" Bleu (19"88). A malformed row adds nothing, and an export
// left without films gives one empty title, not an empty list. In the C++ text, a literal is
// closed after \x1A when a "d" follows, because "d" is a hexadecimal digit and the escape would
// take it in.
const std::vector<ExportCase> kExportCases = {
    {"a Letterboxd watchlist, CR LF",
     kWatchlist + "2024-01-15,Le Fabuleux Destin d'Amélie Poulain,2001,https://boxd.it/2b0k\r\n"
                  "2024-01-16,Playtime,1967,https://boxd.it/1a2b\r\n",
     {"Le Fabuleux Destin d'Amélie Poulain (2001)", "Playtime (1967)"}},
    {"LF row ends, no row end at the end",
     "Date,Name,Year,Letterboxd URI\n2024-01-15,Alien,1979,https://boxd.it/a\n"
     "2024-01-16,Brazil,1985,https://boxd.it/b",
     {"Alien (1979)", "Brazil (1985)"}},
    {"a byte order mark",
     "\xEF\xBB\xBF" + kWatchlist + "2024-01-15,Alien,1979,u\r\n",
     {"Alien (1979)"}},
    {"a quoted comma",
     kWatchlist + "2024-01-15,\"Tigre et Dragon, le film\",2000,u\r\n",
     {"Tigre et Dragon, le film (2000)"}},
    {"doubled quotes",
     kWatchlist + "2024-01-15,\"Le \"\"Grand\"\" Bleu\",\"19\"\"88\",u\r\n",
     {"Le \"Grand\" Bleu (19\"88)"}},
    {"a quoted field that is only a quote", kWatchlist + "d,\"\"\"\",2000,u\n", {"\" (2000)"}},
    {"line breaks inside a name",
     kWatchlist + "d,\"Deux\r\nlignes\",2001,u\r\nd,\"Une\nautre\",,u\n",
     {"Deux\r\nlignes (2001)", "Une\nautre"}},
    {"no year: the name alone",
     kWatchlist + "2024-01-15,Sans date,,https://boxd.it/x\r\n",
     {"Sans date"}},
    {"malformed rows are skipped",
     kWatchlist + "d,Trop peu,2001\r\n"
                  "d,Al\"ien,1979,u\r\n"
                  "d,\"Brazil\"x,1985,u\r\n"
                  "d,\"Brazil\"\rx,1985,u\r\n"
                  "\r\n"
                  "d,Bon,2002,u\r\n"
                  "d,\"Jamais fermé,2003,u\r\n",
     {"Bon (2002)"}},
    {"a quoted row end", kWatchlist + "d,\"A\",\"2001\"\r\nd,\"B\",2002,\"u\"\r\n", {"B (2002)"}},
    {"a CR at the very end ends the last row", kWatchlist + "d,A,2001,u\r", {"A (2001)"}},
    {"a quoted field at the very end", kWatchlist + "d,A,2001,\"u\"", {"A (2001)"}},
    {"a CR before the Ctrl-Z that ends the data, after a quote",
     kWatchlist + "d,A,2001,\"u\"\r\x1A",
     {"A (2001)"}},
    {"a header, a CR and the Ctrl-Z that ends the data",
     "Date,Name,Year,Letterboxd URI\r\x1A",
     {""}},
    {"more fields than the header's are fine", kWatchlist + "d,A,2001,u,x,y\n", {"A (2001)"}},
    {"ratings: a row needs the added column too",
     "Date,Name,Year,Letterboxd URI,Rating\r\nd,Alien,1979,u,4.5\r\nd,Brazil,1985,u\r\n"
     "d,Ran,1985,u,\r\n",
     {"Alien (1979)", "Ran (1985)"}},
    {"a diary",
     "Date,Name,Year,Letterboxd URI,Rating,Rewatch,Tags,Watched Date\n"
     "2024-03-01,Le Samouraï,1967,https://boxd.it/c,4,Yes,\"polar, Delon\",2024-02-28\n",
     {"Le Samouraï (1967)"}},
    {"a Letterboxd list",
     "Letterboxd list export v7\r\n"
     "Date,Name,Tags,URL,Description\r\n"
     "2024-02-01,Mes films,,https://boxd.it/list,\"Une liste\r\nsur deux lignes\"\r\n"
     "\r\n"
     "Position,Name,Year,URL,Description\r\n"
     "1,Playtime,1967,https://boxd.it/a,\r\n"
     "2,\"Jour de fête\",1949,https://boxd.it/b,\"Tati, encore\"\r\n",
     {"Playtime (1967)", "Jour de fête (1949)"}},
    {"a list whose rows about the list look like films",
     "Letterboxd list export v12\nDate,Name,Tags,URL,Description\n2024,Liste,2001,u,d\n\n",
     {""}},
    {"an IMDb list",
     kImdb + "1,tt0211915,2024-01-01,2024-01-01,,Amélie,Le Fabuleux Destin d'Amélie Poulain,"
             "https://www.imdb.com/title/tt0211915/,Movie,8.3,122,2001,\"Comedy, Romance\",800000,"
             "2001-04-25,Jean-Pierre Jeunet,,\n"
             "2,tt0000001,2024-01-01,2024-01-01,,Sans année,,u,Movie,,,,,,,,,\n",
     {"Amélie (2001)", "Sans année"}},
    {"an older IMDb export",
     kOldImdb + "1,tt0062136,2024-01-01,2024-01-01,,Playtime,u,Movie,7.8,124,1967,Comedy,1,"
                "1967-12-16,Jacques Tati\r\n",
     {"Playtime (1967)"}},
    {"IMDb ratings",
     kImdbRatings +
         "tt8946378,8,2020-08-17,\"Knives Out\",\"Knives Out\",https://www.imdb.com/title/"
         "tt8946378/,Movie,7.9,130,2019,\"Comedy, Crime, Drama\",800000,2019-09-07,Rian Johnson\r\n"
         "tt0211915,10,2021-01-02,Le Fabuleux Destin d'Amélie Poulain,,u,Movie,8.3,122,2001,"
         "Comedy,1,2001-04-25,Jean-Pierre Jeunet\r\n"
         "tt0000002,7,2021-01-03,Sans année,,u,Movie,,,,,,,\r\n"
         "tt0000003,7,2021-01-03,Trop peu de colonnes,,u,Movie\r\n",
     {"Knives Out (2019)", "Le Fabuleux Destin d'Amélie Poulain (2001)", "Sans année"}},
    {"IMDb ratings without a year column, LF row ends",
     "Const,Your Rating,Date Rated,Title,URL\ntt1,8,d,Alien,u\ntt2,9,d,\"Ran, enfin\",u",
     {"Alien", "Ran, enfin"}},
    {"an IMDb list in its older format",
     kImdbOlderList +
         "1,tt0062136,Mon Jan 15 00:00:00 2024,,,Playtime,Feature Film,Jacques Tati,,7.8,124,1967,"
         "comedy,20000,1967-12-16,https://www.imdb.com/title/tt0062136/\n"
         "2,tt0000001,c,m,\"avec, virgule\",\"Jour de fête\",Feature Film,,,,,,,,,u\n",
     {"Playtime (1967)", "Jour de fête"}},
    {"an IMDb header without a year column",
     "Position,Const,Created,Modified,Description,Title,URL\n1,tt1,c,m,,Alien,u\n",
     {"Alien"}},
    {"a header and no films: one empty title", kWatchlist, {""}},
    {"a header without a row end: one empty title", "Date,Name,Year,Letterboxd URI", {""}},
    {"a Ctrl-Z ends the data", kWatchlist + "d,A,2001,u\r\n\x1A" + "d,B,2002,u\r\n", {"A (2001)"}},
    {"a Ctrl-Z inside a quoted name ends the data and the row",
     kWatchlist + "d,\"A\x1A\",1,u\n",
     {""}},
    {"Windows-1252 bytes pass through",
     kWatchlist + "d,Am\xE9lie,2001,u\r\n",
     {"Am\xE9lie (2001)"}},
    // Plain files whose first line merely looks like a header.
    {"a space after the header",
     "Date,Name,Year,Letterboxd URI \r\nd,A,2001,u\r\n",
     {"Date,Name,Year,Letterboxd URI ", "d,A,2001,u"}},
    {"another case",
     "date,name,year,letterboxd uri\r\nd,A,2001,u",
     {"date,name,year,letterboxd uri", "d,A,2001,u"}},
    {"a column missing", "Date,Name,Year\r\nd,A,2001", {"Date,Name,Year", "d,A,2001"}},
    {"another column glued on",
     "Date,Name,Year,Letterboxd URIs\nd,A,2001,u",
     {"Date,Name,Year,Letterboxd URIs", "d,A,2001,u"}},
    {"a plain file's lone CR after the header",
     "Date,Name,Year,Letterboxd URI\rd,A,2001,u",
     {"Date,Name,Year,Letterboxd URI", "d,A,2001,u"}},
    {"a list export without its number",
     "Letterboxd list export v\r\nX",
     {"Letterboxd list export v", "X"}},
    {"a list export with more after its number",
     "Letterboxd list export v7b\r\nX",
     {"Letterboxd list export v7b", "X"}},
    {"IMDb columns cut short",
     "Position,Const,Created,Modified,Description,Title\r\nX",
     {"Position,Const,Created,Modified,Description,Title", "X"}},
    {"IMDb ratings cut short before the title's comma",
     "Const,Your Rating,Date Rated,Title\r\ntt1,8,d,Alien",
     {"Const,Your Rating,Date Rated,Title", "tt1,8,d,Alien"}},
    {"IMDb ratings in another case",
     "const,your rating,date rated,title,Year\r\ntt1,8,d,Alien,1979",
     {"const,your rating,date rated,title,Year", "tt1,8,d,Alien,1979"}},
    {"IMDb ratings with a column renamed, LF line ends",
     "Const,Your Rating,Date Rated,Titles,Year\ntt1,8,d,Alien,1979\n",
     {"Const,Your Rating,Date Rated,Titles,Year", "tt1,8,d,Alien,1979"}},
    {"an older IMDb list cut short before its year",
     "position,const,created,modified,description,Title,Title type,Directors,You rated,IMDb "
     "Rating,Runtime (mins)\r\n1,tt1,c,m,,Alien,f,d,,8,117",
     {"position,const,created,modified,description,Title,Title type,Directors,You rated,IMDb "
      "Rating,Runtime (mins)",
      "1,tt1,c,m,,Alien,f,d,,8,117"}},
    {"an older IMDb list whose first name is capitalised",
     "Position,const,created,modified,description,Title,Title type,Directors,You rated,IMDb "
     "Rating,Runtime (mins),Year,\r\nX",
     {"Position,const,created,modified,description,Title,Title type,Directors,You rated,IMDb "
      "Rating,Runtime (mins),Year,",
      "X"}},
    {"a header after a first line",
     "Alien\r\nDate,Name,Year,Letterboxd URI\r\n",
     {"Alien", "Date,Name,Year,Letterboxd URI"}},
};

// Rows whose characters that matter to the parse (quotes, commas, row ends) are made to fall on
// every byte of a 64-byte block, and of a read, by a row of padding before them.
struct BoundaryCase {
  const char* name;
  // What follows the header and the padding row. Each entry must finish with a row end, because
  // the test puts the row "d,Fin,2,u" straight after it.
  std::string rows;
  // Titles from these rows alone; the test adds those of the padding row and of the last row
  // itself.
  std::vector<std::string> titles;
};

// Some entries lose more than one row. In "a CR and a CR after a closing quote", the second CR and
// its LF end the bad row, and the rest, ",1,u", has three fields and is dropped as well, leaving
// B. In "closing quotes before a row end", A has three fields and is dropped for that, not for its
// quotes. Empty fields are still fields: ",,," is a full row and gives an empty title. A lone CR
// inside an unquoted field is kept as data, even as the whole year.
const std::vector<BoundaryCase> kBoundaryCases = {
    {"CR LF and LF row ends", "d,A,1,u\r\nd,B,2,u\nd,C,3,u\r\n", {"A (1)", "B (2)", "C (3)"}},
    {"a quoted comma",
     "d,\"Tigre et Dragon, le film\",2000,u\n",
     {"Tigre et Dragon, le film (2000)"}},
    {"doubled quotes",
     "d,\"Le \"\"Grand\"\" Bleu\",\"19\"\"88\",u\r\n",
     {"Le \"Grand\" Bleu (19\"88)"}},
    {"a quoted line break",
     "d,\"Deux\r\nlignes\",2001,u\r\nd,\"Une\nautre\",,u\n",
     {"Deux\r\nlignes (2001)", "Une\nautre"}},
    {"closing quotes before a row end",
     "d,\"A\",\"2001\"\r\nd,\"B\",2002,\"u\"\r\nd,\"C\",3,\"\"\n",
     {"B (2002)", "C (3)"}},
    {"quoted spans longer than a block",
     "d,\"" + std::string(70, 'x') + ",\n\"\"" + std::string(70, 'y') + "\",3,\"" +
         std::string(140, 'u') + "\"\n",
     {std::string(70, 'x') + ",\n\"" + std::string(70, 'y') + " (3)"}},
    {"an unquoted field longer than a block", "d,A,1," + std::string(150, 'u') + "\n", {"A (1)"}},
    // Each malformed row alone among good ones, so that a block may hold it and nothing else
    // that breaks the rules.
    {"a quote inside an unquoted field", "d,Al\"ien,1979,u\nd,B,2,u\n", {"B (2)"}},
    {"a letter after a closing quote", "d,\"Brazil\"x,1985,u\nd,B,2,u\n", {"B (2)"}},
    {"a CR and a letter after a closing quote", "d,\"A\"\rx,1,u\nd,B,2,u\n", {"B (2)"}},
    {"a CR and a comma after a closing quote", "d,\"A\"\r,1,u\nd,B,2,u\n", {"B (2)"}},
    {"a CR and a CR after a closing quote", "d,\"A\"\r\r\n,1,u\nd,B,2,u\n", {"B (2)"}},
    {"too few fields", "d,Trop peu\nd,B,2,u\n", {"B (2)"}},
    {"lone CRs inside fields", "d,A\rB,\r,u\r\r\n", {"A\rB (\r)"}},
    {"empty fields", "d,,,u\n,,,\n", {"", ""}},
    {"a Ctrl-Z inside a quoted field", "d,A,1,u\nd,\"B\x1A\",2,u\nd,C,3,u\n", {"A (1)"}},
    {"a Ctrl-Z between rows", "d,A,1,u\r\n\x1A\nd,C,3,u\n", {"A (1)"}},
};

// The titles on one line, to be read in a failure's report.
std::string Joined(const std::vector<std::string>& titles) {
  std::string text;
  for (const std::string& title : titles) {
    // The brackets keep empty titles countable: no title gives "", one empty title "[]" and two
    // "[][]".
    text += "[" + title + "]";
  }
  return text;
}

}  // namespace

TEST_CASE("watchlist exports read as their films, whatever the size of each read") {
  for (const ExportCase& c : kExportCases) {
    // Reads of one byte part every CR from its LF, every pair of doubled quotes and the byte order
    // mark, so the parse must carry its state from one read to the next. The last size takes in
    // any of these files whole.
    for (const std::size_t slice :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1} << 20}) {
      // The expected titles are the same with the hint and without it.
      for (const bool hint : {true, false}) {
        const std::string name = c.name;
        CAPTURE(name);
        CAPTURE(slice);
        CAPTURE(hint);
        const TitleList titles = ListOf(c.bytes, slice, hint);
        CHECK(Joined(TitlesOf(titles)) == Joined(c.titles));
        // Compared with the model as well as the table, so that a mistake in either one shows up.
        // The model can then vouch for inputs that have no titles written by hand.
        CHECK(Joined(TitlesOf(titles)) == Joined(ModelRead(c.bytes).titles));
      }
    }
  }
}

TEST_CASE("an export's titles decode in the file's encoding") {
  const std::string utf8 = kWatchlist + "d,Le Mépris,1963,u\r\n";
  // There is no byte order mark here: the encoding is found from the bytes themselves, in which
  // "é" is a valid UTF-8 pair.
  CHECK(ListOf(utf8).Encoding() == TextEncoding::Utf8);
  CHECK(ListOf(utf8).TitleText(0) == u"Le Mépris (1963)");
  // 0xE9 followed by "p" isn't valid UTF-8, so the byte is taken as Windows-1252, where it is "é".
  // The decoded title is the same as from the UTF-8 file.
  CHECK(ListOf(kWatchlist + "d,Le M\xE9pris,1963,u\r\n").TitleText(0) == u"Le Mépris (1963)");

  // The same export in UTF-16 is read as a plain file: the sites write UTF-8.
  const std::u16string text =
      u"Date,Name,Year,Letterboxd URI\r\nd,\"Le \"\"Mépris\"\"\",1963,u\r\n"
      u"d,Alien,,u";
  for (const bool bigEndian : {false, true}) {
    // The byte order mark, U+FEFF, in the order of bytes used for the rest of the text.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
      const auto high = static_cast<char>(unit >> 8);
      const auto low = static_cast<char>(unit & 0xFF);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    // An odd byte at the end leaves half a UTF-16 unit. It must not add a title; the model tells
    // what becomes of it.
    bytes += 'x';
    // Slices of one and three bytes cut units in two, so a half unit has to be kept until the next
    // read.
    for (const std::size_t slice : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      CAPTURE(bigEndian);
      CAPTURE(slice);
      const TitleList titles = ListOf(bytes, slice);
      // Three lines, header included. Read as an export, the same text would give two films and no
      // header.
      REQUIRE(titles.TitleCount() == 3);
      CHECK(titles.TitleText(0) == u"Date,Name,Year,Letterboxd URI");
      CHECK(TitlesOf(titles) == ModelRead(bytes).titles);
    }
  }
}

TEST_CASE("an export that fails half-way keeps the films of the rows read") {
  const std::string bytes = kWatchlist + "d,Alien,1979,u\r\nd,Brazil,1985,u\r\nd,Ran,1985,u\r\n";
  // The offset of "Ran" puts the failure just after "d," in the third film row, once two rows are
  // complete.
  const std::size_t failAfter = bytes.find("Ran");
  MemoryDataFile file(bytes, 5, failAfter);
  TitleList titles;
  // The list is passed in and filled as the read goes on, which is why it can still be looked at
  // after the exception.
  CHECK_THROWS_AS(ReadTitleList(file, titles), InOutError);
  // The row cut short is a row without its year and URI: too few fields.
  CHECK(TitlesOf(titles) == std::vector<std::string>{"Alien (1979)", "Brazil (1985)"});
}

TEST_CASE("an export of more films than a list may count stops at the last one it can count") {
  const std::string bytes = kWatchlist + "d,A,1,u\nd,B,2,u\nd,C,3,u\n";
  // Reads of four bytes are shorter than a row, so the limit of two titles is met part way through
  // the reading.
  MemoryDataFile file(bytes, 4);
  TitleList titles;
  CHECK_THROWS_AS(ReadTitleList(file, titles, 2), InOutError);
  // The third film raises the error, and the two already counted stay in the list.
  CHECK(TitlesOf(titles) == std::vector<std::string>{"A (1)", "B (2)"});
}

TEST_CASE("a film row with the shortest fields fits in its own bytes, the last one too") {
  // Empty date and URI: the title " (2001)" and its CR take as much as the row, and one byte
  // more for a last row without a row end.
  std::string bytes = kWatchlist;
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    // Name lengths go round from 0 to 6. An empty name is the tightest fit: ",,2001," and its LF
    // are 8 bytes, and " (2001)" with its CR is 8 too.
    const std::string name = std::string(static_cast<std::size_t>(i % 7), 'x');
    // The last row, i = 199, has a name of 3 letters and no row end: ",xxx,2001," is 10 bytes, but
    // "xxx (2001)" with its CR takes 11.
    bytes += "," + name + ",2001," + (i == 199 ? "" : "\n");
    expected.push_back(name + " (2001)");
  }
  CHECK(TitlesOf(ListOf(bytes)) == expected);
}

TEST_CASE("export rows read alike wherever the parse's blocks and the reads cut them") {
  for (const BoundaryCase& c : kBoundaryCases) {
    // Each step moves the case's rows one byte further. The header is 31 bytes and the padding row
    // 7 plus pad, so the rows start at offset 38 + pad: at 64 when pad is 26, and at 173 for the
    // last pad, 135. That is over two full turns of a 64-byte block.
    for (std::size_t pad = 0; pad < 2 * 64 + 8; ++pad) {
      const std::string padding(pad, 'p');
      const std::string bytes = kWatchlist + "d," + padding + ",1,u\n" + c.rows + "d,Fin,2,u\n";
      // The padding row is a valid film too: pad 3 gives "ppp (1)", and pad 0 gives " (1)", an
      // empty name with its year.
      std::vector<std::string> expected{padding + " (1)"};
      expected.insert(expected.end(), c.titles.begin(), c.titles.end());
      // A Ctrl-Z ends the data, so the last row is then never read. In the other cases "Fin (2)"
      // shows that the parse is back in step after the rows under test, malformed ones included.
      if (c.rows.find('\x1A') == std::string::npos) {
        expected.emplace_back("Fin (2)");
      }
      // One read for the whole file, reads as long as a block, reads one byte longer, whose edges
      // drift by a byte each time, and reads of 100 bytes, which end at varied places within a
      // block.
      for (const std::size_t slice :
           {std::size_t{1} << 20, std::size_t{64}, std::size_t{65}, std::size_t{100}}) {
        const std::string name = c.name;
        CAPTURE(name);
        CAPTURE(pad);
        CAPTURE(slice);
        const TitleList titles = ListOf(bytes, slice);
        CHECK(Joined(TitlesOf(titles)) == Joined(expected));
        // The model reads the whole of the bytes without regard to slices, so it must agree at
        // each pad and slice.
        CHECK(Joined(TitlesOf(titles)) == Joined(ModelRead(bytes).titles));
      }
    }
  }
}
