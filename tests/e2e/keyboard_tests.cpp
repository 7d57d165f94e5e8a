// The context menu reached with the mouse and with the keyboard.
#include <doctest/doctest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

HWND VisibleMenu(const App& app) {
  return FindTopWindow(app.pid(), L"#32768", true);
}

void CloseMenu(HWND menu) {
  PostKey(menu, VK_ESCAPE);
  CHECK(WaitFor([&] { return !IsWindowVisible(menu); }));
}

// A corner of the screen far from the program's window, which sits in the middle.
constexpr POINT kFarCorner{5, 5};

}  // namespace

TEST_SUITE("the keyboard and the mouse") {
  TEST_CASE("a right press opens the menu with its top-left corner at the cursor") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));

    const HWND menu = run.app->OpenMenu();
    REQUIRE(menu != nullptr);
    const POINT cursor = CursorPosition();
    const RECT bounds = WindowRect(menu);
    CHECK(bounds.left == cursor.x);
    CHECK(bounds.top == cursor.y);
    CloseMenu(menu);
  }

  TEST_CASE("a quick second right press opens the menu again") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));

    // The second press within the double-click time of the first, on the same spot: the system
    // makes it a double click. Closing the menu between them can take longer than that on a
    // busy machine: the presses are then tried again, and said to be too slow at last.
    const auto doubleClickTime = static_cast<std::int64_t>(GetDoubleClickTime());
    std::int64_t between = 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
      const auto firstPress = std::chrono::steady_clock::now();
      const HWND first = run.app->OpenMenu();
      REQUIRE(first != nullptr);
      CloseMenu(first);
      RightClickOn(run.app->Button());
      between = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - firstPress)
                    .count();
      const HWND second = WaitTopWindow(run.app->pid(), L"#32768");
      REQUIRE(second != nullptr);
      CloseMenu(second);
      REQUIRE(run.app->process().Running());
      if (between < doubleClickTime) {
        break;
      }
      MESSAGE("the second press came ", between,
              " ms after the first, beyond the double-click "
              "time (",
              doubleClickTime, " ms): once more");
    }
    if (between >= doubleClickTime) {
      const std::string figures = "no second press came within the double-click time (" +
                                  std::to_string(between) + " ms against " +
                                  std::to_string(doubleClickTime) + " ms at the last attempt)";
      MESSAGE("inconclusive: ", figures);
      gInconclusive.push_back("a quick second right press: " + figures);
    }
  }

  TEST_CASE("a left click never opens the menu, and asks for another title") {
    const Films kLong{
        {RepeatedTitle("Les Enfants du paradis ", 60), RepeatedTitle("Le M\xE9pris ", 60)}};
    Remembered run(kLong);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const std::size_t shown = run.app->LabelText().size();

    int clicks = 0;
    SUBCASE("one click") {
      clicks = 1;
    }
    SUBCASE("a double click") {
      clicks = 2;
    }
    for (int i = 0; i < clicks; ++i) {
      ClickOn(run.app->Button(), MouseButton::Left);
    }
    CHECK(HoldsFor([&] { return VisibleMenu(*run.app) == nullptr; }, 500ms));
    CHECK(WaitFor([&] { return run.app->Typing(shown); }));
  }

  TEST_CASE("the keyboard opens the menu under the button, its first item selected") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const std::wstring shown = run.app->LabelText();
    // The cursor away from the button: the menu must not follow it.
    MoveCursorTo(kFarCorner);
    SetForegroundWindow(run.app->MainWindow());

    SUBCASE("Shift+F10") {
      PressKeys({VK_SHIFT, VK_F10});
    }
    SUBCASE("the Menu key") {
      PressKeys({VK_APPS});
    }
    const HWND menu = WaitTopWindow(run.app->pid(), L"#32768");
    REQUIRE(menu != nullptr);
    const RECT button = WindowRect(run.app->Button());
    const RECT bounds = WindowRect(menu);
    CHECK(bounds.left == button.left);
    CHECK(bounds.top == button.bottom);
    CHECK(LabelStays(*run.app, shown));

    // The first item is selected: three Downs reach "Choisir le fichier de données", after "Vu !",
    // "Remettre" and "Ce soir" (a separator is passed over).
    PostKey(menu, VK_DOWN);
    PostKey(menu, VK_DOWN);
    PostKey(menu, VK_DOWN);
    PostKey(menu, VK_RETURN);
    const HWND dialog = run.app->WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    PostCommand(dialog, IDCANCEL);
    CHECK(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    CHECK(LabelStays(*run.app, shown));
  }
}

}  // namespace zapotine::e2e
