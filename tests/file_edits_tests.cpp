/*
 * Checks, on byte strings in memory, the edits that move a film from the data file to the list of
 * films seen and back. A data file is loaded with ListOf, FindEntryToTake turns the drawn film
 * into a byte range, and Cut removes that range, so that the result can be compared with the
 * expected bytes or loaded again to see that the other titles still read the same. The last tests
 * cover the list of films seen: the bytes to append to it, its name, and where its last line
 * starts. The tables they share are constant, so the tests can run in any order.
 */
#include <doctest/doctest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes.h"
#include "titles/file_edits.h"
#include "titles/film_facts.h"
#include "titles/text_encoding.h"

using namespace zapotine;
using namespace zapotine::testing;
using namespace std::string_literals;

namespace {

struct Encoding {
  const char* name;
  TextEncoding encoding;
  // Raw bytes put before the encoded text, empty for a file that carries no mark.
  std::string mark;
};

const std::vector<Encoding> kEncodings = {
    {"Windows-1252", TextEncoding::Windows1252, ""},
    {"UTF-8", TextEncoding::Utf8, ""},
    {"UTF-8 with a mark", TextEncoding::Utf8, "\xEF\xBB\xBF"},
    {"UTF-16 LE", TextEncoding::Utf16LittleEndian, "\xFF\xFE"},
    {"UTF-16 BE", TextEncoding::Utf16BigEndian, "\xFE\xFF"},
};

// `text` (UTF-8 here) written in `encoding`, with its mark.
std::string Written(const std::string& text, const Encoding& encoding, bool withMark = true) {
  // The cases are spelled in UTF-8, so they are decoded first and then encoded again. EncodeTitle
  // gives nothing for a character the encoding lacks and its result is used unchecked, so each
  // text in kLineCases must fit Windows-1252.
  const std::u16string characters = DecodeText(text, TextEncoding::Utf8);
  return (withMark ? encoding.mark : "") + *EncodeTitle(characters, encoding.encoding);
}

// The list expected after a cut, for titles as bytes or as decoded text. `entry` counts from 0 and
// must be in range, as erase has no check of its own.
template <class Text>
std::vector<Text> Without(std::vector<Text> titles, std::int32_t entry) {
  titles.erase(titles.begin() + entry);
  if (titles.empty()) {
    titles.emplace_back();  // a file without data holds one empty title
  }
  return titles;
}

// Takes the drawn entry out of a file still as it was loaded: the new bytes.
std::optional<FoundEntry> TakeDrawn(const std::string& file, std::int32_t drawn) {
  // The `true` says that the file's stamp has not changed since loading, so the entry is looked
  // for at its drawn position. What comes back is the range to remove, which the callers apply
  // with Cut. `loaded` is passed by address and must live until the call returns.
  const TitleList loaded = ListOf(file);
  return FindEntryToTake(file, {&loaded, true, drawn, loaded.TitleText(drawn)});
}

// The range is in bytes and excludes its end. Taking "Alien" out of "Alien\r\nBrazil\r\nCléo\r\n"
// cuts 0 to 7 in Windows-1252, 3 to 10 after a UTF-8 mark, and 2 to 16 in marked UTF-16.
std::string Cut(const std::string& file, const ByteCut& cut) {
  return file.substr(0, cut.start) + file.substr(cut.end);
}

struct LineCase {
  const char* name;
  std::string before;  // UTF-8, written in each encoding
  // Counted from 0, empty entries included: in "Alien\r\n\r\nCléo", "Cléo" is entry 2.
  std::int32_t entry;
  std::string after;
  // False where the cut leaves no data at all: the mark then goes too and the file is 0 bytes
  // long. If a Ctrl-Z follows the only entry, the mark stays.
  bool markKept = true;
};

// An entry normally goes with its own line end; a last one without any takes the line end before
// it, so no empty line is left behind. One case needs less: in "Alien\r\r\n\nCléo\r\n" the empty
// entry 1 loses a single CR. Taking its whole CR LF would put the CR after "Alien" next to the LF
// that begins the next title, and the two would read as one line end.
const std::vector<LineCase> kLineCases = {
    {"first, CR LF", "Alien\r\nBrazil\r\nCléo\r\n", 0, "Brazil\r\nCléo\r\n"},
    {"middle, CR", "Alien\rBrazil\rCléo\r", 1, "Alien\rCléo\r"},
    {"last with its line end, mixed", "Alien\r\nBrazil\rCléo\r\n", 2, "Alien\r\nBrazil\r"},
    {"last without a line end: the one before goes", "Alien\r\nBrazil\r\nCléo", 2,
     "Alien\r\nBrazil"},
    {"last without a line end after a CR", "Alien\rCléo", 1, "Alien"},
    {"a bare LF stays in its title", "Alien\nle retour\r\nCléo\r\n", 1, "Alien\nle retour\r\n"},
    {"a title holding a bare LF goes whole", "Alien\nle retour\r\nCléo\r\n", 0, "Cléo\r\n"},
    {"the only entry, with its line end", "Cléo\r\n", 0, "", false},
    {"the only entry, without one", "Cléo", 0, "", false},
    {"an empty entry before it stays", "Alien\r\n\r\nCléo\r\n", 0, "\r\nCléo\r\n"},
    {"an empty entry before the last keeps its line end", "Alien\r\n\r\nCléo", 2, "Alien\r\n\r\n"},
    {"a line starting with an LF after a lone CR keeps it", "Alien\r\r\n\nCléo\r\n", 1,
     "Alien\r\n\nCléo\r\n"},
    {"the second of two equal titles", "Alien\r\nCléo\r\nAlien\r\n", 2, "Alien\r\nCléo\r\n"},
    {"the Ctrl-Z and what follows stay", "Alien\r\nCléo\x1A suite\r\nx", 0, "Cléo\x1A suite\r\nx"},
    {"last before a Ctrl-Z, without a line end", "Alien\r\nCléo\x1A suite", 1, "Alien\x1A suite"},
    {"last before a Ctrl-Z, with one", "Alien\r\nCléo\r\n\x1A", 1, "Alien\r\n\x1A"},
    {"the only entry before a Ctrl-Z: the mark stays", "Cléo\r\n\x1A suite", 0, "\x1A suite"},
    // Data without a CR end their lines with LF, and keep them.
    {"LF line ends: first", "Alien\nBrazil\nCléo\n", 0, "Brazil\nCléo\n"},
    {"LF line ends: middle, before a Ctrl-Z and a CR after it", "Alien\nBrazil\nCléo\x1A\r\n", 1,
     "Alien\nCléo\x1A\r\n"},
    {"LF line ends: last without a line end", "Alien\nBrazil\nCléo", 2, "Alien\nBrazil"},
    {"LF line ends: an empty entry before the last keeps its line end", "Alien\n\nCléo", 2,
     "Alien\n\n"},
};

}  // namespace

TEST_CASE("Vu ! takes one line out, every other byte kept, and Remettre gives the bytes back") {
  for (const Encoding& encoding : kEncodings) {
    for (const LineCase& line : kLineCases) {
      const std::string encodingName = encoding.name;
      const std::string caseName = line.name;
      // Failures in these loops all point at the same lines; the captured names tell which
      // encoding and case failed.
      CAPTURE(encodingName);
      CAPTURE(caseName);
      const std::string before = Written(line.before, encoding);
      const std::string after = Written(line.after, encoding, line.markKept);
      const std::optional<FoundEntry> found = TakeDrawn(before, line.entry);
      REQUIRE(found);
      CHECK(found->index == line.entry);
      CHECK(found->drawnStill);
      CHECK_FALSE(found->readsOtherwise);
      const std::string cut = Cut(before, found->cut);
      CHECK(cut == after);
      // The byte comparison above relies on the table; this one loads both files, so a cut that
      // merged or split neighbouring lines would show even if the table were wrong.
      CHECK(TitlesOf(ListOf(cut)) == Without(TitlesOf(ListOf(before)), line.entry));
      // The start of the cut is also where the removed bytes go back: what precedes it did not
      // move, and what followed it now begins there.
      const std::string putBack =
          cut.substr(0, found->cut.start) +
          before.substr(found->cut.start, found->cut.end - found->cut.start) +
          cut.substr(found->cut.start);
      CHECK(putBack == before);
    }
  }
}

namespace {

// Must be defined before kRecordCases, which copies it while the file's constants are initialized
// in order.
const std::string kWatchlist = "Date,Name,Year,Letterboxd URI\r\n";

struct RecordCase {
  const char* name;
  std::string before;
  // Counts films, not rows: the header, a list export's opening lines and malformed rows have no
  // number. In the malformed case "Brazil" is therefore entry 0, though two rows stand before it.
  std::int32_t entry;
  std::string after;
};

const std::vector<RecordCase> kRecordCases = {
    {"a quoted comma, in the middle",
     kWatchlist + "d,Alien,1979,u\r\nd,\"Tigre et Dragon, le film\",2000,u\r\nd,Brazil,1985,u\r\n",
     1, kWatchlist + "d,Alien,1979,u\r\nd,Brazil,1985,u\r\n"},
    {"a name over two lines", kWatchlist + "d,\"Deux\r\nlignes\",2001,u\r\nd,Brazil,1985,u\r\n", 0,
     kWatchlist + "d,Brazil,1985,u\r\n"},
    {"doubled quotes, last without a row end",
     kWatchlist + "d,Alien,1979,u\nd,\"Le \"\"Grand\"\" Bleu\",1988,u", 1,
     kWatchlist + "d,Alien,1979,u"},
    {"malformed rows stay as they are",
     kWatchlist + "d,Trop peu,2001\r\nd,Al\"ien,1979,u\r\n"
                  "d,Brazil,1985,u\r\n",
     0, kWatchlist + "d,Trop peu,2001\r\nd,Al\"ien,1979,u\r\n"},
    {"the only film: the header stays", "\xEF\xBB\xBF" + kWatchlist + "d,Alien,1979,u\r\n", 0,
     "\xEF\xBB\xBF" + kWatchlist},
    {"a list export's films",
     "Letterboxd list export v7\r\nDate,Name,Tags,URL,Description\r\n2024,Ma liste,,u,\r\n\r\n"
     "Position,Name,Year,URL,Description\r\n1,Alien,1979,u,\r\n2,Brazil,1985,u,\r\n",
     1,
     "Letterboxd list export v7\r\nDate,Name,Tags,URL,Description\r\n2024,Ma liste,,u,\r\n\r\n"
     "Position,Name,Year,URL,Description\r\n1,Alien,1979,u,\r\n"},
};

}  // namespace

TEST_CASE("Vu ! takes a watchlist export's whole record out, and it still reads as an export") {
  for (const RecordCase& record : kRecordCases) {
    const std::string caseName = record.name;
    CAPTURE(caseName);
    const std::optional<FoundEntry> found = TakeDrawn(record.before, record.entry);
    REQUIRE(found);
    const std::string cut = Cut(record.before, found->cut);
    CHECK(cut == record.after);
    CHECK(TitlesOf(ListOf(cut)) == Without(TitlesOf(ListOf(record.before)), record.entry));
    // Needed above all when the last film goes: the header that remains must still mark the file
    // as an export, not become a title itself.
    CHECK(LayoutOf(cut).isExport);
  }
}

// The entry is still found in these cases, with `readsOtherwise` set to tell the caller that
// cutting it would change how the rest is decoded or split.
TEST_CASE("An entry is not taken exactly when its going would make the rest read otherwise") {
  struct Case {
    const char* name;
    std::string file;
    std::int32_t entry;
    bool readsOtherwise;
  };
  const std::string imdbRatings = "Const,Your Rating,Date Rated,Title,Genres\r\n";
  // Each name ends with a comma, so that a genre appended after them is the first one past the
  // limit.
  std::string manyGenres;  // as many as a list tells apart
  for (std::size_t genre = 0; genre < ListFacts::kMaxGenres; ++genre) {
    manyGenres += "G" + std::to_string(genre) + ",";
  }
  // In "Cl\xE9o\r\nAm\xC3\xA9lie\r\n" the lone E9 makes the file invalid as UTF-8, so it reads as
  // Windows-1252 and the second title as "AmÃ©lie"; with the first line gone, the same bytes would
  // read "Amélie". Literals are split after some escapes because a hex escape would swallow a
  // following letter such as A.
  const std::vector<Case> cases = {
      {"an export's header uncovered", "Alien\r\nDate,Name,Year,Letterboxd URI\r\nd,B,1985,u\r\n",
       0, true},
      {"a byte order mark uncovered",
       "\r\xEF\xBB\xBF"
       "Alien",
       0, true},
      {"the only byte that was not UTF-8", "Cl\xE9o\r\nAm\xC3\xA9lie\r\n", 0, true},
      // Without its only CR, the LF left would end a line instead of being part of a title.
      {"the only CR, before a bare LF", "Alien\rCl\xE9o\nde 5 \xE0 7", 0, true},
      {"plain ASCII left, which reads the same either way", "Cl\xE9o\r\nAlien\r\n", 0, false},
      {"no LF left to read otherwise", "Alien\rBrazil", 0, false},
      {"another CR still there", "Alien\rBra\nzil\rCl\xE9o", 0, false},
      // An export left in UTF-8 reads otherwise only where its films' titles and genres do: its
      // header, the columns dropped and the rows skipped read as nothing.
      {"an export's film titled in UTF-8 left",
       kWatchlist + "d,Cl\xE9o,,u\r\nd,Am\xC3\xA9lie,,u\r\n", 0, true},
      {"an export's film of genres in UTF-8 left",
       imdbRatings + "c,1,d,Cl\xE9o,Drama\r\nc,1,d,Alien,Sci-Fi \xC3\xA9pique\r\n", 0, true},
      {"an export's last film, a header in UTF-8 left",
       "Date,Name,Year,Letterboxd URI,Not\xC3\xA9\r\nd,Cl\xE9o,,u,\r\n", 0, false},
      {"an export's film of plain ASCII left, a dropped column in UTF-8",
       kWatchlist + "d,Cl\xE9o,,u\r\nd,Alien,,\xC3\xA9\r\n", 0, false},
      {"an export's film left, a genre in UTF-8 past those told apart",
       imdbRatings + "c,1,d,Cl\xE9o,Drama\r\nc,1,d,Alien,\"" + manyGenres + "\xC3\xA9\"\r\n", 0,
       false},
      {"an export's film of plain ASCII left, a skipped row in UTF-8",
       imdbRatings + "c,1,d,Cl\xE9o,Drama\r\nc,1,d,Alien,Sci-Fi\r\n\xC3\xA9\r\n", 0, false},
  };
  for (const Case& change : cases) {
    const std::string caseName = change.name;
    CAPTURE(caseName);
    const std::optional<FoundEntry> found = TakeDrawn(change.file, change.entry);
    REQUIRE(found);
    CHECK(found->readsOtherwise == change.readsOtherwise);
    if (!change.readsOtherwise) {
      const std::string cut = Cut(change.file, found->cut);
      // Compares decoded text, since the bytes of a title can stay the same while their reading
      // changes.
      CHECK(TextsOf(ListOf(cut)) == Without(TextsOf(ListOf(change.file)), change.entry));
    }
  }
}

TEST_CASE("A file changed since it was loaded loses the first entry of the same title") {
  // "Alien" is both entry 0 and entry 2, and the drawn one is 2. What remains thus shows how the
  // entry was found: "Alien, Brazil" by position, "Brazil, Alien" by title.
  const std::string loadedBytes = "Alien\r\nBrazil\r\nAlien\r\n";
  // The same titles from an export's records. Its search stops at the first record that is not
  // the list's: the later ones, the same, must not make the file read as the list still.
  const std::string loadedExport = kWatchlist + "d,Alien,,u\r\nd,Brazil,,u\r\nd,Alien,,u\r\n";
  struct Case {
    const char* name;
    // A reference, so the strings above must outlive the table.
    const std::string& loaded;
    std::string now;
    bool stampSame;
    std::optional<std::string> after;
  };
  // The export's rows end in u1 and u2 to tell two equal titles apart: losing u1 proves that the
  // first match went, although the stamp was the same. The UTF-16 text needs the `s` suffix, as a
  // plain literal would end at its first zero byte.
  const std::vector<Case> cases = {
      {"unchanged: the drawn one", loadedBytes, loadedBytes, true, "Alien\r\nBrazil\r\n"},
      {"same stamp, other content", loadedBytes, "Cléo\r\nAlien\r\nAlien\r\n", true,
       "Cléo\r\nAlien\r\n"},
      {"other stamp, same content", loadedBytes, loadedBytes, false, "Brazil\r\nAlien\r\n"},
      {"re-encoded, the only entry", loadedBytes,
       "\xFF\xFE"
       "A\0l\0i\0e\0n\0\r\0\n\0"s,
       false, ""},
      {"the title is gone", loadedBytes, "Brazil\r\nCléo\r\n", false, std::nullopt},
      {"an export, same stamp, another first film", loadedExport,
       kWatchlist + "d,Cleo,,u\r\nd,Alien,,u1\r\nd,Alien,,u2\r\n", true,
       kWatchlist + "d,Cleo,,u\r\nd,Alien,,u2\r\n"},
  };
  for (const Case& change : cases) {
    const std::string caseName = change.name;
    CAPTURE(caseName);
    const TitleList loaded = ListOf(change.loaded);
    const std::optional<FoundEntry> found =
        FindEntryToTake(change.now, {&loaded, change.stampSame, 2, u"Alien"});
    // Both must agree before either is read; an empty `after` means that no entry bears the title
    // any more.
    REQUIRE(found.has_value() == change.after.has_value());
    if (found) {
      CHECK(Cut(change.now, found->cut) == *change.after);
    }
  }
}

TEST_CASE("The list of films seen takes the title in its own encoding and line end") {
  struct Case {
    const char* name;
    std::string seen;
    std::u16string title;
    // Just the bytes to append, not the whole file; empty when the list's encoding cannot hold the
    // title. A last line left open is closed first, hence the CR at the front of
    // "\rCl\xC3\xA9o\r".
    std::optional<std::string> added;
  };
  const std::vector<Case> cases = {
      {"a new list: UTF-8 with a mark, CR LF", "", u"Cléo de 5 à 7",
       "\xEF\xBB\xBF"
       "Cl\xC3\xA9o de 5 \xC3\xA0 7\r\n"},
      {"UTF-8, CR, last line without its line end",
       "\xEF\xBB\xBF"
       "Alien\rBrazil",
       u"Cléo", "\rCl\xC3\xA9o\r"},
      {"Windows-1252", "Am\xE9lie\r\n", u"Cléo", "Cl\xE9o\r\n"},
      {"Windows-1252 cannot hold it", "Am\xE9lie\r\n", u"東京物語", std::nullopt},
      {"plain ASCII takes UTF-8", "Alien\r\n", u"東京", "\xE6\x9D\xB1\xE4\xBA\xAC\r\n"},
      {"UTF-16 BE", "\xFE\xFF\0A\0\r"s, u"é", "\0\xE9\0\r"s},
      {"LF line ends, last line without its line end", "Alien\nBrazil", u"Cléo", "\nCl\xC3\xA9o\n"},
      {"LF line ends, UTF-16 LE",
       "\xFF\xFE"
       "A\0\n\0"s,
       u"é", "\xE9\0\n\0"s},
      {"a title over two lines stays on one", "", u"Deux\r\nlignes",
       "\xEF\xBB\xBF"
       "Deux  lignes\r\n"},
  };
  for (const Case& seen : cases) {
    const std::string caseName = seen.name;
    CAPTURE(caseName);
    CHECK(LineToAdd(seen.seen, LayoutOf(seen.seen), seen.title) == seen.added);
  }
}

TEST_CASE("The list of films seen is named after the data file, beside it") {
  CHECK(SeenListName(u"C:\\Films\\films.txt") == u"C:\\Films\\films - déjà vus.txt");
  CHECK(SeenListName(u"watchlist.csv") == u"watchlist - déjà vus.txt");
  // The dot belongs to the folder, so it must not be taken for the start of an extension.
  CHECK(SeenListName(u"C:\\a.b\\films") == u"C:\\a.b\\films - déjà vus.txt");
}

TEST_CASE("Remettre takes the last line of the films seen only when it is still the title") {
  // The offset is in bytes and counts the mark: 3 for it, 5 for "Alien" and 2 for CR LF make 10.
  CHECK(LastLineStartIfTitle("\xEF\xBB\xBF"
                             "Alien\r\nCl\xC3\xA9o\r\n",
                             u"Cléo") == 10u);
  CHECK(LastLineStartIfTitle("Alien\r\nCl\xE9o\r\n", u"Cléo") == 7u);
  // The title is there but another line follows it, so it is no longer the last one.
  CHECK_FALSE(LastLineStartIfTitle("Cl\xE9o\r\nAlien\r\n", u"Cléo"));
  CHECK_FALSE(LastLineStartIfTitle("Alien\r\nCl\xE9o", u"Cléo"));  // not as "Vu !" wrote it
}
