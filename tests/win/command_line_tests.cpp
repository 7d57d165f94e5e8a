/*
 * Holds SplitCommandLine to the behaviour of Windows itself: each line is split both by it and by
 * CommandLineToArgvW, and the two lists of arguments must be equal. The lines come first from a
 * shared table of named cases, then from a random generator.
 */
#include <doctest/doctest.h>

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <random>
#include <string>
#include <vector>

#include "settings/command_line.h"
#include "tests/command_line_cases.h"

using namespace zapotine;

namespace {

// What the system's own splitter makes of `line`.
std::vector<std::u16string> SystemSplit(const std::u16string& line) {
  // wchar_t and char16_t are distinct types but both 16 bits wide on Windows, so units are copied
  // one for one.
  const std::wstring wide(line.begin(), line.end());
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(wide.c_str(), &count);
  REQUIRE(arguments != nullptr);
  std::vector<std::u16string> split;
  for (int i = 0; i < count; ++i) {
    const std::wstring_view argument(arguments[i]);
    split.emplace_back(argument.begin(), argument.end());
  }
  // The array and its strings are one allocation, so the arguments are copied out before it is
  // freed.
  LocalFree(arguments);
  return split;
}

// The line in ASCII for a failure report: blanks and tabs made visible.
std::string Shown(std::u16string_view line) {
  std::string shown;
  for (const char16_t unit : line) {
    switch (unit) {
      case u' ':
        shown += "<sp>";
        break;
      case u'\t':
        shown += "<tab>";
        break;
      case u'\u00e9':
        shown += "<e-acute>";
        break;
      default:
        shown += static_cast<char>(unit);
    }
  }
  return shown;
}

}  // namespace

TEST_CASE("the command line splits as the system splits it") {
  for (const testing::CommandLineCase& row : testing::kCommandLineCases) {
    CAPTURE(row.name);
    CHECK(SplitCommandLine(row.line) == SystemSplit(std::u16string(row.line)));
  }
}

TEST_CASE(
    "random command lines of blanks, quotes and backslashes split as the system splits them") {
  // The characters the rules care about, and two others.
  constexpr std::u16string_view kAlphabet = u" \t\"\\a\u00e9";
  // The fixed seed makes a failing run repeatable.
  std::mt19937 random(20240611);
  // Never empty: for an empty line CommandLineToArgvW gives the path of the running program.
  std::uniform_int_distribution<std::size_t> length(1, 14);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  for (int round = 0; round < 5000; ++round) {
    std::u16string line;
    const std::size_t size = length(random);
    for (std::size_t i = 0; i < size; ++i) {
      line += kAlphabet[pick(random)];
    }
    CAPTURE(Shown(line));
    REQUIRE(SplitCommandLine(line) == SystemSplit(line));
  }
}
