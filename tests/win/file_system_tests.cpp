#include <doctest/doctest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../fakes.h"
#include "app/seen_films.h"
#include "ui/win/handles.h"
#include "ui/win/win32_data_files.h"
#include "ui/win/win32_file_system.h"

using namespace zapotine;
using namespace zapotine::testing;
namespace fs = std::filesystem;

namespace {

const std::string kFilms = "Alien\r\nBrazil\r\nCl\xE9o\r\n";

struct Folder {
  fs::path path =
      fs::temp_directory_path() / ("zapotine-seen-" + std::to_string(GetCurrentProcessId()));
  Folder() { fs::create_directories(path); }
  ~Folder() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(path, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(path, ignored);
  }
};

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Written through the Windows API, as another program would.
void WriteFromElsewhere(const fs::path& file, const std::string& bytes) {
  const win::KernelHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
  REQUIRE(handle.get() != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  REQUIRE(
      WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

// The data file loaded as the program loads it, ready for "Vu !".
struct Loaded {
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
    const std::optional<FileStamp> stamp = file->Stamp();
    REQUIRE(stamp);
    CHECK(stamp->size == kFilms.size());
    ReadTitleList(*file, titles);
    seen.ListLoaded(stamp);
  }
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
  CHECK(Bytes(loaded.seenList) ==
        "\xEF\xBB\xBF"
        "Brazil\r\n");
  CHECK_FALSE(fs::exists(ReplacementNameFor(loaded.data.u16string())));
  // What the window keeps to know its own write when the file changes on disk.
  CHECK(loaded.seen.ListStamp() == loaded.system.Read(loaded.data.u16string()).stamp);

  REQUIRE(loaded.seen.PutBack(loaded.titles).done);
  CHECK(Bytes(loaded.data) == kFilms);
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
  CHECK(outcome.message.find("films.txt") != std::string::npos);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(Bytes(loaded.data) == kFilms);
  CHECK(loaded.NothingLeftBeside());
}

TEST_CASE("A data file another program holds open without sharing stays as it was") {
  Loaded loaded;
  const win::KernelHandle held(CreateFileW(loaded.data.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  REQUIRE(held.get() != INVALID_HANDLE_VALUE);
  const EditOutcome outcome = loaded.MarkBrazilSeen();
  CHECK_FALSE(outcome.done);
  CHECK(EndsWith(outcome.message, kNothingChanged));
  CHECK(Bytes(loaded.data) == kFilms);
  CHECK(loaded.NothingLeftBeside());  // the list of films seen, made first, is gone again
}

TEST_CASE("A data file in a folder that cannot be written" *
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
  WriteFromElsewhere(loaded.data, "Zardoz\r\nBrazil\r\n");
  const EditOutcome outcome = loaded.MarkBrazilSeen();
  REQUIRE(outcome.done);
  CHECK_FALSE(outcome.listKept);
  CHECK(Bytes(loaded.data) == "Zardoz\r\n");
  CHECK(TitlesOf(loaded.titles) == std::vector<std::string>{"Zardoz"});
}
