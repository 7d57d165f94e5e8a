#include <doctest/doctest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../fakes.h"
#include "import_hook.h"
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

namespace {

// Records the names this program passes to CreateFileW while it lives, by taking the function's
// place in the program's import table: the name the system is asked to open, which no file
// system here tells apart from the name given (Wine opens names of any length either way).
class OpenedNames {
 public:
  OpenedNames() { recording_ = this; }
  OpenedNames(const OpenedNames&) = delete;
  OpenedNames& operator=(const OpenedNames&) = delete;
  ~OpenedNames() { recording_ = nullptr; }

  std::vector<std::wstring> names;

 private:
  static HANDLE WINAPI Record(LPCWSTR name, DWORD access, DWORD share,
                              LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                              HANDLE model) {
    recording_->names.emplace_back(name);
    return recording_->hook_.real()(name, access, share, security, disposition, flags, model);
  }

  static inline OpenedNames* recording_ = nullptr;
  ImportHook<decltype(CreateFileW)> hook_{&CreateFileW, &Record};
};

// The current folder for a while.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  ~InFolder() {
    std::error_code ignored;
    fs::current_path(before_, ignored);
  }

 private:
  fs::path before_;
};

}  // namespace

TEST_CASE("a name longer than MAX_PATH is opened in the extended-length form") {
  const Folder folder;
  const InFolder current(folder.path);
  const std::wstring full = folder.path.wstring();
  const std::wstring parts = fs::relative(DeepFolder(folder.path), folder.path).wstring();
  const std::wstring share = L"\\\\serveur\\partage\\" + parts + L"\\films.txt";
  std::wstring roundabout = full;
  for (const fs::path& part : fs::relative(DeepFolder(folder.path), folder.path)) {
    roundabout += L"/" + part.wstring() + L"/./" + part.wstring() + L"/..";
  }
  struct Case {
    const char* name;
    std::wstring given;
    std::wstring opened;
  };
  const Case cases[] = {
      {"a full name", full + L"\\" + parts + L"\\films.txt",
       L"\\\\?\\" + full + L"\\" + parts + L"\\films.txt"},
      {"a name in the current folder", parts + L"\\films.txt",
       L"\\\\?\\" + full + L"\\" + parts + L"\\films.txt"},
      {"with \"/\", \".\" and \"..\" parts", roundabout + L"//films.txt",
       L"\\\\?\\" + full + L"\\" + parts + L"\\films.txt"},
      {"on a share", share, L"\\\\?\\UNC\\serveur\\partage\\" + parts + L"\\films.txt"},
  };
  win::Win32DataFiles files;
  for (const Case& row : cases) {
    INFO(std::string(row.name));
    REQUIRE(row.given.size() > MAX_PATH);
    std::vector<std::wstring> opened;
    {
      OpenedNames recorded;
      files.Open(FileName(win::Utf16View(row.given)));
      opened = recorded.names;
    }
    REQUIRE(opened.size() == 1);
    CHECK(win::Utf8FromWide(opened[0]) == win::Utf8FromWide(row.opened));
  }
}

TEST_CASE("a read error carries the system's message") {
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
  // The words for ERROR_PIPE_NOT_CONNECTED, in French where the system has them (Wine's, as the
  // tests run: "Canal de communication non connecté.").
  CHECK(message == win::Utf8FromWide(win::SystemMessage(ERROR_PIPE_NOT_CONNECTED)));
  CHECK(message != "Erreur système 233");
}
