#include <doctest/doctest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "titles/data_file.h"
#include "ui/error_report.h"

using namespace zapotine;

TEST_CASE("error messages end with a full stop") {
  struct Case {
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"Erreur d'E/S 21", "Erreur d'E/S 21."},
      {"Le périphérique n'est pas prêt.", "Le périphérique n'est pas prêt."},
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

TEST_CASE("an error box shows the message's UTF-8 text whatever the system's code pages") {
  struct Case {
    const char* name;
    std::string message;
    std::wstring shown;
  };
  const Case cases[] = {
      {"plain ASCII", "Erreur d'E/S 21", L"Erreur d'E/S 21."},
      {"French", "Le périphérique n'est pas prêt.", L"Le périphérique n'est pas prêt."},
      {"Cyrillic, from a Russian system",
       "\u041f\u0440\u043e\u0446\u0435\u0441\u0441 \u043d\u0435 \u043c\u043e\u0436\u0435\u0442",
       L"\u041f\u0440\u043e\u0446\u0435\u0441\u0441 \u043d\u0435 \u043c\u043e\u0436\u0435\u0442."},
      {"Chinese, and a character beyond 16 bits",
       "\u7cfb\u7edf\u627e\u4e0d\u5230\u6307\u5b9a\u7684\u6587\u4ef6\U0001F3AC",
       L"\u7cfb\u7edf\u627e\u4e0d\u5230\u6307\u5b9a\u7684\u6587\u4ef6\U0001F3AC."},
  };
  for (const Case& row : cases) {
    CAPTURE(row.name);
    CHECK(ErrorBoxText(InOutError(row.message)) == row.shown);
    CHECK(ErrorBoxText(std::runtime_error(row.message)) == row.shown);
  }
}

TEST_CASE("running out of memory outside the reader says what the reader says") {
  CHECK(ErrorBoxText(std::bad_alloc()) ==
        L"M\u00e9moire insuffisante pour lire tout le fichier de donn\u00e9es.");
  CHECK(ErrorBoxText(std::bad_array_new_length()) == ErrorBoxText(std::bad_alloc()));
}
