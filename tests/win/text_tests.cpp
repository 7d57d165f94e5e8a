/*
 * Checks the conversions between narrow text, UTF-8, UTF-16 and Windows' wide strings. The text
 * tables pair two forms of a text and run each pair in both directions, so a row belongs there
 * only if it survives the round trip; replacements that lose information are checked apart, one
 * way. Two sweeps over the 256 byte values cover Windows-1252, the second against the decoder used
 * for data files.
 */
#include <doctest/doctest.h>

#include <iterator>
#include <string>

#include "titles/text_encoding.h"
#include "ui/win/text.h"

using namespace zapotine::win;

TEST_CASE("Windows-1252 converts explicitly, whatever the ANSI code page") {
  struct Case {
    std::string cp1252;
    std::wstring wide;
  };
  // The row with a NUL passes its length, as a string built from the literal alone would end after
  // "a".
  const Case cases[] = {
      {"", L""},
      {"Am\xE9lie", L"Am\u00E9lie"},
      {"\x80 \x92 \x9C \xFF", L"\u20AC \u2019 \u0153 \u00FF"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
      {"Fast & Furious\r\n\t", L"Fast & Furious\r\n\t"},
  };
  for (const Case& c : cases) {
    CHECK(WideFrom1252(c.cp1252) == c.wide);
    CHECK(Cp1252FromWide(c.wide) == c.cp1252);
  }
}

TEST_CASE("every byte is one character") {
  for (int byte = 0; byte < 256; ++byte) {
    CAPTURE(byte);
    CHECK(WideFrom1252(std::string(1, static_cast<char>(byte))).size() == 1);
  }
}

TEST_CASE("characters outside Windows-1252 become question marks") {
  CHECK(Cp1252FromWide(L"\u6620\u753B!") ==
        "?"
        "?!");
}

TEST_CASE("UTF-16 text and Windows' wide text are the same units, lone surrogates too") {
  // Each unit as it is, a surrogate pair as two units, a lone surrogate too.
  const char16_t units[] = {u'C', u':', u'\\', 0x6620, 0x753B, u'\\', 0xD83C, 0xDFAC, 0xDC00, u'.'};
  const wchar_t wideUnits[] = {L'C',  L':',   L'\\',  0x6620, 0x753B,
                               L'\\', 0xD83C, 0xDFAC, 0xDC00, L'.'};
  const std::u16string name(std::begin(units), std::end(units));
  const std::wstring wide(std::begin(wideUnits), std::end(wideUnits));
  CHECK(WideView(name) == wide);
  CHECK(Utf16View(wide) == name);
  // The view takes its length from the terminating zero, so this also needs WideCString to end the
  // units with one.
  CHECK(std::wstring_view(WideCString(name)) == wide);
}

TEST_CASE("UTF-8 converts both ways, broken sequences as U+FFFD") {
  struct Case {
    std::string utf8;
    std::wstring wide;
  };
  const Case cases[] = {
      {"", L""},
      {"M\xC3\xA9moire", L"M\u00E9moire"},
      {"\xE6\x98\xA0\xE7\x94\xBB \xF0\x9F\x8E\xAC", L"\u6620\u753B \U0001F3AC"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    CHECK(WideFromUtf8(c.utf8) == c.wide);
    CHECK(Utf8FromWide(c.wide) == c.utf8);
  }
  // Split after \xFF, as the b would otherwise be read as a third hex digit of the escape.
  CHECK(WideFromUtf8("a\xFF"
                     "b") == L"a\uFFFDb");
  // A lone surrogate has no UTF-8 form; EF BF BD is U+FFFD.
  CHECK(Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0xD800))) == "\xEF\xBF\xBD");
}

TEST_CASE("numbers in decimal digits") {
  struct Case {
    unsigned long long value;
    const wchar_t* digits;
  };
  const Case cases[] = {
      {0, L"0"},
      {7, L"7"},
      {1450, L"1450"},
      {4294967295, L"4294967295"},
      {18446744073709551615ULL, L"18446744073709551615"},
  };
  for (const Case& c : cases) {
    CHECK(WideDecimal(c.value) == c.digits);
  }
}

TEST_CASE("the data file's Windows-1252 decoding is the system's code page 1252") {
  for (int byte = 0; byte < 256; ++byte) {
    CAPTURE(byte);
    const std::string one(1, static_cast<char>(byte));
    const std::u16string decoded = zapotine::DecodeText(one, zapotine::TextEncoding::Windows1252);
    CHECK(WideFrom1252(one) == std::wstring(decoded.begin(), decoded.end()));
  }
}
