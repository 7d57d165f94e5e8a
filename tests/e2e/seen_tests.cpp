// "Vu !" and "Remettre" through the real window: the menu and the keys, the grey title, the files'
// bytes, and the box when the data file cannot be written.
#include <doctest/doctest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/file_delivery.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"
#include "ui/win/text.h"

namespace zapotine::e2e {

namespace {

namespace fs = std::filesystem;

// Drives the real program and checks that the label, the data file and the list of films seen
// agree after each command. Each case builds its own Started, which returns only once a title is
// fully shown. Any of the three titles may come up, so the expected bytes are looked up by the one
// on the label. The files are read only after the label or the box shows that the command was
// handled.
constexpr COLORREF kGrey = 0x808080;

// Windows-1252, the last line without a line end.
const std::string kFilms = "Alien\r\nBrazil\r\nCl\xE9o";
const std::vector<std::wstring> kEntries = {L"Alien", L"Brazil", L"Cl\u00e9o"};
// The data file after "Vu !" on each title, and what the list of films seen then holds.
const std::map<std::wstring, std::string> kWithout = {{L"Alien", "Brazil\r\nCl\xE9o"},
                                                      {L"Brazil", "Alien\r\nCl\xE9o"},
                                                      {L"Cl\u00e9o", "Alien\r\nBrazil"}};

// Lines ended by CR LF, each of them.
std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line + "\r\n";
  }
  return bytes;
}

// Binary mode keeps each CR LF as it is on disk. A file that cannot be opened reads as empty.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Member order matters: the paths are built from folder, and app, declared last, is destroyed
// before the folder and the key.
struct Started {
  CleanKey key;
  TempFolder folder;
  fs::path data = folder.Write(L"films.txt", kFilms);
  fs::path seenList = folder.path() / L"films - d\u00e9j\u00e0 vus.txt";
  std::optional<App> app;

  Started() {
    SetStoredDataFileName(data.wstring());
    app.emplace(gProgram, folder.path());
    REQUIRE(app->WaitMainWindow() != nullptr);
    REQUIRE(app->WaitRevealDone(kEntries));
    SetForegroundWindow(app->MainWindow());
  }
  // Runs before the members are destroyed: Windows refuses to delete a file that is still
  // read-only.
  ~Started() { SetFileAttributesW(data.c_str(), FILE_ATTRIBUTE_NORMAL); }
};

}  // namespace

TEST_SUITE("Vu !") {
  TEST_CASE("Vu ! greys the title and moves it to the films seen; Remettre brings it back") {
    Started run;
    App& app = *run.app;
    const std::wstring shown = app.LabelText();
    bool putBackByKeys = false;
    SUBCASE("by the menu, then Ctrl+Z") {
      REQUIRE(app.Choose(MenuCommand::MarkSeen));
      putBackByKeys = true;
    }
    SUBCASE("by Delete, then the menu") {
      PressKeys({VK_DELETE});
    }
    CHECK(WaitFor([&] {
      return app.LabelText() == shown + L" : vu !" && app.LabelPicture().Has(kGrey) &&
             !app.LabelPicture().Has(kNavy);
    }));
    CHECK(Bytes(run.data) == kWithout.at(shown));
    CHECK(Bytes(run.seenList) == "\xEF\xBB\xBF" + Utf8FromWide(shown) + "\r\n");
    // No new title starts by itself.
    CHECK(LabelStays(app, shown + L" : vu !"));

    if (putBackByKeys) {
      SetForegroundWindow(app.MainWindow());
      PressKeys({VK_CONTROL, 'Z'});
    } else {
      REQUIRE(app.Choose(MenuCommand::PutBack));
    }
    CHECK(WaitFor([&] { return app.LabelText() == shown && app.LabelPicture().Has(kNavy); }));
    CHECK(Bytes(run.data) == kFilms);
    CHECK(Bytes(run.seenList) == "\xEF\xBB\xBF");
    CHECK_FALSE(app.ShowsProgramError());
  }

  TEST_CASE("Remettre after another program changed the file: Vu ! takes the title on screen") {
    Started run;
    App& app = *run.app;
    const std::wstring seen = app.LabelText();
    REQUIRE(app.Choose(MenuCommand::MarkSeen));
    REQUIRE(WaitFor([&] { return app.LabelText() == seen + L" : vu !"; }));
    // Another program adds a film, the others kept, as a sync client delivers a change.
    std::vector<std::string> lines;
    std::vector<std::wstring> entries;
    for (const std::wstring& entry : kEntries) {
      if (entry != seen) {
        lines.push_back(win::Cp1252FromWide(entry));
        entries.push_back(entry);
      }
    }
    // Not plain ASCII, whichever title went: the file stays one of Windows-1252, and the title put
    // back is written in it.
    lines.emplace_back("D\xE9licatessen");
    entries.emplace_back(L"D\u00e9licatessen");
    REQUIRE(SaveAsAnotherProgram(run.data, CrLfLines(lines)));
    // Read again by itself (the program waits for a moment of quiet), the change shows nothing.
    CHECK(LabelStays(app, seen + L" : vu !", 1000ms));

    PostClick(app.Button());
    REQUIRE(
        WaitFor([&] { return app.LabelText() != seen + L" : vu !" && app.RevealDone(entries); }));
    const std::wstring other = app.LabelText();
    SetForegroundWindow(app.MainWindow());
    PressKeys({VK_CONTROL, 'Z'});
    // The file changed since "Vu !": the title goes back at its end.
    lines.push_back(win::Cp1252FromWide(seen));
    CHECK(WaitFor([&] { return Bytes(run.data) == CrLfLines(lines); }));
    CHECK(Bytes(run.seenList) == "\xEF\xBB\xBF");
    CHECK(LabelStays(app, other));

    PressKeys({VK_DELETE});
    CHECK(WaitFor(
        [&] { return app.LabelText() == other + L" : vu !" && app.LabelPicture().Has(kGrey); }));
    lines.erase(std::find(lines.begin(), lines.end(), win::Cp1252FromWide(other)));
    CHECK(Bytes(run.data) == CrLfLines(lines));
    CHECK(Bytes(run.seenList) == "\xEF\xBB\xBF" + Utf8FromWide(other) + "\r\n");
    CHECK_FALSE(app.ShowsProgramError());
  }

  TEST_CASE("a read-only data file: the box says why, and both files stay as they were") {
    Started run;
    App& app = *run.app;
    const std::wstring shown = app.LabelText();
    REQUIRE(SetFileAttributesW(run.data.c_str(), FILE_ATTRIBUTE_READONLY));
    REQUIRE(app.Choose(MenuCommand::MarkSeen));
    const HWND box = app.WaitErrorBox();
    REQUIRE(box != nullptr);
    const std::wstring text = BoxText(box);
    CHECK(text.find(L"films.txt") != std::wstring::npos);
    CHECK(text.ends_with(L"Le fichier n'a pas \u00e9t\u00e9 modifi\u00e9."));
    PostCommand(box, IDOK);
    CHECK(WaitFor([&] { return !IsWindow(box); }));
    CHECK(Bytes(run.data) == kFilms);
    CHECK_FALSE(fs::exists(run.seenList));
    CHECK(app.LabelText() == shown);
  }

  TEST_CASE("a data file another program has open to write: the box says so, nothing changes") {
    Started run;
    App& app = *run.app;
    const std::wstring shown = app.LabelText();
    // As an editor keeps a file it has open, sharing it with everyone.
    const HANDLE editor = CreateFileW(run.data.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(editor != INVALID_HANDLE_VALUE);
    REQUIRE(app.Choose(MenuCommand::MarkSeen));
    const HWND box = app.WaitErrorBox();
    REQUIRE(box != nullptr);
    const std::wstring text = BoxText(box);
    CHECK(text.find(L"films.txt") != std::wstring::npos);
    CHECK(text.find(L"ouvert dans un autre programme") != std::wstring::npos);
    CHECK(text.ends_with(L"Le fichier n'a pas \u00e9t\u00e9 modifi\u00e9."));
    PostCommand(box, IDOK);
    CHECK(WaitFor([&] { return !IsWindow(box); }));
    CloseHandle(editor);
    CHECK(Bytes(run.data) == kFilms);
    CHECK_FALSE(fs::exists(run.seenList));
    CHECK(app.LabelText() == shown);
  }
}

}  // namespace zapotine::e2e
