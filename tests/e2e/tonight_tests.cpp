// "Ce soir" through the real window: the submenu by mouse and by keyboard, each kind of choice,
// the caption, the box when nothing fits, the items a plain list greys, and the whole list again.
#include <doctest/doctest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

const std::wstring kCaption = L"Qu'est-ce qu'on regarde ???";

const std::string kExport =
    "Const,Your Rating,Date Rated,Title,Original Title,URL,Title Type,IMDb Rating,Runtime "
    "(mins),Year,Genres,Num Votes,Release Date,Directors\r\n"
    "t1,8,d,Court,,u,Movie,7,85,1972,\"Comedy, Drama\",1,,R\r\n"
    "t2,8,d,Moyen,,u,Movie,7,100,1975,Drama,1,,R\r\n"
    "t3,8,d,Long,,u,Movie,7,140,1959,War,1,,R\r\n"
    "t4,8,d,Serie,,u,TV Series,7,45,1971,Comedy,1,,R\r\n"
    "t5,8,d,Doc,,u,Movie,7,95,2021,Documentary,1,,R\r\n";
const std::vector<std::wstring> kTitles = {L"Court (1972)", L"Moyen (1975)", L"Long (1959)",
                                           L"Serie (1971)", L"Doc (2021)"};

// The submenu's items for kExport, separators left out, in order: what Down presses count.
enum Item : int {
  kWholeList,
  kEveryDuration,
  k90,
  k120,
  k150,
  kEveryEra,
  k1950s,
  k1970s,
  k2020s,
  kFilmsOnly,
  kComedy,
  kDocumentary,
  kDrama,
  kWar,
};

// How many Down presses reach "Ce soir" in the menu: it follows Vu ! and Remettre.
constexpr int kTonightPresses = 3;

std::vector<HWND> Menus(const App& app) {
  return TopWindows(app.pid(), L"#32768", true);
}

bool MenusClosed(const App& app) {
  return WaitFor([&] { return Menus(app).empty(); });
}

// Opens the menu with the mouse and goes down the submenu with the keyboard to `item`.
void ChooseByKeys(const App& app, int item) {
  const HWND menu = app.OpenMenu();
  REQUIRE(menu != nullptr);
  for (int i = 0; i < kTonightPresses; ++i) {
    PostKey(menu, VK_DOWN);
  }
  PostKey(menu, VK_RIGHT);
  REQUIRE(WaitFor([&] { return Menus(app).size() == 2; }));
  for (int i = 0; i < item; ++i) {
    PostKey(menu, VK_DOWN);
  }
  PostKey(menu, VK_RETURN);
}

std::wstring Caption(const App& app) {
  return TextOf(app.MainWindow());
}

bool CaptionIs(const App& app, const std::wstring& choice) {
  return WaitFor([&] {
    return Caption(app) == (choice.empty() ? kCaption : kCaption + L" \u2014 " + choice);
  });
}

// After each "Un autre...", the title is one of `kept`.
void DrawsStayWithin(App& app, const std::vector<std::wstring>& kept) {
  for (int i = 0; i < 2 * static_cast<int>(kept.size()) + 1; ++i) {
    PostClick(app.Button());
    REQUIRE(app.WaitRevealDone(kTitles));
    CHECK(std::find(kept.begin(), kept.end(), app.LabelText()) != kept.end());
  }
}

struct Started : CleanKey {
  TempFolder folder;
  std::optional<App> app;

  explicit Started(const std::string& bytes, const std::vector<std::wstring>& entries) {
    const auto data = folder.Write(L"liste.csv", bytes);
    SetStoredDataFileName(data.wstring());
    app.emplace(gProgram, folder.path());
    REQUIRE(app->WaitMainWindow() != nullptr);
    REQUIRE(app->WaitRevealDone(entries));
    SetForegroundWindow(app->MainWindow());
  }
};

}  // namespace

TEST_SUITE("Ce soir") {
  TEST_CASE(
      "each choice keeps its films and shows in the caption; nothing fitting changes nothing") {
    Started run(kExport, kTitles);
    App& app = *run.app;
    CHECK(Caption(app) == kCaption);

    ChooseByKeys(app, k90);
    CHECK(CaptionIs(app, L"1 h 30 ou moins : 2 films"));
    DrawsStayWithin(app, {L"Court (1972)", L"Serie (1971)"});

    ChooseByKeys(app, k150);
    CHECK(CaptionIs(app, L"2 h 30 ou moins : 5 films"));

    ChooseByKeys(app, k1970s);
    CHECK(CaptionIs(app, L"2 h 30 ou moins, ann\u00e9es 1970 : 3 films"));
    DrawsStayWithin(app, {L"Court (1972)", L"Moyen (1975)", L"Serie (1971)"});

    ChooseByKeys(app, kFilmsOnly);
    CHECK(CaptionIs(app, L"2 h 30 ou moins, ann\u00e9es 1970, films seulement : 2 films"));

    ChooseByKeys(app, kComedy);
    CHECK(CaptionIs(app,
                    L"2 h 30 ou moins, ann\u00e9es 1970, films seulement, Com\u00e9die : 1 film"));
    DrawsStayWithin(app, {L"Court (1972)"});

    ChooseByKeys(app, kDrama);
    CHECK(CaptionIs(app,
                    L"2 h 30 ou moins, ann\u00e9es 1970, films seulement, Com\u00e9die ou "
                    L"Drame : 2 films"));

    // The 1950s keep no film of these: a box says so, and the choice stays.
    const std::wstring before = Caption(app);
    ChooseByKeys(app, k1950s);
    const HWND box = WaitTopWindow(app.pid(), L"#32770", L"Ce soir");
    REQUIRE(box != nullptr);
    CHECK(TextOf(box) == L"Ce soir");
    CHECK(BoxText(box) == L"Aucun film de la liste ne r\u00e9pond \u00e0 ce choix.");
    PostCommand(box, IDOK);
    CHECK(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    CHECK(Caption(app) == before);
    DrawsStayWithin(app, {L"Court (1972)", L"Moyen (1975)"});

    // By the access letters: "o" opens the submenu, "f" unticks films only.
    const HWND menu = app.OpenMenu();
    REQUIRE(menu != nullptr);
    PostMessageW(menu, WM_CHAR, L'o', 0);
    REQUIRE(WaitFor([&] { return Menus(app).size() == 2; }));
    PostMessageW(menu, WM_CHAR, L'f', 0);
    CHECK(MenusClosed(app));
    CHECK(CaptionIs(app, L"2 h 30 ou moins, ann\u00e9es 1970, Com\u00e9die ou Drame : 3 films"));
    CHECK_FALSE(app.ShowsProgramError());
  }

  TEST_CASE("the submenu by mouse: Toute la liste gives back the program's caption") {
    Started run(kExport, kTitles);
    App& app = *run.app;
    ChooseByKeys(app, kWar);
    CHECK(CaptionIs(app, L"Guerre : 1 film"));
    REQUIRE(app.WaitRevealDone({L"Long (1959)"}));

    const HWND menu = app.OpenMenu();
    REQUIRE(menu != nullptr);
    // Down the menu's left side until the item that opens a submenu is under the cursor.
    const RECT frame = WindowRect(menu);
    const int x = frame.left + 30;
    int y = frame.top + 2;
    for (; y < frame.bottom && Menus(app).size() < 2; y += 3) {
      MoveCursorTo({x, y});
      HoldsFor([&] { return Menus(app).size() < 2; }, 40ms);
    }
    REQUIRE(WaitFor([&] { return Menus(app).size() == 2; }));
    PressAt({x, y}, MouseButton::Left);
    HWND submenu = nullptr;
    for (const HWND candidate : Menus(app)) {
      submenu = candidate != menu ? candidate : submenu;
    }
    REQUIRE(submenu != nullptr);
    // "Toute la liste" is its first item.
    const RECT items = WindowRect(submenu);
    PressAt({items.left + 30, items.top + 10}, MouseButton::Left);
    CHECK(MenusClosed(app));
    CHECK(CaptionIs(app, L""));
    CHECK(Caption(app) == kCaption);
    DrawsStayWithin(app, kTitles);
  }

  TEST_CASE("a plain list without years: the greyed items choose nothing") {
    const std::string list = "Alien\r\nBrazil\r\nRan\r\n";
    Started run(list, {L"Alien", L"Brazil", L"Ran"});
    App& app = *run.app;
    // "1 h 30 ou moins" and "Aucune année dans ce fichier".
    for (const int item : {2, 6}) {
      CAPTURE(item);
      const std::wstring shown = app.LabelText();
      ChooseByKeys(app, item);
      // Whether a greyed item closes the menu is the system's affair: closed or escaped, nothing
      // was chosen, no title starts and no box comes.
      HoldsFor([&] { return Menus(app).size() == 2; }, 300ms);
      for (const HWND open : Menus(app)) {
        PostKey(open, VK_ESCAPE);
      }
      CHECK(MenusClosed(app));
      CHECK(LabelStays(app, shown));
      CHECK(Caption(app) == kCaption);
      CHECK(FindTopWindow(app.pid(), L"#32770", true) == nullptr);
    }
    CHECK_FALSE(app.ShowsProgramError());
  }
}

}  // namespace zapotine::e2e
