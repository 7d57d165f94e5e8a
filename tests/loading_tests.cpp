/*
 * Runs DataFileLoader against files and settings held in memory, with a scripted user in place of
 * the error box and the file dialog. A test puts bytes under a name, queues the dialog's answers,
 * loads, and then compares what came of it: the titles, the names opened, the names written to the
 * store and the order of boxes and dialogs. The host's event list has two uses, as the record that
 * is checked and as the count that decides when the main window is closed. Together the tests fix
 * when a name is stored relative to opening and reading, and what survives a load that fails or is
 * given up.
 */
#include <doctest/doctest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/loading.h"
#include "fakes.h"
#include "titles/reveal.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

// Answers the file dialog from a script and records what the user is shown.
class ScriptedHost final : public LoadHost {
 public:
  // Used up from the front, one answer a dialog; an empty optional is a cancelled dialog.
  std::deque<std::optional<FileName>> dialogAnswers;
  std::vector<std::string> events;
  // The main window is closed once this many events have happened.
  std::optional<std::size_t> closedAfter;

  // The wording is checked here at each showing, so the tests need to compare only the order of
  // events.
  void ShowErrorBox(std::string_view caption, std::string_view text) override {
    CHECK(caption == "Erreur");
    CHECK(text == "Fichier de données introuvable...\rFaut reconfigurer tout ça, s'pas ?");
    events.push_back("error box");
  }
  std::optional<FileName> RunOpenDialog() override {
    // REQUIRE ends the test here: going on would read the front of an empty deque, and a loader
    // that kept asking would never return.
    REQUIRE_MESSAGE(!dialogAnswers.empty(), "the dialog came back once too often");
    std::optional<FileName> answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    events.push_back(answer ? "dialog: chosen" : "dialog: cancelled");
    return answer;
  }
  // With closedAfter at 1 this turns true once the first error box is recorded, and it stays true
  // until the test clears the events. Unset, the window is never closed.
  bool QuitRequested() override { return closedAfter && events.size() >= *closedAfter; }
  void ListReplaced() override {
    ++listReplacements;
    if (reveal != nullptr) {
      reveal->StartAfresh();
    }
  }

  // Counts the calls, so that a test can tell a replaced list from a load that was given up.
  int listReplacements = 0;
  // Restarted as the main window restarts its own.
  Reveal* reveal = nullptr;
};

// The loader is built from the four members before it and the settings from the store, so the
// order of declaration matters.
struct LoadingFixture {
  MemoryDataFiles files;
  MemoryStore store;
  Settings settings{store};
  TitleList titles;
  ScriptedHost host;
  DataFileLoader loader{files, settings, titles, host};

  // The store starts empty, and the tests then expect video.txt as the remembered name.
  LoadingFixture() { settings.Load(); }
};

using Events = std::vector<std::string>;
using Names = std::vector<FileName>;

}  // namespace

TEST_CASE_FIXTURE(LoadingFixture, "a file that opens is stored, read and named") {
  files.files[u"video.txt"] = "Alien\r\nBrazil\r\n";
  CHECK(loader.LoadRemembered() == u"video.txt");
  CHECK(host.events.empty());
  // The name is written although it did not change: opening a remembered file stores it too. The
  // line break at the end of the content adds no third title.
  CHECK(store.writes == Names{u"video.txt"});
  CHECK(TitlesOf(titles) == std::vector<std::string>{"Alien", "Brazil"});
}

TEST_CASE_FIXTURE(LoadingFixture, "a missing file: the box, the dialog, then the chosen file") {
  files.files[u"C:\\films.txt"] = "Ran";
  host.dialogAnswers = {FileName(u"C:\\films.txt")};
  CHECK(loader.LoadRemembered() == u"C:\\films.txt");
  CHECK(host.events == Events{"error box", "dialog: chosen"});
  CHECK(settings.DataFileName() == u"C:\\films.txt");
  // The name that failed to open is never written; the chosen one is, once.
  CHECK(store.writes == Names{u"C:\\films.txt"});
  CHECK(TitlesOf(titles) == std::vector<std::string>{"Ran"});
}

TEST_CASE_FIXTURE(LoadingFixture, "cancelling brings the box back until some file opens") {
  files.files[u"C:\\films.txt"] = "Ran";
  host.dialogAnswers = {std::nullopt, std::nullopt, FileName(u"C:\\films.txt")};
  loader.LoadRemembered();
  CHECK(host.events == Events{"error box", "dialog: cancelled", "error box", "dialog: cancelled",
                              "error box", "dialog: chosen"});
  // A cancelled dialog tries the same name again.
  CHECK(files.opened == Names{u"video.txt", u"video.txt", u"video.txt", u"C:\\films.txt"});
}

TEST_CASE_FIXTURE(LoadingFixture, "a chosen file that fails too keeps its name and asks again") {
  files.files[u"C:\\good.txt"] = "Ran";
  host.dialogAnswers = {FileName(u"C:\\typed by hand.txt"), std::nullopt,
                        FileName(u"C:\\good.txt")};
  CHECK(loader.LoadRemembered() == u"C:\\good.txt");
  // The name typed by hand replaces video.txt at once, so the cancelled dialog that follows tries
  // the typed name a second time, not video.txt.
  CHECK(files.opened ==
        Names{u"video.txt", u"C:\\typed by hand.txt", u"C:\\typed by hand.txt", u"C:\\good.txt"});
  CHECK(store.writes == Names{u"C:\\good.txt"});
}

TEST_CASE_FIXTURE(LoadingFixture,
                  "a chosen file that opens at once stores the old name, then its own") {
  files.files[u"video.txt"] = "A";
  files.files[u"C:\\new.txt"] = "B";
  loader.LoadRemembered();
  // Drops the write made by the first load, leaving those of LoadChosen to compare.
  store.writes.clear();

  loader.LoadChosen(u"C:\\new.txt");
  // The old name is written once the new file has opened, the new name after it has been read. A
  // read error between the two therefore leaves the old name remembered.
  CHECK(store.writes == Names{u"video.txt", u"C:\\new.txt"});
  CHECK(TitlesOf(titles) == std::vector<std::string>{"B"});
}

TEST_CASE_FIXTURE(LoadingFixture, "an empty file loads as one empty title") {
  files.files[u"video.txt"] = "";
  loader.LoadRemembered();
  // No bytes still make one line, so the list has one entry rather than none, and an empty file is
  // not taken for a missing one.
  CHECK(TitlesOf(titles) == std::vector<std::string>{""});
  CHECK(host.events.empty());
}

TEST_CASE_FIXTURE(LoadingFixture, "a reload replaces the whole list with the new content") {
  // A lone carriage return ends a line just as the pair with a line feed does.
  files.files[u"video.txt"] = "one\rtwo\rthree";
  loader.LoadRemembered();
  files.files[u"video.txt"] = "four";
  loader.LoadRemembered();
  CHECK(TitlesOf(titles) == std::vector<std::string>{"four"});
  CHECK(host.events.empty());
}

TEST_CASE_FIXTURE(LoadingFixture, "a read error keeps what was read and starts no reveal") {
  files.files[u"video.txt"] = "un\r\ndeux\r\ntrois";
  // Six bytes are "un", the two bytes of the line break and "de": the second title is kept as far
  // as it was read.
  files.failAfter[u"video.txt"] = 6;
  CHECK_THROWS_AS(loader.LoadRemembered(), InOutError);
  CHECK(host.events.empty());
  CHECK(TitlesOf(titles) == std::vector<std::string>{"un", "de"});
  // The file did open, and that is when its name is stored; the failure came later.
  CHECK(store.writes == Names{u"video.txt"});
}

// Each row loads "A\rB", shows A, loads again and picks once more. With the clock at midnight the
// pick takes the first entry not shown, so C proves a new round and B the old round over the old
// list.
TEST_CASE_FIXTURE(LoadingFixture, "the rounds restart whenever the list is replaced") {
  struct Case {
    const char* name;
    std::string content;
    std::optional<std::size_t> failAfter;
    std::optional<std::size_t> closedAfter;
    int replacements;
  };
  // The list before holds two titles, and the first was shown: each list after holds two too,
  // so that only a restarted round gives its first title again.
  const Case cases[] = {
      {"read whole", "C\rD", std::nullopt, std::nullopt, 1},
      {"cut short by a read error", "C\rD\rE", 3, std::nullopt, 1},
      {"given up, the program closed at the error box", "", std::nullopt, 1, 0},
  };
  for (const Case& row : cases) {
    INFO(std::string(row.name));
    FixedClock clock;  // midnight: seed 0 takes the first title not shown
    RecordingView view;
    Reveal reveal(view, clock);
    // Set before the load, which restarts this reveal through ListReplaced. The reveal of the row
    // before is already destroyed, so the old pointer must not be used.
    host.reveal = &reveal;
    host.events.clear();
    host.closedAfter.reset();
    files.files[u"video.txt"] = "A\rB";
    files.failAfter.erase(u"video.txt");
    loader.LoadRemembered();
    reveal.PickTitle(titles);
    REQUIRE(reveal.PendingText() == u"A");
    // The load that prepared the row counted as a replacement too.
    host.listReplacements = 0;

    if (row.closedAfter) {
      // With the file gone the load shows the error box, its first event, and the window counts as
      // closed from then on.
      files.files.erase(u"video.txt");
      host.closedAfter = row.closedAfter;
    } else {
      files.files[u"video.txt"] = row.content;
    }
    if (row.failAfter) {
      files.failAfter[u"video.txt"] = *row.failAfter;
      CHECK_THROWS_AS(loader.LoadRemembered(), InOutError);
    } else {
      loader.LoadRemembered();
    }
    CHECK(host.listReplacements == row.replacements);
    REQUIRE(titles.TitleCount() == 2);
    reveal.PickTitle(titles);
    // Had the list been replaced without a new round, entry 1 would be the one left and D would
    // come instead of C.
    CHECK(reveal.PendingText() == (row.replacements > 0 ? u"C" : u"B"));
  }
}

TEST_CASE_FIXTURE(LoadingFixture, "a failed settings write does not stop the load") {
  files.files[u"video.txt"] = "A\rB";
  store.failWrites = true;
  CHECK(loader.LoadRemembered() == u"video.txt");
  CHECK(host.events.empty());
  CHECK(TitlesOf(titles) == std::vector<std::string>{"A", "B"});
}

TEST_CASE_FIXTURE(LoadingFixture, "closing the program while the load asks for a file gives up") {
  struct Case {
    const char* name;
    std::deque<std::optional<FileName>> dialogAnswers;
    // Counted in events: 2 closes the window during the first dialog, 3 during the second error
    // box.
    std::size_t closedAfter;
    Events events;
    std::size_t opens;
  };
  const Case cases[] = {
      {"while the box is up", {}, 1, {"error box"}, 1},
      {"while the dialog is up", {std::nullopt}, 2, {"error box", "dialog: cancelled"}, 1},
      {"while the dialog is up, even if it names a file that opens",
       {FileName(u"C:\\good.txt")},
       2,
       {"error box", "dialog: chosen"},
       1},
      {"at the second round",
       {std::nullopt, std::nullopt},
       3,
       {"error box", "dialog: cancelled", "error box"},
       2},
  };
  // One good load first, so that there are titles and a remembered name to lose; then the file is
  // taken away and each row starts with a failed opening.
  files.files[u"video.txt"] = "Alien";
  files.files[u"C:\\good.txt"] = "Ran";
  REQUIRE(loader.LoadRemembered() == u"video.txt");
  files.files.erase(u"video.txt");
  for (const Case& row : cases) {
    CAPTURE(row.name);
    store.writes.clear();
    files.opened.clear();
    host.events.clear();
    host.dialogAnswers = row.dialogAnswers;
    host.closedAfter = row.closedAfter;

    // Giving up is told by an empty result, not by an exception.
    CHECK_FALSE(loader.LoadRemembered().has_value());
    CHECK(host.events == row.events);
    // No box came back after the end, nothing was stored, and the titles stay.
    CHECK(files.opened.size() == row.opens);
    CHECK(store.writes.empty());
    CHECK(settings.DataFileName() == u"video.txt");
    CHECK(TitlesOf(titles) == std::vector<std::string>{"Alien"});
  }
}

TEST_CASE_FIXTURE(LoadingFixture, "a chosen file is remembered only once it is read") {
  struct Case {
    const char* name;
    FileName chosen;
    std::deque<std::optional<FileName>> dialogAnswers;
    std::optional<std::size_t> closedAfter;
    bool readFails;
    Names writes;
    FileName remembered;
  };
  // In the second row both writes carry the dialog's choice: it had already taken the place of
  // video.txt when the file opened. The missing name is never stored.
  const Case cases[] = {
      {"it opens", u"C:\\new.txt", {}, {}, false, {u"video.txt", u"C:\\new.txt"}, u"C:\\new.txt"},
      {"another one chosen in the dialog",
       u"C:\\missing.txt",
       {FileName(u"C:\\new.txt")},
       {},
       false,
       {u"C:\\new.txt", u"C:\\new.txt"},
       u"C:\\new.txt"},
      {"it cannot be read", u"C:\\new.txt", {}, {}, true, {u"video.txt"}, u"video.txt"},
      {"the program ends while the box is up", u"C:\\missing.txt", {}, 1, false, {}, u"video.txt"},
  };
  for (const Case& row : cases) {
    CAPTURE(row.name);
    // A new fixture for each row, because a row that succeeds changes the remembered name and the
    // store.
    LoadingFixture fixture;
    fixture.files.files[u"C:\\new.txt"] = "Ran";
    if (row.readFails) {
      // The file still opens, but the read fails at its first byte.
      fixture.files.failAfter[u"C:\\new.txt"] = 0;
    }
    fixture.host.dialogAnswers = row.dialogAnswers;
    fixture.host.closedAfter = row.closedAfter;

    try {
      fixture.loader.LoadChosen(row.chosen);
    } catch (const InOutError&) {
      // A read error leaves LoadChosen as an exception; in a row that expects none, this check
      // fails.
      CHECK(row.readFails);
    }
    CHECK(fixture.store.writes == row.writes);
    CHECK(fixture.settings.DataFileName() == row.remembered);
  }
}

namespace {

// Data files that are the files of a MemoryFileSystem, as on disk both are the same files.
class FilesOfSystem final : public DataFiles {
 public:
  explicit FilesOfSystem(MemoryFileSystem& system) : system_(system) {}
  // Looks the name up at each call, so a file renamed in the system since the last call is found
  // under its new name. Null stands for a file that is not there.
  std::unique_ptr<DataFile> Open(const FileName& name) override {
    const auto found = system_.files.find(name);
    if (found == system_.files.end()) {
      return nullptr;
    }
    return std::make_unique<MemoryDataFile>(found->second.bytes);
  }

 private:
  MemoryFileSystem& system_;
};

}  // namespace

TEST_CASE("a data file found only under its backup name after a crash loads without a word") {
  MemoryFileSystem system;
  FilesOfSystem files(system);
  MemoryStore store;
  Settings settings{store};
  settings.Load();
  settings.SetDataFileName(u"C:\\films.txt");
  TitleList titles;
  ScriptedHost host;
  // Unlike the fixture's loader, this one is also given the file system, in which it can find the
  // backup.
  DataFileLoader loader{files, settings, titles, host, &system};
  // The backup holds both titles and the replacement only the first, so the titles loaded show
  // which of the two was used. Nothing is stored under the data file's own name.
  system.files[BackupNameFor(u"C:\\films.txt")] = {"Alien\r\nBrazil\r\n"};
  system.files[ReplacementNameFor(u"C:\\films.txt")] = {"Alien\r\n"};
  CHECK(loader.LoadRemembered() == u"C:\\films.txt");
  CHECK(host.events.empty());
  CHECK(TitlesOf(titles) == std::vector<std::string>{"Alien", "Brazil"});
  // FilesOfSystem finds a file by its exact name alone, so the one left is the data file: the
  // backup took its name back and the replacement is gone.
  CHECK(system.files.size() == 1);
}
