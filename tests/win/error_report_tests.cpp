/*
 * Checks the words an error box shows for an exception. ErrorBoxText sorts exceptions by type:
 * InOutError and Failure carry a message meant for the user, which is shown with a full stop,
 * while memory errors and the library's other exceptions get a fixed French sentence in place of
 * their own text. Some cases pass exceptions made by hand, others make the library or Windows fail
 * for real, so that the types truly thrown are covered too.
 */
#include <doctest/doctest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "titles/data_file.h"
#include "titles/failure.h"
#include "ui/error_report.h"
#include "ui/win/window.h"

using namespace zapotine;

TEST_CASE("error messages end with a full stop") {
  struct Case {
    const char* message;
    const char* shown;
  };
  // Only the last character counts: an ellipsis already ends in a full stop, a question mark does
  // not and gets one, and an empty message stays empty.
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
  // The film clapper U+1F3AC is four bytes in UTF-8 and two wchar_t on Windows (D83C DFAC); the
  // full stop must follow the whole pair.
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
    CHECK(ErrorBoxText(Failure(row.message)) == row.shown);
  }
}

TEST_CASE("running out of memory outside the reader says what the reader says") {
  CHECK(ErrorBoxText(std::bad_alloc()) ==
        L"Mémoire insuffisante pour lire tout le fichier de données.");
  // bad_array_new_length derives from bad_alloc and must not fall through to the sentence for
  // internal faults.
  CHECK(ErrorBoxText(std::bad_array_new_length()) == ErrorBoxText(std::bad_alloc()));
}

TEST_CASE("a fault of the program speaks French, not the library's English") {
  const std::wstring shown = L"Erreur interne du programme.";
  CHECK(ErrorBoxText(std::out_of_range("basic_string::substr: __pos > this->size()")) == shown);
  CHECK(ErrorBoxText(std::length_error("vector::_M_realloc_insert")) == shown);
  // Unlike the two above, bad_optional_access is not a logic_error, so a test for that type alone
  // would miss it.
  CHECK(ErrorBoxText(std::bad_optional_access()) == shown);
}

// The library's own checks throw through the program's definitions (ui/library_throws.cpp).
TEST_CASE("a limit the library's containers find broken is a fault of the program") {
  const std::wstring shown = L"Erreur interne du programme.";
  struct Case {
    const char* name;
    void (*broken)();
  };
  // Each position is the first one refused: substr(3) on "abc" would still give an empty string,
  // and only 4 throws.
  const Case cases[] = {
      {"a vector past its largest size",
       [] { std::vector<int>().reserve(std::vector<int>().max_size() + 1); }},
      {"a string past its largest size",
       [] { std::string().reserve(std::string().max_size() + 1); }},
      {"a position past a string's end", [] { static_cast<void>(std::string("abc").substr(4)); }},
      {"a position past a vector's end", [] { static_cast<void>(std::vector<int>(2).at(2)); }},
      {"a wide string's position past its end",
       [] { static_cast<void>(std::wstring(L"abc").at(3)); }},
  };
  for (const Case& row : cases) {
    const std::string name = row.name;
    CAPTURE(name);
    try {
      row.broken();
      // What FAIL throws is no std::exception, so the handler below does not swallow it.
      FAIL("nothing thrown");
    } catch (const std::exception& error) {
      CHECK(ErrorBoxText(error) == shown);
    }
  }
}

TEST_CASE("an allocation too big to count still says memory ran out") {
  try {
    // SIZE_MAX / 4 elements of 8 bytes make about twice SIZE_MAX bytes: the size itself overflows,
    // so the request is refused before any memory is asked for.
    static_cast<void>(std::allocator<std::uint64_t>().allocate(SIZE_MAX / 4));
    FAIL("nothing thrown");
  } catch (const std::exception& error) {
    CHECK(ErrorBoxText(error) == ErrorBoxText(std::bad_alloc()));
  }
}

namespace {

// A window whose owner does not exist: Windows refuses to make it.
class Orphan final : public win::Window {
 public:
  // The constructor throws when the window is refused, so no Orphan ever comes to exist.
  Orphan() {
    const auto noSuchOwner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFFFFF0));
    CreateWindowOf({L"ZapotineOrphan", nullptr, nullptr}, L"", WS_OVERLAPPED, 0, {0, 0, 10, 10},
                   noSuchOwner);
  }

 private:
  void Layout(UINT) override {}
};

}  // namespace

TEST_CASE("a window that cannot be made is reported in French") {
  CHECK_THROWS_WITH_AS(Orphan(), "Impossible de créer la fenêtre", Failure);
  // No window class of this name is registered, so Windows refuses the control; its message
  // differs from the one for a whole window.
  CHECK_THROWS_WITH_AS(win::CreateControl(L"ZapotineNoSuchClass", L"", 0, nullptr, -1),
                       "Impossible de créer un contrôle de la fenêtre", Failure);
}
