/*
 * Checks how the bytes of a data file become titles. The first cases read whole files, cut into
 * reads of many sizes, and check both the encoding settled on and the titles split out, since a
 * wrong guess at the first spoils the second. The last three cases leave files aside and call
 * DecodeText with a given encoding, so that a fault in decoding shows apart from detection and
 * line splitting. Expected texts are written out as UTF-16 by hand.
 */
#include <doctest/doctest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes.h"
#include "titles/data_file.h"
#include "titles/text_encoding.h"

using namespace zapotine;
using namespace zapotine::testing;
using namespace std::string_literals;

namespace {

// Lets a failed check print a name instead of a number.
const char* NameOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Windows1252:
      return "Windows-1252";
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf16LittleEndian:
      return "UTF-16LE";
    case TextEncoding::Utf16BigEndian:
      return "UTF-16BE";
  }
  // Reached only by a value outside the four enumerators.
  return "?";
}

// One file and what reading it must give. The bytes are the whole file, with its mark if it has
// one; the titles never include that mark, a line end or a Ctrl-Z that ended the data.
struct EncodingCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  std::vector<std::u16string> titles;
};

constexpr auto k1252 = TextEncoding::Windows1252;
constexpr auto kUtf8 = TextEncoding::Utf8;
constexpr auto kLittle = TextEncoding::Utf16LittleEndian;
constexpr auto kBig = TextEncoding::Utf16BigEndian;

// Two habits of C++ literals shape these rows. A hex escape takes in every hex digit that follows,
// so "\xBF" and a text starting with A or B are separate literals, which the compiler joins. A
// plain literal turned into a string stops at its first NUL, so bytes holding \0 need the s
// suffix. The rows on 1A and 0D show why UTF-16 must be searched by units and not bytes: 1A 04 in
// little endian is the single letter U+041A, with no Ctrl-Z in it.
const std::vector<EncodingCase> kEncodingCases = {
    // Marks
    {"UTF-8 mark",
     "\xEF\xBB\xBF"
     "Am\xC3\xA9lie\r\nB",
     kUtf8,
     {u"Amélie", u"B"}},
    {"UTF-8 mark alone: one empty title", "\xEF\xBB\xBF", kUtf8, {u""}},
    {"UTF-8 mark, then ASCII only",
     "\xEF\xBB\xBF"
     "Alien",
     kUtf8,
     {u"Alien"}},
    {"UTF-8 mark twice: the second is a character",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "A",
     kUtf8,
     {u"\uFEFFA"}},
    {"UTF-16LE mark",
     "\xFF\xFE"
     "A\0\r\0\n\0B\0"s,
     kLittle,
     {u"A", u"B"}},
    {"UTF-16BE mark, CR LF",
     "\xFE\xFF"
     "\0A\0\r\0\n\0B\0\r\0\n"s,
     kBig,
     {u"A", u"B"}},
    {"UTF-16LE mark alone: one empty title", "\xFF\xFE", kLittle, {u""}},
    {"UTF-16BE mark alone: one empty title", "\xFE\xFF", kBig, {u""}},
    {"the start of a mark is no mark", "\xEF\xBB", k1252, {u"ï»"}},
    {"a lone FF is Windows-1252", "\xFF", k1252, {u"ÿ"}},
    // No mark: UTF-8 when every byte is, with one above 0x7F
    {"UTF-8 without a mark",
     "Le Fabuleux Destin d\xE2\x80\x99"
     "Am\xC3\xA9lie Poulain",
     kUtf8,
     {u"Le Fabuleux Destin d’Amélie Poulain"}},
    {"ASCII only is Windows-1252", "Alien\r\nBrazil", k1252, {u"Alien", u"Brazil"}},
    {"empty file: Windows-1252, one empty title", "", k1252, {u""}},
    {"one invalid byte makes all of it Windows-1252",
     "Am\xC3\xA9lie\r\nM\xE9pris",
     k1252,
     {u"AmÃ©lie", u"Mépris"}},
    {"a sequence cut by the end of the file", "Am\xC3", k1252, {u"AmÃ"}},
    {"a sequence cut by a Ctrl-Z", "Am\xC3\x1A\xA9", k1252, {u"AmÃ"}},
    {"what follows a Ctrl-Z does not count", "Am\xC3\xA9lie\x1A\xFF", kUtf8, {u"Amélie"}},
    {"an overlong form is no UTF-8", "\xC0\xAF\xC3\xA9", k1252, {u"À¯Ã©"}},
    {"an encoded surrogate is no UTF-8", "\xED\xA0\x80", k1252, {u"í\u00A0€"}},
    {"above U+10FFFF is no UTF-8", "\xF4\x90\x80\x80", k1252, {u"ô\u0090€€"}},
    {"a continuation byte alone is no UTF-8", "A\x80", k1252, {u"A€"}},
    {"four-byte characters",
     "\xF0\x9F\x91\x8D\r\n\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
     kUtf8,
     {u"👍", u"🇫🇷"}},
    {"Greek, Cyrillic, Hebrew, CJK",
     "\xCE\x9B\r\xD0\x96\r\xD7\xA9\r\xE6\x98\xA0\xE7\x94\xBB",
     kUtf8,
     {u"Λ", u"Ж", u"ש", u"映画"}},
    {"UTF-8 line rules: lone LF kept, CR LF ends",
     "\xC3\xA9\n\xC3\xA9\r\n\r\n",
     kUtf8,
     {u"é\né", u""}},
    {"NUL characters are kept in UTF-8", "\xC3\xA9\0\xC3\xA9"s, kUtf8, {u"é\0é"s}},
    // Broken text after a mark shows U+FFFD
    {"invalid UTF-8 after the mark",
     "\xEF\xBB\xBF"
     "A\xFF"
     "B\xC3",
     kUtf8,
     {u"A\uFFFDB\uFFFD"}},
    {"UTF-16LE odd length",
     "\xFF\xFE"
     "A\0B"s,
     kLittle,
     {u"A\uFFFD"}},
    {"UTF-16LE odd byte after a line end opens a title",
     "\xFF\xFE"
     "A\0\r\0X"s,
     kLittle,
     {u"A", u"\uFFFD"}},
    {"UTF-16BE odd byte after a CR LF",
     "\xFE\xFF"
     "\0A\0\r\0\nX"s,
     kBig,
     {u"A", u"\uFFFD"}},
    {"UTF-16 lone surrogates",
     "\xFF\xFE"
     "\x00\xD8"
     "A\0\r\0\x00\xDC"s,
     kLittle,
     {u"\uFFFDA", u"\uFFFD"}},
    {"UTF-16BE surrogate pair",
     "\xFE\xFF"
     "\xD8\x3D\xDC\x4D"s,
     kBig,
     {u"👍"}},
    // Line rules in UTF-16 units
    {"UTF-16 lone LF in data with a CR is part of the title",
     "\xFF\xFE"
     "A\0\n\0B\0\r\0"s,
     kLittle,
     {u"A\nB"}},
    {"UTF-16 without a CR: each LF ends a line",
     "\xFF\xFE"
     "A\0\n\0B\0\n\0"s,
     kLittle,
     {u"A", u"B"}},
    {"UTF-16 Ctrl-Z ends the data",
     "\xFF\xFE"
     "A\0\r\0\n\0B\0\x1A\0C\0"s,
     kLittle,
     {u"A", u"B"}},
    {"UTF-16BE Ctrl-Z",
     "\xFE\xFF"
     "\0A\0\x1A\0B"s,
     kBig,
     {u"A"}},
    {"a 1A byte inside a UTF-16 character is no Ctrl-Z",
     "\xFF\xFE"
     "\x1A\x04\x0D\x04"s,
     kLittle,
     {u"КЍ"}},
    {"a 0D byte inside a UTF-16 character is no CR",
     "\xFE\xFF"
     "\x0D\x0A\x0A\x0D"s,
     kBig,
     {u"\u0D0A\u0A0D"}},
    {"UTF-16 line end at the end opens no title",
     "\xFF\xFE"
     "A\0\r\0\n\0"s,
     kLittle,
     {u"A"}},
    {"UTF-16 empty lines",
     "\xFF\xFE"
     "\r\0\r\0\n\0\r\0"s,
     kLittle,
     {u"", u"", u""}},
    {"UTF-16 NUL characters are kept",
     "\xFF\xFE"
     "\0\0A\0"s,
     kLittle,
     {u"\0A"s}},
    // Windows-1252 as Windows maps it
    {"Windows-1252 letters and the undefined bytes",
     "\x80\x81\x8D\x8F\x90\x9D\x9C\x9F\xE9",
     k1252,
     {u"€\u0081\u008D\u008F\u0090\u009DœŸé"}},
};

// Reads of 1 byte split every sequence and every UTF-16 unit; 3, 5 and 7 cut units at odd places;
// 16 and 17 lie at and just past a block of sixteen bytes. The last is larger than any file in the
// table.
std::vector<std::size_t> SliceSizes() {
  return {1, 2, 3, 4, 5, 7, 16, 17, std::size_t{1} << 20};
}

}  // namespace

TEST_CASE("the encoding of a data file, whatever the size of each read") {
  for (const EncodingCase& c : kEncodingCases) {
    for (const std::size_t slice : SliceSizes()) {
      // Nine sizes with two hints make 18 readings of each file, and all must agree.
      for (const bool hint : {true, false}) {
        CAPTURE(c.name);
        CAPTURE(slice);
        CAPTURE(hint);
        const TitleList titles = ListOf(c.bytes, slice, hint);
        // One side is a std::string so that the texts are compared, not two pointers.
        CHECK(NameOf(titles.Encoding()) == std::string(NameOf(c.encoding)));
        CHECK(TextsOf(titles) == c.titles);
      }
    }
  }
}

TEST_CASE("a UTF-8 sequence split at every place between two reads") {
  // Long enough for the sixteen-bytes-at-once check, with sequences of every length across its
  // block boundaries.
  std::string utf8;
  std::u16string expected;
  // Each round adds 10 bytes, in sequences of 1, 2, 3 and 4, so 12 rounds make 120. As 10 does not
  // divide 16, the block boundaries fall at different places in the round.
  for (int i = 0; i < 12; ++i) {
    utf8 += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    expected += u"aé€😀";
  }
  // Goes from 1 to 119, which covers each cut inside the 120 bytes.
  for (std::size_t first = 1; first < utf8.size(); ++first) {
    CAPTURE(first);
    MemoryDataFile file(utf8, first);
    TitleList titles;
    ReadTitleList(file, titles);
    CHECK(titles.Encoding() == kUtf8);
    CHECK(TextsOf(titles) == std::vector<std::u16string>{expected});
    // One bad byte at the end, past the first block and read apart from the rest.
    MemoryDataFile broken(utf8 + "\xFF", first);
    // The list already holds the UTF-8 titles of the first file, so this also shows that a second
    // reading replaces the encoding. FF occurs in no UTF-8 text, and that one byte turns the whole
    // file into Windows-1252.
    ReadTitleList(broken, titles);
    CHECK(titles.Encoding() == k1252);
  }
}

TEST_CASE("a mark counts only at the start of the file") {
  // The three mark bytes stand at the start of the second line. There they are ordinary UTF-8 for
  // U+FEFF: they stay in the title, and being above 0x7F they also make the file UTF-8.
  MemoryDataFile file(
      "A\r\n\xEF\xBB\xBF"
      "B");
  TitleList titles;
  ReadTitleList(file, titles);
  CHECK(titles.Encoding() == kUtf8);
  CHECK(TextsOf(titles) == std::vector<std::u16string>{u"A", u"\uFEFFB"});
}

TEST_CASE("Windows-1252 bytes decode as code page 1252 does") {
  struct Case {
    unsigned char byte;
    char16_t character;
  };
  // 0x80 to 0x9F, the part that differs from Latin-1, and its neighbours.
  const Case cases[] = {
      {0x7F, u'\u007F'}, {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x82, u'\u201A'}, {0x83, u'\u0192'},
      {0x84, u'\u201E'}, {0x85, u'\u2026'}, {0x86, u'\u2020'}, {0x87, u'\u2021'}, {0x88, u'\u02C6'},
      {0x89, u'\u2030'}, {0x8A, u'\u0160'}, {0x8B, u'\u2039'}, {0x8C, u'\u0152'}, {0x8D, u'\u008D'},
      {0x8E, u'\u017D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x91, u'\u2018'}, {0x92, u'\u2019'},
      {0x93, u'\u201C'}, {0x94, u'\u201D'}, {0x95, u'\u2022'}, {0x96, u'\u2013'}, {0x97, u'\u2014'},
      {0x98, u'\u02DC'}, {0x99, u'\u2122'}, {0x9A, u'\u0161'}, {0x9B, u'\u203A'}, {0x9C, u'\u0153'},
      {0x9D, u'\u009D'}, {0x9E, u'\u017E'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'},
      {0xFF, u'\u00FF'}, {0x00, u'\u0000'}, {0x0A, u'\u000A'}, {0x41, u'A'},
  };
  for (const Case& c : cases) {
    // As an int, so that a failure shows the byte's number and not a raw character.
    CAPTURE(static_cast<int>(c.byte));
    // The five bytes with no character of their own, 81, 8D, 8F, 90 and 9D, give the control
    // character of the same number.
    CHECK(Windows1252Character(c.byte) == c.character);
    // The string is built from a count and a byte, so that 0x00 makes a text of one character and
    // not an empty one. 0x0A comes back as a character, since DecodeText does not split lines.
    CHECK(DecodeText(std::string(1, static_cast<char>(c.byte)), k1252) ==
          std::u16string(1, c.character));
  }
}

TEST_CASE("broken UTF-8 shows one U+FFFD for each maximal part of a sequence") {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      // The example of the Unicode Standard, chapter 3.9 (U+FFFD substitution).
      {"the standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
      {"a lead byte then ASCII",
       "\xC3"
       "A",
       u"\uFFFDA"},
      {"a sequence cut at the end", "A\xE2\x82", u"A\uFFFD"},
      {"overlong two bytes", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"F5 and above", "\xF5\xFF", u"\uFFFD\uFFFD"},
      {"the largest characters of each length", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
       u"\u007F\u07FF\uFFFF\U0010FFFF"},
      {"the smallest characters of each length", "\x00\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80"s,
       u"\u0000\u0080\u0800\U00010000"s},
      {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    CHECK(DecodeText(c.bytes, kUtf8) == c.text);
  }
}

TEST_CASE("UTF-16 decoding keeps pairs and replaces what is broken") {
  struct Case {
    const char* name;
    std::string bytes;  // little endian
    std::u16string text;
  };
  // The pair is D83D DC4D, which makes U+1F44D. In the row with two high surrogates the first is
  // replaced alone, and the second must still find its partner.
  const Case cases[] = {
      {"a pair", "\x3D\xD8\x4D\xDC"s, u"👍"},
      {"a high surrogate alone at the end", "A\0\x3D\xD8"s, u"A\uFFFD"},
      {"a low surrogate alone",
       "\x4D\xDC"
       "A\0"s,
       u"\uFFFDA"},
      {"two high surrogates then a low one", "\x3D\xD8\x3D\xD8\x4D\xDC"s, u"\uFFFD👍"},
      {"an odd last byte", "A\0B"s, u"A\uFFFD"},
      {"one byte only", "A", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    CHECK(DecodeText(c.bytes, kLittle) == c.text);
    std::string swapped = c.bytes;
    // Swapping the bytes of each unit gives the same text in big endian. An odd last byte has no
    // partner and stays where it is: of the three bytes of "A\0B", only the first two change
    // places.
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) {
      std::swap(swapped[i], swapped[i + 1]);
    }
    CHECK(DecodeText(swapped, kBig) == c.text);
  }
}
