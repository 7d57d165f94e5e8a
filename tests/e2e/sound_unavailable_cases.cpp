// Without sounds to play: no sound files beside the program, or the sound server gone while it
// types and back later.
#include <doctest/doctest.h>

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/sound_fixture.h"
#include "tests/e2e/sound_judgement.h"

namespace zapotine::e2e {

namespace {

// The first sound played on a sound server that has just started is late, whichever program
// plays it: the program's own first typing sound came 41 to 69 ms after its letter when it was
// the first, the test's own 8 to 180 ms after its request (the more, the busier the machine),
// and the program's right after that 4 ms early to 38 ms late, as on any title. So the test plays
// the typing sound itself once the server is back, through MCI as the program does, and waits for
// its end: the program is then judged on its own timing. When the test asked for its sound, or
// nothing when it did not play.
std::optional<Micros> PlayOnceBack() {
  const auto mci = [](const std::wstring& command, std::wstring* answer = nullptr) {
    wchar_t text[64] = {};
    const bool done = mciSendStringW(command.c_str(), text, 64, nullptr) == 0;
    if (answer != nullptr) {
      *answer = text;
    }
    return done;
  };
  const std::wstring path = (gProgram.parent_path() / L"Dactylo.wav").wstring();
  if (!mci(L"open \"" + path + L"\" type waveaudio alias onceback")) {
    return std::nullopt;
  }
  const Micros asked = NowMicros();
  std::optional<Micros> played;
  std::wstring mode;
  if (mci(L"play onceback") && mci(L"status onceback mode", &mode) && mode == L"playing") {
    played = asked;
    const Micros deadline = asked + 2 * Length(kTyping) + 1'000 * kMs;
    while (mode == L"playing" && NowMicros() < deadline) {
      Sleep(1);
      mci(L"status onceback mode", &mode);
    }
  }
  mci(L"close onceback");
  return played;
}

}  // namespace

TEST_SUITE("the sounds, as recorded") {
  TEST_CASE("no sound files: silence, and the title is typed at the timer's pace") {
    const std::string title = Title(150);
    const Outcome o = Calmly("no sound files", [&] { return Watch(title, false); });
    INFO(o.description);

    // The recorder ran all along, and heard nothing at all.
    const Micros end = AfterSounds(o.shown);
    const Recorder::Stretch stretch = gRecorder->Between(o.run->launched, end);
    CHECK(static_cast<Micros>(stretch.samples.size()) * 1'000'000 / Recorder::kRate >
          (end - o.run->launched) * 9 / 10);
    CHECK(std::all_of(stretch.samples.begin(), stretch.samples.end(),
                      [](std::int16_t sample) { return sample == 0; }));
    CHECK(o.heard.empty());
    CHECK(Median(o.shown.LetterIntervals()) <= kTypicalLetterLimit);
  }

  TEST_CASE("the sound server stops while typing: typing goes on; once back, it is heard") {
    const std::string title = Title(500);
    // Once the server is back the test plays the typing sound once itself (PlayOnceBack), then
    // asks for the next title.
    std::optional<Micros> testAsked;
    Micros clicked = 0;
    const auto typingBetween = [](const Outcome& o, Micros from, Micros to) {
      std::vector<HeardAt> typing;
      for (const HeardAt& h : Only(o.heard, kTyping)) {
        if (h.start > from && h.start < to) {
          typing.push_back(h);
        }
      }
      return typing;
    };
    // The typing sounds of the next title.
    const auto typingOnceBack = [&](const Outcome& o) {
      return typingBetween(o, clicked, std::numeric_limits<Micros>::max());
    };
    const auto judge = [&](const Outcome& o, Verdict& verdict) -> bool {
      const std::vector<Micros> firsts = o.shown.FirstLetters();
      const std::vector<HeardAt> typing = typingOnceBack(o);
      const std::vector<HeardAt> closing = Only(o.heard, kClosing);
      const std::vector<HeardAt> tests = typingBetween(o, o.serverBack, clicked);
      if (firsts.size() != 2 || o.shown.navy.size() != 2 || typing.empty() || closing.size() != 1 ||
          tests.size() != 1) {
        return false;
      }
      // The server's start-up went to the test's own sound: the program's is judged as any.
      verdict.figures += "  the test's own first sound once the server was back: +" +
                         std::to_string((tests[0].start - *testAsked) / kMs) +
                         " ms after it asked\n";
      verdict.Within("next title: typing sound after its first letter", typing[0].start, firsts[1],
                     kOnsetTolerance, kOnsetTolerance);
      verdict.Within("next title: closing sound after navy", closing[0].start, o.shown.navy[1],
                     kOnsetTolerance, kOnsetTolerance);
      return true;
    };
    const Outcome o = Calmly(
        "sound server stopped and back",
        [&] {
          clicked = 0;
          testAsked.reset();
          Micros stopped = 0;
          Micros back = 0;
          Outcome outcome = Watch(title, 2, [&](Run& run, const Shown& shown) {
            // The typing sound plays now: the server goes away under it, and comes back once
            // the title is typed out.
            if (shown.changes.back().length >= 30 && stopped == 0) {
              REQUIRE(gRig->Run("stop"));
              stopped = NowMicros();
            }
            if (shown.navy.size() == 1 && stopped != 0 && clicked == 0) {
              back = NowMicros();
              REQUIRE(gRig->Run("start"));
              REQUIRE(gRecorder->Start());
              testAsked = PlayOnceBack();
              REQUIRE_MESSAGE(testAsked.has_value(), "the test's own sound did not play");
              clicked = NowMicros();
              PostClick(run.app->Button());
            }
          });
          outcome.serverStopped = stopped;
          outcome.serverBack = back;
          return outcome;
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
    // Typing went on at its pace without a sound server, and nothing was reported: judged on
    // the letters typed while the server was away only.
    const std::vector<Micros> withoutServer =
        o.shown.LetterIntervals(o.serverStopped, o.serverBack);
    MESSAGE("without a sound server: ", withoutServer.size(), " letters, median ",
            InMs(Median(withoutServer)), " ms apart, longest ", InMs(Longest(withoutServer)),
            " ms");
    REQUIRE(withoutServer.size() >= 100);
    CHECK(Median(withoutServer) <= kTypicalLetterLimit);
    // Between the server's return and the next title, the test's own typing sound alone.
    CHECK(typingBetween(o, o.serverBack, clicked).size() == 1);
    // Heard again on the next title, one typing sound at a time. The sound that the server left
    // hanging may go on where it stopped once the server is back (Wine does that at times): a
    // part of a sound, which counts as none of the two here.
    const std::vector<HeardAt> typing = typingOnceBack(o);
    REQUIRE_FALSE(typing.empty());
    CheckOneAtATime(typing);
    const std::vector<HeardAt> closing = Only(o.heard, kClosing);
    REQUIRE(closing.size() == 1);
  }
}

}  // namespace zapotine::e2e
