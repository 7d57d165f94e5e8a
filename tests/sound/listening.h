// Listening to a recording of the program: which of its sounds played, where each began and how
// much of it was heard; and when each recorded sample was played, on the clock of the test.
//
// The recording comes from a sink that runs at the sounds' own format, so it holds their samples
// exactly, summed where they overlap (and clipped where the sum overflows). The first tens of
// milliseconds of a sound are not reliable: a new stream may start with some of its samples
// missing, or played twice a little earlier. A sound is therefore recognised by the samples that
// follow its first kSettleMs, and the onset found is where its first sample falls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace zapotine::sound {

using Samples = std::vector<std::int16_t>;

// The part of a sound's start that is not compared, and how far from the first loud sample its
// true start is looked for.
inline constexpr int kSettleMs = 50;
// How much of a sound, after kSettleMs, is compared with the recording to recognise it. A few
// loud hundredths of a second that match are enough: another sound may start after that.
inline constexpr int kMatchMs = 250;

struct Heard {
  static constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();

  // Index of the sound in the list given to Listen, or kUnknown for anything else.
  std::size_t sound = kUnknown;
  // Where the sound's first sample falls in the recording.
  std::int64_t start = 0;
  // How many of its samples were heard before it stopped or the recording ended.
  std::int64_t played = 0;
  // Silence it paused for on the way, in samples: a player that did not keep up (an underrun).
  std::int64_t stalled = 0;
  // Whether it went on until its last sample, within the recording.
  bool whole = false;

  std::int64_t End() const { return start + stalled + played; }
};

// Every sound heard in `recording`, in order of onset. A sound that pauses and goes on where it
// was (its player fell behind) is one sound. Another sound starting within kSettleMs of one
// already heard is not told apart from that one's uncertain start.
std::vector<Heard> Listen(std::span<const std::int16_t> recording,
                          const std::vector<Samples>& sounds, int rate);

// When the recorder's file had reached `samples` samples, on the test's clock, in microseconds.
struct Arrival {
  std::int64_t micros = 0;
  std::int64_t samples = 0;
};

// When sample 0 of the recording was played, on the same clock. Samples reach the file a little
// after they are played, by a varying delay; the earliest arrival, counted back at the sample
// rate, is the closest bound. Needs at least one arrival.
std::int64_t FirstSampleMicros(std::span<const Arrival> arrivals, int rate);

}  // namespace zapotine::sound
