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
#include "ui/win/system.h"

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

// A file on a disk whose every read fails: the program's own memory as Linux shows it
// (/proc/self/mem, through Wine's Z: drive), read from its first page, which is never mapped. No
// read that fails part of the way through was found under Wine: a byte-range lock held by another
// process does not stop a read there, and a pipe is no data file.
const fs::path kUnreadable = L"Z:\\proc\\self\\mem";

// The error this process's own read of `name` gets; nothing when it opens as no file on a disk,
// or reads.
std::optional<DWORD> ReadErrorOf(const fs::path& name) {
  const win::KernelHandle file(CreateFileW(name.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE || GetFileType(file.get()) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  char byte = 0;
  DWORD read = 0;
  if (ReadFile(file.get(), &byte, 1, &read, nullptr)) {
    return std::nullopt;
  }
  return GetLastError();
}

// What the program shows for a system error: its words for it, ending with a full stop.
std::wstring ShownSystemMessage(DWORD error) {
  const std::wstring message = win::SystemMessage(error);
  return message.ends_with(L'.') ? message : message + L'.';
}

}  // namespace

TEST_SUITE("opening a data file the Windows way") {
  TEST_CASE("a read error: the system's reason, the label as it was, the titles read kept") {
    const std::optional<DWORD> reason = ReadErrorOf(kUnreadable);
    REQUIRE_MESSAGE(reason.has_value(), "no read of a file on a disk fails here");
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const std::wstring shown = run.app->LabelText();

    // Dropped from a file manager, as if chosen from the menu (Wine's file dialog stops answering
    // on that name).
    REQUIRE(DropFiles(run.app->process(), run.app->MainWindow(), {kUnreadable.wstring()}));
    const HWND box = run.app->WaitProgramErrorBox();
    REQUIRE(box != nullptr);
    CHECK(BoxText(box) == ShownSystemMessage(*reason));
    CHECK(LabelStays(*run.app, shown));

    PostCommand(box, IDOK);
    CHECK(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    // The box hid the label: once it is gone, the label shows what it showed, in navy.
    CHECK(run.app->WaitRevealDone({shown}));
    // What was read before the error is the list now: nothing, one empty title.
    PostClick(run.app->Button());
    CHECK(WaitFor([&] { return run.app->LabelText().empty(); }));
    CHECK(LabelStays(*run.app, L""));
    // A chosen file is remembered only once it is read.
    CheckStored(run.data.wstring());
  }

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

  TEST_CASE("a name that is no data file: the box, the dialog, and the file chosen there") {
    // The program given a name it cannot read, in each of the ways a name reaches it.
    struct Given : CleanKey {
      TempFolder folder;
      // A pipe that never sends a byte nor ends: read as a file, it would hold the program for
      // ever.
      SilentPipe pipe;
      std::optional<App> app;

      // Started on a good file first, its title typed out.
      void Running() {
        SetStoredDataFileName(folder.Write(L"ancien.txt", kPlaytime.Bytes()).wstring());
        app.emplace(gProgram, folder.path());
        REQUIRE(app->WaitRevealDone(kPlaytime.Wide()));
      }
      void ChosenWithChoisir(const fs::path& name) {
        Running();
        REQUIRE(app->Choose(MenuCommand::Choose));
        const HWND dialog = app->WaitOpenDialog();
        REQUIRE(dialog != nullptr);
        OpenInDialog(dialog, name);
      }
    };
    struct Row {
      const char* how;
      void (*give)(Given&);
      bool atStartUp;  // the main window stays hidden until a file is read
    };
    const Row kRows[] = {
        {"remembered, a folder",
         [](Given& g) {
           SetStoredDataFileName(g.folder.MakeFolder(L"dossier.txt").wstring());
           g.app.emplace(gProgram, g.folder.path());
         },
         true},
        {"named on the command line, missing",
         [](Given& g) { g.app.emplace(gProgram, g.folder.path(), L"\"pas l\u00e0.txt\""); }, true},
        {"named on the command line, a named pipe",
         [](Given& g) { g.app.emplace(gProgram, g.folder.path(), Quoted(g.pipe.name())); }, true},
        {"dropped, a folder",
         [](Given& g) {
           g.Running();
           const fs::path folder = g.folder.MakeFolder(L"un dossier.txt");
           REQUIRE(DropFiles(g.app->process(), g.app->MainWindow(), {folder.wstring()}));
         },
         false},
        {"typed in Choisir's dialog, missing",
         [](Given& g) { g.ChosenWithChoisir(g.folder.path() / L"tap\u00e9 \u00e0 la main.txt"); },
         false},
        {"typed in Choisir's dialog, a named pipe",
         [](Given& g) { g.ChosenWithChoisir(g.pipe.name()); }, false},
    };
    for (const Row& row : kRows) {
      SUBCASE(row.how) {
        Given given;
        const fs::path good = given.folder.Write(L"bon.txt", kHulot.Bytes());
        row.give(given);
        REQUIRE(given.app->WaitErrorBox() != nullptr);
        if (row.atStartUp) {
          CHECK_FALSE(IsWindowVisible(given.app->MainWindow()));
        }
        ChooseAfterTheErrorBox(*given.app, good, kHulot.Wide());
      }
    }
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
