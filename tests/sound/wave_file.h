// The samples of a wave file, as the tests compare them with a recording.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace zapotine::sound {

struct WaveSamples {
  int rate = 0;
  std::vector<std::int16_t> samples;
};

// A RIFF WAVE file of 16-bit PCM, one channel: the only kind the recording can be compared with
// sample for sample. Throws std::runtime_error for anything else.
WaveSamples ParseWave(std::string_view bytes);
WaveSamples ReadWave(const std::filesystem::path& file);

}  // namespace zapotine::sound
