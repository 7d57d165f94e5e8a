// Bad input of every kind, through real files on disk and through the registry value reader.
// Each case has one defined outcome: the titles read, "does not open", or the name loaded.
#include <doctest/doctest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fakes.h"
#include "titles/stdio_data_files.h"

using namespace zapotine;
using namespace zapotine::testing;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed afterwards.
struct TempFolder {
  fs::path path;
  TempFolder() {
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    path = fs::temp_directory_path() /
           ("zapotine-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
            std::to_string(tick));
    fs::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  FileName Write(const fs::path& name, const std::string& content) const {
    std::ofstream(path / name, std::ios::binary) << content;
    return NameOf(path / name);
  }
  static FileName NameOf(const fs::path& p) { return p.u16string(); }
};

std::vector<std::string> ReadReal(const FileName& name) {
  StdioDataFiles files;
  const auto file = files.Open(name);
  REQUIRE(file != nullptr);
  TitleList titles;
  ReadTitleList(*file, titles);
  return TitlesOf(titles);
}

// Every byte value once, in order.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

std::string Range(int first, int last) {
  std::string bytes;
  for (int b = first; b <= last; ++b) {
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

using namespace std::string_literals;

struct ContentCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> titles;
};

const std::string kTenMegabytes(10 << 20, 'x');

const std::vector<ContentCase> kContentCases = {
    // CR ends the first line, Ctrl-Z ends the data; the LF (0x0A) is a character like the rest.
    {"every byte value", AllBytes(), {Range(0x00, 0x0C), Range(0x0E, 0x19)}},
    {"NUL bytes inside titles", "A\0B\r\n\0\0\r\n"s, {"A\0B"s, "\0\0"s}},
    {"nothing but NULs", std::string(1000, '\0'), {std::string(1000, '\0')}},
    {"a UTF-16LE file: CR ends, the NUL after it is no LF",
     "A\0\r\0\n\0B\0"s,
     {"A\0"s, "\0\n\0B\0"s}},
    {"a UTF-8 byte order mark is no part of the first title",
     "\xEF\xBB\xBF"
     "Am\xC3\xA9lie\r\n",
     {"Am\xC3\xA9lie"}},
    {"Unix line ends: one title a line", "Alien\nBrazil\n", {"Alien", "Brazil"}},
    {"a single line of 10 MB", kTenMegabytes, {kTenMegabytes}},
    {"a single line of 10 MB with its line end", kTenMegabytes + "\r\n", {kTenMegabytes}},
    {"a 10 MB line between short ones", "a\r" + kTenMegabytes + "\rb", {"a", kTenMegabytes, "b"}},
};

}  // namespace

TEST_CASE("real files open and read through the C runtime") {
  TempFolder folder;
  StdioDataFiles files;

  SUBCASE("a regular file") {
    const FileName name = folder.Write("films.txt", "Alien\r\nBrazil\r\n");
    const auto file = files.Open(name);
    REQUIRE(file != nullptr);
    TitleList titles;
    ReadTitleList(*file, titles);
    CHECK(TitlesOf(titles) == std::vector<std::string>{"Alien", "Brazil"});
  }
  SUBCASE("a name with accents and spaces") {
    const FileName name = folder.Write(u8"Ciné club à voir.txt", "M\xE9pris");
    const auto file = files.Open(name);
    REQUIRE(file != nullptr);
    TitleList titles;
    ReadTitleList(*file, titles);
    CHECK(TitlesOf(titles) == std::vector<std::string>{"M\xE9pris"});
  }
}

TEST_CASE("the list keeps its own copy: a file changed on disk changes nothing until read again") {
  TempFolder folder;
  const FileName name = folder.Write("films.txt", "Alien\r\nBrazil\r\n");
  StdioDataFiles files;
  const auto file = files.Open(name);
  REQUIRE(file != nullptr);
  TitleList titles;
  ReadTitleList(*file, titles);
  folder.Write("films.txt", "Zardoz");
  fs::resize_file(folder.path / "films.txt", 1);
  CHECK(TitlesOf(titles) == std::vector<std::string>{"Alien", "Brazil"});
  CHECK(titles.TitleText(1) == u"Brazil");
}

TEST_CASE("bad content reads the same from disk and in slices") {
  TempFolder folder;
  for (const ContentCase& c : kContentCases) {
    CAPTURE(c.name);
    CHECK(ReadReal(folder.Write("data.txt", c.bytes)) == c.titles);
    // Small slices put line ends across reads; large contents take larger ones to stay quick.
    MemoryDataFile sliced(c.bytes, c.bytes.size() < 65536 ? 7 : 4099);
    TitleList titles;
    ReadTitleList(sliced, titles);
    CHECK(TitlesOf(titles) == c.titles);
  }
}

TEST_CASE("names that do not open") {
  TempFolder folder;
  StdioDataFiles files;
  struct Case {
    const char* name;
    FileName fileName;
  };
  const Case cases[] = {
      {"an empty name", u""},
      {"a missing file", TempFolder::NameOf(folder.path / "missing.txt")},
      {"a folder", TempFolder::NameOf(folder.path)},
      {"a folder with a trailing separator", TempFolder::NameOf(folder.path / "")},
      {"a file inside a missing folder", TempFolder::NameOf(folder.path / "absent" / "f.txt")},
      {"a file inside a file", TempFolder::NameOf(folder.path / "plain.txt" / "f.txt")},
      {"a component longer than any file system allows",
       TempFolder::NameOf(folder.path / std::string(300, 'n'))},
      {"a missing name longer than MAX_PATH",
       TempFolder::NameOf(folder.path / std::string(200, 'a') / std::string(200, 'b'))},
  };
  folder.Write("plain.txt", "x");
  for (const Case& c : cases) {
    CAPTURE(c.name);
    CHECK(files.Open(c.fileName) == nullptr);
  }
}

TEST_CASE("names with spaces open") {
  TempFolder folder;
  // No trailing space anywhere: Windows drops trailing spaces and dots from a name or folder.
  for (const char* name :
       {"mes films.txt", " films.txt", "a  b   c.txt", "sans extension", "dossier avec espaces"}) {
    CAPTURE(name);
    CHECK(ReadReal(folder.Write(name, "Alien")) == std::vector<std::string>{"Alien"});
  }
  fs::create_directories(folder.path / "un dossier" / " autre");
  const fs::path nested = fs::path("un dossier") / " autre" / "la liste.txt";
  CHECK(ReadReal(folder.Write(nested, "Brazil\r")) == std::vector<std::string>{"Brazil"});
}

namespace {

// A folder of its own under `folder`, deeper than MAX_PATH.
fs::path DeepFolder(const fs::path& folder) {
  fs::path deep = folder;
  while (deep.native().size() < 300) {
    deep /= std::string(40, 'd');
  }
  return deep;
}

// Whether this system makes and opens a file whose name is longer than MAX_PATH: Linux does;
// Windows' C runtime does only with long path support. Asked once, before the tests run.
bool LongNamesOpenHere() {
  const TempFolder folder;
  const fs::path deep = DeepFolder(folder.path);
  std::error_code error;
  fs::create_directories(deep, error);
  if (error) {
    return false;
  }
  const fs::path name = deep / "sonde.txt";
  std::ofstream(name, std::ios::binary) << "x";
#ifdef _WIN32
  std::FILE* const file = _wfopen(name.c_str(), L"rb");
#else
  std::FILE* const file = std::fopen(name.c_str(), "rb");
#endif
  if (file == nullptr) {
    return false;
  }
  std::fclose(file);
  return true;
}

// Whether taking every permission from a file stops this user from reading it: not for an
// administrator (root here), nor on Windows, which has no such bit.
bool PermissionsStopReadingHere() {
  const TempFolder folder;
  folder.Write("sonde.txt", "x");
  fs::permissions(folder.path / "sonde.txt", fs::perms::none);
  std::FILE* const probe = std::fopen((folder.path / "sonde.txt").string().c_str(), "rb");
  fs::permissions(folder.path / "sonde.txt", fs::perms::owner_all);
  if (probe != nullptr) {
    std::fclose(probe);
    return false;
  }
  return true;
}

}  // namespace

TEST_CASE("a name longer than MAX_PATH opens the right file" *
          doctest::skip(!LongNamesOpenHere())) {
  TempFolder folder;
  const fs::path deep = DeepFolder(folder.path);
  fs::create_directories(deep);
  const fs::path name = deep / "films longs.txt";
  REQUIRE(name.native().size() > 260);
  std::ofstream(name, std::ios::binary) << "Alien\r\nBrazil";
  REQUIRE(fs::exists(name));
  CHECK(ReadReal(TempFolder::NameOf(name)) == std::vector<std::string>{"Alien", "Brazil"});
}

TEST_CASE("a file without read permission does not open" *
          doctest::skip(!PermissionsStopReadingHere())) {
  TempFolder folder;
  const FileName name = folder.Write("secret.txt", "Alien");
  fs::permissions(folder.path / "secret.txt", fs::perms::none);
  StdioDataFiles files;
  CHECK(files.Open(name) == nullptr);
  fs::permissions(folder.path / "secret.txt", fs::perms::owner_all);
}

namespace {

// The file dialog of a user whose chosen file vanishes before the program opens it.
class VanishingHost final : public LoadHost {
 public:
  std::deque<fs::path> answers;
  std::vector<std::string> events;

  void ShowErrorBox(std::string_view, std::string_view) override { events.push_back("box"); }
  std::optional<FileName> RunOpenDialog() override {
    REQUIRE(!answers.empty());
    const fs::path chosen = answers.front();
    answers.pop_front();
    events.push_back("dialog");
    std::error_code ignored;
    if (chosen.filename() == "vanishing.txt") {
      fs::remove(chosen, ignored);
    }
    return chosen.u16string();
  }
  bool QuitRequested() override { return false; }
  void ListReplaced() override {}
};

}  // namespace

TEST_CASE("a file that vanishes between the dialog and the open is asked for again") {
  TempFolder folder;
  folder.Write("vanishing.txt", "Perdu");
  folder.Write("stays.txt", "Alien\r\nBrazil");
  StdioDataFiles files;
  MemoryStore store;
  Settings settings(store);
  settings.Load();
  TitleList titles;
  VanishingHost host;
  host.answers = {folder.path / "vanishing.txt", folder.path / "stays.txt"};
  DataFileLoader loader(files, settings, titles, host);

  const std::optional<FileName> opened =
      loader.LoadChosen(TempFolder::NameOf(folder.path / "never there.txt"));

  CHECK(host.events == std::vector<std::string>{"box", "dialog", "box", "dialog"});
  CHECK(opened == TempFolder::NameOf(folder.path / "stays.txt"));
  CHECK(TitlesOf(titles) == std::vector<std::string>{"Alien", "Brazil"});
  CHECK(settings.DataFileName() == TempFolder::NameOf(folder.path / "stays.txt"));
}

namespace {

bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// The 1 GB file needs a gigabyte of memory and several seconds: too much beside AddressSanitizer.
// ZAPOTINE_LARGE_FILE_TESTS=1 runs it anyway, =0 skips it anywhere.
bool LargeFileTestsWanted() {
  if (const char* wanted = std::getenv("ZAPOTINE_LARGE_FILE_TESTS")) {
    return std::string_view(wanted) == "1";
  }
  return !SanitizedBuild();
}

}  // namespace

// Skipped in a sanitized build: ZAPOTINE_LARGE_FILE_TESTS=1 runs it there.
TEST_CASE("a 1 GB file of zeros is one title of 1 GB" * doctest::skip(!LargeFileTestsWanted())) {
  constexpr std::uintmax_t kSize = std::uintmax_t{1} << 30;
  TempFolder folder;
  const fs::path path = folder.path / "zeros.txt";
  std::ofstream(path, std::ios::binary).close();
  // Sparse where the file system allows it: no gigabyte is written to disk.
  fs::resize_file(path, kSize);

  StdioDataFiles files;
  const auto file = files.Open(TempFolder::NameOf(path));
  REQUIRE(file != nullptr);
  TitleList titles;
  try {
    ReadTitleList(*file, titles);
  } catch (const InOutError& error) {
    // Out of memory is the defined outcome only where a gigabyte cannot fit beside the program
    // (a 32-bit process), and the message says so; elsewhere the title must be read.
    INFO("the 1 GB title did not fit in memory: ", error.what());
    CHECK(sizeof(void*) < 8);
    CHECK(std::string_view(error.what()).starts_with("Mémoire insuffisante"));
    return;
  }
  REQUIRE(titles.TitleCount() == 1);
  const std::string_view title = titles.TitleBytes(0);
  REQUIRE(title.size() == kSize);
  CHECK(title.find_first_not_of('\0') == std::string_view::npos);
}

TEST_CASE("registry values of every type, size and shape") {
  const std::vector<std::byte> films = StoredBytesOf(u"films.txt");
  std::vector<std::byte> megabyte = StoredBytesOf(FileName(512 * 1024, u'a'));
  std::vector<std::byte> megabyteAndOne = megabyte;
  megabyteAndOne.push_back(std::byte{'b'});
  std::vector<std::byte> nulInTheMiddle = megabyte;
  nulInTheMiddle[600'000] = nulInTheMiddle[600'001] = std::byte{0};
  const std::vector<std::byte> nulFirst = StoredBytesOf(FileName(u"\0films.txt", 10));
  const std::vector<std::byte> oneByte = {std::byte{'a'}};

  struct Case {
    const char* name;
    StoredValue value;
    FileName name_;
  };
  std::vector<Case> cases = {
      {"1 MB REG_SZ without NUL", {kRegSz, megabyte}, FileName(512 * 1024, u'a')},
      {"1 MB and one byte: the half unit drops",
       {kRegSz, megabyteAndOne},
       FileName(512 * 1024, u'a')},
      {"1 MB cut at a NUL in the middle", {kRegExpandSz, nulInTheMiddle}, FileName(300'000, u'a')},
      {"a NUL first: nothing", {kRegSz, nulFirst}, u""},
      {"one byte: nothing", {kRegSz, oneByte}, u""},
      {"three bytes: one unit", {kRegSz, {std::byte{'a'}, std::byte{0}, std::byte{'b'}}}, u"a"},
      {"a high unit is kept", {kRegSz, {std::byte{0x00}, std::byte{0xD8}}}, u"\xD800"},
      {"unknown type 12", {12, films}, u""},
      {"unknown type 0x10001 (low word 1)", {0x10001, films}, u""},
      {"unknown type 0xFFFFFFFF", {0xFFFFFFFF, films}, u""},
  };
  // REG_NONE 0, REG_SZ 1, REG_EXPAND_SZ 2, REG_BINARY 3, REG_DWORD 4, REG_DWORD_BIG_ENDIAN 5,
  // REG_LINK 6, REG_MULTI_SZ 7, REG_RESOURCE_LIST 8, REG_FULL_RESOURCE_DESCRIPTOR 9,
  // REG_RESOURCE_REQUIREMENTS_LIST 10, REG_QWORD 11: only the two string types hold a name.
  for (std::uint32_t type = 0; type <= 11; ++type) {
    cases.push_back(
        {"a numbered type", {type, films}, type == 1 || type == 2 ? u"films.txt" : u""});
  }

  for (const Case& c : cases) {
    CAPTURE(c.name);
    CAPTURE(c.value.type);
    CHECK(NameFromStoredValue(c.value) == c.name_);
    MemoryStore store;
    store.value = c.value;
    Settings settings(store);
    settings.Load();
    CHECK(settings.DataFileName() == (c.name_.empty() ? kDefaultDataFileName : c.name_));
  }
}
