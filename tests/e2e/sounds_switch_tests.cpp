// "Sons" in the context menu: its check mark as the registry says at start, and as the user
// switches it.
#include <doctest/doctest.h>

#include <optional>
#include <string>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

constexpr COLORREF kMenuText = 0x000000;

// The program started with a data file it remembers and the sounds' switch as given (none: no
// value).
struct WithSwitch : CleanKey {
  TempFolder folder;
  std::optional<App> app;

  explicit WithSwitch(const std::optional<RegistryValue>& soundsSwitch) {
    const std::filesystem::path data = folder.Write(L"films.txt", kFrenchFilms.Bytes());
    SetStoredDataFileName(data.wstring());
    if (soundsSwitch) {
      SetStoredSoundsSwitch(soundsSwitch->type, soundsSwitch->bytes.data(),
                            static_cast<DWORD>(soundsSwitch->bytes.size()));
    }
    app.emplace(gProgram, folder.path());
    REQUIRE(app->WaitRevealDone(kFrenchFilms.Wide()));
  }
};

RegistryValue Number(DWORD number) {
  const auto* first = reinterpret_cast<const BYTE*>(&number);
  return {REG_DWORD, {first, first + sizeof number}};
}

// How far from the menu's left edge its first text-coloured pixel lies, as the menu shows on
// screen. Every item's text starts at the same place; a check mark lies before it.
int InkStart(const App& app) {
  const HWND menu = app.OpenMenu();
  REQUIRE(menu != nullptr);
  // Drawn by now: the menu is shown once it is painted.
  Sleep(200);
  const Picture picture = Picture::OfWindow(menu);
  PostKey(menu, VK_ESCAPE);
  CHECK(WaitFor([&] { return !IsWindowVisible(menu); }));
  const RECT ink = picture.Bounds(kMenuText);
  REQUIRE(ink.right > ink.left);
  return ink.left;
}

std::optional<DWORD> StoredSwitch() {
  const std::optional<RegistryValue> value = ReadStoredSoundsSwitch();
  if (!value || value->type != REG_DWORD || value->bytes.size() != sizeof(DWORD)) {
    return std::nullopt;
  }
  return *reinterpret_cast<const DWORD*>(value->bytes.data());
}

}  // namespace

TEST_SUITE("the sounds' switch") {
  TEST_CASE("\"Sons\" is checked as the registry says at start, and follows the user's choice") {
    int checked = 0;
    int unchecked = 0;
    {
      WithSwitch on(Number(1));
      checked = InkStart(*on.app);
    }
    {
      WithSwitch off(Number(0));
      unchecked = InkStart(*off.app);
      // Chosen, "Sons" turns the sounds on, stores 1, and shows its mark.
      REQUIRE(off.app->Choose(MenuCommand::Sounds));
      CHECK(WaitFor([] { return StoredSwitch() == 1u; }));
      CHECK(InkStart(*off.app) == checked);
      REQUIRE(off.app->Choose(MenuCommand::Sounds));
      CHECK(WaitFor([] { return StoredSwitch() == 0u; }));
      CHECK(InkStart(*off.app) == unchecked);
      CHECK_FALSE(off.app->ShowsProgramError());
    }
    // A mark lies before the texts.
    CHECK(checked < unchecked);

    struct Case {
      const char* name;
      std::optional<RegistryValue> stored;
      bool on;
    };
    const std::wstring zeroText = L"0";
    const auto* zeroBytes = reinterpret_cast<const BYTE*>(zeroText.c_str());
    const Case cases[] = {
        {"no value", std::nullopt, true},
        {"2", Number(2), true},
        {"the text 0", RegistryValue{REG_SZ, {zeroBytes, zeroBytes + 2}}, true},
    };
    for (const Case& c : cases) {
      CAPTURE(c.name);
      WithSwitch run(c.stored);
      CHECK(InkStart(*run.app) == (c.on ? checked : unchecked));
    }
  }
}

}  // namespace zapotine::e2e
