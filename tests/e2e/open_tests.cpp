// Data files opened the ways Windows offers: dropped on the window, named on the command line,
// chosen again after a failure; and what a load does when a read fails or the program closes.
#include <doctest/doctest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/file_delivery.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace {

namespace fs = std::filesystem;

const Films kHulot{{"Les Vacances de M. Hulot"}};
const Films kPlaytime{{"Playtime"}};

// A name with spaces and letters of no Windows code page of western Europe.
const std::wstring kForeignName = L"\u0424\u0438\u043b\u044c\u043c\u044b \u6620\u753b.txt";

std::wstring Quoted(const fs::path& path) {
  return L"\"" + path.wstring() + L"\"";
}

// What the program shows for a system error: the system's words, ending with a full stop.
std::wstring ShownSystemMessage(DWORD error) {
  wchar_t buffer[512] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, buffer, 512, nullptr);
  std::wstring message(buffer, length);
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return message.ends_with(L'.') ? message : message + L'.';
}

}  // namespace

TEST_SUITE("opening a data file the Windows way") {
  TEST_CASE("a file dropped on the window is loaded, typed and remembered") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const fs::path dropped = run.folder.Write(kForeignName, kHulot.Bytes());
    const fs::path other = run.folder.Write(L"autre.txt", kPlaytime.Bytes());

    std::vector<std::wstring> files;
    SUBCASE("one file") {
      files = {dropped.wstring()};
    }
    SUBCASE("several files: the first") {
      files = {dropped.wstring(), other.wstring()};
    }
    REQUIRE(DropFiles(run.app->process(), run.app->MainWindow(), files));
    CHECK(run.app->WaitRevealDone(kHulot.Wide()));
    CheckStored(dropped.wstring());
    CHECK_FALSE(run.app->ShowsProgramError());
  }

  TEST_CASE("a dropped folder goes through the error box and the file dialog") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const fs::path folder = run.folder.MakeFolder(L"un dossier.txt");
    const fs::path chosen = run.folder.Write(L"choisi.txt", kHulot.Bytes());

    REQUIRE(DropFiles(run.app->process(), run.app->MainWindow(), {folder.wstring()}));
    const HWND box = run.app->WaitErrorBox();
    REQUIRE(box != nullptr);
    PostCommand(box, IDOK);
    const HWND dialog = run.app->WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    OpenInDialog(dialog, chosen);
    CHECK(run.app->WaitRevealDone(kHulot.Wide()));
    CheckStored(chosen.wstring());
  }

  TEST_CASE("a drop while the About box is up is left alone") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const std::wstring shown = run.app->LabelText();
    const fs::path dropped = run.folder.Write(L"d\u00e9pos\u00e9.txt", kHulot.Bytes());
    REQUIRE(run.app->Choose(MenuCommand::About));
    const HWND about = WaitTopWindow(run.app->pid(), L"ZapotineAbout");
    REQUIRE(about != nullptr);

    REQUIRE(DropFiles(run.app->process(), run.app->MainWindow(), {dropped.wstring()}));
    CHECK(LabelStays(*run.app, shown, 500ms));
    CheckStored(run.data.wstring());
    PostCommand(about, IDOK);
    CHECK(WaitFor([&] { return !IsWindowVisible(about); }));
  }

  TEST_CASE("the file named on the command line is loaded, typed and remembered by its full name") {
    CleanKey key;
    TempFolder folder;
    const fs::path named = folder.Write(L"Mes films\\" + kForeignName, kHulot.Bytes());
    const fs::path other = folder.Write(L"autre.txt", kPlaytime.Bytes());
    // Remembered from an earlier run: the command line wins.
    SetStoredDataFileName(folder.Write(L"ancien.txt", kFrenchFilms.Bytes()).wstring());

    fs::path workingFolder = folder.path();
    std::wstring arguments;
    SUBCASE("quoted, as \"Ouvrir avec\" gives it") {
      arguments = Quoted(named);
    }
    SUBCASE("relative to the current folder") {
      arguments = L"\"Mes films\\" + kForeignName + L"\"";
    }
    SUBCASE("relative, through the parent folder") {
      workingFolder = folder.MakeFolder(L"ailleurs");
      arguments = L"\"..\\Mes films\\" + kForeignName + L"\"";
    }
    SUBCASE("several files dropped on the program's icon: the first") {
      arguments = Quoted(named) + L" " + Quoted(other);
    }
    App app(gProgram, workingFolder, arguments);
    REQUIRE(app.WaitMainWindow() != nullptr);
    CHECK(app.WaitRevealDone(kHulot.Wide()));
    CheckStored(named.wstring());
  }

  TEST_CASE("a missing file named on the command line: the box, the dialog, the chosen file") {
    CleanKey key;
    TempFolder folder;
    const fs::path chosen = folder.Write(L"choisi.txt", kHulot.Bytes());
    App app(gProgram, folder.path(), L"\"pas l\u00e0.txt\"");

    const HWND box = app.WaitErrorBox();
    REQUIRE(box != nullptr);
    PostCommand(box, IDOK);
    const HWND dialog = app.WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    OpenInDialog(dialog, chosen);
    REQUIRE(app.WaitMainWindow() != nullptr);
    CHECK(app.WaitRevealDone(kHulot.Wide()));
    CheckStored(chosen.wstring());
  }

  TEST_CASE("Choisir: a missing name, then a good file in the retry dialog: the good one is kept") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const fs::path good = run.folder.Write(L"bon.txt", kHulot.Bytes());

    REQUIRE(run.app->Choose(MenuCommand::Choose));
    HWND dialog = run.app->WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    OpenInDialog(dialog, run.folder.path() / L"tap\u00e9 \u00e0 la main.txt");
    const HWND box = run.app->WaitErrorBox();
    REQUIRE(box != nullptr);
    PostCommand(box, IDOK);
    dialog = run.app->WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    OpenInDialog(dialog, good);
    CHECK(run.app->WaitRevealDone(kHulot.Wide()));
    CheckStored(good.wstring());
  }

  TEST_CASE("a read error during a reload: the error, the label as it was, the titles read") {
    CleanKey key;
    TempFolder folder;
    // The second opening breaks after two titles: a read error in the middle of the file.
    PipeServedFile pipe({{"Alien\r\nBrazil\r\n", false}, {"Ran\r\nHeat\r\n", true}});
    SetStoredDataFileName(pipe.name());
    App app(gProgram, folder.path());
    REQUIRE(app.WaitMainWindow() != nullptr);
    REQUIRE(app.WaitRevealDone({L"Alien", L"Brazil"}));
    const std::wstring shown = app.LabelText();

    REQUIRE(app.Choose(MenuCommand::Reload));
    const HWND box = app.WaitProgramErrorBox();
    REQUIRE(box != nullptr);
    CHECK(BoxText(box) == ShownSystemMessage(ERROR_PIPE_NOT_CONNECTED));
    CHECK(LabelStays(app, shown));

    PostCommand(box, IDOK);
    CHECK(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    // The box hid the label: once it is gone, the label shows what it showed, in navy.
    CHECK(app.WaitRevealDone({shown}));
    // The titles read before the error are the list now.
    PostClick(app.Button());
    CHECK(app.WaitRevealDone({L"Ran", L"Heat"}));
    CheckStored(pipe.name());
  }

  TEST_CASE("closing the program while a load asks for a file ends it, nothing stored") {
    CleanKey key;
    TempFolder folder;
    const fs::path good = folder.Write(L"bon.txt", kHulot.Bytes());
    const std::wstring remembered = (folder.path() / L"parti.txt").wstring();
    SetStoredDataFileName(remembered);
    App app(gProgram, folder.path());
    const HWND box = app.WaitErrorBox();
    REQUIRE(box != nullptr);

    SUBCASE("at start-up, while the box is up") {}
    SUBCASE("at start-up, while the file dialog is up") {
      PostCommand(box, IDOK);
      REQUIRE(app.WaitOpenDialog() != nullptr);
    }
    SUBCASE("from Choisir, while the box is up") {
      PostCommand(box, IDOK);
      HWND dialog = app.WaitOpenDialog();
      REQUIRE(dialog != nullptr);
      OpenInDialog(dialog, good);
      REQUIRE(app.WaitRevealDone(kHulot.Wide()));
      CheckStored(good.wstring());
      REQUIRE(app.Choose(MenuCommand::Choose));
      dialog = app.WaitOpenDialog();
      REQUIRE(dialog != nullptr);
      OpenInDialog(dialog, folder.path() / L"absent.txt");
      REQUIRE(app.WaitErrorBox() != nullptr);
    }
    const std::wstring stored = StoredName();
    PostMessageW(app.MainWindow(), WM_CLOSE, 0, 0);
    const std::optional<DWORD> code = app.process().WaitExit();
    REQUIRE(code.has_value());
    CHECK(*code == 0);
    CHECK(StoredName() == stored);
  }
}

}  // namespace zapotine::e2e
