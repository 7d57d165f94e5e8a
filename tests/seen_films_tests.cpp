/*
 * Checks moving a title from the data file to the list of films seen, and putting it back, against
 * a file system held in memory. A test builds a Loaded, calls MarkSeen or PutBack on it, then
 * compares the bytes of both files, the titles in memory and the outcome. PutBack depends on an
 * earlier MarkSeen, and a new load cancels it. Failures are injected by step number, so that each
 * point where a write can stop is seen to leave both files unchanged.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "app/seen_films.h"
#include "fakes.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

const FileName kData = u"C:\\Films\\films.txt";
const FileName kSeen = u"C:\\Films\\films - déjà vus.txt";
const std::string kFilms = "Alien\r\nBrazil\r\nCl\xE9o\r\n";

// A data file loaded into `titles` and told to `seen`, as a load does.
struct Loaded {
  // Declared before `seen`, which is built from it: members are initialised in the order of their
  // declaration.
  MemoryFileSystem files;
  SeenFilms seen{files};
  TitleList titles;

  explicit Loaded(const std::string& content, std::optional<std::string> seenList = std::nullopt) {
    files.files[kData] = {content, 1, false};
    if (seenList) {
      files.files[kSeen] = {*seenList, 1, false};
    }
    titles = ListOf(content);
    // The stamp repeats the size and the write time 1 given to the file above, so the list counts
    // as up to date until a test changes the file.
    seen.ListLoaded(FileStamp{content.size(), 1});
  }
  std::string Data() const { return files.files.at(kData).bytes; }
  // No value when the file does not exist, which the tests tell apart from a file that exists but
  // is empty.
  std::optional<std::string> Seen() const {
    const auto found = files.files.find(kSeen);
    return found == files.files.end() ? std::nullopt : std::optional(found->second.bytes);
  }
  bool ReplacementLeft() const { return files.files.count(ReplacementNameFor(kData)) != 0; }
};

// The size is compared first: the subtraction is unsigned and would wrap round for a text shorter
// than `end`.
bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST_CASE("Vu ! moves the title to the list of films seen, and Remettre brings it back") {
  Loaded loaded(kFilms);
  const EditOutcome seen = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  REQUIRE(seen.done);
  CHECK(seen.entry == 1);
  CHECK(seen.listKept);
  CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
  // A list created here starts with the UTF-8 byte order mark, while the data file keeps its own
  // encoding, \xE9 staying one byte.
  CHECK(loaded.Seen() ==
        "\xEF\xBB\xBF"
        "Brazil\r\n");
  CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{"Alien", "Cl\xE9o"});
  CHECK(loaded.seen.ListStamp() ==
        FileStamp{loaded.Data().size(), loaded.files.files.at(kData).lastWrite});
  CHECK(loaded.seen.TitleToPutBack() == u"Brazil");
  CHECK_FALSE(loaded.ReplacementLeft());

  const EditOutcome back = loaded.seen.PutBack(loaded.titles);
  REQUIRE(back.done);
  CHECK(back.entry == 1);
  CHECK(back.listKept);
  CHECK(loaded.Data() == kFilms);
  // The list created by Vu ! is not deleted when its only title leaves: the mark remains.
  CHECK(loaded.Seen() == "\xEF\xBB\xBF");
  CHECK(TitlesOf(loaded.titles) == TitlesOf(ListOf(kFilms)));
  CHECK_FALSE(loaded.seen.TitleToPutBack());
  CHECK_FALSE(loaded.ReplacementLeft());
}

TEST_CASE("Vu ! failing at any step leaves both files as they were, and no new file") {
  for (const std::optional<std::string>& seenBefore :
       {std::optional<std::string>(), std::optional<std::string>("Alien\r\n")}) {
    CAPTURE(seenBefore.has_value());
    // No upper bound: the step that fails moves one further each time, until it lies past the last
    // one and the edit succeeds. A fresh Loaded each time keeps one failure from affecting the
    // next.
    for (int step = 0;; ++step) {
      CAPTURE(step);
      Loaded loaded(kFilms, seenBefore);
      loaded.files.failAtStep = step;
      const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
      if (outcome.done) {
        // Steps 0 to 4 must each have failed first; an earlier success would mean that a failing
        // step went unreported.
        CHECK(step >= 5);  // append, new file, write, flush, swap
        CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
        break;
      }
      CHECK(loaded.Data() == kFilms);
      // With no list before, this also requires that none was left behind, not even an empty one.
      CHECK(loaded.Seen() == seenBefore);
      CHECK_FALSE(loaded.ReplacementLeft());
      CHECK(EndsWith(outcome.message, kNothingChanged));
      CHECK(outcome.message.find("films") != std::string::npos);
      CHECK(TitlesOf(loaded.titles) == TitlesOf(ListOf(kFilms)));
      CHECK_FALSE(loaded.seen.TitleToPutBack());
    }
  }
}

TEST_CASE("Remettre failing at any step leaves both files as Vu ! left them") {
  for (int step = 0;; ++step) {
    CAPTURE(step);
    Loaded loaded(kFilms, "Alien\r\n");
    REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
    const std::string dataAfter = loaded.Data();
    const std::optional<std::string> seenAfter = loaded.Seen();
    loaded.files.failAtStep = step;
    // MarkSeen has already used up steps; counting again from 0 makes `step` number those of
    // PutBack alone.
    loaded.files.steps = 0;
    const EditOutcome outcome = loaded.seen.PutBack(loaded.titles);
    if (outcome.done) {
      CHECK(loaded.Data() == kFilms);
      // A list that had no byte order mark does not gain one.
      CHECK(loaded.Seen() == "Alien\r\n");
      break;
    }
    CHECK(loaded.Data() == dataAfter);
    CHECK(loaded.Seen() == seenAfter);
    CHECK_FALSE(loaded.ReplacementLeft());
    CHECK(EndsWith(outcome.message, kNothingChanged));
    // The title is still on offer after a failure, so Remettre can be tried again.
    CHECK(loaded.seen.TitleToPutBack() == u"Brazil");
  }
}

TEST_CASE("A read-only data file is never written") {
  Loaded loaded(kFilms);
  loaded.files.files[kData].readOnly = true;
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  CHECK_FALSE(outcome.done);
  CHECK(outcome.message ==
        "Impossible d'écrire « C:\\Films\\films.txt » :\rAccès refusé.\r"
        "Le fichier n'a pas été modifié.");
  // Not even the list of films seen was touched, though it is the first file written in an
  // ordinary move.
  CHECK(loaded.files.log.empty());
}

TEST_CASE("A data file another program changed loses the first entry of that title") {
  Loaded loaded(kFilms);
  // Entry 1 is now Zardoz, so the title decides and not the number: Brazil at entry 0 goes, the
  // one at entry 2 stays.
  loaded.files.WriteFromElsewhere(kData, "Brazil\r\nZardoz\r\nBrazil\r\n");
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  REQUIRE(outcome.done);
  CHECK_FALSE(outcome.listKept);
  CHECK(loaded.Data() == "Zardoz\r\nBrazil\r\n");
  CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{"Zardoz", "Brazil"});

  loaded.files.WriteFromElsewhere(kData, "Zardoz\r\n");
  const EditOutcome back = loaded.seen.PutBack(loaded.titles);
  REQUIRE(back.done);
  CHECK_FALSE(back.listKept);
  CHECK(back.entry == 1);
  CHECK(loaded.Data() == "Zardoz\r\nBrazil\r\n");  // last, in the file's line end
  CHECK(loaded.Seen() == "\xEF\xBB\xBF");
}

TEST_CASE("A title no longer in the file: nothing is written, and the user is told") {
  Loaded loaded(kFilms);
  loaded.files.WriteFromElsewhere(kData, "Alien\r\n");
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  CHECK_FALSE(outcome.done);
  CHECK(outcome.message ==
        "« Brazil » n'est plus dans le fichier de données : rien n'a été retiré.");
  CHECK(loaded.files.log.empty());
}

TEST_CASE("A list of films seen that cannot hold the title: nothing is written") {
  // The data file holds 東京 in UTF-8, but the lone \xE9 in the list is not valid UTF-8: that list
  // is in a single-byte encoding, which has no such characters.
  Loaded loaded("Tokyo\r\n\xE6\x9D\xB1\xE4\xBA\xAC\r\n", "Am\xE9lie\r\n");
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"東京");
  CHECK_FALSE(outcome.done);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(loaded.files.log.empty());
}

TEST_CASE("A new file left by a write cut short is removed by the next write") {
  Loaded loaded(kFilms);
  // Takes the very name the next write needs for its own new file.
  loaded.files.files[ReplacementNameFor(kData)] = {"moitié", 1, false};
  REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 0, u"Alien").done);
  CHECK(loaded.Data() == "Brazil\r\nCl\xE9o\r\n");
  CHECK_FALSE(loaded.ReplacementLeft());
}

TEST_CASE("Another load forgets what Remettre would put back") {
  Loaded loaded(kFilms);
  REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 0, u"Alien").done);
  // Even a load without a stamp drops the title, and PutBack then reports that nothing was done.
  loaded.seen.ListLoaded(std::nullopt);
  CHECK_FALSE(loaded.seen.TitleToPutBack());
  CHECK_FALSE(loaded.seen.PutBack(loaded.titles).done);
}
