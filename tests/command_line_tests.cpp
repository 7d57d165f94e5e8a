/*
 * Checks that a raw Windows command line is cut into arguments and that the data file's name is
 * picked from them. Both tests walk a table of rows and capture the row's name, so that a failed
 * check tells which one broke.
 */
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "settings/command_line.h"
#include "tests/command_line_cases.h"

using namespace zapotine;

TEST_CASE("a command line splits into the program's name and its arguments") {
  for (const testing::CommandLineCase& row : testing::kCommandLineCases) {
    CAPTURE(row.name);
    CHECK(SplitCommandLine(row.line) == row.arguments);
  }
}

TEST_CASE("the data file named on the command line") {
  struct Case {
    const char* name;
    std::u16string_view line;
    // An optional holding an empty name is not equal to std::nullopt, so the row with "" fails if
    // the empty argument comes back as a name.
    std::optional<FileName> expected;
  };
  // In the last row the program receives "C:\films\\" in quotes: the two backslashes stand for
  // one, and the quote after them still closes the argument.
  const Case cases[] = {
      {"no argument", u"zapotine.exe", std::nullopt},
      {"no argument, blanks after the program", u"\"C:\\Zapotine\\zapotine.exe\"  \t",
       std::nullopt},
      {"an empty argument names nothing", u"zapotine.exe \"\"", std::nullopt},
      {"a plain name", u"zapotine.exe films.txt", u"films.txt"},
      {"quoted, with spaces, as \"Ouvrir avec\" gives it",
       u"\"C:\\Program Files\\Zapotine\\zapotine.exe\" \"D:\\Mes films\\\u00e0 voir.txt\"",
       u"D:\\Mes films\\\u00e0 voir.txt"},
      {"relative names stay as given", u"zapotine.exe ..\\listes\\films.txt",
       u"..\\listes\\films.txt"},
      {"outside Windows-1252", u"zapotine.exe \u0424\u0438\u043b\u044c\u043c\u044b\u6620\u753b.txt",
       u"\u0424\u0438\u043b\u044c\u043c\u044b\u6620\u753b.txt"},
      {"several files dropped on the icon: the first", u"zapotine.exe \"C:\\a b.txt\" C:\\c.txt",
       u"C:\\a b.txt"},
      {"a folder's trailing backslash before the closing quote is doubled",
       u"zapotine.exe \"C:\\films\\\\\"", u"C:\\films\\"},
  };
  for (const Case& row : cases) {
    CAPTURE(row.name);
    CHECK(DataFileArgument(row.line) == row.expected);
  }
}
