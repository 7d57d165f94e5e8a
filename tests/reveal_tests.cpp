#include <doctest/doctest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fakes.h"
#include "titles/reveal.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

using Requests = std::vector<std::string>;

struct RevealFixture {
  RecordingView view;
  FixedClock clock;
  Reveal reveal{view, clock};

  Requests Take() { return std::exchange(view.requests, {}); }
};

}  // namespace

TEST_CASE_FIXTURE(RevealFixture, "a title of n characters takes n + 1 ticks") {
  const TitleList titles = ListOf("Up");
  reveal.Start(titles);
  CHECK(Take() == Requests{"red", "text ''", "ticking"});
  CHECK(reveal.PendingText() == u"Up");
  CHECK(reveal.ShownText() == u"");

  reveal.Tick();
  CHECK(Take() == Requests{"typing", "text 'U'"});
  CHECK(reveal.PendingText() == u"p");
  reveal.Tick();
  CHECK(Take() == Requests{"typing", "text 'Up'"});
  reveal.Tick();
  CHECK(Take() == Requests{"closing", "navy", "stopped", "announce 'Up'"});
  CHECK(view.labelText == "Up");
}

TEST_CASE_FIXTURE(RevealFixture, "spaces are typed one tick each") {
  const TitleList titles = ListOf(" a ");
  reveal.Start(titles);
  Take();
  for (const char* shown : {" ", " a", " a "}) {
    reveal.Tick();
    CHECK(Take() == Requests{"typing", std::string("text '") + shown + "'"});
  }
  reveal.Tick();
  CHECK(Take() == Requests{"closing", "navy", "stopped", "announce ' a '"});
}

TEST_CASE_FIXTURE(RevealFixture, "an empty title closes at the first tick without typing") {
  const TitleList titles = ListOf("");
  reveal.Start(titles);
  Take();
  reveal.Tick();
  CHECK(Take() == Requests{"closing", "navy", "stopped"});
  CHECK(view.labelText == "");
}

TEST_CASE_FIXTURE(RevealFixture, "a tick before any pick closes and stops the timer") {
  reveal.Tick();
  CHECK(Take() == Requests{"closing", "navy", "stopped"});
}

TEST_CASE_FIXTURE(RevealFixture, "a restart mid-reveal clears the label and types the new title") {
  const TitleList titles = ListOf("Alien\rBrazil");
  clock.time = {0, 0, 0, 0};  // draws index 0 of 2
  reveal.Start(titles);
  reveal.Tick();
  reveal.Tick();
  CHECK(view.labelText == "Al");
  Take();

  clock.time = {6, 0, 0, 0};  // seed' = 2957767425, index 1 of 2
  reveal.Start(titles);
  CHECK(Take() == Requests{"red", "text ''", "ticking"});
  CHECK(reveal.PendingText() == u"Brazil");
  reveal.Tick();
  CHECK(Take() == Requests{"typing", "text 'B'"});
}

TEST_CASE_FIXTURE(RevealFixture,
                  "picks within the same millisecond draw alike among the titles not shown") {
  std::string content;
  for (int i = 0; i < 1000; ++i) {
    content += "title " + std::to_string(i) + "\r\n";
  }
  const TitleList titles = ListOf(content);
  clock.time = {12, 34, 56, 789};
  reveal.PickTitle(titles);
  CHECK(reveal.PendingText() == u"title 488");
  // Index 2099557098 * 999 >> 32 = 488 among the 999 left: the title after the one shown.
  reveal.PickTitle(titles);
  CHECK(reveal.PendingText() == u"title 489");
}

TEST_CASE_FIXTURE(RevealFixture, "a one-title list always gives that title") {
  const TitleList titles = ListOf("Seul\r\n");
  for (const TimeOfDay time :
       {TimeOfDay{0, 0, 0, 0}, TimeOfDay{23, 59, 59, 999}, TimeOfDay{11, 11, 11, 111}}) {
    clock.time = time;
    reveal.PickTitle(titles);
    CHECK(reveal.PendingText() == u"Seul");
  }
}

TEST_CASE_FIXTURE(RevealFixture, "the shown title outlives the list it came from") {
  {
    const TitleList titles = ListOf("Vertigo");
    reveal.Start(titles);
  }
  for (int i = 0; i < 7; ++i) {
    reveal.Tick();
  }
  CHECK(view.labelText == "Vertigo");
}

TEST_CASE_FIXTURE(RevealFixture, "a pick from an empty list leaves nothing to type") {
  reveal.Start(TitleList());
  reveal.Tick();
  CHECK(view.ticking == false);
  CHECK(view.labelStage == RevealStage::Finished);
}

TEST_CASE_FIXTURE(RevealFixture, "a title is typed as the text its file encodes") {
  for (const std::string& file : {std::string("\xEF\xBB\xBF"
                                              "Am\xC3\xA9lie"),
                                  std::string("Am\xC3\xA9lie"), std::string("Am\xE9lie"),
                                  std::string("\xFF\xFE"
                                              "A\0m\0\xE9\0l\0i\0e\0",
                                              14)}) {
    const TitleList titles = ListOf(file);
    reveal.Start(titles);
    CHECK(reveal.PendingText() == u"Amélie");
    for (int i = 0; i < 3; ++i) {
      reveal.Tick();
    }
    CHECK(view.labelText == "Am\xC3\xA9");
  }
}

TEST_CASE_FIXTURE(RevealFixture, "each tick types one whole user-perceived character") {
  struct Row {
    const char* name;
    std::string file;                // UTF-8, with its mark
    std::vector<std::string> shown;  // the label's text after each typing tick, in UTF-8
  };
  const Row kRows[] = {
      {"\xC3\xA9 as one code point",
       "\xC3\xA9t\xC3\xA9",
       {"\xC3\xA9", "\xC3\xA9t", "\xC3\xA9t\xC3\xA9"}},
      {"\xC3\xA9 as e and a combining acute",
       "e\xCC\x81te\xCC\x81",
       {"e\xCC\x81", "e\xCC\x81t", "e\xCC\x81te\xCC\x81"}},
      {"a surrogate pair",
       "\xF0\x9D\x84\x9E"
       "a",
       {"\xF0\x9D\x84\x9E",
        "\xF0\x9D\x84\x9E"
        "a"}},
      {"thumbs up with a skin tone",
       "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!",
       {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!"}},
      {"a family joined by zero-width joiners",
       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
       {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"}},
      {"two flags",
       "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA7\xF0\x9F\x87\xAA",
       {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
        "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA7\xF0\x9F\x87\xAA"}},
      {"Hangul syllables",
       "\xED\x95\x9C\xEA\xB5\xAD",
       {"\xED\x95\x9C", "\xED\x95\x9C\xEA\xB5\xAD"}},
      {"a Hangul syllable written as jamo",
       "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB",
       {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"}},
      {"Arabic with a vowel mark",
       "\xD8\xA8\xD9\x8E\xD8\xA7\xD8\xA8",
       {"\xD8\xA8\xD9\x8E", "\xD8\xA8\xD9\x8E\xD8\xA7", "\xD8\xA8\xD9\x8E\xD8\xA7\xD8\xA8"}},
      {"a heart and its emoji variation selector",
       "\xE2\x9D\xA4\xEF\xB8\x8F!",
       {"\xE2\x9D\xA4\xEF\xB8\x8F", "\xE2\x9D\xA4\xEF\xB8\x8F!"}},
      {"a tab", "a\tb", {"a", "a\t", "a\tb"}},
  };
  for (const Row& row : kRows) {
    INFO(std::string(row.name));
    const TitleList titles = ListOf("\xEF\xBB\xBF" + row.file);
    reveal.Start(titles);
    Take();
    for (const std::string& shown : row.shown) {
      reveal.Tick();
      CHECK(Take() == Requests{"typing", "text '" + shown + "'"});
    }
    // n characters, n + 1 ticks: the next one closes.
    reveal.Tick();
    CHECK(Take() == Requests{"closing", "navy", "stopped", "announce '" + row.shown.back() + "'"});
  }
}

TEST_CASE_FIXTURE(RevealFixture,
                  "a title is announced once, complete, and an abandoned one never") {
  const TitleList titles = ListOf("Alien\rBrazil");
  clock.time = {0, 0, 0, 0};  // draws "Alien"
  reveal.Start(titles);
  reveal.Tick();
  reveal.Tick();
  // "Un autre..." mid-reveal: "Alien" is left unfinished, and never told.
  clock.time = {6, 0, 0, 0};  // draws "Brazil"
  Take();
  reveal.Start(titles);
  CHECK(Take() == Requests{"red", "text ''", "ticking"});
  for (int i = 0; i < 6; ++i) {
    reveal.Tick();
  }
  Take();
  reveal.Tick();
  CHECK(Take() == Requests{"closing", "navy", "stopped", "announce 'Brazil'"});
  // A late tick closes again, but the title was told already.
  reveal.Tick();
  CHECK(Take() == Requests{"closing", "navy", "stopped"});

  // Both titles were drawn this round: the next round starts with the one not on screen, and it
  // is told once it is complete.
  reveal.Start(titles);
  for (int i = 0; i < 7; ++i) {
    reveal.Tick();
  }
  const Requests last = Take();
  CHECK(std::count(last.begin(), last.end(), "announce 'Alien'") == 1);
  CHECK(std::count(last.begin(), last.end(), "announce 'Brazil'") == 0);
}

TEST_CASE_FIXTURE(RevealFixture, "with animations off a title comes whole, finished, announced") {
  struct Row {
    const char* name;
    std::string file;
    Requests requests;
  };
  const Row kRows[] = {
      {"a title",
       "Le Mépris",
       {"navy", "text 'Le Mépris'", "closing", "stopped", "announce 'Le Mépris'"}},
      {"an empty title", "", {"navy", "text ''", "closing", "stopped"}},
  };
  view.animations = false;
  for (const Row& row : kRows) {
    INFO(std::string(row.name));
    const TitleList titles = ListOf("\xEF\xBB\xBF" + row.file);
    // Whatever was typing before stops.
    view.ticking = true;
    reveal.Start(titles);
    CHECK(Take() == row.requests);
    CHECK_FALSE(view.ticking);
    CHECK(reveal.PendingText().empty());
    reveal.Tick();
    CHECK(Take() == Requests{"closing", "navy", "stopped"});
  }
  // No list at all.
  reveal.Start(TitleList());
  CHECK(Take() == Requests{"navy", "text ''", "closing", "stopped"});
}

TEST_CASE_FIXTURE(RevealFixture, "the animation setting is asked again at each new title") {
  const TitleList titles = ListOf("Up");
  for (const bool animations : {false, true, false, true}) {
    CAPTURE(animations);
    view.animations = animations;
    Take();
    reveal.Start(titles);
    const Requests started = Take();
    CHECK(started.front() == (animations ? "red" : "navy"));
    CHECK(view.ticking == animations);
    CHECK(view.labelText == (animations ? "" : "Up"));
    // Turned off mid-reveal, the title already typing goes on as it began.
    view.animations = !animations;
    for (int i = 0; i < 3; ++i) {
      reveal.Tick();
    }
    CHECK(view.labelText == "Up");
    CHECK(view.labelStage == RevealStage::Finished);
  }
}
