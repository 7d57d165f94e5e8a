/*
 * Turns the bytes of a wave file into its rate and samples. ReadWave loads the file and hands it
 * to ParseWave, which checks the header, finds the format and data chunks with FindChunk and
 * decodes their little-endian numbers. A file that does not fit ends in std::runtime_error, never
 * in a partial result.
 */
#include "tests/sound/wave_file.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace zapotine::sound {

namespace {

// The caller makes sure that four bytes are there. In hex, 22 56 00 00 gives 0x5622, which is
// 22050.
std::uint32_t Little32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) {
    // A char may be signed; without the cast, a byte above 0x7F would set all the higher bits.
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

std::uint16_t Little16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

struct Chunk {
  std::size_t at = 0;
  std::size_t size = 0;
};

// The body of the first chunk with this id after the RIFF header.
std::optional<Chunk> FindChunk(std::string_view bytes, std::string_view id) {
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::size_t size = Little32(bytes, at + 4);
    if (bytes.substr(at, 4) == id) {
      // The loop condition keeps at + 8 within the bytes, so this subtraction cannot wrap.
      if (size > bytes.size() - at - 8) {
        throw std::runtime_error("wave file: chunk " + std::string(id) + " is cut short");
      }
      return Chunk{at + 8, size};
    }
    // Chunks are padded to an even size.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace

WaveSamples ParseWave(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    throw std::runtime_error("wave file: no RIFF WAVE header");
  }
  // Each search starts from the header, so the order of the two chunks does not matter.
  const std::optional<Chunk> format = FindChunk(bytes, "fmt ");
  const std::optional<Chunk> data = FindChunk(bytes, "data");
  // The last field read below ends at byte 16 of the format.
  if (!format || !data || format->size < 16) {
    throw std::runtime_error("wave file: no format or no data");
  }
  const std::uint16_t tag = Little16(bytes, format->at);
  const std::uint16_t channels = Little16(bytes, format->at + 2);
  const std::uint16_t bits = Little16(bytes, format->at + 14);
  if (tag != 1 || channels != 1 || bits != 16) {
    throw std::runtime_error("wave file: not 16-bit PCM in one channel");
  }
  WaveSamples wave;
  wave.rate = static_cast<int>(Little32(bytes, format->at + 4));
  // An odd last byte is dropped.
  wave.samples.resize(data->size / 2);
  for (std::size_t i = 0; i < wave.samples.size(); ++i) {
    wave.samples[i] = static_cast<std::int16_t>(Little16(bytes, data->at + 2 * i));
  }
  return wave;
}

WaveSamples ReadWave(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("wave file: cannot open " + file.string());
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseWave(bytes);
}

}  // namespace zapotine::sound
