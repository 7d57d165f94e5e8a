// What a random run stands on: how a failed check stops it, the dice that choose what the person
// does, and the shelf of data files it writes, rewrites and deletes, with the titles each holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

namespace fs = std::filesystem;

// What a failed check throws: the run stops there and says how to repeat it.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const std::string& what) {
  throw Failure(what);
}

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}
  int Roll(int faces) { return std::uniform_int_distribution<int>(0, faces - 1)(engine_); }
  bool Chance(int percent) { return Roll(100) < percent; }
  template <typename T>
  const T& OneOf(const std::vector<T>& choices) {
    return choices[static_cast<std::size_t>(Roll(static_cast<int>(choices.size())))];
  }

 private:
  std::mt19937_64 engine_;
};

// The data files of a run, and what each holds on disk.
class Shelf {
 public:
  explicit Shelf(Dice& dice) : dice_(dice) {}

  fs::path Write();

  // New titles under the same name, maybe in another encoding, as an editor saves them.
  void Rewrite(const fs::path& file) { Fill(file); }
  // Another program (a sync client delivering a change) adds a film to `file`, saving it whole in
  // place in the same encoding; the other titles and the list of films seen stay.
  void AddFilm(const fs::path& file);

  void Remove(const fs::path& file);

  // The list of films seen beside a data file, which "Vu !" writes.
  static fs::path SeenListOf(const fs::path& file) {
    return file.parent_path() / (file.stem().wstring() + L" - d\u00e9j\u00e0 vus.txt");
  }
  // "Vu !" took `title` out of `file`, "Remettre" put it back: what the data file holds now.
  void TakenOut(const fs::path& file, const std::wstring& title) {
    std::vector<std::wstring>& titles = titles_.at(file);
    titles.erase(std::find(titles.begin(), titles.end(), title));
  }
  void PutBack(const fs::path& file, const std::wstring& title) {
    titles_.at(file).push_back(title);
  }

  // The data file and its list of films seen hold between them exactly the titles last written,
  // and the data file those the shelf expects there.
  bool TitlesKept(const fs::path& file, std::string& found) const;

  fs::path MakeFolder();

  bool Holds(const fs::path& file) const { return titles_.count(file) != 0; }

  const std::vector<std::wstring>& Titles(const fs::path& file) const;

  // A file on disk, or a new one.
  fs::path Existing();

  const std::string& lastEncoding() const { return lastEncoding_; }
  const fs::path& folder() const { return folder_.path(); }

 private:
  void Fill(const fs::path& file);

  Dice& dice_;
  TempFolder folder_;
  int count_ = 0;
  // The non-empty titles of a file as the program reads them.
  static std::vector<std::wstring> TitlesIn(const fs::path& file);

  std::map<fs::path, std::vector<std::wstring>> titles_;
  // What each file held when last written, before any "Vu !".
  std::map<fs::path, std::vector<std::wstring>> written_;
  // The encoding each file was last written in: an index into the shelf's encodings.
  std::map<fs::path, std::size_t> encodings_;
  std::string lastEncoding_;
};

}  // namespace zapotine::e2e
