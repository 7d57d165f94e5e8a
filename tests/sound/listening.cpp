#include "tests/sound/listening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace zapotine::sound {

namespace {

// A sample of what is left once the sounds heard are taken away, louder than this (about
// -42 dBFS), is something not explained yet.
constexpr std::int32_t kLoud = 256;
// A block of a sound matches when it leaves at most this share of its energy unexplained, plus
// what a quiet sample leaves (kLoud / 4 on average).
constexpr double kMatchError = 0.02;
// A fit that leaves at most this share unexplained is the sound's own place: the recording holds
// its samples exactly.
constexpr double kExactError = 0.001;
constexpr double kQuietEnergy = (kLoud / 4) * (kLoud / 4);
// Blocks compared, and how many blocks that are not quiet (louder than kLoud on average) must
// match for a sound to be recognised.
constexpr int kBlockMs = 10;
constexpr std::int64_t kEvidenceBlocks = 3;
constexpr double kLoudEnergy = double{kLoud} * kLoud;
// A sound whose start does not match is looked for by later parts of it, this many, this far
// apart, and with a pause of up to kMaxStallMs before them.
constexpr int kLaterParts = 3;
constexpr int kLaterStepMs = 100;
constexpr int kMaxStallMs = 300;
// Past this many unknown sounds, an unknown one is not looked for further (the costliest search):
// the recording is then read on at a cost that stays small.
constexpr std::size_t kMaxUnknown = 8;

std::int64_t Size(const Samples& samples) {
  return static_cast<std::int64_t>(samples.size());
}

class Listener {
 public:
  Listener(std::span<const std::int16_t> recording, const std::vector<Samples>& sounds, int rate)
      : sounds_(sounds),
        settle_(std::int64_t{rate} * kSettleMs / 1000),
        match_(std::int64_t{rate} * kMatchMs / 1000),
        block_(std::int64_t{rate} * kBlockMs / 1000),
        laterStep_(std::int64_t{rate} * kLaterStepMs / 1000),
        maxStall_(std::int64_t{rate} * kMaxStallMs / 1000),
        residual_(recording.begin(), recording.end()),
        clipped_(recording.size()) {
    for (const Samples& sound : sounds_) {
      std::vector<double>& prefix = energyBefore_.emplace_back(sound.size() + 1, 0.0);
      for (std::size_t k = 0; k < sound.size(); ++k) {
        prefix[k + 1] = prefix[k] + static_cast<double>(sound[k]) * sound[k];
      }
    }
    for (std::size_t i = 0; i < recording.size(); ++i) {
      // A clipped sample says nothing of the sounds summed into it.
      clipped_[i] = recording[i] == INT16_MAX || recording[i] == INT16_MIN;
      if (clipped_[i]) {
        residual_[i] = 0;
      }
    }
  }

  std::vector<Heard> Run() {
    std::size_t unknown = 0;
    std::int64_t at = 0;
    while ((at = NextLoud(at)) < End()) {
      // A sound starting here, one heard before that stopped or paused, or a sound that paused
      // early on: from the likeliest to the costliest to look for.
      if (const std::optional<Found> found = Recognise(at)) {
        Place(*found, at);
        continue;
      }
      if (const std::optional<Found> found = RecogniseStartUnder(at)) {
        Place(*found, at);
        continue;
      }
      if (ExplainAsCut(at) || ResumeTogether(at)) {
        continue;
      }
      if (unknown < kMaxUnknown) {
        if (const std::optional<Found> found = RecogniseAfterPause(at)) {
          Place(*found, at);
          continue;
        }
      }
      heard_.push_back({Heard::kUnknown, at, 0, 0, false});
      Quiet(at, at + settle_);
      ++unknown;
    }
    std::sort(heard_.begin(), heard_.end(),
              [](const Heard& a, const Heard& b) { return a.start < b.start; });
    return heard_;
  }

 private:
  std::int64_t End() const { return static_cast<std::int64_t>(residual_.size()); }

  // The energy of `sound` from sample `from` to sample `to`.
  double Energy(const Samples& sound, std::int64_t from, std::int64_t to) const {
    const std::vector<double>& prefix =
        energyBefore_[static_cast<std::size_t>(&sound - sounds_.data())];
    return prefix[static_cast<std::size_t>(to)] - prefix[static_cast<std::size_t>(from)];
  }

  std::int32_t& Residual(std::int64_t at) { return residual_[static_cast<std::size_t>(at)]; }
  bool Clipped(std::int64_t at) const { return clipped_[static_cast<std::size_t>(at)]; }

  bool Loud(std::int64_t at) const {
    return std::abs(residual_[static_cast<std::size_t>(at)]) > kLoud;
  }

  std::int64_t NextLoud(std::int64_t from) const {
    while (from < End() && !Loud(from)) {
      ++from;
    }
    return from;
  }

  void Quiet(std::int64_t from, std::int64_t to) {
    for (std::int64_t i = std::max<std::int64_t>(from, 0); i < std::min(to, End()); ++i) {
      Residual(i) = 0;
    }
  }

  struct Fit {
    std::int64_t matched = 0;  // samples
    std::int64_t loud = 0;     // blocks of those that are not quiet
    double error = 0;          // over those samples
    double energy = 0;         // of the sound over those samples
    bool Exact() const { return error <= kExactError * energy; }
    bool Beats(const Fit& other) const {
      return matched > other.matched || (matched == other.matched && error < other.error);
    }
    // Where a sound is low-pitched, a place a few samples off its own matches within the
    // tolerance, and for more blocks than its own when the sound paused just after those: the
    // exact place wins.
    bool BeatsAsStart(const Fit& other) const {
      return Exact() != other.Exact() ? Exact() : Beats(other);
    }
  };

  // How long `sound`, from its sample `from` on, taken to play from `at` on, explains the
  // recording for: block after block until one that it does not explain (where another sound
  // may begin).
  Fit Matched(const Samples& sound, std::int64_t from, std::int64_t at) const {
    Fit fit;
    if (at < 0) {
      return fit;
    }
    const std::int64_t to = std::min({from + match_, Size(sound), End() - at + from});
    for (std::int64_t block = from; block + block_ <= to; block += block_) {
      // The most a block may miss by; looking further is useless once it is spent, which at a
      // wrong place comes within a few samples.
      const double allowed = kMatchError * Energy(sound, block, block + block_) +
                             kQuietEnergy * static_cast<double>(block_);
      double error = 0;
      double energy = 0;
      for (std::int64_t k = block; k < block + block_ && error <= allowed; ++k) {
        const std::int64_t position = at + k - from;
        if (Clipped(position)) {
          continue;
        }
        const double expected = sound[static_cast<std::size_t>(k)];
        const double difference = residual_[static_cast<std::size_t>(position)] - expected;
        error += difference * difference;
        energy += expected * expected;
      }
      if (error > kMatchError * energy + kQuietEnergy * static_cast<double>(block_)) {
        break;
      }
      fit.matched += block_;
      fit.loud += energy > kLoudEnergy * static_cast<double>(block_) ? 1 : 0;
      fit.error += error;
      fit.energy += energy;
    }
    return fit;
  }

  // A sound recognised, and up to where its start is uncertain.
  struct Found {
    Heard heard;
    std::int64_t settled = 0;
  };

  // The sound, and where it starts, that best explains the recording from around `at`: the one
  // that matches longest, and the closest among those (a ringing sound nearly matches itself a
  // few periods off).
  std::optional<Found> Recognise(std::int64_t at) const {
    return RecogniseFrom(at, settle_, 0, at + settle_);
  }

  // A sound that starts while another plays, and paused within its first kSettleMs as the other
  // did a little later, the system's output falling behind for both (seen under Wine: the closing
  // sound ran dry 40 ms after its start, the typing sound 10 ms later): its later parts are
  // spoilt by the other's pause, so it is recognised by its start, and both pauses found then
  // (ResumeTogether()). Alone, such a sound is found by its later parts (RecogniseAfterPause()).
  // A sound still playing is not looked for: its own start matches what its pause leaves where
  // it rings.
  std::optional<Found> RecogniseStartUnder(std::int64_t at) const {
    const auto playsAt = [&](const Heard& h) {
      return h.sound != Heard::kUnknown && h.start < at && h.End() > at;
    };
    if (std::none_of(heard_.begin(), heard_.end(), playsAt)) {
      return std::nullopt;
    }
    // Its start is where the recording grew loud, or a little before, where it is quiet.
    std::optional<Found> found = RecogniseFrom(at, 0, 0, at);
    const bool playing = found && std::any_of(heard_.begin(), heard_.end(), [&](const Heard& h) {
                           return h.sound == found->heard.sound && playsAt(h);
                         });
    return playing ? std::nullopt : found;
  }

  // A sound whose start does not match may have paused early on: it is recognised by a later
  // part of it, and the pause found.
  std::optional<Found> RecogniseAfterPause(std::int64_t at) const {
    for (int later = 1; later <= kLaterParts; ++later) {
      const std::int64_t from = settle_ + later * laterStep_;
      if (std::optional<Found> found =
              RecogniseFrom(at, from, maxStall_, at + settle_ + maxStall_)) {
        return found;
      }
    }
    return std::nullopt;
  }

  // The best fit of the sounds' samples from `from` on, with their first sample from kSettleMs
  // before `at` (from `at` when they may have paused for up to `stall`) to `latest`.
  std::optional<Found> RecogniseFrom(std::int64_t at, std::int64_t from, std::int64_t stall,
                                     std::int64_t latest) const {
    std::optional<Found> best;
    Fit bestFit;
    for (std::size_t s = 0; s < sounds_.size(); ++s) {
      if (from + kEvidenceBlocks * block_ > Size(sounds_[s])) {
        continue;
      }
      // A pause puts the sound later: earlier places were tried without one.
      for (std::int64_t origin = stall > 0 ? at : at - settle_; origin <= latest; ++origin) {
        const Fit fit = Matched(sounds_[s], from, origin + from);
        if (fit.loud < kEvidenceBlocks || (best && !fit.BeatsAsStart(bestFit))) {
          continue;
        }
        bestFit = fit;
        // Found by a later part that comes later than where the recording grew loud: the sound
        // began there, and paused on the way.
        const std::int64_t start = stall > 0 ? std::min(origin, at) : origin;
        const std::int64_t played = std::min(Size(sounds_[s]), End() - origin);
        best = Found{{s, start, played, origin - start, played == Size(sounds_[s])}, origin + from};
      }
    }
    return best;
  }

  // Takes the sound out of what is left to explain, and its uncertain start with it. The first
  // block compared goes with the start: a sound that paused just where its start stops being
  // compared (seen under Wine: 1.9 ms, 50.1 ms after the start) matches there within the tolerance
  // but leaves the few samples before its pause.
  void Place(const Found& found, std::int64_t foundAt) {
    Subtract(found.heard, found.heard.start, -1);
    Quiet(foundAt, std::max(found.settled + block_, foundAt + 1));
    heard_.push_back(found.heard);
  }

  // Adds `sign` times what a sound heard plays from recording position `from` on to the
  // residual: -1 takes it out, +1 gives it back.
  void Subtract(const Heard& heard, std::int64_t from, int sign) {
    const Samples& sound = sounds_[heard.sound];
    const std::int64_t origin = heard.start + heard.stalled;
    for (std::int64_t at = std::max(from, origin); at < heard.End(); ++at) {
      if (!Clipped(at)) {
        Residual(at) += sign * sound[static_cast<std::size_t>(at - origin)];
      }
    }
  }

  bool QuietOver(std::int64_t from, std::int64_t to) const {
    return NextLoud(from) >= std::min(to, End());
  }

  // What is loud at `at` may come from a sound heard before that stopped there, or paused there
  // and went on later: what it would have played next is then missing. A stop is accepted when,
  // with that sound stopped at `at`, the recording falls silent or another sound starts right
  // there; a pause when the rest of that sound follows a little later. Sounds still playing at
  // `at` are tried from the last one started.
  bool ExplainAsCut(std::int64_t at) {
    for (auto heard = heard_.rbegin(); heard != heard_.rend(); ++heard) {
      if (heard->sound == Heard::kUnknown || heard->start >= at || heard->End() <= at) {
        continue;
      }
      Subtract(*heard, at, +1);
      const std::int64_t next = NextLoud(at);
      std::optional<Found> other;
      if (!QuietOver(at, at + settle_ + match_) && next < at + settle_) {
        other = Recognise(next);
      }
      // Another sound starting there may also have begun while this one paused.
      if (other && ResumesUnder(*heard, at, other->heard)) {
        return true;
      }
      // A sound whose rest is quiet leaves the recording as quiet where it goes on after a pause.
      if (!other && QuietOver(at, at + settle_ + match_) &&
          LoudBlocks(sounds_[heard->sound], at - heard->start - heard->stalled) == 0 &&
          ResumeLater(*heard, at, std::min(next, at + settle_))) {
        return true;
      }
      if (other || QuietOver(at, at + settle_ + match_)) {
        heard->played = at - heard->start - heard->stalled;
        heard->whole = false;
        return true;
      }
      if (ResumeLater(*heard, at, next)) {
        return true;
      }
      Subtract(*heard, at, -1);
    }
    return false;
  }

  // Finds `heard`, stopped at `at`, going on from where it stopped, by the time the recording is
  // loud again at `next`. The part that goes on must match for a few loud blocks, or for all the
  // loud blocks the sound has left (a pause in its last strike, seen under Wine: 30 samples, then
  // some 20 ms of a fading strike before its closing silence, where the player caught up), or up
  // to where another sound begins: the players of two sounds share the system's output, and the
  // older one may pause just as the new one opens (seen under Wine, 5 ms some 20 ms before the
  // new sound), or up to where it pauses again (seen under Wine: the closing sound paused 15 ms in
  // the silence between its strikes, then 5 ms 20 ms into the second). Where the sound has no loud
  // block left (a fading tail), a few quiet blocks tell, when the recording is then quiet.
  bool ResumeLater(Heard& heard, std::int64_t at, std::int64_t next, bool again = false) {
    const Samples& sound = sounds_[heard.sound];
    const std::int64_t from = at - heard.start - heard.stalled;
    const std::int64_t evidence = std::min(kEvidenceBlocks, LoudBlocks(sound, from));
    Fit best;
    std::int64_t bestDelay = 0;
    for (std::int64_t delay = 1; delay <= next - at + settle_; ++delay) {
      const Fit fit = Matched(sound, from, at + delay);
      const bool tells =
          fit.loud >= 1 || (evidence == 0 && fit.matched >= kEvidenceBlocks * block_);
      if (tells && fit.Beats(best)) {
        best = fit;
        bestDelay = delay;
      }
    }
    if (bestDelay == 0) {
      return false;
    }
    const Heard before = heard;
    Stall(heard, at, bestDelay);
    const bool explained =
        evidence > 0 ? best.loud >= evidence : QuietOver(at, at + bestDelay + best.matched);
    if (explained || AnotherStartsAt(at + bestDelay + best.matched, heard.sound) ||
        (!again && best.loud >= 1 &&
         PausesAgain(heard, at + bestDelay, at + bestDelay + best.matched))) {
      MoveQuietBefore(sound, before.start + before.stalled, at, bestDelay);
      return true;
    }
    Subtract(heard, at + bestDelay, +1);
    heard = before;
    return false;
  }

  // A pause found where the recording grew loud again may have begun in the quiet samples before
  // (under Wine, the closing sound paused in the silence between its two strikes, found by the
  // second): those the pause explains better go with it, back to where the sound is loud.
  // `origin`: where the sound's sample 0 fell before the pause.
  void MoveQuietBefore(const Samples& sound, std::int64_t origin, std::int64_t at,
                       std::int64_t delay) {
    for (std::int64_t q = at - 1; q > origin && q + delay < End(); --q) {
      if (Clipped(q) || Clipped(q + delay)) {
        return;
      }
      const std::int32_t sample = sound[static_cast<std::size_t>(q - origin)];
      const std::int32_t left = Residual(q) + sample;
      const std::int32_t moved = Residual(q + delay) - sample;
      const bool better = sample == 0 || std::abs(moved) < std::abs(Residual(q + delay));
      if (std::abs(left) > kLoud || std::abs(moved) > kLoud || !better) {
        return;
      }
      Residual(q) = left;
      Residual(q + delay) = moved;
    }
  }

  // Whether `heard`, gone on at `resumed` and matching up to `matched`, paused again there, and
  // went on once more: two pauses in a row at most.
  bool PausesAgain(Heard& heard, std::int64_t resumed, std::int64_t matched) {
    const std::int64_t stop = NextLoud(resumed);
    if (stop < matched || stop >= matched + block_ || stop >= heard.End()) {
      return false;
    }
    Subtract(heard, stop, +1);
    if (ResumeLater(heard, stop, NextLoud(stop), true)) {
      return true;
    }
    Subtract(heard, stop, -1);
    return false;
  }

  // How many of the blocks Matched() compares, from sample `from` of `sound` on, are loud.
  std::int64_t LoudBlocks(const Samples& sound, std::int64_t from) const {
    const std::int64_t to = std::min(from + match_, Size(sound));
    std::int64_t loud = 0;
    for (std::int64_t block = from; block + block_ <= to; block += block_) {
      loud +=
          Energy(sound, block, block + block_) > kLoudEnergy * static_cast<double>(block_) ? 1 : 0;
    }
    return loud;
  }

  // What is loud at `at` may come from the system's output falling behind as a whole: both
  // sounds playing there paused, each where its player ran dry, and went on once the output was
  // served again (seen under Wine: one 5 ms block of the sink missed by both of the program's
  // sounds; and the typing sound running dry 5 ms before the closing sound, both going on 25 ms
  // later, 2 samples apart). The program plays two sounds at most.
  bool ResumeTogether(std::int64_t at) {
    std::vector<Heard*> playing;
    for (Heard& heard : heard_) {
      if (heard.sound != Heard::kUnknown && heard.start < at && heard.End() > at) {
        playing.push_back(&heard);
      }
    }
    if (playing.size() != 2) {
      return false;
    }
    // Which one ran dry first is found as the rest: by the longer fit.
    std::optional<Resumption> best;
    for (const auto& [first, other] :
         {std::pair(playing[0], playing[1]), std::pair(playing[1], playing[0])}) {
      const std::optional<Resumption> found = FindResumption(at, *first, *other);
      if (found && (!best || found->fit.Beats(best->fit))) {
        best = found;
      }
    }
    if (!best) {
      return false;
    }
    Subtract(*best->first, at, +1);
    Subtract(*best->other, best->otherStop, +1);
    Stall(*best->first, at, best->firstDelay);
    Stall(*best->other, best->otherStop, best->otherDelay);
    return true;
  }

  // A sound going on after a pause: what it played from recording position `stop` on, `delay`
  // samples later.
  struct Resumed {
    const Samples* sound = nullptr;
    std::int64_t origin = 0;  // where its sample 0 fell before the pause
    std::int64_t stop = 0;
    std::int64_t delay = 0;
    std::int64_t Resumes() const { return stop + delay; }
    std::int64_t SampleAt(std::int64_t position) const { return position - origin - delay; }
  };

  struct Resumption {
    Fit fit;
    Heard* first = nullptr;
    std::int64_t firstDelay = 0;
    Heard* other = nullptr;
    std::int64_t otherStop = 0;
    std::int64_t otherDelay = 0;
  };

  // With `first` silent from `at` on, `other` played on up to where the recording is next loud
  // without it. Both pauses are looked for together, from where the recording goes on: the
  // longest fit, with a few loud blocks. The residual is left as it was.
  std::optional<Resumption> FindResumption(std::int64_t at, Heard& first, Heard& other) {
    Subtract(first, at, +1);
    const std::int64_t otherStop = NextLoud(at);
    Subtract(other, otherStop, +1);
    const std::int64_t goesOn = NextLoud(otherStop);
    Resumed a{&sounds_[first.sound], first.start + first.stalled, at, 0};
    Resumed b{&sounds_[other.sound], other.start + other.stalled, otherStop, 0};
    std::optional<Resumption> best;
    for (a.delay = 1; a.Resumes() <= goesOn + settle_; ++a.delay) {
      if (!QuietBefore(a, goesOn)) {
        continue;
      }
      for (b.delay = 1; b.Resumes() <= goesOn + settle_; ++b.delay) {
        if (!QuietBefore(b, goesOn)) {
          continue;
        }
        const Fit fit = MatchedResumed(a, b, goesOn);
        if (fit.loud >= kEvidenceBlocks && (!best || fit.Beats(best->fit))) {
          best = Resumption{fit, &first, a.delay, &other, otherStop, b.delay};
        }
      }
    }
    Subtract(other, otherStop, -1);
    Subtract(first, at, -1);
    return best;
  }

  // `heard`, given back from `stop` on, paused there for `delay` samples.
  void Stall(Heard& heard, std::int64_t stop, std::int64_t delay) {
    const std::int64_t length = Size(sounds_[heard.sound]);
    heard.stalled += delay;
    heard.played = std::min(length, End() - heard.start - heard.stalled);
    heard.whole = heard.played == length;
    Subtract(heard, stop + delay, -1);
  }

  // The energy of what `resumed` plays from recording position `from` to `to`.
  double EnergyPlayed(const Resumed& resumed, std::int64_t from, std::int64_t to) const {
    const std::int64_t first =
        std::max<std::int64_t>(resumed.SampleAt(std::max(from, resumed.Resumes())), 0);
    const std::int64_t last = std::min(resumed.SampleAt(to), Size(*resumed.sound));
    return last > first ? Energy(*resumed.sound, first, last) : 0;
  }

  // Whether `resumed` plays nothing loud before `goesOn`, where the recording is quiet.
  bool QuietBefore(const Resumed& resumed, std::int64_t goesOn) const {
    const std::int64_t quiet = goesOn - resumed.Resumes();
    return quiet <= 0 || EnergyPlayed(resumed, resumed.Resumes(), goesOn) <=
                             kLoudEnergy * static_cast<double>(quiet);
  }

  // How long `a` and `b`, going on after their pauses, explain the recording together from
  // `from` on, block after block as in Matched().
  Fit MatchedResumed(const Resumed& a, const Resumed& b, std::int64_t from) const {
    const auto played = [](const Resumed& resumed, std::int64_t position) {
      const std::int64_t k = resumed.SampleAt(position);
      const bool plays = position >= resumed.Resumes() && k >= 0 && k < Size(*resumed.sound);
      return plays ? static_cast<double>((*resumed.sound)[static_cast<std::size_t>(k)]) : 0.0;
    };
    Fit fit;
    for (std::int64_t block = from; block + block_ <= End() && fit.matched < match_;
         block += block_) {
      // The energy of a sum is at most that of the sum of their amplitudes: a bound to stop at
      // before the block's own energy is known.
      const double most = std::sqrt(EnergyPlayed(a, block, block + block_)) +
                          std::sqrt(EnergyPlayed(b, block, block + block_));
      const double quiet = kQuietEnergy * static_cast<double>(block_);
      const double allowed = kMatchError * most * most + quiet;
      double error = 0;
      double energy = 0;
      for (std::int64_t position = block; position < block + block_ && error <= allowed;
           ++position) {
        if (Clipped(position)) {
          continue;
        }
        const double value = played(a, position) + played(b, position);
        const double difference = residual_[static_cast<std::size_t>(position)] - value;
        error += difference * difference;
        energy += value * value;
      }
      if (error > kMatchError * energy + quiet) {
        break;
      }
      fit.matched += block_;
      fit.loud += energy > kLoudEnergy * static_cast<double>(block_) ? 1 : 0;
      fit.error += error;
    }
    return fit;
  }

  // Whether `heard`, stopped at `at`, goes on once `other` is taken out of the recording.
  bool ResumesUnder(Heard& heard, std::int64_t at, const Heard& other) {
    Subtract(other, other.start, -1);
    const bool resumed = ResumeLater(heard, at, NextLoud(at));
    Subtract(other, other.start, +1);
    return resumed;
  }

  // Whether a sound other than `sound` starts where the recording is next loud after `at`, within
  // the uncertainty of a start.
  bool AnotherStartsAt(std::int64_t at, std::size_t sound) const {
    const std::int64_t next = NextLoud(at);
    if (next >= at + settle_) {
      return false;
    }
    const std::optional<Found> found = Recognise(next);
    return found && found->heard.sound != sound;
  }

  const std::vector<Samples>& sounds_;
  const std::int64_t settle_;
  const std::int64_t match_;
  const std::int64_t block_;
  const std::int64_t laterStep_;
  const std::int64_t maxStall_;
  std::vector<std::int32_t> residual_;
  std::vector<bool> clipped_;
  std::vector<std::vector<double>> energyBefore_;  // for each sound, its energy before each sample
  std::vector<Heard> heard_;
};

}  // namespace

std::vector<Heard> Listen(std::span<const std::int16_t> recording,
                          const std::vector<Samples>& sounds, int rate) {
  return Listener(recording, sounds, rate).Run();
}

std::int64_t FirstSampleMicros(std::span<const Arrival> arrivals, int rate) {
  std::int64_t first = std::numeric_limits<std::int64_t>::max();
  for (const Arrival& arrival : arrivals) {
    first = std::min(first, arrival.micros - arrival.samples * 1'000'000 / rate);
  }
  return first;
}

}  // namespace zapotine::sound
