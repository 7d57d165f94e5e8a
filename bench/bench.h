// The benchmark program's parts: a data file generator and the measurements of a load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "titles/title_list.h"

namespace zapotine::bench {

// splitmix64: small, fast, and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

 private:
  std::uint64_t state_;
};

// The titles of the data file at `path`. Throws std::runtime_error when it cannot be opened.
TitleList ReadDataFile(const std::string& path);

enum class FileEncoding { kWindows1252, kUtf8, kUtf8WithMark, kUtf16LittleEndian, kUtf16BigEndian };

// "windows-1252", "utf-8", "utf-8-bom", "utf-16le", "utf-16be".
std::optional<FileEncoding> FileEncodingNamed(std::string_view name);

// Writes a data file of `lines` film-like titles (5 to 60 characters, CR LF line ends) in
// `encoding`, with its byte order mark for UTF-16 and "utf-8-bom". The same `lines` and `seed`
// always give the same titles. Throws std::runtime_error on failure.
void GenerateDataFile(std::uint64_t lines, std::uint64_t seed, const std::string& path,
                      FileEncoding encoding = FileEncoding::kWindows1252);

// Writes a Letterboxd watchlist export of `rows` films to `exportPath` and a plain data file of the
// same titles, "Name (Year)", to `plainPath` (UTF-8 without a mark, LF and CR LF line ends as
// each site writes). Some names hold a comma or doubled quotes, and are quoted.
void GenerateWatchlistExport(std::uint64_t rows, const std::string& exportPath,
                             const std::string& plainPath);

// Writes an IMDb list export of `rows` films with every column IMDb writes: runtimes, years, one
// to three genres, types.
void GenerateImdbExport(std::uint64_t rows, const std::string& path);

// "Ce soir" on the films of `path`: the median time of a change of the choice (the films kept
// found and the rounds made to draw among them) over `repeats` changes, and the mean draw within a
// choice, printed as "key value" lines.
void MeasureChoice(const std::string& path, int repeats);

// Draw times of the rounds through a list of `entries`, printed as "key value" lines: the first
// draw (which makes the round's memory), then the mean and the slowest of the next ones.
void MeasureRounds(std::int32_t entries, int draws);

// Everything a load runs: open, read, pick once from the clock, decode the title, free. Returns the
// title picked, in UTF-8.
std::string LoadAndPick(const std::string& path);

// Read speed, memory, pick and free times of one file, printed as "key value" lines.
void MeasureFile(const std::string& path, int repeats);

// Rewrites and reloads a file `reloads` times, printing the resident size every `every` reloads.
void ReloadLoop(const std::string& path, int reloads, int every, std::uint64_t maxLines);

// Runs `command` (a null-terminated argument list; its output is thrown away) and prints what the
// system accounted to it as "key value" lines: processor time (user + system), user and system
// time, wall time in milliseconds to the microsecond, peak resident size in KiB. Returns the
// command's exit status.
int MeasureCommand(char** command);

// "Vu !" on the middle title of a copy of `path`, `rounds` times, each beside `cp` of the same
// file and `dd conv=fsync` of it, printed as "key value" lines: medians of its time, of cp's, of
// dd's, of the ratios, of the time in each kind of file call and between them, and the peak
// resident size it added, in bytes and as a share of the file's size.
void MeasureSeen(const std::string& path, int rounds);

// Writes a plain list of `films` titles to `listPath`, "Name (Year)" or a name alone, and a
// Letterboxd watchlist export of as many films to `exportPath`, half of them the list's films
// written another way (without accents, in capitals, other punctuation; a few a year later), the
// others its own. `shape`: "films" (names of French words), "scripts" (words of other scripts:
// every character through the Unicode tables), "one-name" (every film "Hamlet", in many years),
// "no-name" (names without a letter). The same `films` and `shape` always give the same files.
void GenerateTogether(std::uint64_t films, std::string_view shape, const std::string& listPath,
                      const std::string& exportPath);

// "À deux" between two data files, `repeats` times: the index of the second made, then the
// entries of the first that are in it. Prints "key value" lines: the counts, the median, least
// and most milliseconds of the whole, and the medians of its two steps.
void MeasureTogether(const std::string& listPath, const std::string& otherPath, int repeats);

// Resident and peak resident size of this process, in bytes (0 where unknown).
std::size_t ResidentBytes();
std::size_t PeakResidentBytes();

}  // namespace zapotine::bench
