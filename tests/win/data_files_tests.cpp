#include <doctest/doctest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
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
    return (path / name).u16string();
  }
};

// A folder deeper than MAX_PATH under `folder`.
fs::path DeepFolder(const fs::path& folder) {
  fs::path deep = folder;
  for (int i = 0; i < 5; ++i) {
    deep /= std::wstring(60, static_cast<wchar_t>(L'a' + i));
  }
  return deep;
}

// Whether this system makes folders whose names are longer than MAX_PATH; asked once, before the
// tests run.
bool LongFolderNamesHere() {
  const Folder folder;
  std::error_code error;
  fs::create_directories(DeepFolder(folder.path), error);
  return !error;
}

// Whether the system speaks English: its messages are compared with their English words.
bool SystemMessagesInEnglish() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH;
}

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
    CHECK(files.Open(folder.path.u16string()) == nullptr);
  }
  SUBCASE("names that are not files on a disk do not open: a read would wait for ever") {
    const std::wstring pipeName =
        L"\\\\.\\pipe\\zapotine-data-" + std::to_wstring(GetCurrentProcessId());
    // Two instances: the plain open below takes one for good.
    const auto instance = [&] {
      return win::KernelHandle(CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND,
                                                PIPE_TYPE_BYTE | PIPE_WAIT, 2, 4096, 4096, 0,
                                                nullptr));
    };
    const win::KernelHandle pipes[] = {instance(), instance()};
    for (const win::KernelHandle& pipe : pipes) {
      REQUIRE(pipe.get() != INVALID_HANDLE_VALUE);
    }
    // The console is not here: Wine does not open CON in a process without one.
    for (const std::wstring& name :
         {pipeName, std::wstring(L"NUL"), std::wstring(L"\\\\.\\NUL"), std::wstring(L"COM1")}) {
      CAPTURE(win::Utf8FromWide(name));
      // It opens for reading as any name does, and is let go again (a port opens only once):
      // the program refuses it for what it is, not for failing to open it.
      {
        const win::KernelHandle plain(CreateFileW(name.c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        REQUIRE(plain.get() != INVALID_HANDLE_VALUE);
      }
      CHECK(files.Open(FileName(win::Utf16View(name))) == nullptr);
    }
  }
  SUBCASE("a missing file does not open") {
    CHECK(files.Open((folder.path / L"absent.txt").u16string()) == nullptr);
  }
  SUBCASE("the file tells its size before it is read") {
    const FileName name = folder.Write(L"size.txt", std::string(70'000, 'x'));
    const auto file = files.Open(name);
    REQUIRE(file != nullptr);
    CHECK(file->SizeHint() == 70'000);
  }
  SUBCASE("a file that another program writes to while it is read") {
    const FileName name = folder.Write(L"open.txt", "Playtime");
    std::ofstream writer(folder.path / L"open.txt", std::ios::app);
    const auto file = files.Open(name);
    REQUIRE(file != nullptr);
    CHECK(ReadAll(*file) == std::vector<std::string>{"Playtime"});
  }
}

TEST_CASE("a name longer than MAX_PATH opens" * doctest::skip(!LongFolderNamesHere())) {
  const Folder folder;
  const fs::path deep = DeepFolder(folder.path);
  fs::create_directories(deep);
  std::ofstream(deep / L"films.txt", std::ios::binary) << "Playtime";
  win::Win32DataFiles files;
  SUBCASE("as it is") {
    const auto file = files.Open((deep / L"films.txt").u16string());
    REQUIRE(file != nullptr);
    CHECK(ReadAll(*file) == std::vector<std::string>{"Playtime"});
  }
  SUBCASE("with \"/\", \".\" and \"..\" parts") {
    std::wstring roundabout = folder.path.wstring();
    for (const fs::path& part : fs::relative(deep, folder.path)) {
      roundabout += L"/" + part.wstring() + L"/./" + part.wstring() + L"/..";
    }
    const auto file = files.Open(FileName(win::Utf16View(roundabout + L"//films.txt")));
    REQUIRE(file != nullptr);
    CHECK(ReadAll(*file) == std::vector<std::string>{"Playtime"});
  }
}

TEST_CASE("a read error carries the system's message" * doctest::skip(!SystemMessagesInEnglish())) {
  // A file served through a pipe whose server goes away before anything is read: the read
  // fails, as on a network drive that is gone.
  const std::wstring name =
      L"\\\\.\\pipe\\zapotine-read-error-" + std::to_wstring(GetCurrentProcessId());
  const std::unique_ptr<void, decltype(&CloseHandle)> server(
      CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                       4096, 0, nullptr),
      &CloseHandle);
  REQUIRE(server.get() != INVALID_HANDLE_VALUE);
  // A pipe is no data file to open by name: its handle is read as one, as a disk file's is.
  win::KernelHandle client(CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  REQUIRE(client.get() != INVALID_HANDLE_VALUE);
  const auto file = win::ReadingFrom(std::move(client));
  REQUIRE(DisconnectNamedPipe(server.get()));
  TitleList titles;
  std::string message;
  try {
    ReadTitleList(*file, titles);
  } catch (const InOutError& error) {
    message = error.what();
  }
  // The system's words for ERROR_PIPE_NOT_CONNECTED, without the line end they come with: Wine's
  // English ones, as the tests run (Windows says "No process is on the other end of the pipe.").
  CHECK(message == "Pipe not connected.");
}
