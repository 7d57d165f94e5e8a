/*
 * Turns what was heard and shown into the figures, faults and doubts by which Calmly() fails,
 * repeats or accepts an attempt. Timings are compared as offsets from when they were due, negative
 * when early. The overlap rule comes twice: as an answer for a judge, and as doctest checks that
 * name the failing pair.
 */
#include "tests/e2e/sound_judgement.h"

#include <fstream>
#include <sstream>

namespace zapotine::e2e {

void Verdict::Within(const std::string& what, Micros heard, Micros due, Micros early, Micros late) {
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
  // Needs heldUp set beforehand. With a late bound of 50 ms, a sound 120 ms late misses by 70: a
  // hold-up of 80 ms makes that a doubt, one of 65 ms a fault.
  const bool heldUpEnough = heldUp > kHeldUpLimit && missedBy <= heldUp;
  (heldUpEnough ? doubts : faults).push_back(line.str());
}

Micros ShownAt(const Shown& shown, Micros firstLetter, std::size_t letters) {
  for (const Shown::Change& change : shown.changes) {
    if (change.at >= firstLetter && change.length >= letters) {
      return change.at;
    }
  }
  // Never that many letters: the last change's time stands in, or 0 when nothing was recorded.
  return shown.LastLetter();
}

void JudgeTypingAtStartup(Verdict& verdict, const Shown& shown, Micros heard,
                          std::size_t titleLength) {
  const Micros first = shown.FirstLetters().at(0);
  // Rounded up: 250 letters give 63, and a one-letter title still gives 1.
  const Micros quarter = ShownAt(shown, first, (titleLength + 3) / 4);
  verdict.Within(
      "typing sound after the first letter, at start-up (a quarter of the title typed "
      "at +" +
          std::to_string((quarter - first) / kMs) + " ms)",
      heard, first, kOnsetTolerance, quarter - first + kOnsetTolerance);
}

double LoadPerProcessor() {
  std::ifstream in("Z:\\proc\\loadavg");
  // Stays 0 when the file cannot be opened.
  double load = 0;
  in >> load;
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return load / std::max<DWORD>(1, system.dwNumberOfProcessors);
}

bool OneAtATime(const std::vector<HeardAt>& typing) {
  for (std::size_t k = 1; k < typing.size(); ++k) {
    // The last sound may be cut short; fewer than two sounds always pass.
    if (!typing[k - 1].whole || typing[k].start < typing[k - 1].end) {
      return false;
    }
  }
  return true;
}

void CheckOneAtATime(const std::vector<HeardAt>& typing) {
  for (std::size_t k = 1; k < typing.size(); ++k) {
    INFO("typing sound ", k, " starts ", InMs(typing[k].start - typing[k - 1].end),
         " ms after the end of the one before");
    CHECK(typing[k - 1].whole);
    CHECK(typing[k].start >= typing[k - 1].end);
  }
}

Micros Dropouts(const std::vector<HeardAt>& heard) {
  Micros stalled = 0;
  for (const HeardAt& h : heard) {
    stalled += h.stalled;
  }
  return stalled;
}

}  // namespace zapotine::e2e
