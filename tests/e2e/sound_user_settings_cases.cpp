// The sounds under the user's settings: switched off and on with "Sons", and the system's
// animations off.
#include <doctest/doctest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/sound_fixture.h"
#include "tests/e2e/sound_judgement.h"

namespace zapotine::e2e {

TEST_SUITE("the sounds, as recorded, switched off and on") {
  TEST_CASE("switched off: nothing is heard; switched on: both sounds again; off again: nothing") {
    const std::string title = Title(100);
    // When the test switched the sounds, and when each part's sounds would have ended.
    Micros silentUntil = 0;
    Micros switchedOn = 0;
    Micros heardUntil = 0;
    Micros switchedOff = 0;
    Micros end = 0;
    // The sounds of the second title, typed with the sounds on.
    const auto whileOn = [&](const Outcome& o) {
      std::vector<HeardAt> heard;
      std::copy_if(o.heard.begin(), o.heard.end(), std::back_inserter(heard),
                   [&](const HeardAt& h) { return h.start >= switchedOn; });
      return heard;
    };
    const auto judge = [&](const Outcome& o, Verdict& verdict) -> bool {
      const std::vector<Micros> firsts = o.shown.FirstLetters();
      const std::vector<HeardAt> on = whileOn(o);
      if (firsts.size() != 3 || o.shown.navy.size() != 3 || on.size() != 2 ||
          on[0].sound != kTyping || on[1].sound != kClosing) {
        return false;
      }
      // The sounds' thread starts when they are switched on: its first sound is judged as the
      // first title's at start-up.
      const Micros quarter = ShownAt(o.shown, firsts[1], (title.size() + 3) / 4);
      verdict.Within("typing sound after the first letter, once switched on", on[0].start,
                     firsts[1], kOnsetTolerance, quarter - firsts[1] + kOnsetTolerance);
      verdict.Within("closing sound after navy, once switched on", on[1].start, o.shown.navy[1],
                     kOnsetTolerance, kOnsetTolerance);
      return true;
    };
    const Outcome o = Calmly(
        "switched off and on",
        [&] {
          Outcome outcome;
          outcome.run = std::make_unique<Run>(title, Run::SoundsOff{});
          App& app = *outcome.run->app;
          LabelWatch watch(app, title.size());
          switchedOn = 0;
          switchedOff = 0;
          const bool typedThree =
              watch.Until([](const Shown& shown) { return shown.navy.size() >= 3; },
                          [&](const Shown& shown) {
                            if (shown.navy.size() == 1 && switchedOn == 0) {
                              silentUntil = AfterSounds(shown);
                              REQUIRE(app.Choose(MenuCommand::Sounds));
                              switchedOn = NowMicros();
                              // The time it takes to go back to the button.
                              Sleep(300);
                              PostClick(app.Button());
                            }
                            if (shown.navy.size() == 2 && switchedOff == 0) {
                              heardUntil = AfterSounds(shown);
                              REQUIRE(app.Choose(MenuCommand::Sounds));
                              switchedOff = NowMicros();
                              PostClick(app.Button());
                            }
                          });
          REQUIRE(typedThree);
          outcome.shown = watch.shown();
          end = AfterSounds(outcome.shown);
          outcome.heard = Hear(outcome.run->launched, end);
          outcome.description = Describe(*outcome.run, outcome.shown, outcome.heard);
          return outcome;
        },
        judge);
    INFO(o.description);

    // Off, from the start and again later: the sink played nothing but silence.
    for (const auto& [from, to] :
         {std::pair{o.run->launched, silentUntil}, std::pair{switchedOff, end}}) {
      const Recorder::Stretch stretch = gRecorder->Between(from, to);
      CHECK(static_cast<Micros>(stretch.samples.size()) * 1'000'000 / Recorder::kRate >
            (to - from) * 9 / 10);
      CHECK(std::all_of(stretch.samples.begin(), stretch.samples.end(),
                        [](std::int16_t sample) { return sample == 0; }));
    }
    for (const HeardAt& h : o.heard) {
      CHECK((h.start >= switchedOn && h.start < heardUntil));
    }
    // Timings that could not be judged leave the rest to check; a garbled recording, nothing.
    if (o.garbled) {
      return;
    }
    // On: the typing sound and the closing one, whole.
    const std::vector<HeardAt> on = whileOn(o);
    REQUIRE(on.size() == 2);
    CHECK(on[0].sound == kTyping);
    CHECK(on[0].whole);
    CHECK(on[1].sound == kClosing);
    CHECK(on[1].whole);
    CHECK(Median(o.shown.LetterIntervals()) <= kTypicalLetterLimit);
  }
}

TEST_SUITE("the sounds, as recorded, with animations off") {
  TEST_CASE(
      "animations off: the title comes whole at once, finished, with the closing sound only") {
    const std::string title = Title(60);
    const AnimationsOff off;
    // Every length the label is seen to hold, and whether it ever showed the typing colour.
    bool typingColourSeen = false;
    const Outcome o = Calmly("animations off", [&] {
      Outcome outcome;
      outcome.run = std::make_unique<Run>(title);
      App& app = *outcome.run->app;
      typingColourSeen = false;
      Micros lastLook = 0;
      const Micros deadline = NowMicros() + 30'000 * kMs;
      while (outcome.shown.navy.empty() && NowMicros() < deadline) {
        const Micros now = NowMicros();
        outcome.shown.heldUp = std::max(outcome.shown.heldUp, lastLook == 0 ? 0 : now - lastLook);
        // The window manager's copy of the text, which never waits for the program.
        const HWND label = app.Label();
        wchar_t text[4096];
        const auto length = static_cast<std::size_t>(
            label == nullptr ? 0 : std::max(0, InternalGetWindowText(label, text, 4096)));
        if (outcome.shown.changes.empty() || outcome.shown.changes.back().length != length) {
          outcome.shown.changes.push_back({now, length});
        }
        const HWND main = app.MainWindow();
        if (length > 0 && main != nullptr && IsWindowVisible(main)) {
          const Picture picture = app.LabelPicture();
          typingColourSeen = typingColourSeen || picture.Has(kRed);
          if (length == title.size() && picture.Has(kNavy) && !picture.Has(kRed)) {
            outcome.shown.navy.push_back(now);
          }
        }
        lastLook = NowMicros();
        Sleep(1);
      }
      REQUIRE_FALSE(outcome.shown.navy.empty());
      outcome.heard = Hear(outcome.run->launched, AfterSounds(outcome.shown));
      outcome.description = Describe(*outcome.run, outcome.shown, outcome.heard);
      return outcome;
    });
    INFO(o.description);

    // The first text the label held was the whole title, and it never showed the typing colour.
    REQUIRE_FALSE(o.shown.changes.empty());
    for (const Shown::Change& change : o.shown.changes) {
      CHECK((change.length == 0 || change.length == title.size()));
    }
    CHECK_FALSE(typingColourSeen);
    // Only the closing sound, whole, with the title; no typing sound at all.
    REQUIRE(o.heard.size() == 1);
    CHECK(o.heard[0].sound == kClosing);
    CHECK(o.heard[0].whole);
    // At start-up the sound output gets ready only once the window is painted: the closing sound
    // comes when it is, never before the title (its delay is reported below, not judged).
    CHECK(o.heard[0].start >= o.shown.navy[0] - kOnsetTolerance);
    MESSAGE("animations off: whole title ", InMs(o.shown.changes.back().at - o.run->launched),
            " ms after launch, closing sound ", InMs(o.heard[0].start - o.shown.navy[0]),
            " ms after navy was seen");
  }
}

}  // namespace zapotine::e2e
