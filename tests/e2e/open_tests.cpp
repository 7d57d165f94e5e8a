// Data files opened the ways Windows offers: dropped on the window, named on the command line,
// chosen again after a failure; and what a load does when a read fails or the program closes.
#include <doctest/doctest.h>

#include <filesystem>
#include <optional>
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

// A named pipe with a few instances waiting for a reader (a file dialog may open the name too),
// which never sends anything.
class SilentPipe {
 public:
  SilentPipe() {
    for (auto& instance : instances_) {
      instance.Reset(CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_OUTBOUND,
                                      PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 4096,
                                      4096, 0, nullptr));
      REQUIRE(instance.get() != INVALID_HANDLE_VALUE);
    }
  }
  const std::wstring& name() const { return name_; }

 private:
  std::wstring name_ = L"\\\\.\\pipe\\zapotine-silent-" + std::to_wstring(GetCurrentProcessId());
  win::KernelHandle instances_[4];
};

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
    // Not kept for later either: once the box is gone, nothing is loaded.
    CHECK(LabelStays(*run.app, shown, 1000ms));
    CheckStored(run.data.wstring());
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

  TEST_CASE("a named pipe is no data file: the box and the dialog, and it is never remembered") {
    CleanKey key;
    TempFolder folder;
    const fs::path good = folder.Write(L"bon.txt", kHulot.Bytes());
    // A pipe that never sends a byte nor ends: read as a file, it would hold the program for ever.
    const SilentPipe pipe;
    std::optional<App> app;
    SUBCASE("named on the command line") {
      app.emplace(gProgram, folder.path(), Quoted(pipe.name()));
    }
    SUBCASE("chosen in the dialog") {
      SetStoredDataFileName(folder.Write(L"ancien.txt", kPlaytime.Bytes()).wstring());
      app.emplace(gProgram, folder.path());
      REQUIRE(app->WaitRevealDone(kPlaytime.Wide()));
      REQUIRE(app->Choose(MenuCommand::Choose));
      const HWND dialog = app->WaitOpenDialog();
      REQUIRE(dialog != nullptr);
      OpenInDialog(dialog, pipe.name());
    }
    const HWND box = app->WaitErrorBox();
    REQUIRE(box != nullptr);
    PostCommand(box, IDOK);
    const HWND dialog = app->WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    OpenInDialog(dialog, good);
    CHECK(app->WaitRevealDone(kHulot.Wide()));
    CheckStored(good.wstring());
    CHECK_FALSE(app->ShowsProgramError());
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
