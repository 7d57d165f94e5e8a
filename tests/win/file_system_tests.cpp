#include <doctest/doctest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../fakes.h"
#include "app/seen_films.h"
#include "import_hook.h"
#include "ui/win/handles.h"
#include "ui/win/win32_data_files.h"
#include "ui/win/win32_file_system.h"

using namespace zapotine;
using namespace zapotine::testing;
namespace fs = std::filesystem;

namespace {

// 21 bytes. The \xE9 is an accented letter in one byte, not valid UTF-8: comparing bytes shows
// that an edit leaves the other lines' encoding alone.
const std::string kFilms = "Alien\r\nBrazil\r\nCl\xE9o\r\n";

// The process number in the name keeps two runs at the same time out of each other's folder.
struct Folder {
  fs::path path =
      fs::temp_directory_path() / ("zapotine-seen-" + std::to_string(GetCurrentProcessId()));
  Folder() { fs::create_directories(path); }
  ~Folder() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(path, ignored)) {
      // One test leaves its data file read-only, which can stop Windows from deleting it: the
      // attribute is cleared before the folder goes.
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(path, ignored);
  }
};

std::string Bytes(const fs::path& file) {
  // Binary mode keeps each "\r\n" as two bytes; text mode would turn it into "\n" and the
  // comparisons would fail.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Written through the Windows API, as another program would.
void WriteFromElsewhere(const fs::path& file, const std::string& bytes) {
  // CREATE_ALWAYS empties a file that is already there. The handle shares nothing, so it must be
  // closed on return before the program can open the file.
  const win::KernelHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
  REQUIRE(handle.get() != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  REQUIRE(
      WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

// The data file loaded as the program loads it, ready for "Vu !".
struct Loaded {
  // The order of the members matters: the paths are built from the folder, and `seen` from
  // `system`. Destruction runs backwards, so the folder is deleted last.
  Folder folder;
  fs::path data = folder.path / L"films.txt";
  fs::path seenList = folder.path / L"films - d\u00e9j\u00e0 vus.txt";
  win::Win32FileSystem system;
  SeenFilms seen{system};
  TitleList titles;

  Loaded() {
    WriteFromElsewhere(data, kFilms);
    win::Win32DataFiles files;
    const auto file = files.Open(data.u16string());
    REQUIRE(file != nullptr);
    // The stamp is taken before the titles are read: a write in between leaves it older than the
    // file, rather than matching content that was never read.
    const std::optional<FileStamp> stamp = file->Stamp();
    REQUIRE(stamp);
    CHECK(stamp->size == kFilms.size());
    ReadTitleList(*file, titles);
    seen.ListLoaded(stamp);
  }
  // Titles count from 0: "Brazil" is number 1 in kFilms.
  EditOutcome MarkBrazilSeen() { return seen.MarkSeen(data.u16string(), titles, 1, u"Brazil"); }
  bool NothingLeftBeside() const {
    return !fs::exists(ReplacementNameFor(data.u16string())) && !fs::exists(seenList);
  }
};

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST_CASE("Vu ! and Remettre on files on disk") {
  Loaded loaded;
  REQUIRE(loaded.MarkBrazilSeen().done);
  CHECK(Bytes(loaded.data) == "Alien\r\nCl\xE9o\r\n");
  // The literal is in two pieces because "B" is a hexadecimal digit: written in one, \xBF would
  // swallow it. The three bytes are the UTF-8 byte order mark.
  CHECK(Bytes(loaded.seenList) ==
        "\xEF\xBB\xBF"
        "Brazil\r\n");
  CHECK_FALSE(fs::exists(ReplacementNameFor(loaded.data.u16string())));
  // What the window keeps to know its own write when the file changes on disk.
  CHECK(loaded.seen.ListStamp() == loaded.system.Read(loaded.data.u16string()).stamp);

  REQUIRE(loaded.seen.PutBack(loaded.titles).done);
  CHECK(Bytes(loaded.data) == kFilms);
  // Putting the title back empties the list but does not delete it: its byte order mark stays.
  CHECK(Bytes(loaded.seenList) == "\xEF\xBB\xBF");
}

// Under Wine, ReplaceFileW given a backup name replaces the file (it keeps neither its attributes
// nor its creation time, which Windows keeps): the target is set aside under that name while it
// is replaced, and no file may stay beside it afterwards.
TEST_CASE("A swap through a backup name leaves nothing beside the data file") {
  Loaded loaded;
  // A swap cut short before leaves the old content under the backup name.
  const fs::path backup = fs::path(BackupNameFor(loaded.data.u16string()));
  WriteFromElsewhere(backup, "old");

  REQUIRE(loaded.MarkBrazilSeen().done);
  CHECK(Bytes(loaded.data) == "Alien\r\nCl\xE9o\r\n");
  CHECK_FALSE(fs::exists(backup));
  // That old content is kept where a person sees it, never deleted.
  CHECK(Bytes(loaded.folder.path / L"films (ancienne version).txt") == "old");
  CHECK_FALSE(fs::exists(ReplacementNameFor(loaded.data.u16string())));
  REQUIRE(loaded.seen.PutBack(loaded.titles).done);
  CHECK(Bytes(loaded.data) == kFilms);
  CHECK_FALSE(fs::exists(backup));
}

TEST_CASE("A read-only data file is refused, though the system would replace it") {
  Loaded loaded;
  REQUIRE(SetFileAttributesW(loaded.data.c_str(), FILE_ATTRIBUTE_READONLY));
  const EditOutcome outcome = loaded.MarkBrazilSeen();
  CHECK_FALSE(outcome.done);
  // The message has to name the file that was refused.
  CHECK(outcome.message.find("films.txt") != std::string::npos);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(Bytes(loaded.data) == kFilms);
  CHECK(loaded.NothingLeftBeside());
}

TEST_CASE("A data file another program holds open without sharing stays as it was") {
  Loaded loaded;
  // Others may still read the file, but not write, delete or rename it while this handle lives.
  // Declared after `loaded`, it closes before the folder is removed.
  const win::KernelHandle held(CreateFileW(loaded.data.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  REQUIRE(held.get() != INVALID_HANDLE_VALUE);
  const EditOutcome outcome = loaded.MarkBrazilSeen();
  CHECK_FALSE(outcome.done);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(Bytes(loaded.data) == kFilms);
  CHECK(loaded.NothingLeftBeside());  // the list of films seen, made first, is gone again
}

TEST_CASE("A system file the program cannot write" *
          doctest::skip(!fs::exists("Z:\\proc\\version"))) {
  // Even an administrator cannot write in the system's process folder of this Linux machine.
  win::Win32FileSystem system;
  SeenFilms seen(system);
  const FileName data = u"Z:\\proc\\version";
  const std::string before = system.Read(data).bytes;
  TitleList titles = ListOf(before);
  seen.ListLoaded(std::nullopt);
  const EditOutcome outcome = seen.MarkSeen(data, titles, 0, titles.TitleText(0));
  CHECK_FALSE(outcome.done);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(system.Read(data).bytes == before);
}

TEST_CASE("A data file changed by another program since it was loaded loses that title") {
  Loaded loaded;
  // "Brazil" is still number 1, but its neighbours differ. The edit must work on the file as it
  // now is: "Alien" must not come back, and the titles in memory must become the file's, which
  // listKept == false tells.
  WriteFromElsewhere(loaded.data, "Zardoz\r\nBrazil\r\n");
  const EditOutcome outcome = loaded.MarkBrazilSeen();
  REQUIRE(outcome.done);
  CHECK_FALSE(outcome.listKept);
  CHECK(Bytes(loaded.data) == "Zardoz\r\n");
  CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{"Zardoz"});
}

namespace {

using ReplaceFunction = BOOL WINAPI(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID);
using MoveFunction = BOOL WINAPI(LPCWSTR, LPCWSTR, DWORD);
using CreateFunction = HANDLE WINAPI(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                     HANDLE);
// The system's own functions while hooked: the hooks call them, never through the table.
ReplaceFunction* gReplaceFileW = nullptr;
MoveFunction* gMoveFileExW = nullptr;
CreateFunction* gCreateFileW = nullptr;

// What the hooks below do, for the test that set them.
struct Hooked {
  std::wstring target;  // the data file's name, as the program passes it
  int replaceCalls = 0;
  // ReplaceFileW stops half-way: the target set aside under the backup name, then it fails.
  bool stopHalfWay = false;
  // How many moves onto the target fail from now on.
  int failingMovesOnto = 0;
  // What another program meets, trying to open the target to write it during the swap.
  DWORD writeOpenError = 0;
  // A save by another program right after the swap.
  std::string savedRightAfter;
  // The dispositions CreateFileW was called with; CREATE_NEW fails with this error when set.
  DWORD createNewError = 0;
  std::vector<DWORD> dispositions;
};
Hooked* gHooked = nullptr;

bool SameFile(LPCWSTR name, const std::wstring& target) {
  return _wcsicmp(name, target.c_str()) == 0;
}

BOOL WINAPI HookedReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                               LPVOID exclude, LPVOID reserved) {
  ++gHooked->replaceCalls;
  gHooked->target = replaced;
  const HANDLE writer =
      gCreateFileW(replaced, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  gHooked->writeOpenError = writer == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (writer != INVALID_HANDLE_VALUE) {
    CloseHandle(writer);
  }
  if (gHooked->stopHalfWay) {
    REQUIRE(gMoveFileExW(replaced, backup, 0));
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return FALSE;
  }
  const BOOL done = gReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
  if (done && !gHooked->savedRightAfter.empty()) {
    const HANDLE other = gCreateFileW(replaced, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(other != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(other, gHooked->savedRightAfter.data(),
              static_cast<DWORD>(gHooked->savedRightAfter.size()), &written, nullptr);
    CloseHandle(other);
  }
  return done;
}

BOOL WINAPI HookedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (gHooked->failingMovesOnto > 0 && SameFile(to, gHooked->target)) {
    --gHooked->failingMovesOnto;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return gMoveFileExW(from, to, flags);
}

HANDLE WINAPI HookedCreateFileW(LPCWSTR name, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model) {
  gHooked->dispositions.push_back(disposition);
  if (disposition == CREATE_NEW && gHooked->createNewError != 0) {
    SetLastError(gHooked->createNewError);
    return INVALID_HANDLE_VALUE;
  }
  return gCreateFileW(name, access, share, security, disposition, flags, model);
}

// The hooks in place while it lives.
struct Hooks {
  Hooked state;
  ImportHook<ReplaceFunction> replace{static_cast<ReplaceFunction*>(&ReplaceFileW),
                                      &HookedReplaceFileW};
  ImportHook<MoveFunction> move{static_cast<MoveFunction*>(&MoveFileExW), &HookedMoveFileExW};
  ImportHook<CreateFunction> create{static_cast<CreateFunction*>(&CreateFileW), &HookedCreateFileW};
  Hooks() {
    gReplaceFileW = replace.real();
    gMoveFileExW = move.real();
    gCreateFileW = create.real();
    gHooked = &state;
  }
  ~Hooks() { gHooked = nullptr; }
};

// The names in the data file's folder.
std::set<std::wstring> NamesIn(const fs::path& folder) {
  std::set<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().wstring());
  }
  return names;
}

}  // namespace

TEST_CASE("A swap the system stops half-way: the new file moved in, or the old one put back") {
  struct Case {
    const char* what;
    int failingMoves;
    bool done;
  };
  const std::vector<Case> cases = {
      {"a rename moves the new file in", 0, true},
      {"that rename fails: the old file goes back", 1, false},
      {"and the put-back fails: the old file waits under the backup name", 2, false},
  };
  for (const Case& c : cases) {
    CAPTURE(c.what);
    Loaded loaded;
    Hooks hooks;
    hooks.state.stopHalfWay = true;
    hooks.state.failingMovesOnto = c.failingMoves;
    const EditOutcome outcome = loaded.MarkBrazilSeen();
    CHECK(hooks.state.replaceCalls == 1);
    CHECK(outcome.done == c.done);
    const fs::path backup = fs::path(BackupNameFor(loaded.data.u16string()));
    if (c.done) {
      CHECK(Bytes(loaded.data) == "Alien\r\nCl\xE9o\r\n");
      CHECK(NamesIn(loaded.folder.path) ==
            std::set<std::wstring>{L"films.txt", L"films - d\u00e9j\u00e0 vus.txt"});
      continue;
    }
    CHECK_FALSE(fs::exists(loaded.seenList));
    if (c.failingMoves == 1) {
      CHECK(Bytes(loaded.data) == kFilms);
      CHECK(EndsWith(outcome.message, kNothingChanged));
      CHECK(NamesIn(loaded.folder.path) == std::set<std::wstring>{L"films.txt"});
      continue;
    }
    CHECK(outcome.message.find(kNothingChanged) == std::string::npos);
    CHECK(outcome.message.find("films.txt.zapotine-ancien") != std::string::npos);
    CHECK(NamesIn(loaded.folder.path) == std::set<std::wstring>{L"films.txt.zapotine-ancien"});
    // The next load puts it back.
    SetLeftoversRight(loaded.system, loaded.data.u16string());
    CHECK(Bytes(loaded.data) == kFilms);
    CHECK(NamesIn(loaded.folder.path) == std::set<std::wstring>{L"films.txt"});
  }
}

TEST_CASE("No other program can open the data file to write it until the swap") {
  for (const bool putBack : {false, true}) {
    CAPTURE(putBack);
    Loaded loaded;
    if (putBack) {
      REQUIRE(loaded.MarkBrazilSeen().done);
    }
    Hooks hooks;
    const EditOutcome outcome =
        putBack ? loaded.seen.PutBack(loaded.titles) : loaded.MarkBrazilSeen();
    REQUIRE(outcome.done);
    CHECK(hooks.state.writeOpenError == ERROR_SHARING_VIOLATION);
    // Let go after it.
    WriteFromElsewhere(loaded.data, "Zardoz\r\n");
    CHECK(Bytes(loaded.data) == "Zardoz\r\n");
  }
}

TEST_CASE("A data file another program has open to write: refused, and said so") {
  Loaded loaded;
  const win::KernelHandle editor(CreateFileW(loaded.data.c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
  REQUIRE(editor.get() != INVALID_HANDLE_VALUE);
  const EditOutcome outcome = loaded.MarkBrazilSeen();
  CHECK_FALSE(outcome.done);
  CHECK(outcome.message.find(kOpenElsewhere) != std::string::npos);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(Bytes(loaded.data) == kFilms);
  CHECK(loaded.NothingLeftBeside());
}

TEST_CASE("The stamp kept after a swap is the swap's, not that of a save right after it") {
  Loaded loaded;
  Hooks hooks;
  hooks.state.savedRightAfter = "Zardoz\r\nBrazil\r\nAlien\r\n";
  REQUIRE(loaded.MarkBrazilSeen().done);
  REQUIRE(Bytes(loaded.data) == hooks.state.savedRightAfter);
  // Saved into the new file before its stamp was looked at: the program cannot know its own
  // version's, and never takes the save's for it (the window then reads the file again).
  CHECK(loaded.seen.ListStamp() != loaded.system.Read(loaded.data.u16string()).stamp);
  CHECK_FALSE(loaded.seen.ListStamp());
}

TEST_CASE("A data file in a folder that cannot be written") {
  Loaded loaded;
  Hooks hooks;
  // What the system answers for a new file in a folder the user may not write in.
  hooks.state.createNewError = ERROR_ACCESS_DENIED;
  const EditOutcome outcome = loaded.MarkBrazilSeen();
  CHECK_FALSE(outcome.done);
  // It went as far as the new file, and no further.
  CHECK(std::count(hooks.state.dispositions.begin(), hooks.state.dispositions.end(),
                   DWORD{CREATE_NEW}) == 1);
  CHECK(hooks.state.replaceCalls == 0);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(Bytes(loaded.data) == kFilms);
  CHECK(loaded.NothingLeftBeside());
}

// The links are made by tests/win/links-test.sh, which checks them on the Linux side afterwards.
TEST_CASE("Links made by the shell" *
          doctest::skip(_wgetenv(L"ZAPOTINE_LINKS_FOLDER") == nullptr)) {
  const fs::path folder = _wgetenv(L"ZAPOTINE_LINKS_FOLDER");
  win::Win32FileSystem system;
  const auto markFirstSeen = [&](const fs::path& data) {
    SeenFilms seen(system);
    TitleList titles = ListOf(Bytes(data));
    seen.ListLoaded(std::nullopt);
    return seen.MarkSeen(data.u16string(), titles, 0, titles.TitleText(0));
  };
  SUBCASE("a symbolic link") {
    const EditOutcome outcome = markFirstSeen(folder / L"docs" / L"films.txt");
    CHECK(outcome.done);
    CHECK(Bytes(folder / L"sync" / L"films.txt") == "Brazil\r\nCl\xE9o\r\n");
  }
  SUBCASE("a hard link") {
    const EditOutcome outcome = markFirstSeen(folder / L"hard" / L"films.txt");
    CHECK_FALSE(outcome.done);
    CHECK(outcome.message.find("plusieurs noms") != std::string::npos);
    CHECK(EndsWith(outcome.message, kNothingChanged));
  }
}
