/*
 * Launches the program with a data file and sound set-up chosen by the test, and turns what the
 * window showed and the recorder caught into times on one clock. A test starts a Run, collects the
 * label's changes in a Shown, lets AfterSounds wait out the sounds, then hands the launch time and
 * that end to Hear. Describe sets the results against the launch time, and Report appends the text
 * to the run's report. The wave samples and the recorder are globals that must be ready before any
 * of this measuring starts.
 */
#include "tests/e2e/sound_fixture.h"

#include <iterator>
#include <sstream>

namespace zapotine::e2e {

// Multiplies before dividing, so the integer division loses less than a microsecond. `sound`
// indexes gSounds unchecked.
Micros Length(std::size_t sound) {
  return static_cast<Micros>(gSounds[sound].size()) * 1'000'000 / Recorder::kRate;
}

double InMs(Micros micros) {
  return static_cast<double>(micros) / 1000.0;
}

// Repeats a 22-character phrase, then cuts it: a length of 40 takes two rounds, 44 characters, and
// ends in "la p".
std::string Title(std::size_t length) {
  std::string title;
  while (title.size() < length) {
    title += "Le Salaire de la peur ";
  }
  title.resize(length);
  return title;
}

Run::Run(const std::string& title, bool withSounds) {
  std::filesystem::path program = gProgram;
  std::filesystem::path data = folder.Write(L"films.txt", title + "\r\n");
  if (!withSounds) {
    // Alone in a folder, started from another folder without sounds either.
    program = folder.MakeFolder(L"bin") / L"zapotine.exe";
    std::filesystem::copy_file(gProgram, program);
    data = folder.Write(L"run\\films.txt", title + "\r\n");
  }
  // Stored before the launch, so that the program finds the name as it starts; the clock is read
  // last, to keep the set-up out of the measured times.
  SetStoredDataFileName(data.wstring());
  launched = NowMicros();
  app.emplace(program, data.parent_path());
}

Run::Run(const std::string& title, SoundsOff) {
  SetStoredDataFileName(folder.Write(L"films.txt", title + "\r\n").wstring());
  const DWORD off = 0;
  SetStoredSoundsSwitch(REG_DWORD, &off, sizeof off);
  launched = NowMicros();
  app.emplace(gProgram, folder.path());
}

Run::Run(const std::string& title, MissingDataFile) {
  // A real file for the test to pick in the open dialog, while the stored name points to one that
  // is never written.
  chosen = folder.Write(L"films.txt", title + "\r\n");
  SetStoredDataFileName((folder.path() / L"parti.txt").wstring());
  launched = NowMicros();
  app.emplace(gProgram, folder.path());
}

Run::Run(UnreadableDataFile) {
  // Under Wine this is Linux's /proc/self/mem, which opens but fails when read from its start, as
  // address 0 is not mapped.
  SetStoredDataFileName(L"Z:\\proc\\self\\mem");
  launched = NowMicros();
  app.emplace(gProgram, folder.path());
}

std::optional<DWORD> Run::Close() {
  PostMessageW(app->MainWindow(), WM_CLOSE, 0, 0);
  return app->process().WaitExit();
}

// A title begins at the first non-empty text after the start or after the text got shorter.
// Lengths 1, 2, 3, 0, 1 give two times; so do 1, 2, 3, 1, where the empty label was never sampled.
std::vector<Micros> Shown::FirstLetters() const {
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

// Counts steps of exactly one letter, both ends within the bounds. Lengths 0, 1, 2, 4, 5 give two
// intervals, 1 to 2 and 4 to 5: the wait before a first letter and a jump over a missed one would
// distort the rhythm.
std::vector<Micros> Shown::LetterIntervals(Micros from, Micros to) const {
  std::vector<Micros> intervals;
  for (std::size_t i = 1; i < changes.size(); ++i) {
    if (changes[i - 1].at >= from && changes[i].at <= to && changes[i - 1].length > 0 &&
        changes[i].length == changes[i - 1].length + 1) {
      intervals.push_back(changes[i].at - changes[i - 1].at);
    }
  }
  return intervals;
}

// Takes a copy because nth_element reorders it. An even count gives the upper middle value: 30 for
// 10, 20, 30, 40.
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

const char* NameOf(std::size_t sound) {
  return sound == kTyping ? "typing" : sound == kClosing ? "closing" : "unknown";
}

namespace {

// The name of the last stretch kept, for the report.
std::string gLastStretch;

// Each stretch heard, kept beside the report as raw samples: the recorder's file starts again
// when the sound server does, and a failure is read from the samples it was judged on.
void KeepStretch(const Recorder::Stretch& stretch) {
  static int kept = 0;
  if (gArtifacts.empty()) {
    return;
  }
  gLastStretch = "heard-" + std::to_string(++kept) + ".raw";
  std::ofstream out(gArtifacts / gLastStretch, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(stretch.samples.data()),
            static_cast<std::streamsize>(stretch.samples.size() * sizeof(std::int16_t)));
}

}  // namespace

std::vector<HeardAt> Hear(Micros from, Micros to) {
  const Recorder::Stretch stretch = gRecorder->Between(from, to);
  KeepStretch(stretch);
  std::vector<HeardAt> heard;
  for (const sound::Heard& h : sound::Listen(stretch.samples, gSounds, Recorder::kRate)) {
    const auto at = [&](std::int64_t sample) {
      return stretch.firstSample + sample * 1'000'000 / Recorder::kRate;
    };
    // `stalled` is a number of samples, not a position: subtracting at(0) removes the stretch's
    // start time and leaves a duration.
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
    // Finds the letter that the longest wait came before; equal waits are each named.
    if (change.length == shown.changes[i - 1].length + 1 &&
        change.at - shown.changes[i - 1].at == Longest(intervals)) {
      text << ", before letter " << change.length << " at " << at(change.at) << " ms";
    }
  }
  text << "; the test held up " << InMs(shown.heldUp) << " ms at most\n";
  if (!gLastStretch.empty()) {
    text << "  recording heard: " << gLastStretch << "\n";
  }
  return text.str();
}

void Report(const std::string& name, const std::string& description) {
  if (gReport) {
    gReport << name << "\n" << description << std::flush;
  }
}

// Returns the moment 300 ms after the later sound's end, for use as the end of the stretch to
// hear. If that moment has passed, the wait is clamped to zero, since a negative one would become
// a huge DWORD.
Micros AfterSounds(const Shown& shown) {
  const Micros navy = shown.navy.empty() ? shown.LastLetter() : shown.navy.back();
  const Micros end = std::max(navy + Length(kClosing), shown.LastLetter() + Length(kTyping));
  Sleep(static_cast<DWORD>(std::max<Micros>(0, end + 300 * kMs - NowMicros()) / kMs));
  return end + 300 * kMs;
}

Outcome Watch(const std::string& title, bool withSounds) {
  return Watch(
      title, 1, [](Run&, const Shown&) {}, withSounds);
}

}  // namespace zapotine::e2e
