// "À deux" through the real window: the dialog, the caption, the draws within the films both
// lists have (and within Ce soir's choice), the box when none, the checked item that ends it,
// "Vu !" and "Recharger" while in use, and a second file that cannot be read.
#include <doctest/doctest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

namespace fs = std::filesystem;

const std::wstring kCaption = L"Qu'est-ce qu'on regarde ???";

const std::string kData =
    "Alien (1979)\r\nBrazil (1985)\r\nRan (1985)\r\nPlaytime (1967)\r\nStalker (1979)\r\n";
const std::vector<std::wstring> kTitles = {L"Alien (1979)", L"Brazil (1985)", L"Ran (1985)",
                                           L"Playtime (1967)", L"Stalker (1979)"};
// Alien and Playtime are in both: the names as another site writes them, a year one apart.
const std::string kWatchlist =
    "Date,Name,Year,Letterboxd URI\r\nd,ALIEN,1979,u\r\nd,Play Time,1968,u\r\n"
    "d,Le M\xC3\xA9pris,1963,u\r\nd,Ran,1955,u\r\n";
const std::vector<std::wstring> kInCommon = {L"Alien (1979)", L"Playtime (1967)"};

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::wstring Caption(const App& app) {
  return TextOf(app.MainWindow());
}

bool CaptionIs(const App& app, const std::wstring& words) {
  return WaitFor(
      [&] { return Caption(app) == (words.empty() ? kCaption : kCaption + L" \u2014 " + words); });
}

bool NoDialog(const App& app) {
  return HoldsFor([&] { return FindTopWindow(app.pid(), L"#32770", true) == nullptr; }, 300ms);
}

// After each "Un autre...", the title is one of `kept`, and every one of them comes.
void DrawsStayWithin(App& app, const std::vector<std::wstring>& kept) {
  std::vector<std::wstring> seen;
  for (int i = 0; i < 2 * static_cast<int>(kept.size()) + 1; ++i) {
    PostClick(app.Button());
    REQUIRE(app.WaitRevealDone(kTitles));
    CHECK(std::find(kept.begin(), kept.end(), app.LabelText()) != kept.end());
    seen.push_back(app.LabelText());
  }
  for (const std::wstring& title : kept) {
    CHECK(std::find(seen.begin(), seen.end(), title) != seen.end());
  }
}

// Whether the menu's "À deux" item shows its check mark, as a person sees it: the menu's left
// margin, where marks are drawn, holds a dark mark in its upper half, where no other item of the
// menu has one ("Sons" lies further down).
bool TogetherChecked(const App& app) {
  const HWND menu = app.OpenMenu();
  REQUIRE(menu != nullptr);
  const RECT frame = WindowRect(menu);
  constexpr COLORREF kText = 0x000000;
  // Once its texts are drawn.
  REQUIRE(WaitFor([&] { return Picture::OfWindow(menu).Has(kText); }));
  const RECT margin{frame.left + 3, frame.top + 3, frame.left + 14,
                    frame.top + (frame.bottom - frame.top) / 2};
  const bool marked = Picture::OfScreen(margin).Has(kText);
  PostKey(menu, VK_ESCAPE);
  REQUIRE(WaitFor([&] { return !IsWindowVisible(menu); }));
  return marked;
}

// Chooses "À deux" and confirms `second` in its dialog.
void ChooseSecond(const App& app, const fs::path& second) {
  REQUIRE(app.Choose(MenuCommand::Together));
  const HWND dialog = app.WaitOpenDialog();
  REQUIRE(dialog != nullptr);
  CHECK(TextOf(dialog) == L"Films en commun avec...");
  OpenInDialog(dialog, second);
  REQUIRE(WaitFor([&] { return !IsWindow(dialog); }));
}

// "Ce soir", its submenu by keys, down to its item `item` (separators left out).
void ChooseTonightItem(const App& app, int item) {
  const HWND menu = app.OpenMenu();
  REQUIRE(menu != nullptr);
  for (int i = 0; i < 3; ++i) {
    PostKey(menu, VK_DOWN);
  }
  PostKey(menu, VK_RIGHT);
  REQUIRE(WaitFor([&] { return TopWindows(app.pid(), L"#32768", true).size() == 2; }));
  for (int i = 0; i < item; ++i) {
    PostKey(menu, VK_DOWN);
  }
  PostKey(menu, VK_RETURN);
  REQUIRE(WaitFor([&] { return TopWindows(app.pid(), L"#32768", true).empty(); }));
}
// The plain list's Ce soir items: Toute la liste, four durations, every era, then its decades.
constexpr int kThe1970s = 7;

struct Started : CleanKey {
  TempFolder folder;
  fs::path data = folder.Write(L"liste.txt", kData);
  fs::path second = folder.Write(L"watchlist.csv", kWatchlist);
  std::optional<App> app;

  Started() {
    SetStoredDataFileName(data.wstring());
    app.emplace(gProgram, folder.path());
    REQUIRE(app->WaitMainWindow() != nullptr);
    REQUIRE(app->WaitRevealDone(kTitles));
    SetForegroundWindow(app->MainWindow());
  }
};

}  // namespace

TEST_SUITE("À deux") {
  TEST_CASE("the films in common: the caption, the draws, Ce soir within them, the item ends it") {
    Started run;
    App& app = *run.app;
    CHECK_FALSE(TogetherChecked(app));
    ChooseSecond(app, run.second);
    CHECK(CaptionIs(app, L"\u00e0 deux avec \u00ab watchlist.csv \u00bb : 2 films"));
    CHECK(TogetherChecked(app));
    DrawsStayWithin(app, kInCommon);

    ChooseTonightItem(app, kThe1970s);
    CHECK(
        CaptionIs(app, L"\u00e0 deux avec \u00ab watchlist.csv \u00bb, ann\u00e9es 1970 : 1 film"));
    DrawsStayWithin(app, {L"Alien (1979)"});

    // Chosen again, it ends at once, with no dialog: Ce soir's choice stays.
    REQUIRE(app.Choose(MenuCommand::Together));
    CHECK(CaptionIs(app, L"ann\u00e9es 1970 : 2 films"));
    CHECK(NoDialog(app));
    CHECK_FALSE(TogetherChecked(app));
    DrawsStayWithin(app, {L"Alien (1979)", L"Stalker (1979)"});
    CHECK(Bytes(run.second) == kWatchlist);
    CHECK_FALSE(app.ShowsProgramError());
  }

  TEST_CASE("no film in common: the box names both files, and nothing changes") {
    Started run;
    App& app = *run.app;
    const fs::path other = run.folder.Write(L"autre.txt", "Solaris (1972)\r\nRan (1955)\r\n");
    const std::wstring shown = app.LabelText();
    ChooseSecond(app, other);
    const HWND box = WaitTopWindow(app.pid(), L"#32770", L"\u00c0 deux");
    REQUIRE(box != nullptr);
    CHECK(TextOf(box) == L"\u00c0 deux");
    CHECK(BoxText(box) ==
          L"Aucun film de \u00ab liste.txt \u00bb n'est aussi dans \u00ab autre.txt \u00bb.");
    PostCommand(box, IDOK);
    CHECK(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    CHECK(LabelStays(app, shown));
    CHECK(Caption(app) == kCaption);
    CHECK_FALSE(TogetherChecked(app));
    DrawsStayWithin(app, kTitles);
  }

  TEST_CASE("a second file that cannot be read: the data file's error box once, nothing changes") {
    Started run;
    App& app = *run.app;
    const std::wstring shown = app.LabelText();
    ChooseSecond(app, run.folder.path() / L"absent.csv");
    const HWND box = app.WaitErrorBox();
    REQUIRE(box != nullptr);
    CHECK(BoxText(box) ==
          L"Fichier de donn\u00e9es introuvable...\rFaut reconfigurer tout \u00e7a, s'pas ?");
    PostCommand(box, IDOK);
    CHECK(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    // No retry: no dialog again, no other box.
    CHECK(NoDialog(app));
    CHECK(LabelStays(app, shown));
    CHECK(Caption(app) == kCaption);
    CheckStored(run.data.wstring());
    CHECK_FALSE(TogetherChecked(app));
  }

  TEST_CASE("Vu ! takes the film from the data file only; Recharger reads the second one again") {
    Started run;
    App& app = *run.app;
    ChooseSecond(app, run.second);
    CHECK(CaptionIs(app, L"\u00e0 deux avec \u00ab watchlist.csv \u00bb : 2 films"));
    REQUIRE(app.WaitRevealDone(kInCommon));
    const std::wstring seen = app.LabelText();
    REQUIRE(app.Choose(MenuCommand::MarkSeen));
    CHECK(WaitFor([&] { return app.LabelText() == seen + L" : vu !"; }));
    CHECK(CaptionIs(app, L"\u00e0 deux avec \u00ab watchlist.csv \u00bb : 1 film"));
    std::string without = kData;
    const std::string line = seen == kInCommon[0] ? "Alien (1979)\r\n" : "Playtime (1967)\r\n";
    without.erase(without.find(line), line.size());
    CHECK(Bytes(run.data) == without);
    CHECK(Bytes(run.second) == kWatchlist);
    const std::wstring other = seen == kInCommon[0] ? kInCommon[1] : kInCommon[0];
    DrawsStayWithin(app, {other});

    // Stalker joins the second file; Recharger reads both files again.
    const std::string more = kWatchlist + "d,Stalker,1979,u\r\n";
    run.folder.Write(L"watchlist.csv", more);
    REQUIRE(app.Choose(MenuCommand::Reload));
    CHECK(CaptionIs(app, L"\u00e0 deux avec \u00ab watchlist.csv \u00bb : 2 films"));
    DrawsStayWithin(app, {other, L"Stalker (1979)"});
    CHECK(Bytes(run.second) == more);

    // Another data file ends it.
    const fs::path next = run.folder.Write(L"suite.txt", "Alien (1979)\r\nSolaris (1972)\r\n");
    REQUIRE(app.Choose(MenuCommand::Choose));
    const HWND dialog = app.WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    OpenInDialog(dialog, next);
    CHECK(CaptionIs(app, L""));
    CHECK_FALSE(TogetherChecked(app));
    CHECK_FALSE(app.ShowsProgramError());
  }
}

}  // namespace zapotine::e2e
