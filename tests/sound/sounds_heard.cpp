// The program's sounds a recording holds, for a test written in shell:
//   sounds_heard RECORDING WAVE [WAVE ...]
// RECORDING holds raw 16-bit mono samples at the waves' rate, as the tests' sound server records
// them (scripts/sound-rig.sh). Prints one line for each sound heard, in order of onset:
//   heard NAME whole|cut SECONDS DROPOUTS
// NAME is the wave file's name ("unknown" for anything else), SECONDS where it starts in the
// recording, DROPOUTS the seconds of silence it paused for on the way (its player fell behind).
// Exit code 0, or 1 when a file cannot be read.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/sound/listening.h"
#include "tests/sound/wave_file.h"

namespace {

std::vector<std::int16_t> ReadRecording(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + file.string());
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zapotine::sound;
  if (argc < 3) {
    std::fprintf(stderr, "usage: sounds_heard RECORDING WAVE [WAVE ...]\n");
    return 2;
  }
  try {
    std::vector<Samples> sounds;
    std::vector<std::string> names;
    int rate = 0;
    for (int i = 2; i < argc; ++i) {
      WaveSamples wave = ReadWave(argv[i]);
      if (rate != 0 && wave.rate != rate) {
        throw std::runtime_error("the waves have different rates");
      }
      rate = wave.rate;
      sounds.push_back(std::move(wave.samples));
      names.push_back(std::filesystem::path(argv[i]).filename().string());
    }
    const std::vector<std::int16_t> recording = ReadRecording(argv[1]);
    for (const Heard& heard : Listen(recording, sounds, rate)) {
      const std::string name = heard.sound < names.size() ? names[heard.sound] : "unknown";
      std::printf("heard %s %s %.3f %.3f\n", name.c_str(), heard.whole ? "whole" : "cut",
                  static_cast<double>(heard.start) / rate,
                  static_cast<double>(heard.stalled) / rate);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sounds_heard: %s\n", error.what());
    return 1;
  }
}
