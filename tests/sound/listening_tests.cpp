#include <doctest/doctest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sound/listening.h"
#include "tests/sound/wave_file.h"

using namespace zapotine::sound;

namespace {

// Positions and lengths below are in samples at this rate, which a later case also expects of the
// program's wave files.
constexpr int kRate = 22050;

// Milliseconds to samples, to the nearest one: Ms(45) is 992.25, so 992. Rounded terms do not
// always add up: Ms(12) + Ms(12) is 530, but Ms(24) is 529.
std::int64_t Ms(double ms) {
  return static_cast<std::int64_t>(std::llround(ms * kRate / 1000));
}

// Repeatable noise.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  // From -1 up to but not including 1. The state wraps at 2^32, as unsigned arithmetic does, and
  // its upper 24 bits divided by 2^24 give a fraction below 1.
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / (1 << 24) * 2 - 1;
  }

 private:
  std::uint32_t state_;
};

// Like the typing sound: short decaying noise strikes with silence between them.
Samples Strikes(std::uint32_t seed, int count) {
  Noise noise(seed);
  Samples samples;
  for (int strike = 0; strike < count; ++strike) {
    const std::int64_t length = Ms(45);
    for (std::int64_t i = 0; i < length; ++i) {
      // Falls in a straight line from 1 to 1/992, so a strike starts at its loudest and ends
      // almost silent. Half way, at i = 496, samples stay within 10000.
      const double envelope = 1 - static_cast<double>(i) / static_cast<double>(length);
      samples.push_back(static_cast<std::int16_t>(20000 * envelope * noise.Next()));
    }
    // The pause grows by 7 ms, from 40 to 68, and starts over at the sixth strike. The last strike
    // has one too, so the sound ends in silence that counts in its length.
    samples.resize(samples.size() + static_cast<std::size_t>(Ms(40 + 7 * (strike % 5))), 0);
  }
  return samples;
}

// Like the closing sound: a decaying chord.
Samples Bell(double seconds) {
  Samples samples(static_cast<std::size_t>(Ms(seconds * 1000)));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // After 0.4 s the factor is still exp(-1.2), about 0.3: the sound breaks off while it rings.
    const double decay = std::exp(-3 * t);
    // At most 19000 before the decay, so a bell alone fits 16 bits. With a strike of up to 20000
    // on top, the sum can pass 32767 and clip.
    samples[i] =
        static_cast<std::int16_t>(decay * (12000 * std::sin(2 * std::numbers::pi * 2093 * t) +
                                           7000 * std::sin(2 * std::numbers::pi * 2637 * t)));
  }
  return samples;
}

struct Placed {
  std::size_t sound;
  std::int64_t start;
  std::int64_t played;  // -1: all of it
  // A pause of `stalled` samples after `stallAt` samples of it, and, from its sample `caughtUpAt`
  // on (when not 0), as many of its samples dropped: its player catching up.
  std::int64_t stallAt = 0;
  std::int64_t stalled = 0;
  std::int64_t caughtUpAt = 0;
  // A second pause of `stalledAgain` samples after `againAt` samples of it.
  std::int64_t againAt = 0;
  std::int64_t stalledAgain = 0;
};

// What a sink would record: the sounds summed and clipped. With `unsettled`, each sound's first
// 20 ms are missing and part of them is heard 24 ms too early, as a new stream may start.
Samples Record(std::int64_t length, const std::vector<Samples>& sounds,
               const std::vector<Placed>& placed, bool unsettled = false) {
  std::vector<std::int32_t> mix(static_cast<std::size_t>(length), 0);
  for (const Placed& p : placed) {
    const Samples& sound = sounds[p.sound];
    const std::int64_t played = p.played < 0 ? static_cast<std::int64_t>(sound.size()) : p.played;
    for (std::int64_t k = 0; k < played; ++k) {
      const bool caughtUp = p.caughtUpAt > 0 && k >= p.caughtUpAt;
      if (caughtUp && k < p.caughtUpAt + p.stalled) {
        continue;
      }
      const bool paused = p.stalled > 0 && k >= p.stallAt && !caughtUp;
      const bool pausedAgain = p.stalledAgain > 0 && k >= p.againAt;
      const std::int64_t at =
          p.start + k + (paused ? p.stalled : 0) + (pausedAgain ? p.stalledAgain : 0);
      if (at >= length) {
        break;
      }
      if (unsettled && k < Ms(20)) {
        if (k < Ms(12) && at - Ms(24) >= 0) {
          mix[static_cast<std::size_t>(at - Ms(24))] += sound[static_cast<std::size_t>(k)];
        }
        continue;
      }
      mix[static_cast<std::size_t>(at)] += sound[static_cast<std::size_t>(k)];
    }
  }
  Samples recording(mix.size());
  std::transform(mix.begin(), mix.end(), recording.begin(), [](std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, INT16_MIN, INT16_MAX));
  });
  return recording;
}

std::string Describe(const std::vector<Heard>& heard) {
  std::string text;
  for (const Heard& h : heard) {
    text += "[" + (h.sound == Heard::kUnknown ? std::string("?") : std::to_string(h.sound)) +
            " at " + std::to_string(h.start) + ", " + std::to_string(h.played) +
            (h.whole ? " whole" : " cut") + "] ";
  }
  return text;
}

// Whether `sound` has a 10 ms block louder than -42 dBFS from its sample `from` on.
bool LoudFrom(const Samples& sound, std::int64_t from) {
  const auto block = static_cast<std::size_t>(Ms(10));
  for (auto at = static_cast<std::size_t>(from); at + block <= sound.size(); at += block) {
    double energy = 0;
    for (std::size_t k = at; k < at + block; ++k) {
      energy += static_cast<double>(sound[k]) * sound[k];
    }
    if (energy > 256.0 * 256.0 * static_cast<double>(block)) {
      return true;
    }
  }
  return false;
}

}  // namespace

TEST_CASE("sounds are recognised where they start, alone, overlapping, cut or restarted") {
  const std::vector<Samples> sounds{Strikes(1, 8), Bell(0.4)};
  const auto typing = static_cast<std::int64_t>(sounds[0].size());
  const auto closing = static_cast<std::int64_t>(sounds[1].size());
  struct Row {
    const char* name;
    std::vector<Placed> placed;
    bool unsettled;
  };
  const Row rows[] = {
      {"one sound", {{0, Ms(100), -1}}, false},
      {"one sound, unsettled start", {{1, Ms(100), -1}}, true},
      {"the closing sound while the typing sound plays, loud enough to clip",
       {{0, Ms(50), -1}, {1, Ms(300), -1}},
       true},
      {"the same sound again after its end",
       {{0, Ms(10), -1}, {0, Ms(10) + typing + Ms(30), -1}},
       true},
      {"a sound that pauses in a strike and goes on", {{0, Ms(100), -1, Ms(130), Ms(26)}}, true},
      {"a sound that pauses between two strikes and goes on",
       {{0, Ms(100), -1, Ms(140), Ms(9)}},
       false},
      {"a ringing sound that pauses and goes on", {{1, Ms(100), -1, Ms(250), Ms(40)}}, true},
      {"a sound that pauses right after its start", {{1, Ms(100), -1, Ms(60), Ms(30)}}, false},
      {"a sound that pauses while a later one plays",
       {{0, Ms(100), -1, Ms(300), Ms(12)}, {1, Ms(300), -1}},
       false},
      // Two streams of one player: the older one underruns as the new one opens.
      {"a sound that pauses in a strike just before a later one starts",
       {{0, Ms(100), -1, Ms(200), Ms(5)}, {1, Ms(100) + Ms(200) + Ms(5) + Ms(20), -1}},
       false},
      // The system's output as a whole stalls: every stream misses the same block.
      {"two sounds that pause together and go on",
       {{0, Ms(100), -1, Ms(500), Ms(5)}, {1, Ms(300), -1, Ms(300), Ms(5)}},
       false},
      {"a sound cut in a strike and started again",
       {{0, Ms(100), Ms(212)}, {0, Ms(100) + Ms(212), -1}},
       false},
  };
  for (const Row& row : rows) {
    SUBCASE(row.name) {
      const Samples recording = Record(Ms(2000), sounds, row.placed, row.unsettled);
      const bool clips = std::any_of(recording.begin(), recording.end(), [](std::int16_t sample) {
        return sample == INT16_MAX || sample == INT16_MIN;
      });
      // The recording must clip where the row says so, or the row shows nothing.
      if (std::string_view(row.name).ends_with("clip")) {
        REQUIRE(clips);
      }
      const std::vector<Heard> heard = Listen(recording, sounds, kRate);
      INFO("heard: ", Describe(heard));
      REQUIRE(heard.size() == row.placed.size());
      for (std::size_t i = 0; i < heard.size(); ++i) {
        const Placed& expected = row.placed[i];
        // A pause found late leaves the start as uncertain as the quiet samples it begins with.
        const std::int64_t slack = expected.stalled > 0 ? Ms(1) : 0;
        CHECK(heard[i].sound == expected.sound);
        CHECK(std::abs(heard[i].start - expected.start) <= slack);
        CHECK(std::abs(heard[i].stalled - expected.stalled) <= slack);
        const std::int64_t length = expected.sound == 0 ? typing : closing;
        if (expected.played < 0) {
          CHECK(heard[i].whole);
          CHECK(heard[i].played == length);
        } else {
          CHECK_FALSE(heard[i].whole);
          // Where it stopped is known to within the quiet samples that follow.
          CHECK(heard[i].played >= expected.played);
          CHECK(heard[i].played <= expected.played + Ms(2));
        }
      }
    }
  }
}

TEST_CASE("a sound the recording ends in is heard up to there") {
  const std::vector<Samples> sounds{Strikes(2, 10), Bell(0.5)};
  // The recording ends 400 ms into a sound of about 990 ms, inside its fifth strike.
  const Samples recording = Record(Ms(600), sounds, {{0, Ms(200), -1}}, true);
  const std::vector<Heard> heard = Listen(recording, sounds, kRate);
  INFO("heard: ", Describe(heard));
  REQUIRE(heard.size() == 1);
  CHECK(heard[0].sound == 0);
  CHECK(heard[0].start == Ms(200));
  // The samples missing from the unsettled start still count as played.
  CHECK(heard[0].played == Ms(400));
  CHECK_FALSE(heard[0].whole);
}

TEST_CASE("silence holds nothing; another sound is unknown") {
  const std::vector<Samples> sounds{Strikes(3, 6), Bell(0.3)};
  CHECK(Listen(Samples(static_cast<std::size_t>(Ms(1000)), 0), sounds, kRate).empty());

  const std::vector<Samples> others{Strikes(4, 6)};
  // The same rhythm and length as the first known sound, with other noise: only the samples
  // themselves tell them apart.
  const Samples recording = Record(Ms(1000), others, {{0, Ms(300), -1}});
  const std::vector<Heard> heard = Listen(recording, sounds, kRate);
  INFO("heard: ", Describe(heard));
  // How many entries an unknown sound gives is left open; only the first is checked.
  REQUIRE_FALSE(heard.empty());
  CHECK(heard[0].sound == Heard::kUnknown);
  CHECK(heard[0].start == Ms(300));
}

TEST_CASE("the program's own sounds, typed, closed and typed again, are told apart") {
  const std::vector<Samples> sounds{ReadWave(ZAPOTINE_RESOURCES "/Dactylo.wav").samples,
                                    ReadWave(ZAPOTINE_RESOURCES "/caisse.wav").samples};
  const auto typing = static_cast<std::int64_t>(sounds[0].size());
  struct Row {
    const char* name;
    std::vector<Placed> placed;
    bool unsettled;
  };
  const Row rows[] = {
      {"one after the other, overlapping",
       {{0, Ms(100), -1}, {1, Ms(650), -1}, {0, Ms(100) + typing + Ms(15), -1}},
       true},
      // As recorded under Wine: the typing sound's stream underran for 110 samples as the closing
      // sound's stream opened, and went on 330 samples before the closing sound's first one.
      {"the typing sound paused in a strike as the closing sound opens",
       {{0, 100, -1, 24201, 110}, {1, 100 + 24201 + 110 + 330, -1}},
       false},
      // As recorded too: both sounds missed the same 109 samples, 441 ms into the closing sound.
      {"both sounds paused together while they play",
       {{0, 100, -1, 31264, 109}, {1, 100 + 21542, -1, 9722, 109}},
       false},
      // As recorded too: the typing sound ran dry 112 samples before the closing sound, for 660
      // samples; the closing sound for 550; both went on 2 samples apart.
      {"both sounds paused, each from its own sample, and went on together",
       {{0, 100, -1, 14249, 660}, {1, 100 + 7621, -1, 6740, 550}},
       false},
      // As recorded too: the closing sound ran dry 883 samples after its start, the typing sound
      // 224 samples later; both went on at one sample.
      {"the closing sound paused right after its start, then the typing sound, together",
       {{0, 100, -1, 9722, 325}, {1, 100 + 8615, -1, 883, 549}},
       false},
      // As recorded too: the typing sound paused for 30 samples in its last strike, 1.614 s in,
      // some 20 ms before the strike fades into its closing silence, and dropped as many samples
      // of that silence 1,108 samples later.
      {"the typing sound paused in its last strike and caught up in its silence",
       {{0, 100, -1, 35592, 30, 36700}, {1, 100 + 6765, -1}},
       false},
      // As recorded too: the closing sound paused for 330 samples in the silence between its
      // strikes, and for 110 more 440 samples into its second strike.
      {"the closing sound paused between its strikes and again in the second",
       {{0, 100, -1}, {1, 100 + 39046 + 2000, -1, 2700, 330, 0, 3570, 110}},
       false},
  };
  for (const Row& row : rows) {
    SUBCASE(row.name) {
      const Samples recording =
          Record(Ms(100) + 2 * typing + Ms(300), sounds, row.placed, row.unsettled);
      const std::vector<Heard> heard = Listen(recording, sounds, kRate);
      INFO("heard: ", Describe(heard));
      REQUIRE(heard.size() == row.placed.size());
      for (std::size_t i = 0; i < heard.size(); ++i) {
        CHECK(heard[i].sound == row.placed[i].sound);
        CHECK(heard[i].start == row.placed[i].start);
        CHECK(heard[i].stalled == row.placed[i].stalled + row.placed[i].stalledAgain);
        CHECK(heard[i].whole);
      }
    }
  }
}

// The system's output falls behind at any moment: wherever a sound pauses, for as long as seen
// under Wine, it is one sound heard whole, ending where its last sample is. Where it begins may
// move by the pause when it paused within its uncertain start; where it ends, when it paused in
// the faint end of its fading, which the pause hardly changes.
TEST_CASE("a pause anywhere in one of the program's sounds leaves it one sound, heard whole") {
  const std::vector<Samples> sounds{ReadWave(ZAPOTINE_RESOURCES "/Dactylo.wav").samples,
                                    ReadWave(ZAPOTINE_RESOURCES "/caisse.wav").samples};
  const std::int64_t start = 3000;
  for (std::size_t sound = 0; sound < sounds.size(); ++sound) {
    const auto length = static_cast<std::int64_t>(sounds[sound].size());
    for (const std::int64_t stalled : {42, 110, 660}) {
      // Where a pause was missed or misread, then everywhere a little apart: 1,107, as recorded in
      // a run, the closing sound's 42 samples 50.1 ms after its start; 2,185, where its first
      // strike fades, whose low pitch a place a few samples off matches; 2,316, in its silence
      // between strikes; 10,500, in its fading; 35,705, in the typing sound's last strike fading.
      std::vector<std::int64_t> pauses{1107, 2185, 2316, 10500, 35705};
      std::erase_if(pauses, [&](std::int64_t at) { return at >= length; });
      for (std::int64_t at = 0; at < length; at += 397) {
        pauses.push_back(at);
      }
      for (const std::int64_t stallAt : pauses) {
        const Samples recording = Record(start + length + stalled + start, sounds,
                                         {{sound, start, -1, stallAt, stalled}});
        const std::vector<Heard> heard = Listen(recording, sounds, kRate);
        INFO("sound ", sound, ", ", stalled, " samples after ", stallAt, ": ", Describe(heard));
        REQUIRE(heard.size() == 1);
        CHECK(heard[0].sound == sound);
        CHECK(heard[0].whole);
        if (LoudFrom(sounds[sound], stallAt)) {
          CHECK(heard[0].End() == start + stalled + length);
        } else {
          CHECK(heard[0].End() >= start + length);
          CHECK(heard[0].End() <= start + stalled + length);
        }
        CHECK(heard[0].start >= start);
        CHECK(heard[0].start <= start + stalled);
      }
    }
  }
}

TEST_CASE("the program's sounds are 16-bit mono wave files at 22050 Hz") {
  const WaveSamples typing = ReadWave(ZAPOTINE_RESOURCES "/Dactylo.wav");
  const WaveSamples closing = ReadWave(ZAPOTINE_RESOURCES "/caisse.wav");
  CHECK(typing.rate == 22050);
  CHECK(closing.rate == 22050);
  CHECK(typing.samples.size() == 39046);
  CHECK(closing.samples.size() == 27342);
}

TEST_CASE("a wave file of another kind is refused") {
  // RIFF header, "fmt " of 16 bytes (tag, channels, rate, byte rate, block, bits), data.
  auto wave = [](std::uint16_t tag, std::uint16_t channels, std::uint16_t bits,
                 std::uint32_t dataSize, std::size_t dataPresent) {
    // ParseWave does not read the RIFF size, so underscores fill its four bytes.
    std::string bytes = "RIFF____WAVEfmt ";
    // Appends the lowest byte first, as the format stores numbers: put(22050, 4) adds 22 56 00 00
    // in hex.
    auto put = [&](std::uint32_t value, int size) {
      for (int i = 0; i < size; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
      }
    };
    put(16, 4);
    put(tag, 2);
    put(channels, 2);
    put(22050, 4);
    put(22050u * channels * bits / 8, 4);
    put(static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(bits, 2);
    bytes += "data";
    put(dataSize, 4);
    bytes += std::string(dataPresent, '\x01');
    return bytes;
  };
  // The one file that is accepted. Each built file below changes a single argument of it, so only
  // that argument can be the reason for the refusal.
  CHECK(ParseWave(wave(1, 1, 16, 4, 4)).samples == Samples{0x0101, 0x0101});
  CHECK_THROWS_AS(ParseWave("not a wave file at all"), std::runtime_error);
  CHECK_THROWS_AS(ParseWave(wave(1, 2, 16, 4, 4)), std::runtime_error);
  CHECK_THROWS_AS(ParseWave(wave(1, 1, 8, 4, 4)), std::runtime_error);
  CHECK_THROWS_AS(ParseWave(wave(3, 1, 16, 4, 4)), std::runtime_error);
  // The chunk claims 400 bytes and 4 follow.
  CHECK_THROWS_AS(ParseWave(wave(1, 1, 16, 400, 4)), std::runtime_error);
}

TEST_CASE("the first sample's time is the earliest arrival counted back") {
  // 22050 samples a second: 2205 samples take 100 ms. Late arrivals do not move the estimate.
  const std::vector<Arrival> arrivals{
      {1'000'000, 0}, {1'107'000, 2205}, {1'203'000, 4410}, {1'330'000, 6615}};
  // Counted back, the arrivals give 1'000'000, 1'007'000, 1'003'000 and 1'030'000; the least wins.
  CHECK(FirstSampleMicros(arrivals, kRate) == 1'000'000);
  const std::vector<Arrival> later{{5'012'000, 2205}, {5'104'000, 4410}, {5'230'000, 6615}};
  // Here no arrival is at sample 0, and the middle one decides: 5'104'000 less 200 ms, against
  // 4'912'000 and 4'930'000 for the others.
  CHECK(FirstSampleMicros(later, kRate) == 4'904'000);
}
