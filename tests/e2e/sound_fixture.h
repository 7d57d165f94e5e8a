// What the sound cases stand on: the program started on a title of their own, its label watched
// as it types, and the sound server's recording (tests/e2e/sound_rig.h) heard, on one clock.
#pragma once

#include <doctest/doctest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/sound_rig.h"
#include "tests/e2e/win32_support.h"
#include "tests/sound/listening.h"

namespace zapotine::e2e {

inline constexpr Micros kMs = 1000;

inline constexpr std::size_t kTyping = 0;
inline constexpr std::size_t kClosing = 1;

// Set once by the driver, before the cases run.
inline std::optional<SoundRig> gRig;
inline std::optional<Recorder> gRecorder;
inline std::vector<sound::Samples> gSounds;  // kTyping, kClosing
inline std::ofstream gReport;

Micros Length(std::size_t sound);
double InMs(Micros micros);
std::string Title(std::size_t length);

// The program started on a data file of one title, with its sounds beside it or without any.
struct Run : CleanKey {
  TempFolder folder;
  Micros launched = 0;
  std::optional<App> app;

  explicit Run(const std::string& title, bool withSounds = true);

  // Started with the sounds switched off, as the registry remembers it.
  struct SoundsOff {};
  Run(const std::string& title, SoundsOff);

  // Started on a remembered data file that is missing; the file of `title` is there to be
  // chosen in the dialog that follows the error box.
  struct MissingDataFile {};
  std::filesystem::path chosen;
  Run(const std::string& title, MissingDataFile);

  // Started on a remembered data file that opens but cannot be read: under Wine, a process's
  // memory opens as a file of size 0 on a disk, whose first read fails.
  struct UnreadableDataFile {};
  explicit Run(UnreadableDataFile);

  bool Boxes() const { return !TopWindows(app->pid(), L"#32770", true).empty(); }

  // Closes the program the user's way; its exit code, if it ends in time.
  std::optional<DWORD> Close();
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
  std::vector<Micros> FirstLetters() const;
  Micros LastLetter() const { return changes.empty() ? 0 : changes.back().at; }

  // Time between letters typed one after the other, from `from` to `to` (the wait for a title's
  // first letter is no such time).
  std::vector<Micros> LetterIntervals(Micros from = 0,
                                      Micros to = std::numeric_limits<Micros>::max()) const;
};

Micros Median(std::vector<Micros> values);
Micros Longest(const std::vector<Micros>& values);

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

const char* NameOf(std::size_t sound);

// Everything the recording holds from `from` to `to`, with times on this process's clock.
std::vector<HeardAt> Hear(Micros from, Micros to);

std::vector<HeardAt> Only(const std::vector<HeardAt>& heard, std::size_t sound);

// The recording and the window side by side, relative to the program's start, for the report
// and for a failing check's message.
std::string Describe(const Run& run, const Shown& shown, const std::vector<HeardAt>& heard);

void Report(const std::string& name, const std::string& description);

// Waits until every sound that the reveal may have started has had time to end.
Micros AfterSounds(const Shown& shown);

// One attempt at a case: the program as it ran, what it showed and what it played.
struct Outcome {
  std::unique_ptr<Run> run;
  Shown shown;
  std::vector<HeardAt> heard;
  std::string description;
  // When the test stopped the sound server and started it again, if it did.
  Micros serverStopped = 0;
  Micros serverBack = 0;
  // Held up, and some timings could not be judged: the case's other checks still run.
  bool inconclusive = false;
  // Held up, and the recording, with dropouts, does not hold the sounds the case expects: what
  // was heard cannot be judged at all.
  bool garbled = false;
};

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
Outcome Watch(const std::string& title, bool withSounds = true);

}  // namespace zapotine::e2e
