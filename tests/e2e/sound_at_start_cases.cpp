// The sounds from the program's start: a title's typing and closing sounds, and those played
// under the error box of a data file that is missing or cannot be read.
#include <doctest/doctest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/sound_fixture.h"
#include "tests/e2e/sound_judgement.h"

namespace zapotine::e2e {

TEST_SUITE("the sounds, as recorded") {
  TEST_CASE("a short title: one typing sound from the first letter, the closing one with navy") {
    const std::string title = Title(40);
    // The title typed at start-up, then once more with "Un autre..." after its sounds ended.
    const auto judge = [&](const Outcome& o, Verdict& verdict) -> bool {
      const std::vector<Micros> firsts = o.shown.FirstLetters();
      if (firsts.size() != 2 || o.shown.navy.size() != 2 || o.heard.size() != 4 ||
          o.heard[0].sound != kTyping || o.heard[1].sound != kClosing ||
          o.heard[2].sound != kTyping || o.heard[3].sound != kClosing) {
        return false;
      }
      JudgeTypingAtStartup(verdict, o.shown, o.heard[0].start, title.size());
      verdict.Within("closing sound after navy", o.heard[1].start, o.shown.navy[0], kOnsetTolerance,
                     kOnsetTolerance);
      verdict.Within("next title: typing sound after its first letter", o.heard[2].start, firsts[1],
                     kOnsetTolerance, kOnsetTolerance);
      verdict.Within("next title: closing sound after navy", o.heard[3].start, o.shown.navy[1],
                     kOnsetTolerance, kOnsetTolerance);
      return true;
    };
    const Outcome o = Calmly(
        "short title",
        [&] {
          bool clicked = false;
          return Watch(title, 2, [&](Run& run, const Shown& shown) {
            if (shown.navy.size() == 1 && !clicked) {
              AfterSounds(shown);
              PostClick(run.app->Button());
              clicked = true;
            }
          });
        },
        judge);
    INFO(o.description);
    // Timings that could not be judged leave the rest to check; a garbled recording, nothing.
    if (o.garbled) {
      return;
    }

    const std::vector<Micros> firsts = o.shown.FirstLetters();
    REQUIRE(firsts.size() == 2);
    REQUIRE(o.shown.navy.size() == 2);
    REQUIRE(o.heard.size() == 4);
    for (std::size_t reveal = 0; reveal < 2; ++reveal) {
      CAPTURE(reveal);
      const HeardAt& typing = o.heard[2 * reveal];
      const HeardAt& closing = o.heard[2 * reveal + 1];
      CHECK(typing.sound == kTyping);
      CHECK(typing.whole);
      CHECK(closing.sound == kClosing);
      CHECK(closing.whole);
    }
    MESSAGE("start-up: first letter ", InMs(firsts[0] - o.run->launched),
            " ms after launch; typing sound ", InMs(o.heard[0].start - firsts[0]),
            " ms after the first letter; closing sound ", InMs(o.heard[1].start - o.shown.navy[0]),
            " ms after navy; next title: typing sound ", InMs(o.heard[2].start - firsts[1]),
            " ms after its first letter");
  }

  TEST_CASE("a missing file at start: the closing sound under the box, then with navy only") {
    // Typed out well within the closing sound's length: a closing sound played with its first
    // letter would still play at navy.
    const std::string title = Title(40);
    // The closing sounds heard under the box, before the title's first letter, and after it.
    struct Parts {
      std::vector<HeardAt> underTheBox;
      std::vector<HeardAt> withTheTitle;
      std::vector<HeardAt> typing;
    };
    const auto parts = [](const Outcome& o) {
      Parts p;
      const std::vector<Micros> firsts = o.shown.FirstLetters();
      for (const HeardAt& h : Only(o.heard, kClosing)) {
        const bool early = !firsts.empty() && h.start < firsts[0] - kOnsetTolerance;
        (early ? p.underTheBox : p.withTheTitle).push_back(h);
      }
      p.typing = Only(o.heard, kTyping);
      return p;
    };
    const auto judge = [&](const Outcome& o, Verdict& verdict) -> bool {
      const Parts p = parts(o);
      const std::vector<Micros> firsts = o.shown.FirstLetters();
      if (firsts.size() != 1 || o.shown.navy.size() != 1 || p.withTheTitle.size() != 1 ||
          p.typing.size() != 1) {
        return false;
      }
      verdict.Within("closing sound after navy", p.withTheTitle[0].start, o.shown.navy[0],
                     kOnsetTolerance, kOnsetTolerance);
      verdict.Within("typing sound after the first letter", p.typing[0].start, firsts[0],
                     kOnsetTolerance, kOnsetTolerance);
      return true;
    };
    const Outcome o = Calmly(
        "missing data file at start",
        [&] {
          Outcome outcome;
          outcome.run = std::make_unique<Run>(title, Run::MissingDataFile{});
          App& app = *outcome.run->app;
          const HWND box = app.WaitErrorBox();
          REQUIRE(box != nullptr);
          // The time it takes to read the box.
          Sleep(2000);
          PostCommand(box, IDOK);
          const HWND dialog = app.WaitOpenDialog();
          REQUIRE(dialog != nullptr);
          OpenInDialog(dialog, outcome.run->chosen);
          LabelWatch watch(app, title.size());
          REQUIRE(watch.UntilNavy());
          outcome.shown = watch.shown();
          outcome.heard = Hear(outcome.run->launched, AfterSounds(outcome.shown));
          outcome.description = Describe(*outcome.run, outcome.shown, outcome.heard);
          return outcome;
        },
        judge);
    INFO(o.description);
    // Timings that could not be judged leave the rest to check; a garbled recording, nothing.
    if (o.garbled) {
      return;
    }

    REQUIRE(o.shown.FirstLetters().size() == 1);
    REQUIRE(o.shown.navy.size() == 1);
    const Parts p = parts(o);
    // The tick under the box found no title: it closed the empty reveal, with its sound.
    CHECK(p.underTheBox.size() == 1);
    REQUIRE(p.withTheTitle.size() == 1);
    CHECK(p.withTheTitle[0].whole);
    CHECK(p.typing.size() == 1);
  }

  TEST_CASE("a read error at start: the closing sound under the box, not once the window shows") {
    // When the box was answered, in the attempt that is judged.
    Micros answered = 0;
    const Outcome o = Calmly("read error at start", [&] {
      Outcome outcome;
      outcome.run = std::make_unique<Run>(Run::UnreadableDataFile{});
      App& app = *outcome.run->app;
      const HWND box = app.WaitProgramErrorBox();
      REQUIRE(box != nullptr);
      // The read error's box, not that of a file that did not open.
      REQUIRE(BoxText(box).find(L"introuvable") == std::wstring::npos);
      // The time it takes to read the box.
      Sleep(2000);
      answered = NowMicros();
      PostCommand(box, IDOK);
      REQUIRE(app.WaitMainWindow() != nullptr);
      Sleep(static_cast<DWORD>((Length(kClosing) + 500 * kMs) / kMs));
      outcome.heard = Hear(outcome.run->launched, NowMicros());
      std::ostringstream text;
      text.setf(std::ios::fixed);
      text.precision(1);
      text << "  box answered at " << InMs(answered - outcome.run->launched) << " ms\n";
      for (const HeardAt& h : outcome.heard) {
        text << "  heard " << NameOf(h.sound) << " from " << InMs(h.start - outcome.run->launched)
             << " ms\n";
      }
      outcome.description = text.str();
      return outcome;
    });
    INFO(o.description);
    // The tick under the box found no title: it closed the empty reveal, with its sound, then.
    const std::vector<HeardAt> closing = Only(o.heard, kClosing);
    REQUIRE(closing.size() == 1);
    CHECK(closing[0].start < answered);
    CHECK(Only(o.heard, kTyping).empty());
  }
}

}  // namespace zapotine::e2e
