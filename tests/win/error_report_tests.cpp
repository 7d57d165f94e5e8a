#include <doctest/doctest.h>

#include "ui/error_report.h"

using namespace zapotine;

TEST_CASE("error messages end with a full stop") {
  struct Case {
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"Erreur d'E/S 21", "Erreur d'E/S 21."},
      {"Le p\xE9riph\xE9rique n'est pas pr\xEAt.", "Le p\xE9riph\xE9rique n'est pas pr\xEAt."},
      {"Trop de lignes...", "Trop de lignes..."},
      {"Vraiment ?", "Vraiment ?."},
      {"", ""},
  };
  for (const Case& c : cases) {
    CHECK(WithFullStop(c.message) == c.shown);
  }
}

TEST_CASE("error boxes are captioned with the program's name") {
  // The test program's own file name, without its extension.
  CHECK(ProgramTitle() == L"win_tests");
}
