// End-to-end tests: the real zapotine.exe, started in a folder of our own with data files and
// registry values of our own, driven and read from outside as a user's tools would.
//   e2e_driver --zapotine=PATH [--artifacts=FOLDER] [doctest options]
// PATH and FOLDER may be Unix paths (as CMake gives them): they are read through Wine's Z: drive.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/win32_support.h"
#include "tests/test_run.h"

namespace zapotine::e2e {

TEST_SUITE("start-up with a remembered data file") {
  TEST_CASE("the window shows a whole entry of the file, byte for byte, in navy") {
    const Films kCrLf = kFrenchFilms;
    // The literals are split after "\xC7" because a hex escape takes in each hex digit that
    // follows: the "a" of "a tourne" would become part of the number.
    const Films kCrOnly{{"Jeux interdits",
                         "\xC7"
                         "a tourne \xE0 Manhattan",
                         "D\xE9licatessen "},
                        "\r"};
    // 0x80-0x9F hold letters in Windows-1252 that Latin-1 does not have.
    const Films kSingle{{"  \x80 \x85 \x8C\x9C \xAB Un \xE9t\xE9 br\xFBlant \xBB  "}};
    // doctest runs the case again for each SUBCASE and enters one of them per pass, so the pointer
    // is set once in each pass. A new variant must set it too, or the REQUIRE below stops the
    // case.
    const Films* films = nullptr;
    SUBCASE("CR LF line ends, accents, spaces kept") {
      films = &kCrLf;
    }
    SUBCASE("CR line ends") {
      films = &kCrOnly;
    }
    SUBCASE("a single entry with the letters of 0x80-0x9F") {
      films = &kSingle;
    }
    REQUIRE(films != nullptr);

    Remembered run(*films);
    const HWND main = run.app->MainWindow();
    CHECK(TextOf(main) == L"Qu'est-ce qu'on regarde ???");
    const SIZE client = ClientSize(main);
    CHECK(client.cx == 695);
    CHECK(client.cy == 95);
    CHECK(TextOf(run.app->Button()) == L"Un autre...");

    REQUIRE(run.app->WaitRevealDone(run.entries));
    // A whole entry in navy could still be replaced a moment later, so the text must also hold
    // still, and the colours are then checked a second time.
    CHECK(LabelStays(*run.app, run.app->LabelText()));
    CHECK(run.app->RevealDone(run.entries));
    CheckStored(run.data.wstring());
    CHECK_FALSE(run.app->ShowsProgramError());
    // The file name is fixed, so the picture is kept from one variant only; otherwise each pass
    // would write main.bmp again.
    if (films == &kCrLf) {
      SaveArtifact(main, L"main.bmp");
    }
  }

  TEST_CASE("\"Un autre...\" starts over in red and types another entry") {
    // Long titles keep the red phase going long enough for polling to catch it after the press.
    const Films kLong{{RepeatedTitle("Les Parapluies de Cherbourg, ", 90),
                       RepeatedTitle("La Grande Vadrouille ", 80),
                       RepeatedTitle("Le Salaire de la peur ", 85)}};
    Remembered run(kLong);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    // This length is the ceiling given to Typing. Until the press takes effect the label still
    // holds `shown` characters, which is not shorter than `shown`, so the old title cannot pass
    // for a new one being typed.
    const std::size_t shown = run.app->LabelText().size();

    // The button is the one control with the keyboard, so Enter and Space press it too.
    SUBCASE("a click") {
      PostClick(run.app->Button());
    }
    SUBCASE("Enter") {
      PostKey(run.app->Button(), VK_RETURN);
    }
    SUBCASE("Space") {
      PostKey(run.app->Button(), VK_SPACE);
    }
    CHECK(WaitFor([&] { return run.app->Typing(shown); }));
    CHECK(run.app->WaitRevealDone(run.entries));
    CHECK_FALSE(run.app->ShowsProgramError());
  }
}

TEST_SUITE("start-up without a usable data file") {
  TEST_CASE("the remembered file is missing: the box, the dialog, again, then a chosen file") {
    // Locals are destroyed in reverse order: the App goes first, then the folder it runs in, and
    // the key last. The other cases that build these by hand keep the same order.
    CleanKey key;
    TempFolder folder;
    // The name is stored but no such file is written, so the program finds a usable name that
    // leads nowhere.
    SetStoredDataFileName((folder.path() / L"parti.txt").wstring());
    const std::filesystem::path chosen = folder.Write(L"choisi.txt", kFrenchFilms.Bytes());
    App app(gProgram, folder.path());

    HWND box = app.WaitErrorBox();
    REQUIRE(box != nullptr);
    CHECK(BoxText(box) == L"Fichier de données introuvable...\rFaut reconfigurer tout ça, s'pas ?");
    const HWND main = app.MainWindow();
    REQUIRE(main != nullptr);
    // MainWindow finds hidden windows too: the window must already exist here, yet stay hidden
    // until there is a file to show.
    CHECK_FALSE(IsWindowVisible(main));

    // Cancelling the dialog brings the box back.
    PostCommand(box, IDOK);
    const HWND dialog = app.WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    PostCommand(dialog, IDCANCEL);
    // The dialog was seen after the first box was dismissed, so this wait is for a new box. The
    // main window must still be hidden behind it.
    box = app.WaitErrorBox();
    REQUIRE(box != nullptr);
    CHECK_FALSE(IsWindowVisible(main));

    ChooseAfterTheErrorBox(app, chosen, kFrenchFilms.Wide());
  }

  TEST_CASE("no usable name remembered: video.txt in the current folder, and it is remembered") {
    struct Row {
      const char* name;
      void (*setUp)();
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointers
    // of Row.
    static const Row kRows[] = {
        {"no key at all", [] {}},
        {"a REG_DWORD value",
         [] {
           const DWORD number = 1;
           SetStoredDataFileName(REG_DWORD, &number, sizeof number);
         }},
        {"an empty REG_SZ value", [] { SetStoredDataFileName(REG_SZ, L"", 0); }},
    };
    for (const Row& row : kRows) {
      // doctest tells subcases on the same line apart by their names, so each row needs a name of
      // its own or it would not get its own pass.
      SUBCASE(row.name) {
        CleanKey key;
        TempFolder folder;
        const Films films{{"Le D\xEEner de cons", "Les Visiteurs"}};
        folder.Write(L"video.txt", films.Bytes());
        // Runs after CleanKey and before the program starts, since the value has to be in place
        // when the program reads it.
        row.setUp();
        App app(gProgram, folder.path());
        REQUIRE(app.WaitMainWindow() != nullptr);
        CHECK(app.WaitRevealDone(films.Wide()));
        // The bare name is expected, not the full path that the other cases check for: the default
        // is stored as it is, relative to the current folder.
        CheckStored(L"video.txt");
      }
    }
  }
}

TEST_SUITE("context menu") {
  TEST_CASE("a right press opens the menu and leaves the label; Escape closes it") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const std::wstring shown = run.app->LabelText();

    const HWND menu = run.app->OpenMenu();
    REQUIRE(menu != nullptr);
    // A right press on the button must not count as a press of it, which would start another
    // title.
    CHECK(LabelStays(*run.app, shown));
    PostKey(menu, VK_ESCAPE);
    CHECK(WaitFor([&] { return !IsWindowVisible(menu); }));
    CHECK(LabelStays(*run.app, shown));
    CHECK(run.app->process().Running());
  }

  TEST_CASE("Recharger reads the file again and types from its new content") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    // Only this title is accepted below, so a program that typed again from the list it already
    // had would time out instead of passing.
    const Films renewed{
        {"Z\xE8"
         "bre unique 7f3a"}};
    // Written under the same name, so the remembered path stays valid and only the content
    // changes.
    run.folder.Write(run.data.filename().wstring(), renewed.Bytes());

    REQUIRE(run.app->Choose(MenuCommand::Reload));
    CHECK(run.app->WaitRevealDone(renewed.Wide()));
    CheckStored(run.data.wstring());
  }

  TEST_CASE("Choisir: cancelling changes nothing") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const std::wstring shown = run.app->LabelText();

    REQUIRE(run.app->Choose(MenuCommand::Choose));
    const HWND dialog = run.app->WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    PostCommand(dialog, IDCANCEL);
    CHECK(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    CHECK(LabelStays(*run.app, shown, 500ms));
    // The list holds just the title shown before, so another entry of the same file would not do:
    // cancelling must not even start a new reveal.
    CHECK(run.app->RevealDone({shown}));
    CheckStored(run.data.wstring());
  }

  TEST_CASE("Choisir: a chosen file is loaded and remembered") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    const Films other{{"Les Tontons flingueurs \xE0 Montmartre"}};
    // Written beside the first file, which stays in place. The stored name must therefore move to
    // this path, and the title can come from this file alone.
    const std::filesystem::path chosen = run.folder.Write(L"autre.txt", other.Bytes());

    REQUIRE(run.app->Choose(MenuCommand::Choose));
    const HWND dialog = run.app->WaitOpenDialog();
    REQUIRE(dialog != nullptr);
    OpenInDialog(dialog, chosen);
    CHECK(run.app->WaitRevealDone(other.Wide()));
    CheckStored(chosen.wstring());
  }

  TEST_CASE("Editer opens the data file in Notepad") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));

    REQUIRE(run.app->Choose(MenuCommand::Edit));
    // Not started by us: found by its caption, the data file's name being unique to this run.
    const HWND notepad = WaitTopWindow(0, L"Notepad", run.data.filename().wstring());
    REQUIRE(notepad != nullptr);
    DWORD notepadPid = 0;
    GetWindowThreadProcessId(notepad, &notepadPid);
    // The editor must be a separate process, not a window of the program itself.
    CHECK(notepadPid != run.app->pid());
    // The full path was right: Notepad holds the file's content. Notepad reads a file without a
    // byte order mark in the system's ANSI code page: an entry in plain ASCII reads alike in all.
    std::wstring content;
    for (const HWND child : Descendants(notepad)) {
      // If there is no Edit control, `content` stays empty and the search below fails.
      if (ClassOf(child) == L"Edit") {
        content = TextOf(child);
      }
    }
    CHECK(content.find(L"Les Quatre Cents Coups") != std::wstring::npos);

    // Notepad runs in its own process and would outlive the program, so the test closes it, then
    // checks that the program did not go with it.
    PostMessageW(notepad, WM_CLOSE, 0, 0);
    CHECK(WaitFor([&] { return !IsWindow(notepad); }));
    CHECK(run.app->process().Running());
  }

  TEST_CASE("A propos shows the box over a reveal that goes on; OK closes it") {
    // Long enough to be still typing while the box is open.
    const Films kVeryLong{{RepeatedTitle("Il \xE9tait une fois dans l'Ouest ", 1500)}};
    Remembered run(kVeryLong);

    // Chosen without waiting for the reveal to end, unlike in the other menu cases: the title must
    // still be typing when the box opens.
    REQUIRE(run.app->Choose(MenuCommand::About));
    const HWND about = WaitTopWindow(run.app->pid(), L"ZapotineAbout", L"A propos...");
    REQUIRE(about != nullptr);
    CHECK(TextOf(about) == L"A propos...");
    std::vector<std::wstring> labels;
    for (const HWND child : Descendants(about)) {
      if (ClassOf(child) == L"Static") {
        labels.push_back(TextOf(child));
      }
    }
    // The comparison is exact in number, order and text, so a label added to the box or moved
    // within it has to be changed here as well.
    CHECK(labels == std::vector<std::wstring>{
                        L"Zapotine",
                        L"Appli wigolo quand on ne sait pas quoi regawder à la téloche.",
                        L"par Talvenor", L"zapotine@talvenor.example"});
    const HWND ok = DescendantWithId(about, IDOK);
    REQUIRE(ok != nullptr);
    CHECK(TextOf(ok) == L"OK");
    // A disabled main window is what makes the box modal: its button cannot be pressed until the
    // box closes.
    CHECK_FALSE(IsWindowEnabled(run.app->MainWindow()));

    // The first check proves that the title was unfinished with the box open, the second that
    // typing goes on behind it. If 40 characters are shown now, the label has to reach at least
    // 51.
    const std::size_t before = run.app->LabelText().size();
    CHECK(before < run.entries[0].size());
    CHECK(WaitFor([&] { return run.app->LabelText().size() > before + 10; }));
    CHECK(IsWindowVisible(about));
    SaveArtifact(about, L"about.bmp");

    PostClick(ok);
    CHECK(WaitFor([&] { return !IsWindowVisible(about); }));
    CHECK(IsWindowEnabled(run.app->MainWindow()));
    // More time than the default, because the title is far longer than those of the other cases.
    CHECK(run.app->WaitRevealDone(run.entries, 30s));
  }

  TEST_CASE("the program ends with exit code 0") {
    Remembered run(kFrenchFilms);
    REQUIRE(run.app->WaitRevealDone(run.entries));
    SUBCASE("Quitter, chosen with the arrows") {
      REQUIRE(run.app->Choose(MenuCommand::Quit));
    }
    SUBCASE("Quitter, chosen by its letter") {
      const HWND menu = run.app->OpenMenu();
      REQUIRE(menu != nullptr);
      // Posts the character itself rather than a key press, so the choice does not depend on the
      // keyboard layout.
      PostMessageW(menu, WM_CHAR, L'q', 1);
    }
    SUBCASE("the main window is closed") {
      PostMessageW(run.app->MainWindow(), WM_CLOSE, 0, 0);
    }
    const std::optional<DWORD> code = run.app->process().WaitExit();
    // There is no code to read if the program did not end in time, so this must stop the case
    // before `code` is dereferenced.
    REQUIRE(code.has_value());
    CHECK(*code == 0);
  }
}

TEST_SUITE("bad input through the real program") {
  TEST_CASE("an empty data file: the window comes and the label stays empty") {
    CleanKey key;
    TempFolder folder;
    SetStoredDataFileName(folder.Write(L"vide.txt", "").wstring());
    App app(gProgram, folder.path());
    REQUIRE(app.WaitMainWindow() != nullptr);
    // With no entry in the file there is no reveal to wait for, so the label is watched for half a
    // second to see that nothing gets typed.
    CHECK(LabelStays(app, L"", 500ms));
    CHECK_FALSE(app.ShowsProgramError());
  }

  TEST_CASE("a NUL inside a title: the label shows what comes before it") {
    // The length is given because a std::string built from the literal alone would stop at the
    // NUL. It counts 5 letters, the NUL and 5 more letters: 11 bytes.
    Remembered run(Films{{std::string("Avant\0apr\xE8s", 11)}});
    // The typing goes on through the hidden rest, then the label settles on the visible part.
    REQUIRE(run.app->WaitRevealDone({L"Avant"}));
    CHECK(run.app->LabelText() == L"Avant");
    CHECK(LabelStays(*run.app, L"Avant"));
    CHECK_FALSE(run.app->ShowsProgramError());
  }

  TEST_CASE("a REG_SZ value stored with its terminating NUL is read, and saved back without") {
    CleanKey key;
    TempFolder folder;
    const Films films{{"Les Bronz\xE9s font du ski"}};
    const std::filesystem::path data = folder.Write(L"films.txt", films.Bytes());
    // The `true` stores the terminating NUL as part of the value. The title then proves that the
    // path was still understood, and CheckStored looks at what was saved back.
    SetStoredDataFileName(data.wstring(), true);
    App app(gProgram, folder.path());
    REQUIRE(app.WaitMainWindow() != nullptr);
    CHECK(app.WaitRevealDone(films.Wide()));
    CheckStored(data.wstring());
  }

  TEST_CASE("no sound files anywhere: the program still types the title") {
    CleanKey key;
    TempFolder folder;
    // The program alone in a folder, started from another folder without sounds either.
    const std::filesystem::path lonely = folder.MakeFolder(L"bin") / L"zapotine.exe";
    std::filesystem::copy_file(gProgram, lonely);
    const std::filesystem::path data = folder.Write(L"run\\films.txt", kFrenchFilms.Bytes());
    SetStoredDataFileName(data.wstring());
    // The program is in "bin" and its current folder is "run", so neither the folder of the
    // executable nor the current one holds sounds.
    App app(lonely, data.parent_path());
    REQUIRE(app.WaitMainWindow() != nullptr);
    CHECK(app.WaitRevealDone(kFrenchFilms.Wide()));
    CHECK_FALSE(app.ShowsProgramError());
  }
}

}  // namespace zapotine::e2e

namespace {

// Takes `argument` only when it starts with `name`, "=" included, and puts what follows into
// `value`. Otherwise `value` is left alone, so one argument can be tried against several options
// in turn.
bool TakeOption(std::string_view argument, std::string_view name, std::filesystem::path& value) {
  if (!argument.starts_with(name)) {
    return false;
  }
  // Each byte becomes one wide character, which keeps a plain ASCII path as it is.
  const std::string unix(argument.substr(name.size()));
  value = zapotine::e2e::WindowsPathOf(std::wstring(unix.begin(), unix.end()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Our options are taken out before doctest sees the rest.
  std::vector<char*> rest;
  // Starts at 0 because doctest, like main, expects the program's name first. For example,
  // "e2e_driver --zapotine=/b/z.exe -s" leaves "e2e_driver -s".
  for (int i = 0; i < argc; ++i) {
    if (!TakeOption(argv[i], "--zapotine=", zapotine::e2e::gProgram) &&
        !TakeOption(argv[i], "--artifacts=", zapotine::e2e::gArtifacts)) {
      // Reached only when neither option matched. The pointers are those of argv, which stay valid
      // until main ends.
      rest.push_back(argv[i]);
    }
  }
  // Checked before the stored name is saved and before a test runs, so a mistyped path ends here
  // without touching the registry.
  if (zapotine::e2e::gProgram.empty() || !std::filesystem::exists(zapotine::e2e::gProgram)) {
    std::cerr << "usage: e2e_driver --zapotine=PATH_OF_ZAPOTINE_EXE [--artifacts=FOLDER]\n";
    return 2;
  }
  // The user's own remembered data file comes back after the run.
  const zapotine::e2e::SavedDataFileName keep;
  doctest::Context context(static_cast<int>(rest.size()), rest.data());
  const int status = zapotine::testing::RunTestCases(context);
  // A failure outranks cases that could not be judged: status 1 with two inconclusive cases
  // returns 1, status 0 with the same two lists them and returns 77, and status 0 with none
  // returns 0.
  if (status != 0 || zapotine::e2e::gInconclusive.empty()) {
    return status;
  }
  // Nothing failed, but some cases could not be judged: the run says so as a whole (exit code
  // 77, which ctest counts as skipped).
  std::cout << "Inconclusive on this machine:\n";
  for (const std::string& inconclusive : zapotine::e2e::gInconclusive) {
    std::cout << "  " << inconclusive << "\n";
  }
  return 77;
}
