/*
 * Drives SeenFilms through MarkSeen ("Vu !") and PutBack ("Remettre") on an in-memory file system,
 * checking the bytes of the data file, those of the list of films seen, and the TitleList in
 * memory together. Tests of the two calls start from a Loaded, and a PutBack that should succeed
 * needs a MarkSeen done before it. The fake numbers and logs the steps of a write, so a test can
 * learn a step's number from one run and make that step fail or stop in a fresh one. Other tests
 * call the pieces beneath directly: ReadContent, SetLeftoversRight and KeptOldVersionName.
 */
#include <doctest/doctest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/seen_films.h"
#include "fakes.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

const FileName kData = u"C:\\Films\\films.txt";
// The tests give MarkSeen only the data file's name; the list is expected beside it, with the
// suffix put before the extension.
const FileName kSeen = u"C:\\Films\\films - déjà vus.txt";
// Three titles, entries 0 to 2. The byte 0xE9 followed by "o" is not valid UTF-8, so the file
// cannot be read as such.
const std::string kFilms = "Alien\r\nBrazil\r\nCl\xE9o\r\n";

// A data file loaded into `titles` and told to `seen`, as a load does.
struct Loaded {
  // Members are built in the order declared: `files` has to come before `seen`, which is built
  // from it.
  MemoryFileSystem files;
  SeenFilms seen{files};
  TitleList titles;

  // Without `seenList` there is no list of films seen on the disk at all, which is not the same
  // case as an empty one.
  explicit Loaded(const std::string& content, std::optional<std::string> seenList = std::nullopt) {
    files.files[kData] = {content, 1, false};
    if (seenList) {
      files.files[kSeen] = {*seenList, 1, false};
    }
    titles = ListOf(content);
    // The stamp has the size and the write time (1) of the file stored above, so the list counts
    // as read from that very file.
    seen.ListLoaded(FileStamp{content.size(), 1});
  }
  // Throws when the data file is missing, so a test where it may be gone asks Exists(kData) first.
  std::string Data() const { return files.files.at(kData).bytes; }
  // No value means that the list does not exist; an empty string would mean a list without a byte.
  // Tests of a failed call rely on the difference to see that a newly made list is gone again.
  std::optional<std::string> Seen() const {
    const auto found = files.files.find(kSeen);
    return found == files.files.end() ? std::nullopt : std::optional(found->second.bytes);
  }
  // The new bytes are written under this name before the swap, so a file still there after a call
  // is a leftover.
  bool ReplacementLeft() const { return files.files.count(ReplacementNameFor(kData)) != 0; }
};

// The sizes are compared first: with a text shorter than `end`, the subtraction would wrap round
// and compare() would throw.
bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST_CASE("Vu ! moves the title to the list of films seen, and Remettre brings it back") {
  Loaded loaded(kFilms);
  const EditOutcome seen = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  REQUIRE(seen.done);
  CHECK(seen.entry == 1);
  // True here, where the file still holds the bytes loaded. The tests where another program
  // changed the file expect false, the list having been read again.
  CHECK(seen.listKept);
  CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
  // The literal is in two parts because a hex escape takes every hex digit after it: the B of
  // Brazil would be read as part of \xBF.
  CHECK(loaded.Seen() ==
        "\xEF\xBB\xBF"
        "Brazil\r\n");
  CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{"Alien", "Cl\xE9o"});
  // The stamp kept has to be that of the file swapped in, or the program's own write would look
  // like a change made by another.
  CHECK(loaded.seen.ListStamp() ==
        FileStamp{loaded.Data().size(), loaded.files.files.at(kData).lastWrite});
  CHECK(loaded.seen.TitleToPutBack() == u"Brazil");
  CHECK_FALSE(loaded.ReplacementLeft());

  const EditOutcome back = loaded.seen.PutBack(loaded.titles);
  REQUIRE(back.done);
  CHECK(back.entry == 1);
  CHECK(back.listKept);
  CHECK(loaded.Data() == kFilms);
  // The list made by MarkSeen is cut back to its three-byte mark, not removed: Seen() still has a
  // value.
  CHECK(loaded.Seen() == "\xEF\xBB\xBF");
  CHECK(TitlesOf(loaded.titles) == TitlesOf(ListOf(kFilms)));
  CHECK_FALSE(loaded.seen.TitleToPutBack());
  CHECK_FALSE(loaded.ReplacementLeft());
}

TEST_CASE("The only film of a file with a byte order mark leaves no byte, and comes back") {
  const std::string utf16 = std::string(
      "\xFF\xFE"
      "A\0l\0i\0e\0n\0\r\0\n\0",
      14);
  for (const std::string& content : {std::string("\xEF\xBB\xBF"
                                                 "Alien\r\n"),
                                     utf16}) {
    CAPTURE(content.size());
    Loaded loaded(content);
    const EditOutcome seen = loaded.seen.MarkSeen(kData, loaded.titles, 0, u"Alien");
    REQUIRE(seen.done);
    // The byte order mark goes with the last title, and a file without a byte reads as one empty
    // title, not as no title.
    CHECK(loaded.Data().empty());
    CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{""});
    REQUIRE(loaded.seen.PutBack(loaded.titles).done);
    // The empty file tells nothing of its encoding, so the mark and the form of the line have to
    // come from what was kept in memory.
    CHECK(loaded.Data() == content);
    CHECK(TitlesOf(loaded.titles) == TitlesOf(ListOf(content)));
  }
}

// Each of the steps a successful "Vu !" or "Remettre" takes, by number.
int StepsOfMarkSeen(const std::optional<std::string>& seenBefore) {
  Loaded loaded(kFilms, seenBefore);
  REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
  return loaded.files.steps;
}

TEST_CASE("Vu ! failing at any step changes both files or neither, and leaves nothing beside") {
  for (const std::optional<std::string>& seenBefore :
       {std::optional<std::string>(), std::optional<std::string>("Alien\r\n")}) {
    CAPTURE(seenBefore.has_value());
    // A run without failure gives the number of steps; each is then made to fail in turn, on a
    // fresh Loaded so that no failure carries over to the next run.
    const int steps = StepsOfMarkSeen(seenBefore);
    for (int step = 0; step < steps; ++step) {
      CAPTURE(step);
      Loaded loaded(kFilms, seenBefore);
      loaded.files.failAtSteps = {step};
      const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
      // The log has one name for each step, the failing one included, so the step's number is also
      // its index. The run up to that step is the same as the one counted, so the step is reached.
      const std::string failed = loaded.files.log[static_cast<std::size_t>(step)];
      CAPTURE(failed);
      CHECK_FALSE(loaded.ReplacementLeft());
      // The old file set aside stays only when it could not be removed: the next write keeps it.
      if (loaded.files.Exists(BackupNameFor(kData))) {
        // The old file is removed after the swap, when the new bytes are already in place: failing
        // there cannot undo the edit.
        CHECK(outcome.done);
        CHECK(failed == "delete");
        CHECK(loaded.files.files.at(BackupNameFor(kData)).bytes == kFilms);
      }
      CHECK_FALSE(loaded.files.swappedUnflushed);
      if (outcome.done) {
        // Only a step the swap can do without: setting the old file aside, or removing it.
        CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
        // Only the end is compared, as what comes before differs: the mark of a new list, or
        // "Alien" in the one there already.
        CHECK(EndsWith(*loaded.Seen(), "Brazil\r\n"));
        continue;
      }
      CHECK(loaded.Data() == kFilms);
      // The title reaches the list before the swap, so a failed swap must take it out again: a
      // list that was there gets its old bytes back, and one made by this call is removed.
      CHECK(loaded.Seen() == seenBefore);
      CHECK(EndsWith(outcome.message, kNothingChanged));
      CHECK(outcome.message.find("films") != std::string::npos);
      CHECK(TitlesOf(loaded.titles) == TitlesOf(ListOf(kFilms)));
      CHECK_FALSE(loaded.seen.TitleToPutBack());
    }
  }
}

TEST_CASE("A new file is flushed to the disk before it is swapped in") {
  Loaded loaded(kFilms);
  REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
  const std::vector<std::string>& log = loaded.files.log;
  const auto at = [&](const char* step) { return std::find(log.begin(), log.end(), step); };
  // find() gives the first step of that name. Without any flush it gives end(), which comes before
  // nothing, and the check fails.
  CHECK(at("flush") < at("set aside"));
  CHECK_FALSE(loaded.files.swappedUnflushed);
}

TEST_CASE("Remettre failing at any step leaves both files as Vu ! left them") {
  // The loop has no count to stop at: it ends with the first number past the last step of PutBack,
  // where nothing fails and both files are as before MarkSeen.
  for (int step = 0;; ++step) {
    CAPTURE(step);
    Loaded loaded(kFilms, "Alien\r\n");
    REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
    const std::string dataAfter = loaded.Data();
    const std::optional<std::string> seenAfter = loaded.Seen();
    loaded.files.failAtSteps = {step};
    // The count and the log restart together after MarkSeen, so that `step` numbers the steps of
    // PutBack alone and still serves as an index in the log.
    loaded.files.steps = 0;
    loaded.files.log.clear();
    const EditOutcome outcome = loaded.seen.PutBack(loaded.titles);
    CHECK_FALSE(loaded.ReplacementLeft());
    if (loaded.files.Exists(BackupNameFor(kData))) {
      CHECK(outcome.done);
      CHECK(loaded.files.log.at(static_cast<std::size_t>(step)) == "delete");
      // The old file is here the one MarkSeen left, without Brazil, not the file first loaded.
      CHECK(loaded.files.files.at(BackupNameFor(kData)).bytes == dataAfter);
    }
    CHECK_FALSE(loaded.files.swappedUnflushed);
    if (outcome.done) {
      CHECK(loaded.Data() == kFilms);
      // The data file first: a list of films seen that cannot be cut keeps a duplicate.
      CHECK(loaded.Seen()->starts_with("Alien\r\n"));
      if (static_cast<std::size_t>(step) >= loaded.files.log.size()) {
        CHECK(loaded.Seen() == "Alien\r\n");
        break;
      }
      continue;
    }
    CHECK(loaded.Data() == dataAfter);
    CHECK(loaded.Seen() == seenAfter);
    CHECK(EndsWith(outcome.message, kNothingChanged));
    // A failed PutBack keeps its title, so the user can try again.
    CHECK(loaded.seen.TitleToPutBack() == u"Brazil");
  }
}

TEST_CASE("A swap stopped half-way puts the old file back, or says where it is") {
  struct Case {
    std::vector<std::string> failing;  // the steps that fail, by name
    bool done;
    bool putBack;  // the old file under its own name again
  };
  const std::vector<Case> cases = {
      // The system's swap stops with the old file set aside: a rename moves the new one in.
      {{"move in"}, true, true},
      // That rename fails too: the old file goes back.
      {{"move in", "rename"}, false, true},
      // And it cannot go back: it stays under the backup name, which the next load puts back.
      {{"move in", "rename", "rename"}, false, false},
  };
  for (const Case& c : cases) {
    CAPTURE(c.failing.size());
    // The step numbers of those names, in a run where each fails in turn.
    Loaded loaded(kFilms);
    // Finds the numbers one name at a time, since a step such as the rename after a failed "move
    // in" only occurs once the earlier one fails. Each trial fails the steps found so far and one
    // candidate, kept only if the log gives it the name sought. If "move in" were step 5, the
    // trials from 6 on would all fail 5 and look for "rename". The 40 only bounds the search, and
    // the REQUIRE below catches a name not found.
    std::set<int> failing;
    {
      std::size_t next = 0;
      for (int step = 0; step < 40 && next < c.failing.size(); ++step) {
        Loaded trial(kFilms);
        trial.files.failAtSteps = failing;
        trial.files.failAtSteps.insert(step);
        trial.seen.MarkSeen(kData, trial.titles, 1, u"Brazil");
        if (static_cast<std::size_t>(step) < trial.files.log.size() &&
            trial.files.log[static_cast<std::size_t>(step)] == c.failing[next]) {
          failing.insert(step);
          ++next;
        }
      }
      REQUIRE(failing.size() == c.failing.size());
    }
    loaded.files.failAtSteps = failing;
    const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
    CHECK(outcome.done == c.done);
    CHECK_FALSE(loaded.ReplacementLeft());
    if (c.done) {
      CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
      CHECK_FALSE(loaded.files.Exists(BackupNameFor(kData)));
      continue;
    }
    CHECK(loaded.Seen() == std::nullopt);  // the title is in the old file
    if (c.putBack) {
      CHECK(loaded.Data() == kFilms);
      CHECK_FALSE(loaded.files.Exists(BackupNameFor(kData)));
      CHECK(EndsWith(outcome.message, kNothingChanged));
      continue;
    }
    // The box does not say that nothing changed: it says where the old file is.
    CHECK_FALSE(loaded.files.Exists(kData));
    CHECK(outcome.message.find(kNothingChanged) == std::string::npos);
    CHECK(outcome.message.find("films.txt.zapotine-ancien") != std::string::npos);
    SetLeftoversRight(loaded.files, kData);  // the next load
    CHECK(loaded.Data() == kFilms);
    // Only the data file is left: no backup, no new file, and no list of films seen, as the call
    // had taken its title out again.
    CHECK(loaded.files.files.size() == 1);
  }
}

// Whether `title` is a line of `bytes`.
bool HoldsLine(const std::string& bytes, const std::string& title) {
  // The line end is part of what is sought, so a title cut short or written without its end does
  // not count.
  return bytes.find(title + "\r\n") != std::string::npos;
}

TEST_CASE("Vu ! or Remettre stopped after any step: old or new file, the title in one of them") {
  const std::string without = "Alien\r\nCl\xE9o\r\n";
  for (const bool putBack : {false, true}) {
    CAPTURE(putBack);
    // Ends with the first number that no step reaches: the call then runs to its end and is
    // checked as a complete one.
    for (int stop = 0;; ++stop) {
      CAPTURE(stop);
      Loaded loaded(kFilms, "Alien\r\n");
      if (putBack) {
        REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
        loaded.files.steps = 0;
      }
      // A failing step returns to the code, which can undo its work; this one throws Stopped out
      // of the call, as if the program had ended there, and the files stay as they are.
      loaded.files.stopAtStep = stop;
      bool stopped = false;
      try {
        putBack ? loaded.seen.PutBack(loaded.titles)
                : loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
      } catch (const Stopped&) {
        stopped = true;
      }
      // The next start sets right what was cut short, then loads the file.
      loaded.files.stopAtStep.reset();
      SetLeftoversRight(loaded.files, kData);
      REQUIRE(loaded.files.Exists(kData));
      const std::string data = loaded.Data();
      // The inner parentheses are needed: doctest does not take apart an expression with || and
      // refuses to compile it bare.
      CHECK((data == kFilms || data == without));
      const std::string seenList = loaded.Seen().value_or("");
      // The title may be in both files, as a duplicate can be removed by hand, but never in
      // neither. This is why MarkSeen writes the list first and PutBack the data file first.
      CHECK((HoldsLine(data, "Brazil") || HoldsLine(seenList, "Brazil")));
      CHECK_FALSE(loaded.ReplacementLeft());
      CHECK_FALSE(loaded.files.Exists(BackupNameFor(kData)));
      // An old version kept beside is the old file, whole.
      for (const auto& [name, file] : loaded.files.files) {
        if (name != kData && name != kSeen) {
          CHECK(file.bytes == (putBack ? without : kFilms));
        }
      }
      if (!stopped) {
        CHECK(data == (putBack ? kFilms : without));
        break;
      }
    }
  }
}

TEST_CASE("Once the swap is done, Vu ! and Remettre are done, whatever follows") {
  SUBCASE("the system cannot tell the new stamp") {
    Loaded loaded(kFilms);
    loaded.files.swapStampUnknown = true;
    const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
    CHECK(outcome.done);
    CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
    CHECK(loaded.Seen() ==
          "\xEF\xBB\xBF"
          "Brazil\r\n");
    CHECK_FALSE(loaded.seen.ListStamp());  // the window reads the file again, losing nothing
    CHECK(loaded.seen.TitleToPutBack() == u"Brazil");
  }
  SUBCASE("Remettre cannot cut the list of films seen back: the title is in both") {
    Loaded loaded(kFilms);
    REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
    loaded.files.steps = 0;
    loaded.files.log.clear();
    // A second Loaded makes the same calls without failure, to learn the number of the "cut back"
    // step. It holds for `loaded` because both start alike and restart their count after MarkSeen.
    Loaded probe(kFilms);
    REQUIRE(probe.seen.MarkSeen(kData, probe.titles, 1, u"Brazil").done);
    probe.files.log.clear();
    probe.files.steps = 0;
    REQUIRE(probe.seen.PutBack(probe.titles).done);
    const auto cut = std::find(probe.files.log.begin(), probe.files.log.end(), "cut back");
    REQUIRE(cut != probe.files.log.end());
    loaded.files.failAtSteps = {static_cast<int>(cut - probe.files.log.begin())};
    CHECK(loaded.seen.PutBack(loaded.titles).done);
    CHECK(loaded.Data() == kFilms);
    CHECK(loaded.Seen() ==
          "\xEF\xBB\xBF"
          "Brazil\r\n");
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
  // Refused before the first step: the list of films seen has not been touched either.
  CHECK(loaded.files.log.empty());
}

TEST_CASE("A data file another program changed loses the first entry of that title") {
  Loaded loaded(kFilms);
  // Brazil was entry 1 in the list loaded and is now at 0 and 2. The number given no longer fits
  // the file, so the title is looked for from the top and entry 0 goes.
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
  // The file is no longer the one MarkSeen left, so the old place means nothing: the title goes
  // after Zardoz, as entry 1.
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
  // The data file is UTF-8 and its second title is 東京. The list of films seen has a lone 0xE9, so
  // it is not UTF-8, and its one-byte encoding has no such characters.
  Loaded loaded("Tokyo\r\n\xE6\x9D\xB1\xE4\xBA\xAC\r\n", "Am\xE9lie\r\n");
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"東京");
  CHECK_FALSE(outcome.done);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(loaded.files.log.empty());
}

TEST_CASE("A new file left by a write cut short is removed by the next write") {
  Loaded loaded(kFilms);
  loaded.files.files[ReplacementNameFor(kData)] = {"moitié", 1, false};
  REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 0, u"Alien").done);
  CHECK(loaded.Data() == "Brazil\r\nCl\xE9o\r\n");
  CHECK_FALSE(loaded.ReplacementLeft());
}

TEST_CASE("Another load forgets what Remettre would put back") {
  Loaded loaded(kFilms);
  REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 0, u"Alien").done);
  // A load without a stamp forgets the title too. PutBack then reports that it did nothing, and
  // does not add the title to a file it was not taken from.
  loaded.seen.ListLoaded(std::nullopt);
  CHECK_FALSE(loaded.seen.TitleToPutBack());
  CHECK_FALSE(loaded.seen.PutBack(loaded.titles).done);
}

TEST_CASE("A file rewritten to the same size and time is read again, not taken for the list") {
  // What the stamp cannot tell: the bytes are compared with the list's.
  Loaded loaded(kFilms);
  // Only the bytes change: the write time stays 1, and the same three lines in another order still
  // make 7 + 6 + 8 = 21 bytes. Brazil moves from entry 1 to entry 2.
  loaded.files.files[kData].bytes = "Alien\r\nCl\xE9o\r\nBrazil\r\n";
  const EditOutcome outcome = loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
  REQUIRE(outcome.done);
  CHECK(outcome.entry == 2);
  CHECK_FALSE(outcome.listKept);
  CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
  CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{"Alien", "Cl\xE9o"});
}

TEST_CASE("After Vu ! the list is what the reader reads in the rest of the file") {
  struct Case {
    std::string content;
    std::int32_t drawn;
    std::string left;
    std::vector<std::string> titles;
  };
  // A last line without a line end takes the one before it along: "Alien\nBrazil" leaves "Alien",
  // not "Alien\n". In the last row, taking out "Brazil\r\n" would leave a CR against an LF, read
  // as one line end, and the title "\nZardoz" would lose its first character. So "\rBrazil" goes
  // instead, and the CR LF after it stays.
  const std::vector<Case> cases = {
      {"Alien\nBrazil", 1, "Alien", {"Alien"}},
      {"Alien\r\nBrazil\r\n", 0, "Brazil\r\n", {"Brazil"}},
      {"Alien\r\n", 0, "", {""}},
      {"Am\xC3\xA9lie\r\nBrazil\r\n", 0, "Brazil\r\n", {"Brazil"}},
      // Edited in place: the last byte above 0x7F going, the rest reads as Windows-1252.
      {"Am\xC3\xA9lie\r\nBrazil\r\nZardoz\r\n", 0, "Brazil\r\nZardoz\r\n", {"Brazil", "Zardoz"}},
      {"Am\xC3\xA9lie\r\nBrazil\r\nCl\xC3\xA9o",
       1,
       "Am\xC3\xA9lie\r\nCl\xC3\xA9o",
       {"Am\xC3\xA9lie", "Cl\xC3\xA9o"}},
      {"Alien\nBrazil\nZardoz", 2, "Alien\nBrazil", {"Alien", "Brazil"}},
      {"Alien\rBrazil\r\nZardoz\r\n", 1, "Alien\rZardoz\r\n", {"Alien", "Zardoz"}},
      // After a lone CR, the next line's leading LF must not join it.
      {"Alien\rBrazil\r\n\nZardoz\r\n", 1, "Alien\r\n\nZardoz\r\n", {"Alien", "\nZardoz"}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.content);
    Loaded loaded(c.content);
    const std::u16string title = loaded.titles.TitleText(c.drawn);
    REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, c.drawn, title).done);
    CHECK(loaded.Data() == c.left);
    CHECK(TitlesOf(loaded.titles) == c.titles);
    // The list in memory must not keep a line end style or an encoding that only the removed line
    // accounted for: a fresh reading of the rest is the reference.
    CHECK(loaded.titles.LineEndStyle() == ListOf(c.left).LineEndStyle());
    CHECK(loaded.titles.Encoding() == ListOf(c.left).Encoding());
  }
}

TEST_CASE("A file is compared with the bytes known a piece at a time, or kept whole") {
  // Larger than one piece of the comparison, so that a difference can lie in a later one.
  std::string large(700'000, 'a');
  for (std::size_t i = 99; i < large.size(); i += 100) {
    large[i] = '\n';
  }
  // The text has only "a" and line feeds, so a "b" differs at any place while the size stays the
  // same.
  const auto differing = [&](std::size_t at) {
    std::string other = large;
    other[at] = 'b';
    return other;
  };
  struct Case {
    std::string file;
    std::uint64_t size;  // as the stamp said when it was opened
    // Empty when there is nothing to compare with: the content is then never "known", not even
    // that of an empty file, as in the last row.
    std::string_view known;
    bool isKnown;
    // Empty when the bytes are known, since the caller has them already; otherwise the whole file,
    // including the part that matched before the first difference.
    std::string kept;
  };
  const std::vector<Case> cases = {
      {large, large.size(), large, true, ""},
      {differing(0), large.size(), large, false, differing(0)},
      {differing(300'000), large.size(), large, false, differing(300'000)},
      {differing(large.size() - 1), large.size(), large, false, differing(large.size() - 1)},
      {large, large.size(), {}, false, large},
      {large + "b", large.size() + 1, large, false, large + "b"},
      {large + "b", large.size(), large, true, ""},  // grown after the stamp: as far as it said
      {"", 0, {}, false, ""},
  };
  // The most one read gives. With 7, reads come back short and a piece takes many of them; with
  // 1,048,576, more than the whole file, only the buffer limits them.
  for (const std::size_t piece : {std::size_t{7}, std::size_t{1} << 20}) {
    for (const Case& c : cases) {
      CAPTURE(piece);
      CAPTURE(c.size);
      FileContent content;
      content.stamp.size = c.size;
      std::size_t served = 0;
      ReadContent(content, c.known, [&](std::span<char> buffer) {
        const std::size_t count = std::min({buffer.size(), c.file.size() - served, piece});
        c.file.copy(buffer.data(), count, served);
        served += count;
        return count;
      });
      CHECK(content.known == c.isKnown);
      CHECK(content.bytes == c.kept);
    }
  }
  // A file shorter than its size said, compared or not: cut while it was read, never taken for
  // the whole file.
  const std::string shorter = large.substr(0, 500'000);
  for (const std::string_view known : {std::string_view(large), std::string_view()}) {
    FileContent content;
    content.stamp.size = large.size();
    std::size_t served = 0;
    // The reader gives 500,000 bytes and then 0, where the stamp said 700,000. The 0 must end the
    // reading with an error, even though all the bytes read match the known ones.
    CHECK_THROWS_WITH_AS(ReadContent(content, known,
                                     [&](std::span<char> buffer) {
                                       const std::size_t count =
                                           std::min(buffer.size(), shorter.size() - served);
                                       shorter.copy(buffer.data(), count, served);
                                       served += count;
                                       return count;
                                     }),
                         std::string(kReadCutShort).c_str(), FileError);
  }
}

TEST_CASE("What a swap cut short left is set right, and no old version is ever deleted") {
  const FileName backup = BackupNameFor(kData);
  const FileName replacement = ReplacementNameFor(kData);
  const FileName kept = u"C:\\Films\\films (ancienne version).txt";
  const FileName keptToo = u"C:\\Films\\films (ancienne version 2).txt";
  using Files = std::map<FileName, std::string>;
  struct Case {
    const char* what;
    Files before;
    Files after;
  };
  // Whether the data file exists decides. If it is gone, the backup takes its name again and the
  // new file is dropped; if it is there, the backup moves to the first free "ancienne version"
  // name.
  const std::vector<Case> cases = {
      {"stopped between the two moves", {{backup, "old"}, {replacement, "new"}}, {{kData, "old"}}},
      {"stopped before the old one was removed",
       {{kData, "new"}, {backup, "old"}},
       {{kData, "new"}, {kept, "old"}}},
      {"and an old version kept already",
       {{kData, "new"}, {backup, "old"}, {kept, "older"}},
       {{kData, "new"}, {kept, "older"}, {keptToo, "old"}}},
      {"a new file never swapped in", {{kData, "old"}, {replacement, "new"}}, {{kData, "old"}}},
      // Its only copy, when the file is gone: it stays.
      {"a new file alone", {{replacement, "new"}}, {{replacement, "new"}}},
      {"nothing left", {{kData, "old"}}, {{kData, "old"}}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.what);
    MemoryFileSystem files;
    for (const auto& [name, bytes] : c.before) {
      files.files[name] = {bytes};
    }
    SetLeftoversRight(files, kData);
    Files after;
    for (const auto& [name, file] : files.files) {
      after[name] = file.bytes;
    }
    // The whole maps are compared, so a file too many fails the test as much as one missing.
    CHECK(after == c.after);
  }
}

TEST_CASE("Kept old versions are named beside the file, whatever its name") {
  struct Case {
    FileName target;
    FileName kept;
  };
  // The suffix goes before the last dot of the file's own name. The dot of "Films.d" belongs to
  // the folder, and the one that starts ".films" begins no extension, so both names get the suffix
  // at their end.
  const std::vector<Case> cases = {
      {u"C:\\Films\\films.txt", u"C:\\Films\\films (ancienne version).txt"},
      {u"C:\\Films\\watchlist.csv", u"C:\\Films\\watchlist (ancienne version).csv"},
      {u"C:\\Films.d\\films", u"C:\\Films.d\\films (ancienne version)"},
      {u"C:\\Films\\.films", u"C:\\Films\\.films (ancienne version)"},
      {u"films.tar.txt", u"films.tar (ancienne version).txt"},
  };
  MemoryFileSystem files;
  for (const Case& c : cases) {
    CHECK(KeptOldVersionName(files, c.target) == c.kept);
  }
}

TEST_CASE("Vu ! on a file with an old version beside keeps that version under a name to open") {
  Loaded loaded(kFilms);
  // The swap needs this name to set the current file aside, so the version already there has to
  // move away first or it would be lost.
  loaded.files.files[BackupNameFor(kData)] = {"Zardoz\r\n"};
  REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
  CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
  CHECK_FALSE(loaded.files.Exists(BackupNameFor(kData)));
  CHECK(loaded.files.files.at(u"C:\\Films\\films (ancienne version).txt").bytes == "Zardoz\r\n");
}

TEST_CASE("A data file that cannot be replaced whole is refused, and nothing is written") {
  struct Case {
    const char* what;
    // Applied just before the call under test, and after the MarkSeen that prepares a PutBack,
    // which has to succeed.
    std::function<void(MemoryFileSystem&)> make;
    std::string_view said;
  };
  const std::vector<Case> cases = {
      {"open to write in another program",
       [](MemoryFileSystem& files) { files.openElsewhere.insert(kData); }, kOpenElsewhere},
      {"with another name (a hard link)",
       [](MemoryFileSystem& files) { files.files[kData].names = 2; }, "plusieurs noms"},
      {"cut while it is read", [](MemoryFileSystem& files) { files.servedAtMost = 9; },
       kReadCutShort},
      {"a read-only list of films seen",
       [](MemoryFileSystem& files) {
         files.files[kSeen] = {"Alien\r\n", 1, true};
       },
       "films - déjà vus.txt » :\rAccès refusé."},
  };
  for (const Case& c : cases) {
    CAPTURE(c.what);
    for (const bool putBack : {false, true}) {
      CAPTURE(putBack);
      Loaded loaded(kFilms);
      if (putBack) {
        REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
        // The preparing MarkSeen logged its own steps; without this, the check that nothing was
        // written would fail.
        loaded.files.log.clear();
      }
      const auto before = loaded.files.files;
      c.make(loaded.files);
      const auto made = loaded.files.files;
      const EditOutcome outcome = putBack
                                      ? loaded.seen.PutBack(loaded.titles)
                                      : loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
      CHECK_FALSE(outcome.done);
      CHECK(outcome.message.find(c.said) != std::string::npos);
      CHECK(EndsWith(outcome.message, kNothingChanged));
      CHECK(loaded.files.log.empty());
    }
  }
}

TEST_CASE("The data file is held from the read to the swap, and let go after") {
  for (const bool putBack : {false, true}) {
    CAPTURE(putBack);
    Loaded loaded(kFilms);
    if (putBack) {
      REQUIRE(loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil").done);
    }
    // Another program tries to save the file at each step of the write, up to the swap.
    std::vector<std::string> savedAt;
    bool swapped = false;
    loaded.files.beforeStep = [&](const std::string& step) {
      // WriteFromElsewhere tells whether the save went through, which it must not while the file
      // is held. Between "set aside" and "move in" there is no file under that name, so no save is
      // tried.
      if (!swapped && loaded.files.Exists(kData) &&
          loaded.files.WriteFromElsewhere(kData, "Zardoz\r\n")) {
        savedAt.push_back(step);
      }
      // Set after the attempt, so a save is still tried just before "move in" if the file exists,
      // and no longer at the steps that follow.
      swapped = swapped || step == "move in";
    };
    const EditOutcome outcome = putBack ? loaded.seen.PutBack(loaded.titles)
                                        : loaded.seen.MarkSeen(kData, loaded.titles, 1, u"Brazil");
    CHECK(outcome.done);
    CHECK(savedAt == std::vector<std::string>{});
    loaded.files.beforeStep = nullptr;
    // The hold must end with the call: the same save, refused until now, goes through.
    CHECK(loaded.files.WriteFromElsewhere(kData, "Zardoz\r\n"));
  }
}

TEST_CASE("Through a symbolic link, the file it leads to gets the new bytes") {
  const FileName link = u"C:\\Documents\\films.txt";
  Loaded loaded(kFilms);
  loaded.files.links[link] = kData;
  REQUIRE(loaded.seen.MarkSeen(link, loaded.titles, 1, u"Brazil").done);
  CHECK(loaded.Data() == "Alien\r\nCl\xE9o\r\n");
  CHECK(loaded.files.links.at(link) == kData);
  // No file of its own stands under the link's name: the swap did not put a plain file in place of
  // the link.
  CHECK_FALSE(loaded.files.Exists(link));
  // The new file and the backup are made from the name of the file led to, so nothing is left
  // beside the link.
  CHECK_FALSE(loaded.files.Exists(ReplacementNameFor(link)));
  CHECK_FALSE(loaded.files.Exists(BackupNameFor(link)));
  // The list of films seen is beside the name the user chose.
  CHECK(loaded.files.files.at(u"C:\\Documents\\films - déjà vus.txt").bytes ==
        "\xEF\xBB\xBF"
        "Brazil\r\n");
  REQUIRE(loaded.seen.PutBack(loaded.titles).done);
  CHECK(loaded.Data() == kFilms);
}
