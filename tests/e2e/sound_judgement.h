// How the sound cases judge what they heard: each timing against its bound, and an attempt made
// while the test was held up run again rather than judged (Calmly()).
#pragma once

#include <doctest/doctest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/sound_fixture.h"

namespace zapotine::e2e {

// How far a sound may start from what the window shows at the same time.
inline constexpr Micros kOnsetTolerance = 50 * kMs;
// Typing stays at the timer's pace, 10 ms a letter under Wine, whatever the sound system does:
// half that speed at the median means every tick pays for something.
inline constexpr Micros kTypicalLetterLimit = 20 * kMs;
// Held up longer than this between two looks at the window, the test cannot time the program: a
// timing missed then proves nothing, and the case runs again.
inline constexpr Micros kHeldUpLimit = 60 * kMs;
inline constexpr int kAttempts = 3;

// How the sound timings of one attempt came out. A timing beyond its bound is a fault, unless the
// test was held up (kHeldUpLimit) for at least as long as the timing missed by: the attempt then
// proves nothing. A timing that misses by more than the hold-up, early or late, is a fault
// whatever the machine did.
struct Verdict {
  Micros heldUp = 0;
  std::vector<std::string> faults;
  std::vector<std::string> doubts;
  std::string figures;

  // `what` heard at `heard`, called for at `due`: no more than `early` before it, nor `late`
  // after.
  void Within(const std::string& what, Micros heard, Micros due, Micros early, Micros late);
  // Something that no hold-up explains.
  void Never(const std::string& what, bool happened) {
    if (happened) {
      faults.push_back(what);
    }
  }
};

// The time the label first showed `letters` letters or more in its reveal from `firstLetter`.
Micros ShownAt(const Shown& shown, Micros firstLetter, std::size_t letters);

// The first title's typing sound: the sound output gets ready only once the window is painted, so
// that its start does not hold up the first letter (under Wine that start is 40 to 60 ms of work).
// What the user must hear: the typing sound before a quarter of the title is typed, never before
// its first letter.
void JudgeTypingAtStartup(Verdict& verdict, const Shown& shown, Micros heard,
                          std::size_t titleLength);

// The machine's load average over the last minute, for each processor (Wine shows the Unix
// root as Z:), for the report.
double LoadPerProcessor();

// Whether typing sounds never overlap: none starts again while it plays.
bool OneAtATime(const std::vector<HeardAt>& typing);

// Typing sounds never overlap: none starts again while it plays.
void CheckOneAtATime(const std::vector<HeardAt>& typing);

// How long the system's player fell behind in all that was heard.
Micros Dropouts(const std::vector<HeardAt>& heard);

// Runs `attempt` and judges its sound timings with `judge`. When the test was held up and a
// timing missed by no more than that, the attempt proves nothing and the case runs again; after
// kAttempts such attempts, the case is inconclusive, with its figures, and goes on with its checks
// that are not timings, unless the recording was garbled (Outcome::garbled). A fault is judged at
// once.
template <typename Attempt, typename Judge>
Outcome Calmly(const std::string& name, Attempt attempt, Judge judge) {
  for (int round = 1;; ++round) {
    const double loadBefore = LoadPerProcessor();
    Outcome outcome = attempt();
    const double load = std::max(loadBefore, LoadPerProcessor());
    Verdict verdict;
    verdict.heldUp = outcome.shown.heldUp;
    // Sounds missing, added, of the wrong kind or overlapping are no timing: no slow test
    // causes them, and the case's own checks fail them. Only where the system's player fell
    // behind while the test was held up (dropouts in the recording) may they come from the
    // machine: that attempt proves nothing.
    const bool garbled = !judge(outcome, verdict) && outcome.shown.heldUp > kHeldUpLimit &&
                         Dropouts(outcome.heard) > 0;
    if (garbled) {
      verdict.doubts.push_back("the recording, with " +
                               std::to_string(Dropouts(outcome.heard) / kMs) +
                               " ms of dropouts, does not hold the sounds the case expects");
    }
    outcome.description += verdict.figures;
    outcome.description += "  machine load " + std::to_string(load) + " a processor\n";
    Report(name, outcome.description);
    INFO(outcome.description);
    for (const std::string& fault : verdict.faults) {
      FAIL_CHECK(fault);
    }
    if (!verdict.faults.empty() || verdict.doubts.empty() || round == kAttempts) {
      if (verdict.faults.empty() && !verdict.doubts.empty()) {
        std::string doubts;
        for (const std::string& doubt : verdict.doubts) {
          doubts += "; " + doubt;
        }
        MESSAGE(name, ": inconclusive, the test was held up ", InMs(outcome.shown.heldUp), " ms",
                doubts);
        gInconclusive.push_back(name + " (held up " + std::to_string(outcome.shown.heldUp / kMs) +
                                " ms" + doubts + ")");
        outcome.inconclusive = true;
        outcome.garbled = garbled;
      }
      CHECK_FALSE(outcome.run->Boxes());
      CHECK(outcome.run->Close() == 0u);
      return outcome;
    }
    MESSAGE(name, ": held up ", InMs(outcome.shown.heldUp), " ms (load ", load,
            " a processor) while a timing missed: once more");
    outcome.run->Close();
  }
}
template <typename Attempt>
Outcome Calmly(const std::string& name, Attempt attempt) {
  return Calmly(name, attempt, [](const Outcome&, Verdict&) { return true; });
}

}  // namespace zapotine::e2e
