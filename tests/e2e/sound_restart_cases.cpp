// The typing sound while typing goes on: started again after its end, against what restarting it
// costs the system, and never over itself when "Un autre..." begins a new title.
#include <doctest/doctest.h>

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/sound_fixture.h"
#include "tests/e2e/sound_judgement.h"

namespace zapotine::e2e {

namespace {

// While typing goes on, the program asks for the typing sound at every tick of its timer; once the
// system tells that the sound ended, the next tick starts it again from the top. The silence
// between the two is the system's own cost of that restart (it tells of the end late, the seek
// and the play take their time, the output its latency), measured in the same run under the same
// load (MeasureRestartCost), and up to one tick of the timer: 10 ms, as Wine runs the program's
// 1 ms timer at 100 ticks a second. A fixed tick, not the attempt's own: a program whose timer
// slows down must not widen its own bound.
constexpr Micros kTick = 10 * kMs;

// The silences between typing sounds that follow one another.
std::vector<Micros> Gaps(const std::vector<HeardAt>& typing) {
  std::vector<Micros> gaps;
  for (std::size_t k = 1; k < typing.size(); ++k) {
    gaps.push_back(typing[k].start - typing[k - 1].end);
  }
  return gaps;
}

std::string InMsList(const std::vector<Micros>& values) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(1);
  for (const Micros value : values) {
    text << " " << InMs(value);
  }
  return text.str();
}

// The system's own cost of starting the typing sound again after its end, on this machine as it
// is during an attempt: while the program types the same title with its sounds off, watched as an
// attempt watches it (its drawing and the test's looks load the machine as they do then), a thread
// of the test plays the program's wave file through MCI, asks every millisecond whether it still
// plays, then asks and does what the program does to start it again from the top (its position, a
// seek that waits, a play). The median silence of the restarts made while the title was typed,
// and an estimate of the longest the system takes; nothing when the sound does not play.
//
// The system's restarts spread widely (28 to 73 ms on a quiet machine, in steps of 5 ms), and the
// longest of a few restarts measured is no bound for the next few: of five, one of the program's
// five restarts beats it one time in four by resampling, one in ten of thirteen. The estimate of
// the longest goes beyond the longest seen by the spread seen (longest minus shortest): over
// thirteen restarts the same resampling finds the program's five restarts beyond it and a tick one
// time in 450, while a restart held back 15 ticks (150 ms) stays well beyond it.
struct RestartCost {
  Micros median = 0;
  Micros longest = 0;   // seen
  Micros shortest = 0;  // seen
  Micros worst = 0;     // estimated
  std::vector<Micros> gaps;
};

// Letters typed while the system's restarts are measured: 25 s, thirteen restarts or so.
constexpr std::size_t kMeasuredLetters = 2500;
class SystemRestarts {
 public:
  explicit SystemRestarts(std::wstring path) : path_(std::move(path)) {
    thread_.Reset(CreateThread(nullptr, 0, &SystemRestarts::Play, this, 0, nullptr));
  }
  SystemRestarts(const SystemRestarts&) = delete;
  SystemRestarts& operator=(const SystemRestarts&) = delete;
  ~SystemRestarts() { Stop(); }

  // Lets the sound playing end, and no new one start; whether the sound ever played.
  bool Stop() {
    stop_ = true;
    if (thread_) {
      WaitForSingleObject(thread_.get(), INFINITE);
      thread_.Reset();
    }
    return played_;
  }

 private:
  static DWORD WINAPI Play(void* parameter) {
    static_cast<SystemRestarts*>(parameter)->Play();
    return 0;
  }
  void Play() {
    const auto mci = [](const std::wstring& command, std::wstring* answer = nullptr) {
      wchar_t text[64] = {};
      const bool done = mciSendStringW(command.c_str(), text, 64, nullptr) == 0;
      if (answer != nullptr) {
        *answer = text;
      }
      return done;
    };
    // MCI devices answer only the thread that opened them: all of it happens here.
    if (!mci(L"open \"" + path_ + L"\" type waveaudio alias restartcost")) {
      return;
    }
    for (bool first = true; !stop_; first = false) {
      if (!first) {
        // What the program asks before it starts the sound again: whether it stands at its end.
        mci(L"status restartcost position");
        mci(L"seek restartcost to start wait");
      }
      if (!mci(L"play restartcost")) {
        break;
      }
      played_ = true;
      std::wstring mode = L"playing";
      const Micros deadline = NowMicros() + 2 * Length(kTyping) + 1'000 * kMs;
      while (mode == L"playing" && NowMicros() < deadline) {
        Sleep(1);
        mci(L"status restartcost mode", &mode);
      }
    }
    mci(L"close restartcost");
  }

  std::wstring path_;
  std::atomic<bool> stop_{false};
  bool played_ = false;
  win::KernelHandle thread_;
};
std::optional<RestartCost> MeasureRestartCost() {
  const std::string title = Title(kMeasuredLetters);
  const Micros from = NowMicros();
  SystemRestarts restarts((gProgram.parent_path() / L"Dactylo.wav").wstring());
  {
    Run run(title, Run::SoundsOff{});
    LabelWatch watch(*run.app, title.size());
    REQUIRE(watch.UntilNavy(1, 60s));
    run.Close();
  }
  if (!restarts.Stop()) {
    return std::nullopt;
  }
  Sleep(300);
  RestartCost cost;
  // Only where the system's player kept up: a sound that fell behind ends late, or is heard cut.
  const std::vector<HeardAt> typing = Only(Hear(from, NowMicros()), kTyping);
  for (std::size_t k = 1; k < typing.size(); ++k) {
    const HeardAt& before = typing[k - 1];
    if (before.whole && before.stalled == 0 && typing[k].start >= before.end) {
      cost.gaps.push_back(typing[k].start - before.end);
    }
  }
  if (cost.gaps.empty()) {
    return std::nullopt;
  }
  cost.median = Median(cost.gaps);
  cost.longest = Longest(cost.gaps);
  cost.shortest = *std::min_element(cost.gaps.begin(), cost.gaps.end());
  cost.worst = cost.longest + (cost.longest - cost.shortest);
  return cost;
}

}  // namespace

TEST_SUITE("the sounds, as recorded") {
  TEST_CASE("a long title: the typing sound starts again after its end while typing goes on") {
    // Typed for over five times the typing sound's length: a median of several restarts.
    const std::string title = Title(1000);
    // Measured again right before each attempt, under the load the attempt meets; the bounds are
    // that and one tick: the system's median for the restarts' median, its estimated worst for
    // each one.
    std::optional<RestartCost> cost;
    Micros restartBound = 0;
    const auto judge = [&](const Outcome& o, Verdict& verdict) -> bool {
      const std::vector<HeardAt> typing = Only(o.heard, kTyping);
      const std::vector<HeardAt> closing = Only(o.heard, kClosing);
      if (typing.empty() || closing.size() != 1 || o.shown.navy.empty()) {
        return false;
      }
      if (typing.size() < 2 || !OneAtATime(typing)) {
        return false;
      }
      JudgeTypingAtStartup(verdict, o.shown, typing[0].start, title.size());
      for (std::size_t k = 1; k < typing.size(); ++k) {
        verdict.Never("typing sound " + std::to_string(k) + " starts after the last letter",
                      typing[k].start > o.shown.LastLetter() + kOnsetTolerance);
      }
      // The program asks at its ticks: the system's cost and one tick, as a whole and for each
      // restart.
      const std::vector<Micros> gaps = Gaps(typing);
      restartBound = cost->median + kTick;
      verdict.figures += "  silences between typing sounds (ms):" + InMsList(gaps) +
                         "; the system's restart cost:" + InMsList(cost->gaps) + ", median " +
                         std::to_string(cost->median / kMs) + " ms, from " +
                         std::to_string(cost->shortest / kMs) + " to " +
                         std::to_string(cost->longest / kMs) + " ms, worst estimated " +
                         std::to_string(cost->worst / kMs) + " ms; a tick " +
                         std::to_string(kTick / kMs) + " ms\n";
      verdict.Within(
          "median silence between typing sounds, " + std::to_string(gaps.size()) + " restarts",
          Median(gaps), 0, 0, restartBound);
      for (std::size_t k = 0; k < gaps.size(); ++k) {
        verdict.Within("silence before typing sound " + std::to_string(k + 1), gaps[k], 0, 0,
                       cost->worst + kTick);
      }
      // Typing went on to its last letter with the sound: none was left out at the end (the
      // window against the recording: the onset tolerance beside).
      verdict.Within("last letter after the end of the last typing sound", o.shown.LastLetter(),
                     typing.back().end, Length(kTyping), restartBound + kOnsetTolerance);
      verdict.Within("closing sound after navy", closing[0].start, o.shown.navy[0], kOnsetTolerance,
                     kOnsetTolerance);
      return true;
    };
    const Outcome o = Calmly(
        "long title",
        [&] {
          cost = MeasureRestartCost();
          REQUIRE_MESSAGE(cost.has_value(), "the typing sound did not play from the test itself");
          MESSAGE(
              "the system's restart cost here, while the title is typed without sounds: median ",
              InMs(cost->median), " ms (silences of", InMsList(cost->gaps), " ms)");
          return Watch(title);
        },
        judge);
    INFO(o.description);
    // Timings that could not be judged leave the rest to check; a garbled recording, nothing.
    if (o.garbled) {
      return;
    }

    const std::vector<HeardAt> typing = Only(o.heard, kTyping);
    const std::vector<HeardAt> closing = Only(o.heard, kClosing);
    CHECK(typing.size() + closing.size() == o.heard.size());
    // Typing the title takes over five times as long as the typing sound.
    REQUIRE(o.shown.LastLetter() - o.shown.FirstLetters().at(0) > 5 * Length(kTyping));
    REQUIRE(typing.size() >= 5);
    CheckOneAtATime(typing);
    const std::vector<Micros> gaps = Gaps(typing);
    MESSAGE("silences between typing sounds while typing goes on (ms):", InMsList(gaps),
            "; median ", InMs(Median(gaps)), ", allowed up to ", InMs(restartBound), " ms");
    REQUIRE(closing.size() == 1);
    CHECK(Median(o.shown.LetterIntervals()) <= kTypicalLetterLimit);
  }

  TEST_CASE("\"Un autre...\" while typing: the typing sound plays on, never overlapping itself") {
    const std::string title = Title(250);
    const auto judge = [&](const Outcome& o, Verdict& verdict) -> bool {
      const std::vector<HeardAt> typing = Only(o.heard, kTyping);
      const std::vector<HeardAt> closing = Only(o.heard, kClosing);
      if (typing.empty() || closing.size() != 1 || o.shown.navy.empty()) {
        return false;
      }
      if (!OneAtATime(typing)) {
        return false;
      }
      JudgeTypingAtStartup(verdict, o.shown, typing[0].start, title.size());
      verdict.Within("closing sound after navy", closing[0].start, o.shown.navy[0], kOnsetTolerance,
                     kOnsetTolerance);
      return true;
    };
    const Outcome o = Calmly(
        "another title while typing",
        [&] {
          bool clicked = false;
          return Watch(title, 1, [&](Run& run, const Shown& shown) {
            if (shown.changes.back().length >= 60 && !clicked) {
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
    const std::vector<HeardAt> typing = Only(o.heard, kTyping);
    REQUIRE_FALSE(typing.empty());
    // The second title began while the first typing sound still played: it went on.
    REQUIRE(typing[0].end > firsts[1] + kOnsetTolerance);
    CheckOneAtATime(typing);
    const std::vector<HeardAt> closing = Only(o.heard, kClosing);
    REQUIRE(closing.size() == 1);
  }
}

}  // namespace zapotine::e2e
