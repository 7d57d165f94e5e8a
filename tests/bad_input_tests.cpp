// Real files on disk through the portable file access.
#include <doctest/doctest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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
    path = fs::temp_directory_path() /
           ("zapotine-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  FileName Write(const fs::path& name, const std::string& content) const {
    std::ofstream(path / name, std::ios::binary) << content;
    return NameOf(path / name);
  }
  static FileName NameOf(const fs::path& p) { return p.u16string(); }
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
  SUBCASE("a missing file does not open") {
    CHECK(files.Open(TempFolder::NameOf(folder.path / "missing.txt")) == nullptr);
  }
  SUBCASE("a folder does not open") { CHECK(files.Open(TempFolder::NameOf(folder.path)) == nullptr); }
  SUBCASE("a name with accents and spaces") {
    const FileName name = folder.Write(u8"Ciné club à voir.txt", "M\xE9pris");
    const auto file = files.Open(name);
    REQUIRE(file != nullptr);
    TitleList titles;
    ReadTitleList(*file, titles);
    CHECK(TitlesOf(titles) == std::vector<std::string>{"M\xE9pris"});
  }
}
