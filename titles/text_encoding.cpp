/*
 * Recognises a byte order mark, decodes bytes in four encodings to UTF-16, and writes single code
 * points as UTF-8. FindByteOrderMark only reports the mark and its length; DecodeText does not
 * skip it, so a caller that wants the text alone passes the bytes after it. DecodeText sizes the
 * string and hands it to the decoder of the encoding, which appends to it. Broken input is no
 * failure: decoding goes on after a U+FFFD.
 */
#include "titles/text_encoding.h"

#include <array>

#include "titles/utf16.h"

namespace zapotine {

namespace {

// U+FEFF as each encoding writes it at the start of a file.
constexpr std::string_view kUtf8Mark = "\uFEFF";
constexpr char kUtf16LittleEndianBytes[] = {static_cast<char>(kByteOrderMark & 0xFF),
                                            static_cast<char>(kByteOrderMark >> 8)};
constexpr char kUtf16BigEndianBytes[] = {static_cast<char>(kByteOrderMark >> 8),
                                         static_cast<char>(kByteOrderMark & 0xFF)};
// The length is given because the arrays have no terminating NUL to stop at.
constexpr std::string_view kUtf16LittleEndianMark(kUtf16LittleEndianBytes, 2);
constexpr std::string_view kUtf16BigEndianMark(kUtf16BigEndianBytes, 2);

// Code page 1252 from 0x80 to 0x9F; every other byte is the character of the same number.
constexpr std::array<char16_t, 32> kWindows1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

void DecodeWindows1252(std::string_view bytes, std::u16string& out) {
  for (const char byte : bytes) {
    out.push_back(Windows1252Character(static_cast<unsigned char>(byte)));
  }
}

// The length of the sequence `lead` begins and the range its second byte must lie in (the later
// ones are always 80-BF); length 0 for a byte that begins none.
struct Utf8Lead {
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

// Length 0 covers 80-BF, which only continue a sequence, C0 and C1, which could only begin
// overlong forms, and F5-FF, which would pass U+10FFFF.
Utf8Lead Utf8LeadOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2};
  }
  if (lead == 0xE0) {
    return {3, 0xA0, 0xBF};  // no overlong form
  }
  if (lead == 0xED) {
    return {3, 0x80, 0x9F};  // no surrogate
  }
  // ED lies in this range as well, so its narrower case has to be tested first.
  if (lead >= 0xE1 && lead <= 0xEF) {
    return {3};
  }
  if (lead == 0xF0) {
    return {4, 0x90, 0xBF};  // no overlong form
  }
  if (lead >= 0xF1 && lead <= 0xF3) {
    return {4};
  }
  if (lead == 0xF4) {
    return {4, 0x80, 0x8F};  // nothing above U+10FFFF
  }
  return {};
}

void DecodeUtf8(std::string_view bytes, std::u16string& out) {
  // Plain char may be signed, and bytes from 80 up would then compare as negative numbers.
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = byteAt(i++);
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    }
    const Utf8Lead sequence = Utf8LeadOf(lead);
    if (sequence.length == 0) {
      out.push_back(kReplacementCharacter);
      continue;
    }
    // The mask keeps the lead's payload bits: 1F, 0F or 07 for lengths 2, 3 and 4. For E2 82 AC, c
    // starts as 2, becomes 82 after the second byte and 20AC after the third.
    char32_t c = lead & (0x7Fu >> sequence.length);
    bool whole = true;
    for (std::size_t n = 1; n < sequence.length; ++n) {
      const unsigned char low = n == 1 ? sequence.low : 0x80;
      const unsigned char high = n == 1 ? sequence.high : 0xBF;
      // The end is tested before the byte is read, and `i` does not move past a byte that does not
      // fit. So E2 82 41 gives one U+FFFD and then "A", while ED A0 80 gives three U+FFFD, since
      // A0 and 80 begin nothing themselves.
      if (i == bytes.size() || byteAt(i) < low || byteAt(i) > high) {
        whole = false;  // the byte that broke the sequence starts the next character
        break;
      }
      c = c << 6 | (byteAt(i++) & 0x3Fu);
    }
    if (whole) {
      AppendUtf16(c, out);
    } else {
      out.push_back(kReplacementCharacter);
    }
  }
}

void DecodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& out) {
  const auto unitAt = [&](std::size_t i) { return Utf16UnitAt(bytes.data() + 2 * i, bigEndian); };
  // The division leaves an odd last byte out of the loop; it is dealt with after it.
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = unitAt(i);
    // `i + 1 < units` must come before the look at the next unit, which would otherwise read past
    // the data. A pair is copied whole and `++i` steps over its low half, which would else be
    // taken for a lone one.
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
      out.push_back(unit);
      out.push_back(unitAt(++i));
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      out.push_back(kReplacementCharacter);
    } else {
      out.push_back(unit);
    }
  }
  if (bytes.size() % 2 != 0) {
    out.push_back(kReplacementCharacter);
  }
}

}  // namespace

std::optional<ByteOrderMark> FindByteOrderMark(std::string_view start, bool whole) {
  struct Mark {
    std::string_view bytes;
    TextEncoding encoding;
  };
  constexpr Mark kMarks[] = {
      {kUtf8Mark, TextEncoding::Utf8},
      {kUtf16LittleEndianMark, TextEncoding::Utf16LittleEndian},
      {kUtf16BigEndianMark, TextEncoding::Utf16BigEndian},
  };
  for (const Mark& mark : kMarks) {
    if (start.starts_with(mark.bytes)) {
      return ByteOrderMark{mark.encoding, mark.bytes.size()};
    }
    // With `whole` false, EF BB or an empty `start` asks for more bytes; with `whole` true, the
    // same bytes count as having no mark. The three marks differ in their first byte, so their
    // order in the table does not matter.
    if (!whole && mark.bytes.starts_with(start)) {
      return std::nullopt;  // wait for the bytes that tell
    }
  }
  return ByteOrderMark{};
}

char16_t Windows1252Character(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    return kWindows1252High[byte - 0x80u];
  }
  return byte;
}

std::u16string DecodeText(std::string_view bytes, TextEncoding encoding) {
  std::u16string text;
  // Enough for every encoding, as no decoder yields more units than there are code units in the
  // input, plus one for an odd last byte: 7 bytes of UTF-16 give at most 3 + 1.
  text.reserve(bytes.size() / UnitSize(encoding) + 1);
  switch (encoding) {
    case TextEncoding::Windows1252:
      DecodeWindows1252(bytes, text);
      break;
    case TextEncoding::Utf8:
      DecodeUtf8(bytes, text);
      break;
    case TextEncoding::Utf16LittleEndian:
      DecodeUtf16(bytes, /*bigEndian=*/false, text);
      break;
    case TextEncoding::Utf16BigEndian:
      DecodeUtf16(bytes, /*bigEndian=*/true, text);
      break;
  }
  return text;
}

// Each range takes the shortest form. `c` is not checked: a surrogate would be written as three
// bytes, so Utf8FromFileName replaces it beforehand.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC gives E0 | 2, 80 | 02 and 80 | 2C, that is E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace zapotine
