/*
 * Drives a Reveal tick by tick against a view that records its requests and a clock set by hand.
 * Start picks a title and begins typing it, each Tick adds one character, and the tick after the
 * last closes, stops the timer and announces the title; with animations off Start does all of this
 * at once. The clock decides which entry is drawn among those not yet shown, so the tests pin it
 * to know the title in advance. The later tests follow the round and the title on screen when the
 * list is read again, or when a seen title is taken out and put back.
 */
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

// The reveal is built from the view and the clock, so it is declared after them.
struct RevealFixture {
  RecordingView view;
  FixedClock clock;
  Reveal reveal{view, clock};

  // Hands over the requests made since the last call and empties the record, so each comparison
  // sees only what is new. The view's label text and ticking state stay as they are.
  Requests Take() { return std::exchange(view.requests, {}); }
};

std::string Utf8(std::u16string_view text) {
  return Utf8FromFileName(FileName(text));
}

// A data file in UTF-8 with its mark.
std::string Utf8File(const std::string& text) {
  // The mark tells the encoding and is no part of the title: the texts expected below do not
  // contain it.
  return "\xEF\xBB\xBF" + text;
}

}  // namespace

TEST_CASE_FIXTURE(RevealFixture, "a tick before any pick closes and stops the timer") {
  reveal.Tick();
  // With nothing left to type a tick closes, even when nothing was ever picked. There is no title,
  // so nothing is announced.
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
  // The unfinished title gets no closing and no announcement; the label is simply cleared and the
  // timer set going again.
  CHECK(Take() == Requests{"red", "text ''", "ticking"});
  // "Alien" already left the round when it was drawn, though it was never finished, so "Brazil" is
  // the one title left.
  CHECK(reveal.PendingText() == u"Brazil");
  reveal.Tick();
  CHECK(Take() == Requests{"typing", "text 'B'"});
}

TEST_CASE_FIXTURE(RevealFixture,
                  "picks within the same millisecond draw alike among the titles not shown") {
  // The line break after the last title must not add an entry: 2099557098 * 1000 >> 32 is 488, but
  // with 1001 entries it would be 489.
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
    // The rule against showing the same title twice in a row cannot hold for a single entry, so it
    // gives way.
    CHECK(reveal.PendingText() == u"Seul");
  }
}

TEST_CASE_FIXTURE(RevealFixture, "the shown title outlives the list it came from") {
  {
    // The list is destroyed at the end of this block, before the first tick, so the reveal must
    // hold the text itself and not a view into the list.
    const TitleList titles = ListOf("Vertigo");
    reveal.Start(titles);
  }
  // Seven ticks type the seven letters; the closing one would be the eighth.
  for (int i = 0; i < 7; ++i) {
    reveal.Tick();
  }
  CHECK(view.labelText == "Vertigo");
}

TEST_CASE_FIXTURE(RevealFixture, "a pick from an empty list leaves nothing to type") {
  // An empty list is accepted and treated like an empty title: the first tick closes.
  reveal.Start(TitleList());
  reveal.Tick();
  CHECK(view.ticking == false);
  CHECK(view.labelStage == RevealStage::Finished);
}

TEST_CASE_FIXTURE(RevealFixture,
                  "each tick types one whole user-perceived character; n of them take n + 1 "
                  "ticks") {
  struct Row {
    const char* name;
    std::string file;                // the data file's bytes, one title
    std::vector<std::string> shown;  // the label's text after each typing tick, in UTF-8
  };
  // The accented letter takes two bytes in UTF-8 but one tick, so the third text is two bytes
  // longer than the second.
  const std::vector<std::string> kAmelie{"A",           "Am",           "Am\xC3\xA9",
                                         "Am\xC3\xA9l", "Am\xC3\xA9li", "Am\xC3\xA9lie"};
  // The UTF-16 row states its length because its zero bytes would end a plain literal: 2 bytes of
  // mark and 6 letters of 2 bytes make 14. Some literals are cut in two so that a following letter
  // such as A is not read as one more hexadecimal digit.
  const Row kRows[] = {
      {"plain letters", "Up", {"U", "Up"}},
      {"spaces, one tick each", " a ", {" ", " a", " a "}},
      {"an empty title: closed at the first tick, nothing typed", "", {}},
      // Typed as the text its file encodes.
      {"UTF-8 with its mark", Utf8File("Am\xC3\xA9lie"), kAmelie},
      {"UTF-8 without a mark", "Am\xC3\xA9lie", kAmelie},
      {"Windows-1252", "Am\xE9lie", kAmelie},
      {"UTF-16 little endian",
       std::string("\xFF\xFE"
                   "A\0m\0\xE9\0l\0i\0e\0",
                   14),
       kAmelie},
      {"\xC3\xA9 as one code point",
       Utf8File("\xC3\xA9t\xC3\xA9"),
       {"\xC3\xA9", "\xC3\xA9t", "\xC3\xA9t\xC3\xA9"}},
      {"\xC3\xA9 as e and a combining acute",
       Utf8File("e\xCC\x81te\xCC\x81"),
       {"e\xCC\x81", "e\xCC\x81t", "e\xCC\x81te\xCC\x81"}},
      {"a surrogate pair",
       Utf8File("\xF0\x9D\x84\x9E"
                "a"),
       {"\xF0\x9D\x84\x9E",
        "\xF0\x9D\x84\x9E"
        "a"}},
      {"thumbs up with a skin tone",
       Utf8File("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!"),
       {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!"}},
      {"a family joined by zero-width joiners",
       Utf8File("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"),
       {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"}},
      {"two flags",
       Utf8File("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA7\xF0\x9F\x87\xAA"),
       {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
        "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA7\xF0\x9F\x87\xAA"}},
      {"Hangul syllables",
       Utf8File("\xED\x95\x9C\xEA\xB5\xAD"),
       {"\xED\x95\x9C", "\xED\x95\x9C\xEA\xB5\xAD"}},
      {"a Hangul syllable written as jamo",
       Utf8File("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"),
       {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"}},
      {"Arabic with a vowel mark",
       Utf8File("\xD8\xA8\xD9\x8E\xD8\xA7\xD8\xA8"),
       {"\xD8\xA8\xD9\x8E", "\xD8\xA8\xD9\x8E\xD8\xA7", "\xD8\xA8\xD9\x8E\xD8\xA7\xD8\xA8"}},
      {"a heart and its emoji variation selector",
       Utf8File("\xE2\x9D\xA4\xEF\xB8\x8F!"),
       {"\xE2\x9D\xA4\xEF\xB8\x8F", "\xE2\x9D\xA4\xEF\xB8\x8F!"}},
      {"a tab", Utf8File("a\tb"), {"a", "a\t", "a\tb"}},
  };
  for (const Row& row : kRows) {
    INFO(std::string(row.name));
    // The last text shown is the whole title; a row without any stands for the empty title.
    const std::string whole = row.shown.empty() ? std::string() : row.shown.back();
    const TitleList titles = ListOf(row.file);
    reveal.Start(titles);
    // Start types nothing itself: the first character waits for the first tick.
    CHECK(Take() == Requests{"red", "text ''", "ticking"});
    CHECK(Utf8(reveal.PendingText()) == whole);
    for (const std::string& shown : row.shown) {
      reveal.Tick();
      CHECK(Take() == Requests{"typing", "text '" + shown + "'"});
      CHECK(Utf8(reveal.ShownText()) == shown);
      // What is shown and what is pending always join to the whole title, so no cut between
      // characters loses or repeats a part of one.
      CHECK(Utf8(reveal.ShownText()) + Utf8(reveal.PendingText()) == whole);
    }
    // n characters, n + 1 ticks: the next one closes, and tells of a title that is not empty.
    reveal.Tick();
    Requests closing{"closing", "navy", "stopped"};
    // An empty title closes like the others but is not announced.
    if (!whole.empty()) {
      closing.push_back("announce '" + whole + "'");
    }
    CHECK(Take() == closing);
    CHECK(view.labelText == whole);
  }
}

// Follows "Alien" abandoned after two letters, "Brazil" typed to its end, then "Alien" again in
// the next round.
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
  // Six ticks for the six letters of "Brazil"; the seventh, checked by itself below, closes and
  // announces.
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
  // "Alien" needs five ticks to type and one to close. The seventh is a late tick, so a count of
  // one also shows that it does not announce again.
  for (int i = 0; i < 7; ++i) {
    reveal.Tick();
  }
  const Requests last = Take();
  CHECK(std::count(last.begin(), last.end(), "announce 'Alien'") == 1);
  CHECK(std::count(last.begin(), last.end(), "announce 'Brazil'") == 0);
}

// The colour is the finished one from the start, and the text is set before the closing stage and
// the announcement, so the title is complete on the label when it is told.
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
    // The title is already finished and told, so a tick that comes late closes again without a
    // second announcement.
    reveal.Tick();
    CHECK(Take() == Requests{"closing", "navy", "stopped"});
  }
  // No list at all.
  reveal.Start(TitleList());
  CHECK(Take() == Requests{"navy", "text ''", "closing", "stopped"});
}

TEST_CASE_FIXTURE(RevealFixture, "the animation setting is asked again at each new title") {
  const TitleList titles = ListOf("Up");
  // Alternates so that both changes are met, from off to on and from on to off.
  for (const bool animations : {false, true, false, true}) {
    CAPTURE(animations);
    view.animations = animations;
    // Drops the requests of the pass before, so that the first one left is the colour Start asked
    // for.
    Take();
    reveal.Start(titles);
    const Requests started = Take();
    CHECK(started.front() == (animations ? "red" : "navy"));
    CHECK(view.ticking == animations);
    CHECK(view.labelText == (animations ? "" : "Up"));
    // Turned off mid-reveal, the title already typing goes on as it began.
    view.animations = !animations;
    // Two ticks type "Up" and the third closes. Where the title came whole, the three ticks only
    // close again and the text stays.
    for (int i = 0; i < 3; ++i) {
      reveal.Tick();
    }
    CHECK(view.labelText == "Up");
    CHECK(view.labelStage == RevealStage::Finished);
  }
}

// Titles are matched by their text, not by their place or bytes. With A and B shown, the new list
// D, C, B, X has only B to count as shown, so D, C and X are still to come.
TEST_CASE_FIXTURE(RevealFixture,
                  "a list read again: titles shown stay shown, the file's others join the round") {
  struct Row {
    const char* name;
    std::string before;
    int shown;  // the first entries of `before`, which the clock pinned at midnight draws in order
    std::string after;
    std::vector<std::u16string> toCome;  // in the order the same clock draws them
  };
  // Where A is written twice and was shown once, one of the two counts as shown and the other
  // still comes. In the Windows-1252 row the accented title has other bytes afterwards but the
  // same text, so it is not drawn again.
  const Row rows[] = {
      {"five films added", "A\rB\rC\r", 2, "A\rB\rC\rD\rE\rF\rG\r", {u"C", u"D", u"E", u"F", u"G"}},
      {"moved about, one taken out, one new",
       "A\rB\rC\rD\r",
       2,
       "D\rC\rB\rX\r",
       {u"D", u"C", u"X"}},
      {"a title written twice, shown once", "A\rA\rB\r", 1, "B\rA\rA\r", {u"B", u"A"}},
      {"the whole round shown, then one added", "A\rB\r", 2, "A\rB\rC\r", {u"C"}},
      {"saved in another encoding", "Am\xE9lie\rB\r", 1, Utf8File("Am\xC3\xA9lie\rB\r"), {u"B"}},
      {"nothing shown yet", "A\rB\r", 0, "B\rC\r", {u"B", u"C"}},
  };
  for (const Row& row : rows) {
    CAPTURE(row.name);
    clock.time = {0, 0, 0, 0};  // index 0 among those left: the list in order
    const TitleList before = ListOf(row.before);
    // The rows share one reveal, and the round left by the row before would change what is drawn.
    reveal.StartAfresh();
    for (int i = 0; i < row.shown; ++i) {
      reveal.PickTitle(before);
    }
    // A copy taken before the round is carried over, to compare with afterwards. In the row that
    // shows nothing it is whatever the row before left pending.
    const std::u16string onScreen(reveal.PendingText());
    const TitleList after = ListOf(row.after);
    // The round counts by entry number, which has a meaning only together with its list; hence
    // both lists are needed to carry it over.
    reveal.CarryRoundOver(before, after);
    // The title on screen is not touched.
    CHECK(reveal.PendingText() == onScreen);
    std::vector<std::u16string> next;
    // Picks as many titles as the round should still hold; one more would begin a new round.
    for (std::size_t i = 0; i < row.toCome.size(); ++i) {
      reveal.PickTitle(after);
      next.emplace_back(reveal.PendingText());
    }
    CHECK(next == row.toCome);
  }
}

TEST_CASE_FIXTURE(RevealFixture, "a list read again mid-title: the title goes on being typed") {
  const TitleList before = ListOf("Vertigo\r");
  reveal.Start(before);
  reveal.Tick();
  reveal.Tick();
  // The title being typed is not in the new list at all, and that must not interrupt it.
  const TitleList after = ListOf("Brazil\rAlien\r");
  reveal.CarryRoundOver(before, after);
  for (int i = 0; i < 5; ++i) {
    reveal.Tick();
  }
  CHECK(view.labelText == "Vertigo");
  // Two ticks and five make the seven letters, so the title is complete but the closing tick is
  // still to come.
  CHECK(view.ticking);
}

// Each row shows A and marks it seen, may have the file rewritten, may show another title, then
// puts A back and asks which entry the title on screen now is.
TEST_CASE_FIXTURE(RevealFixture,
                  "after Remettre, the finished title on screen is the entry of its text that "
                  "Vu ! takes") {
  struct Row {
    std::string name;
    std::string rewritten;  // the file as another program left it after Vu !; empty: untouched
    bool another;           // "Un autre..." before Remettre
    std::string after;      // the list after Remettre
    std::int32_t inserted;
    // True in the rows where no other program rewrote the file.
    bool listKept;
    std::int32_t entry;  // the entry on screen afterwards, -1 for none
  };
  // Loaded "A\rB\rC\r"; the clock pinned at midnight draws the first entry not shown: A, taken
  // out as seen; then "Un autre..." draws the first entry of the file as it is then.
  const Row rows[] = {
      {"as left: the title put back on screen", "", false, "A\rB\rC\r", 0, true, 0},
      {"as left: another title on screen, after the one put back", "", true, "A\rB\rC\r", 0, true,
       1},
      {"rewritten: the title put back, at the end, on screen", "D\rB\rC\r", false, "D\rB\rC\rA\r",
       3, false, 3},
      {"rewritten: another title on screen, where it was", "D\rB\rC\r", true, "D\rB\rC\rA\r", 3,
       false, 0},
      {"rewritten again before Remettre: another title on screen, moved", "D\rB\rC\r", true,
       "B\rC\rD\rA\r", 3, false, 2},
      {"rewritten again before Remettre: the title on screen gone", "D\rB\rC\r", true, "B\rC\rA\r",
       2, false, -1},
  };
  // FinishedEntry is about a finished title, and this way Start gives one without any ticks.
  view.animations = false;  // each title whole and finished at once
  for (const Row& row : rows) {
    CAPTURE(row.name);
    clock.time = {0, 0, 0, 0};
    reveal.StartAfresh();
    reveal.Start(ListOf("A\rB\rC\r"));
    REQUIRE(reveal.FinishedEntry() == 0);
    // A leaves the list, here by way of the shorter one below, but its text stays on screen; the
    // rows without another title rely on that.
    reveal.MarkSeen(0, /*listKept=*/true);
    TitleList current = ListOf("B\rC\r");
    if (!row.rewritten.empty()) {
      TitleList rewritten = ListOf(row.rewritten);
      // The round has to follow the rewritten file before the next title is drawn, as that draw is
      // made from the new list.
      reveal.CarryRoundOver(current, rewritten);
      current = std::move(rewritten);
    }
    if (row.another) {
      reveal.Start(current);
    }
    // Taken before PutBack, as the text that the entry found afterwards must have.
    const std::u16string onScreen(reveal.ShownText());
    const TitleList after = ListOf(row.after);
    reveal.PutBack(after, row.inserted, row.listKept);
    const std::int32_t entry = reveal.FinishedEntry();
    CHECK(entry == row.entry);
    // -1 is no entry to ask the list for. For the others the text is compared too, so that a right
    // number in the table cannot hide a wrong title.
    if (entry >= 0) {
      CHECK(after.TitleText(entry) == onScreen);
    }
  }
}
