#include <doctest/doctest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../fakes.h"
#include "ui/win/handles.h"
#include "ui/win/system.h"
#include "ui/win/text.h"
#include "ui/win/win32_data_files.h"

using namespace zapotine;
using namespace zapotine::testing;
namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path path =
      fs::temp_directory_path() / ("zapotine-data-" + std::to_string(GetCurrentProcessId()));
  Folder() { fs::create_directories(path); }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  FileName Write(const std::wstring& name, const std::string& content) const {
    std::ofstream(path / name, std::ios::binary) << content;
    return win::FileNameFromWide((path / name).wstring());
  }
};

std::vector<std::string> ReadAll(DataFile& file) {
  TitleList titles;
  ReadTitleList(file, titles);
  return TitlesOf(titles);
}

}  // namespace

TEST_CASE("data files open through the Windows file API") {
  const Folder folder;
  win::Win32DataFiles files;

  SUBCASE("a name outside Windows-1252") {
    const FileName name = folder.Write(L"\u6620\u753B \u0444\u0438\u043B\u044C\u043C\u044B.txt",
                                       "Ran\r\nTampopo\r\n");
    const auto file = files.Open(name);
    REQUIRE(file != nullptr);
    CHECK(ReadAll(*file) == std::vector<std::string>{"Ran", "Tampopo"});
  }
  SUBCASE("a folder does not open") {
    CHECK(files.Open(win::FileNameFromWide(folder.path.wstring())) == nullptr);
  }
  SUBCASE("names that are not files on a disk do not open: a read would wait for ever") {
    const std::wstring pipeName =
        L"\\\\.\\pipe\\zapotine-data-" + std::to_wstring(GetCurrentProcessId());
    const win::KernelHandle pipe(CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND,
                                                  PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                                  nullptr));
    REQUIRE(pipe.get() != INVALID_HANDLE_VALUE);
    for (const std::wstring& name : {pipeName, std::wstring(L"NUL"), std::wstring(L"\\\\.\\NUL"),
                                     std::wstring(L"CON"), std::wstring(L"COM1")}) {
      CAPTURE(win::Utf8FromWide(name));
      CHECK(files.Open(win::FileNameFromWide(name)) == nullptr);
    }
  }
  SUBCASE("a missing file does not open") {
    CHECK(files.Open(win::FileNameFromWide((folder.path / L"absent.txt").wstring())) == nullptr);
  }
  SUBCASE("a name longer than MAX_PATH") {
    fs::path deep = folder.path;
    for (int i = 0; i < 5; ++i) {
      deep /= std::wstring(60, static_cast<wchar_t>(L'a' + i));
    }
    std::error_code error;
    fs::create_directories(deep, error);
    if (error) {
      MESSAGE("this system refuses paths this long: " << error.message());
      return;
    }
    std::ofstream(deep / L"films.txt", std::ios::binary) << "Playtime";
    const auto file = files.Open(win::FileNameFromWide((deep / L"films.txt").wstring()));
    REQUIRE(file != nullptr);
    CHECK(ReadAll(*file) == std::vector<std::string>{"Playtime"});
  }
  SUBCASE("a long name with \"/\", \".\" and \"..\" parts") {
    fs::path deep = folder.path;
    std::wstring roundabout = folder.path.wstring();
    for (int i = 0; i < 5; ++i) {
      const std::wstring part(60, static_cast<wchar_t>(L'a' + i));
      deep /= part;
      roundabout += L"/" + part + L"/./" + part + L"/..";
    }
    std::error_code error;
    fs::create_directories(deep, error);
    if (error) {
      MESSAGE("this system refuses paths this long: " << error.message());
      return;
    }
    std::ofstream(deep / L"films.txt", std::ios::binary) << "Playtime";
    const auto file = files.Open(win::FileNameFromWide(roundabout + L"//films.txt"));
    REQUIRE(file != nullptr);
    CHECK(ReadAll(*file) == std::vector<std::string>{"Playtime"});
  }
  SUBCASE("the file tells its size before it is read") {
    const FileName name = folder.Write(L"size.txt", std::string(70'000, 'x'));
    const auto file = files.Open(name);
    REQUIRE(file != nullptr);
    CHECK(file->SizeHint() == 70'000);
  }
  SUBCASE("a read error carries the system's message in UTF-8") {
    const FileName name = folder.Write(L"locked.txt", "Alien\r\nBrazil\r\n");
    // Another handle locks the whole file: Windows then refuses to read it.
    const HANDLE locker =
        CreateFileW((folder.path / L"locked.txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(locker != INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    REQUIRE(LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &whole));
    const auto file = files.Open(name);
    REQUIRE(file != nullptr);
    TitleList titles;
    try {
      ReadTitleList(*file, titles);
      // Wine does not apply byte-range locks to reads.
      MESSAGE("this system reads a locked file: no read error to check");
    } catch (const InOutError& error) {
      const std::string expected = win::Utf8FromWide(win::SystemMessage(ERROR_LOCK_VIOLATION));
      CHECK(!expected.empty());
      CHECK(std::string(error.what()) == expected);
    }
    UnlockFileEx(locker, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(locker);
  }
  SUBCASE("a file that another program writes to while it is read") {
    const FileName name = folder.Write(L"open.txt", "Playtime");
    std::ofstream writer(folder.path / L"open.txt", std::ios::app);
    const auto file = files.Open(name);
    REQUIRE(file != nullptr);
    CHECK(ReadAll(*file) == std::vector<std::string>{"Playtime"});
  }
}
