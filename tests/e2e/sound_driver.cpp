// End-to-end sound tests: the real zapotine.exe plays into the tests' own sound server, whose
// output is recorded. The recording is compared, sample for sample, with the program's two wave
// files, and what it holds is set against what the window showed, on one clock.
//   e2e_sound --zapotine=PATH --rig=UNIX_PATH_OF_SOUND_RIG_SH [--artifacts=FOLDER] [doctest
//   options]
// scripts/with-wine.sh starts the sound server (ZAPOTINE_SOUND_DIR); without one the run is
// skipped (exit code 77).
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/sound_rig.h"
#include "tests/e2e/win32_support.h"
#include "tests/sound/listening.h"
#include "tests/sound/wave_file.h"
#include "tests/test_run.h"

namespace zapotine::e2e {

namespace {

constexpr Micros kMs = 1000;
// How far a sound may start from what the window shows at the same time.
constexpr Micros kOnsetTolerance = 50 * kMs;
// While typing goes on, the program asks for the typing sound at every tick of its timer; once the
// system tells that the sound ended, the next tick starts it again from the top. The silence
// between the two is the system's own cost of that restart (it tells of the end late, the seek
// and the play take their time, the output its latency), measured in the same run under the same
// load (MeasureRestartCost), and up to one tick: the letters' median interval in that run, 10 ms
// at the least, as Wine clamps the program's 1 ms timer.
constexpr Micros kTick = 10 * kMs;
// Typing stays at the timer's pace, 10 ms a letter under Wine, whatever the sound system does:
// half that speed at the median means every tick pays for something.
constexpr Micros kTypicalLetterLimit = 20 * kMs;
// Held up longer than this between two looks at the window, the test cannot time the program: a
// timing missed then proves nothing, and the case runs again.
constexpr Micros kHeldUpLimit = 60 * kMs;
constexpr int kAttempts = 3;

constexpr std::size_t kTyping = 0;
constexpr std::size_t kClosing = 1;

std::filesystem::path gProgram;
std::filesystem::path gArtifacts;
std::optional<SoundRig> gRig;
std::optional<Recorder> gRecorder;
std::vector<sound::Samples> gSounds;  // kTyping, kClosing
std::ofstream gReport;

Micros Length(std::size_t sound) {
  return static_cast<Micros>(gSounds[sound].size()) * 1'000'000 / Recorder::kRate;
}

double InMs(Micros micros) {
  return static_cast<double>(micros) / 1000.0;
}

std::string Title(std::size_t length) {
  std::string title;
  while (title.size() < length) {
    title += "Le Salaire de la peur ";
  }
  title.resize(length);
  return title;
}

// Each run starts from no registry key and leaves none.
struct CleanKey {
  CleanKey() { DeleteAppKey(); }
  CleanKey(const CleanKey&) = delete;
  CleanKey& operator=(const CleanKey&) = delete;
  ~CleanKey() { DeleteAppKey(); }
};

// The program started on a data file of one title, with its sounds beside it or without any.
struct Run : CleanKey {
  TempFolder folder;
  Micros launched = 0;
  std::optional<App> app;

  explicit Run(const std::string& title, bool withSounds = true) {
    std::filesystem::path program = gProgram;
    std::filesystem::path data = folder.Write(L"films.txt", title + "\r\n");
    if (!withSounds) {
      // Alone in a folder, started from another folder without sounds either.
      program = folder.MakeFolder(L"bin") / L"zapotine.exe";
      std::filesystem::copy_file(gProgram, program);
      data = folder.Write(L"run\\films.txt", title + "\r\n");
    }
    SetStoredDataFileName(data.wstring());
    launched = NowMicros();
    app.emplace(program, data.parent_path());
  }

  // Started with the sounds switched off, as the registry remembers it.
  struct SoundsOff {};
  Run(const std::string& title, SoundsOff) {
    SetStoredDataFileName(folder.Write(L"films.txt", title + "\r\n").wstring());
    const DWORD off = 0;
    SetStoredSoundsSwitch(REG_DWORD, &off, sizeof off);
    launched = NowMicros();
    app.emplace(gProgram, folder.path());
  }

  // Started on a remembered data file that is missing; the file of `title` is there to be
  // chosen in the dialog that follows the error box.
  struct MissingDataFile {};
  std::filesystem::path chosen;
  Run(const std::string& title, MissingDataFile) {
    chosen = folder.Write(L"films.txt", title + "\r\n");
    SetStoredDataFileName((folder.path() / L"parti.txt").wstring());
    launched = NowMicros();
    app.emplace(gProgram, folder.path());
  }

  // Started on a remembered data file that opens but cannot be read: under Wine, a process's
  // memory opens as a file of size 0 on a disk, whose first read fails.
  struct UnreadableDataFile {};
  explicit Run(UnreadableDataFile) {
    SetStoredDataFileName(L"Z:\\proc\\self\\mem");
    launched = NowMicros();
    app.emplace(gProgram, folder.path());
  }

  bool Boxes() const { return !TopWindows(app->pid(), L"#32770", true).empty(); }

  // Closes the program the user's way; its exit code, if it ends in time.
  std::optional<DWORD> Close() {
    PostMessageW(app->MainWindow(), WM_CLOSE, 0, 0);
    return app->process().WaitExit();
  }
};

// What the label showed: every change of its length, and each time it was first seen navy.
struct Shown {
  struct Change {
    Micros at = 0;
    std::size_t length = 0;
  };
  std::vector<Change> changes;
  std::vector<Micros> navy;

  // The longest the test was held up between two looks at the label: an overloaded machine.
  Micros heldUp = 0;

  // When each reveal showed its first letter. A new title clears the label, which a look may
  // miss: the label getting shorter tells it too.
  std::vector<Micros> FirstLetters() const {
    std::vector<Micros> firsts;
    std::size_t previous = 0;
    bool cleared = true;
    for (const Change& change : changes) {
      cleared = cleared || change.length < previous;
      if (cleared && change.length > 0) {
        firsts.push_back(change.at);
        cleared = false;
      }
      previous = change.length;
    }
    return firsts;
  }
  Micros LastLetter() const { return changes.empty() ? 0 : changes.back().at; }

  // Time between letters typed one after the other, from `from` to `to` (the wait for a title's
  // first letter is no such time).
  std::vector<Micros> LetterIntervals(Micros from = 0,
                                      Micros to = std::numeric_limits<Micros>::max()) const {
    std::vector<Micros> intervals;
    for (std::size_t i = 1; i < changes.size(); ++i) {
      if (changes[i - 1].at >= from && changes[i].at <= to && changes[i - 1].length > 0 &&
          changes[i].length == changes[i - 1].length + 1) {
        intervals.push_back(changes[i].at - changes[i - 1].at);
      }
    }
    return intervals;
  }
};

Micros Median(std::vector<Micros> values) {
  if (values.empty()) {
    return 0;
  }
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                   values.end());
  return values[values.size() / 2];
}

Micros Longest(const std::vector<Micros>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Follows the label as closely as a millisecond's sleep allows. Its text is read from the window
// manager's copy, which never waits for the program; its colour from the screen, once the whole
// title is there.
class LabelWatch {
 public:
  LabelWatch(const App& app, std::size_t titleLength) : app_(app), titleLength_(titleLength) {}

  // Watches until `enough` holds for what was shown, calling `onChange` with it at every change
  // of the label's length or colour.
  template <typename Enough, typename OnChange>
  bool Until(Enough enough, OnChange onChange, Milliseconds timeout = 30s) {
    const Micros deadline = NowMicros() + timeout.count() * kMs;
    while (NowMicros() < deadline) {
      Poll(onChange);
      if (enough(shown_)) {
        return true;
      }
      Sleep(1);
    }
    return false;
  }
  template <typename Enough>
  bool Until(Enough enough, Milliseconds timeout = 30s) {
    return Until(
        enough, [](const Shown&) {}, timeout);
  }
  bool UntilNavy(std::size_t reveals = 1, Milliseconds timeout = 30s) {
    return Until([&](const Shown& shown) { return shown.navy.size() >= reveals; }, timeout);
  }

  const Shown& shown() const { return shown_; }

 private:
  template <typename OnChange>
  void Poll(OnChange onChange) {
    const HWND label = app_.Label();
    wchar_t text[4096];
    const Micros before = NowMicros();
    if (lastLook_ != 0) {
      shown_.heldUp = std::max(shown_.heldUp, before - lastLook_);
    }
    lastLook_ = before;
    const auto length = static_cast<std::size_t>(
        label == nullptr ? 0 : std::max(0, InternalGetWindowText(label, text, 4096)));
    bool changed = false;
    if (shown_.changes.empty() || shown_.changes.back().length != length) {
      shown_.changes.push_back({before, length});
      navySeen_ = false;
      changed = true;
    }
    if (length == titleLength_ && !navySeen_) {
      const Picture picture = app_.LabelPicture();
      if (picture.Has(kNavy) && !picture.Has(kRed)) {
        navySeen_ = true;
        shown_.navy.push_back(before);
        changed = true;
      }
    }
    if (changed) {
      onChange(shown_);
      // What the test does there does not count as being held up.
      lastLook_ = NowMicros();
    }
  }

  const App& app_;
  std::size_t titleLength_;
  Shown shown_;
  bool navySeen_ = false;
  Micros lastLook_ = 0;
};

struct HeardAt {
  std::size_t sound = sound::Heard::kUnknown;
  Micros start = 0;
  Micros end = 0;
  Micros stalled = 0;  // dropouts on the way: the system's player fell behind
  bool whole = false;
};

const char* NameOf(std::size_t sound) {
  return sound == kTyping ? "typing" : sound == kClosing ? "closing" : "unknown";
}

// Everything the recording holds from `from` to `to`, with times on this process's clock.
std::vector<HeardAt> Hear(Micros from, Micros to) {
  const Recorder::Stretch stretch = gRecorder->Between(from, to);
  std::vector<HeardAt> heard;
  for (const sound::Heard& h : sound::Listen(stretch.samples, gSounds, Recorder::kRate)) {
    const auto at = [&](std::int64_t sample) {
      return stretch.firstSample + sample * 1'000'000 / Recorder::kRate;
    };
    heard.push_back({h.sound, at(h.start), at(h.End()), at(h.stalled) - at(0), h.whole});
  }
  return heard;
}

std::vector<HeardAt> Only(const std::vector<HeardAt>& heard, std::size_t sound) {
  std::vector<HeardAt> chosen;
  std::copy_if(heard.begin(), heard.end(), std::back_inserter(chosen),
               [&](const HeardAt& h) { return h.sound == sound; });
  return chosen;
}

// The recording and the window side by side, relative to the program's start, for the report
// and for a failing check's message.
std::string Describe(const Run& run, const Shown& shown, const std::vector<HeardAt>& heard) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(1);
  const auto at = [&](Micros t) { return InMs(t - run.launched); };
  for (const Micros first : shown.FirstLetters()) {
    text << "  first letter at " << at(first) << " ms\n";
  }
  text << "  last letter at " << at(shown.LastLetter()) << " ms\n";
  for (const Micros navy : shown.navy) {
    text << "  navy at " << at(navy) << " ms\n";
  }
  for (const HeardAt& h : heard) {
    text << "  heard " << NameOf(h.sound) << " from " << at(h.start) << " to " << at(h.end) << " ms"
         << (h.whole ? "" : " (cut)");
    if (h.stalled > 0) {
      text << ", with " << InMs(h.stalled) << " ms of dropouts";
    }
    text << "\n";
  }
  const std::vector<Micros> intervals = shown.LetterIntervals();
  text << "  letters: median " << InMs(Median(intervals)) << " ms apart, longest "
       << InMs(Longest(intervals)) << " ms";
  for (std::size_t i = 1; i < shown.changes.size(); ++i) {
    const Shown::Change& change = shown.changes[i];
    if (change.length == shown.changes[i - 1].length + 1 &&
        change.at - shown.changes[i - 1].at == Longest(intervals)) {
      text << ", before letter " << change.length << " at " << at(change.at) << " ms";
    }
  }
  text << "; the test held up " << InMs(shown.heldUp) << " ms at most\n";
  return text.str();
}

void Report(const std::string& name, const std::string& description) {
  if (gReport) {
    gReport << name << "\n" << description << std::flush;
  }
}

// Waits until every sound that the reveal may have started has had time to end.
Micros AfterSounds(const Shown& shown) {
  const Micros navy = shown.navy.empty() ? shown.LastLetter() : shown.navy.back();
  const Micros end = std::max(navy + Length(kClosing), shown.LastLetter() + Length(kTyping));
  Sleep(static_cast<DWORD>(std::max<Micros>(0, end + 300 * kMs - NowMicros()) / kMs));
  return end + 300 * kMs;
}

// How the sound timings of one attempt came out. A timing beyond its bound is a fault, unless the
// test was held up then (kHeldUpLimit): the attempt then proves nothing, except where even the
// hold-up cannot explain what was heard (a sound before what called for it by more than the
// hold-up), which is a fault whatever the machine did.
struct Verdict {
  Micros heldUp = 0;
  std::vector<std::string> faults;
  std::vector<std::string> doubts;
  std::string figures;

  // `what` heard at `heard`, called for at `due`: no more than `early` before it, nor `late`
  // after.
  void Within(const std::string& what, Micros heard, Micros due, Micros early, Micros late) {
    const Micros offset = heard - due;
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(1);
    line << what << ": " << (offset >= 0 ? "+" : "") << InMs(offset) << " ms (from -" << InMs(early)
         << " to +" << InMs(late) << ")";
    figures += "  " + line.str() + "\n";
    const Micros missedBy = offset < -early ? -early - offset : offset > late ? offset - late : 0;
    if (missedBy == 0) {
      return;
    }
    const bool heldUpEnough = heldUp > kHeldUpLimit && (offset > late || missedBy <= heldUp);
    (heldUpEnough ? doubts : faults).push_back(line.str());
  }
  // Something that no hold-up explains.
  void Never(const std::string& what, bool happened) {
    if (happened) {
      faults.push_back(what);
    }
  }
};

// Cases whose timings could not be judged on this machine, with what was measured.
std::vector<std::string> gInconclusive;

// The time the label first showed `letters` letters or more in its reveal from `firstLetter`.
Micros ShownAt(const Shown& shown, Micros firstLetter, std::size_t letters) {
  for (const Shown::Change& change : shown.changes) {
    if (change.at >= firstLetter && change.length >= letters) {
      return change.at;
    }
  }
  return shown.LastLetter();
}

// The first title's typing sound: the sound output gets ready only once the window is painted, so
// that its start does not hold up the first letter (under Wine that start is 40 to 60 ms of work).
// What the user must hear: the typing sound before a quarter of the title is typed, never before
// its first letter.
void JudgeTypingAtStartup(Verdict& verdict, const Shown& shown, Micros heard,
                          std::size_t titleLength) {
  const Micros first = shown.FirstLetters().at(0);
  const Micros quarter = ShownAt(shown, first, (titleLength + 3) / 4);
  verdict.Within(
      "typing sound after the first letter, at start-up (a quarter of the title typed "
      "at +" +
          std::to_string((quarter - first) / kMs) + " ms)",
      heard, first, kOnsetTolerance, quarter - first + kOnsetTolerance);
}

// The machine's load average over the last minute, for each processor (Wine shows the Unix
// root as Z:), for the report.
double LoadPerProcessor() {
  std::ifstream in("Z:\\proc\\loadavg");
  double load = 0;
  in >> load;
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return load / std::max<DWORD>(1, system.dwNumberOfProcessors);
}

// Whether typing sounds never overlap: none starts again while it plays.
bool OneAtATime(const std::vector<HeardAt>& typing) {
  for (std::size_t k = 1; k < typing.size(); ++k) {
    if (!typing[k - 1].whole || typing[k].start < typing[k - 1].end) {
      return false;
    }
  }
  return true;
}

// Typing sounds never overlap: none starts again while it plays.
void CheckOneAtATime(const std::vector<HeardAt>& typing) {
  for (std::size_t k = 1; k < typing.size(); ++k) {
    INFO("typing sound ", k, " starts ", InMs(typing[k].start - typing[k - 1].end),
         " ms after the end of the one before");
    CHECK(typing[k - 1].whole);
    CHECK(typing[k].start >= typing[k - 1].end);
  }
}

// One attempt at a case: the program as it ran, what it showed and what it played.
struct Outcome {
  std::unique_ptr<Run> run;
  Shown shown;
  std::vector<HeardAt> heard;
  std::string description;
  // When the test stopped the sound server and started it again, if it did.
  Micros serverStopped = 0;
  Micros serverBack = 0;
  // Held up, and what was heard or shown could not be judged: nothing more is checked.
  bool inconclusive = false;
};

// How long the system's player fell behind in all that was heard.
Micros Dropouts(const std::vector<HeardAt>& heard) {
  Micros stalled = 0;
  for (const HeardAt& h : heard) {
    stalled += h.stalled;
  }
  return stalled;
}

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
// seek that waits, a play). The median silence of the restarts made while the title was typed;
// nothing when the sound does not play.
struct RestartCost {
  Micros median = 0;
  std::vector<Micros> gaps;
};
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
std::optional<RestartCost> MeasureRestartCost(const std::string& title) {
  const Micros from = NowMicros();
  SystemRestarts restarts((gProgram.parent_path() / L"Dactylo.wav").wstring());
  {
    Run run(title, Run::SoundsOff{});
    LabelWatch watch(*run.app, title.size());
    REQUIRE(watch.UntilNavy());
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
  return cost;
}

// Runs `attempt` and judges its sound timings with `judge`. When the test was held up and a
// timing missed, the attempt proves nothing and the case runs again; after kAttempts such
// attempts, the case is inconclusive, with its figures. A fault is judged at once.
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
    if (!judge(outcome, verdict) && outcome.shown.heldUp > kHeldUpLimit &&
        Dropouts(outcome.heard) > 0) {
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

// Starts the program on `title`, watches it until `reveals` titles are typed out and their
// sounds are over, and listens to what it played.
template <typename OnChange>
Outcome Watch(const std::string& title, std::size_t reveals, OnChange onChange,
              bool withSounds = true) {
  Outcome outcome;
  outcome.run = std::make_unique<Run>(title, withSounds);
  LabelWatch watch(*outcome.run->app, title.size());
  REQUIRE(watch.Until([&](const Shown& shown) { return shown.navy.size() >= reveals; },
                      [&](const Shown& shown) { onChange(*outcome.run, shown); }));
  outcome.shown = watch.shown();
  outcome.heard = Hear(outcome.run->launched, AfterSounds(outcome.shown));
  outcome.description = Describe(*outcome.run, outcome.shown, outcome.heard);
  return outcome;
}
Outcome Watch(const std::string& title, bool withSounds = true) {
  return Watch(
      title, 1, [](Run&, const Shown&) {}, withSounds);
}

}  // namespace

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
    if (o.inconclusive) {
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
    if (o.inconclusive) {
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

  TEST_CASE("a long title: the typing sound starts again after its end while typing goes on") {
    // Typed for over five times the typing sound's length: a median of several restarts.
    const std::string title = Title(1000);
    // Measured again right before each attempt, under the load the attempt meets; the bound is
    // that and one tick of the attempt.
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
      // The restarts as a whole: one restart late while the test was held up is a figure. The
      // program asks at its ticks: the system's cost and one tick as this run typed.
      const std::vector<Micros> gaps = Gaps(typing);
      const Micros tick = std::max(kTick, Median(o.shown.LetterIntervals()));
      restartBound = cost->median + tick;
      verdict.figures += "  silences between typing sounds (ms):" + InMsList(gaps) +
                         "; the system's restart cost:" + InMsList(cost->gaps) + ", median " +
                         std::to_string(cost->median / kMs) + " ms; a tick " +
                         std::to_string(tick / kMs) + " ms\n";
      verdict.Within(
          "median silence between typing sounds, " + std::to_string(gaps.size()) + " restarts",
          Median(gaps), 0, 0, restartBound);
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
          cost = MeasureRestartCost(title);
          REQUIRE_MESSAGE(cost.has_value(), "the typing sound did not play from the test itself");
          MESSAGE(
              "the system's restart cost here, while the title is typed without sounds: median ",
              InMs(cost->median), " ms (silences of", InMsList(cost->gaps), " ms)");
          return Watch(title);
        },
        judge);
    INFO(o.description);
    if (o.inconclusive) {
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
    if (o.inconclusive) {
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

  TEST_CASE("no sound files: silence, and the title is typed at the timer's pace") {
    const std::string title = Title(150);
    const Outcome o = Calmly("no sound files", [&] { return Watch(title, false); });
    INFO(o.description);
    if (o.inconclusive) {
      return;
    }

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
    // The typing sounds that started once the server was back, on the next title.
    const auto typingOnceBack = [](const Outcome& o) {
      std::vector<HeardAt> typing;
      for (const HeardAt& h : Only(o.heard, kTyping)) {
        if (h.start > o.serverBack) {
          typing.push_back(h);
        }
      }
      return typing;
    };
    const auto judge = [&](const Outcome& o, Verdict& verdict) -> bool {
      const std::vector<Micros> firsts = o.shown.FirstLetters();
      const std::vector<HeardAt> typing = typingOnceBack(o);
      const std::vector<HeardAt> closing = Only(o.heard, kClosing);
      if (firsts.size() != 2 || o.shown.navy.size() != 2 || typing.empty() || closing.size() != 1) {
        return false;
      }
      verdict.Within("next title: typing sound after its first letter", typing[0].start, firsts[1],
                     kOnsetTolerance, kOnsetTolerance);
      verdict.Within("next title: closing sound after navy", closing[0].start, o.shown.navy[1],
                     kOnsetTolerance, kOnsetTolerance);
      return true;
    };
    const Outcome o = Calmly(
        "sound server stopped and back",
        [&] {
          bool clicked = false;
          Micros stopped = 0;
          Micros back = 0;
          Outcome outcome = Watch(title, 2, [&](Run& run, const Shown& shown) {
            // The typing sound plays now: the server goes away under it, and comes back once
            // the title is typed out.
            if (shown.changes.back().length >= 30 && stopped == 0) {
              REQUIRE(gRig->Run("stop"));
              stopped = NowMicros();
            }
            if (shown.navy.size() == 1 && stopped != 0 && !clicked) {
              back = NowMicros();
              REQUIRE(gRig->Run("start"));
              REQUIRE(gRecorder->Start());
              PostClick(run.app->Button());
              clicked = true;
            }
          });
          outcome.serverStopped = stopped;
          outcome.serverBack = back;
          return outcome;
        },
        judge);
    INFO(o.description);
    if (o.inconclusive) {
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
    if (o.inconclusive) {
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

namespace {

bool TakeOption(std::string_view argument, std::string_view name, std::string& value) {
  if (!argument.starts_with(name)) {
    return false;
  }
  value = argument.substr(name.size());
  return true;
}

std::filesystem::path WindowsPath(const std::string& unix) {
  return zapotine::e2e::WindowsPathOf(std::wstring(unix.begin(), unix.end()));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zapotine::e2e;
  std::string program;
  std::string rig;
  std::string artifacts;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (!TakeOption(argv[i], "--zapotine=", program) && !TakeOption(argv[i], "--rig=", rig) &&
        !TakeOption(argv[i], "--artifacts=", artifacts)) {
      rest.push_back(argv[i]);
    }
  }
  gProgram = WindowsPath(program);
  if (program.empty() || rig.empty() || !std::filesystem::exists(gProgram)) {
    std::cerr << "usage: e2e_sound --zapotine=PATH --rig=UNIX_PATH_OF_SOUND_RIG_SH "
                 "[--artifacts=FOLDER]\n";
    return 2;
  }
  const char* soundFolder = std::getenv("ZAPOTINE_SOUND_DIR");
  if (soundFolder == nullptr || *soundFolder == '\0') {
    std::cout << "No sound server: run under scripts/with-wine.sh to hear the program.\n";
    return 77;
  }

  const TempFolder scratch;
  const std::filesystem::path work = artifacts.empty() ? scratch.path() : WindowsPath(artifacts);
  std::filesystem::create_directories(work);
  gReport.open(work / L"sounds.txt", std::ios::trunc);
  const std::filesystem::path folder = gProgram.parent_path();
  for (const wchar_t* name : {L"Dactylo.wav", L"caisse.wav"}) {
    zapotine::sound::WaveSamples wave = zapotine::sound::ReadWave(folder / name);
    if (wave.rate != Recorder::kRate) {
      std::cerr << "The sounds must have the sound server's rate, " << Recorder::kRate << " Hz\n";
      return 1;
    }
    gSounds.push_back(std::move(wave.samples));
  }
  gRig.emplace(rig, work);
  gRecorder.emplace(*gRig, work / L"recording.raw");
  if (!gRecorder->Start()) {
    std::cerr << "The recorder did not start:\n" << gRig->Log();
    return 1;
  }

  const SavedDataFileName keep;
  doctest::Context context(static_cast<int>(rest.size()), rest.data());
  const int status = zapotine::testing::RunTestCases(context);
  gRecorder.reset();
  if (status != 0 || gInconclusive.empty()) {
    return status;
  }
  // Nothing wrong was heard, but some timings could not be judged: the run says so as a whole,
  // as one that could not run here.
  std::cout << "Inconclusive, the test held up on this machine:\n";
  for (const std::string& name : gInconclusive) {
    std::cout << "  " << name << "\n";
  }
  return 77;
}
