// How a data file reads, worked out a byte (or a UTF-16 unit) at a time with nothing clever in the
// way: the reader's tests and its fuzz target compare the reader with it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "titles/text_encoding.h"

namespace zapotine::testing {

struct ModelList {
  TextEncoding encoding = TextEncoding::Windows1252;
  // Each title's bytes as the file holds them, without its line end.
  std::vector<std::string> titles;
  // Bytes up to the end of the Ctrl-Z that ends the data, or the file's size: a reader has no
  // reason to read further.
  std::size_t bytesNeeded = 0;
};

// Well-formed UTF-8, as the Unicode Standard's table 3-7 lists the byte sequences.
inline bool ModelIsUtf8(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = at(i);
    std::size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead <= 0x7F) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead == 0xE0) {
      length = 3, low = 0xA0;
    } else if (lead == 0xED) {
      length = 3, high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
      length = 3;
    } else if (lead == 0xF0) {
      length = 4, low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      length = 4;
    } else if (lead == 0xF4) {
      length = 4, high = 0x8F;
    } else {
      return false;
    }
    if (i + length > bytes.size()) {
      return false;
    }
    for (std::size_t n = 1; n < length; ++n) {
      const unsigned char byte = at(i + n);
      if (byte < (n == 1 ? low : 0x80) || byte > (n == 1 ? high : 0xBF)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

inline ModelList ModelRead(std::string_view file) {
  ModelList list;
  std::size_t unit = 1;
  bool bigEndian = false;
  std::size_t start = 0;
  bool marked = true;
  if (file.starts_with("\xEF\xBB\xBF")) {
    list.encoding = TextEncoding::Utf8;
    start = 3;
  } else if (file.starts_with("\xFF\xFE")) {
    list.encoding = TextEncoding::Utf16LittleEndian;
    unit = 2;
    start = 2;
  } else if (file.starts_with("\xFE\xFF")) {
    list.encoding = TextEncoding::Utf16BigEndian;
    unit = 2;
    bigEndian = true;
    start = 2;
  } else {
    marked = false;
  }

  // The characters up to the first Ctrl-Z, each with its bytes; an odd last byte of UTF-16 is a
  // character of its own (kBroken).
  constexpr std::uint32_t kBroken = 0xFFFFFFFF;
  struct Character {
    std::uint32_t code;
    std::string_view bytes;
  };
  std::vector<Character> characters;
  list.bytesNeeded = file.size();
  for (std::size_t i = start; i < file.size(); i += unit) {
    Character c{kBroken, file.substr(i, unit)};
    if (unit == 1) {
      c.code = static_cast<unsigned char>(file[i]);
    } else if (i + 1 < file.size()) {
      const auto first = static_cast<unsigned char>(file[i]);
      const auto second = static_cast<unsigned char>(file[i + 1]);
      c.code = bigEndian ? first * 256u + second : second * 256u + first;
    }
    if (c.code == 0x1A) {
      list.bytesNeeded = i + unit;
      break;
    }
    characters.push_back(c);
  }

  if (!marked) {
    std::string data;
    for (const Character& c : characters) {
      data += c.bytes;
    }
    const bool nonAscii =
        std::any_of(data.begin(), data.end(), [](char byte) { return (byte & 0x80) != 0; });
    list.encoding = nonAscii && ModelIsUtf8(data) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  }

  list.titles.emplace_back();
  for (std::size_t k = 0; k < characters.size(); ++k) {
    if (characters[k].code != '\r') {
      list.titles.back() += characters[k].bytes;
      continue;
    }
    if (k + 1 < characters.size() && characters[k + 1].code == '\n') {
      ++k;
    }
    if (k + 1 < characters.size()) {
      list.titles.emplace_back();
    }
  }
  return list;
}

}  // namespace zapotine::testing
