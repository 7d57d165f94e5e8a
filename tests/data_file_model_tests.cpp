// The reader against the byte-by-byte model, on generated files: line ends and Ctrl-Zs at every
// place of the reader's chunks and reads, in every encoding.
#include <doctest/doctest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data_file_model.h"
#include "fakes.h"
#include "titles/data_file.h"
#include "titles/utf8_check.h"

using namespace zapotine;
using namespace zapotine::testing;

namespace {

// splitmix64: the same files on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

 private:
  std::uint64_t state_;
};

// A file of `length` pieces: text, CR, LF, CR LF, now and then a Ctrl-Z or a byte that breaks
// UTF-8; lines from very short to longer than a chunk. One file in three ends its lines with LF
// alone, and half of those hold one CR somewhere all the same.
std::string GenerateFile(Random& random, std::size_t length) {
  constexpr std::array<std::string_view, 5> kMarks = {"", "", "\xEF\xBB\xBF", "\xFF\xFE",
                                                      "\xFE\xFF"};
  const std::string_view mark = kMarks[random.Below(kMarks.size())];
  const bool utf16 = mark.size() == 2;
  const std::size_t lineEvery = 1 + random.Below(random.Below(2) == 0 ? 8 : 120);
  const bool withCtrlZ = random.Below(4) == 0;
  const bool withBadByte = random.Below(3) == 0;
  const bool lfLines = random.Below(3) == 0;
  std::string text;
  while (text.size() < length) {
    const std::size_t pick = random.Below(lineEvery + 3);
    if (pick <= 1 && lfLines) {
      text += "\n";
    } else if (pick == 0) {
      text += "\r";
    } else if (pick == 1) {
      text += "\r\n";
    } else if (pick == 2) {
      text += random.Below(4) == 0 ? "\n" : "a";
    } else if (withCtrlZ && random.Below(length) == 0) {
      text += "\x1A";
    } else if (withBadByte && random.Below(length / 2 + 1) == 0) {
      text += "\xFF";
    } else {
      constexpr std::array<std::string_view, 6> kPieces = {
          "a", "Z", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
      text += kPieces[random.Below(kPieces.size())];
    }
  }
  if (lfLines && random.Below(2) == 0) {
    text.insert(random.Below(text.size() + 1), 1, '\r');
  }
  if (!utf16) {
    return std::string(mark) + text;
  }
  // Each byte as one UTF-16 unit, so the same line ends; now and then an odd last byte.
  std::string file(mark);
  for (const char byte : text) {
    const char units[2] = {mark == "\xFF\xFE" ? byte : '\0', mark == "\xFF\xFE" ? '\0' : byte};
    file.append(units, 2);
  }
  if (random.Below(4) == 0) {
    file.push_back('x');
  }
  return file;
}

}  // namespace

TEST_CASE("the reader agrees with the byte-by-byte model on generated files") {
  Random random(20261215);
  constexpr std::array<std::size_t, 7> kSlices = {1, 2, 3, 7, 64, 4096, std::size_t{1} << 20};
  for (int n = 0; n < 400; ++n) {
    const std::string file = GenerateFile(random, random.Below(3000));
    const ModelList expected = ModelRead(file);
    const std::size_t slice = kSlices[random.Below(kSlices.size())];
    CAPTURE(n);
    CAPTURE(slice);
    MemoryDataFile data(file, slice);
    data.hintsSize = random.Below(2) == 0;
    TitleList titles;
    ReadTitleList(data, titles);
    CHECK(titles.Encoding() == expected.encoding);
    CHECK(titles.LineEndStyle() == expected.lineEnds);
    CHECK(TitlesOf(titles) == expected.titles);
    CHECK(data.served() <= expected.bytesNeeded + slice);
  }
}

TEST_CASE("a line end and a Ctrl-Z at every place of the reader's chunks") {
  for (const std::string_view lineEnd : {"\r", "\r\n", "\r\r", "\r\n\r\n", "\n", "\n\n"}) {
    for (std::size_t place = 0; place < 200; ++place) {
      const std::string file = std::string(place, 'a') + std::string(lineEnd) + "\x1A" + "after";
      CAPTURE(place);
      CAPTURE(lineEnd.size());
      MemoryDataFile data(file);
      TitleList titles;
      ReadTitleList(data, titles);
      CHECK(TitlesOf(titles) == ModelRead(file).titles);
    }
  }
}

// Only the byte-by-byte way runs on a processor without AVX2: there this case is reported as
// skipped, not passed.
TEST_CASE("the UTF-8 check's 32-byte way agrees with its byte-by-byte way and the model" *
          doctest::skip(!Utf8Check().UsesVectors())) {
  // Whole characters, and each way UTF-8 breaks: a lone or missing continuation, an overlong
  // form, a surrogate, a code point above U+10FFFF, a byte that never appears.
  constexpr std::array<std::string_view, 14> kPieces = {
      "a",    "Z\r\n",       "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
      "\xC3", "\xE2\x82",    "\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80",     "\xF4\x90\x80\x80",
      "\xFF", "\xF0\x9F\x98"};
  constexpr std::array<std::size_t, 8> kSlices = {1, 7, 31, 32, 33, 64, 100, 4096};
  Random random(20261216);
  for (int n = 0; n < 3000; ++n) {
    // Mostly whole characters, so that a fault falls anywhere in a block, or nowhere.
    const std::size_t badEvery = 2 + random.Below(400);
    std::string bytes;
    const std::size_t length = random.Below(300);
    while (bytes.size() < length) {
      bytes += random.Below(badEvery) == 0 ? kPieces[5 + random.Below(kPieces.size() - 5)]
                                           : kPieces[random.Below(5)];
    }
    const std::size_t slice = kSlices[random.Below(kSlices.size())];
    CAPTURE(n);
    CAPTURE(slice);
    Utf8Check fast;
    Utf8Check plain(Utf8Check::Method::kByteByByte);
    for (std::size_t at = 0; at < bytes.size(); at += slice) {
      fast.Add(std::string_view(bytes).substr(at, slice));
      plain.Add(std::string_view(bytes).substr(at, slice));
    }
    REQUIRE(fast.EndsWell() == ModelIsUtf8(bytes));
    REQUIRE(plain.EndsWell() == ModelIsUtf8(bytes));
    REQUIRE(fast.NoFaultSoFar() == plain.NoFaultSoFar());
    REQUIRE(fast.UnmarkedEncoding() == plain.UnmarkedEncoding());
  }
}

TEST_CASE("the first CR at every place of the reader's chunks, after lines ended by LF") {
  std::string lfLines;
  for (int i = 0; i < 80; ++i) {
    lfLines += i % 3 == 0 ? "\n" : "ab\n";
  }
  for (std::size_t place = 0; place <= lfLines.size(); ++place) {
    for (const std::string_view cr : {"\r", "\r\n"}) {
      std::string file = lfLines;
      file.insert(place, cr);
      file += "x\ny\n";
      CAPTURE(place);
      CAPTURE(cr.size());
      for (const std::size_t slice : {std::size_t{7}, std::size_t{1} << 20}) {
        MemoryDataFile data(file, slice);
        TitleList titles;
        ReadTitleList(data, titles);
        CHECK(TitlesOf(titles) == ModelRead(file).titles);
        CHECK(titles.LineEndStyle() == LineEnds::kCr);
      }
    }
  }
}
