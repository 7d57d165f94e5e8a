// The benchmark program's parts: a data file generator and the measurements of a load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zapotine::bench {

// Writes a data file of `lines` film-like Windows-1252 titles (5 to 60 bytes, CR LF line ends).
// The same `lines` and `seed` always give the same file. Throws std::runtime_error on failure.
void GenerateDataFile(std::uint64_t lines, std::uint64_t seed, const std::string& path);

// Everything a load runs: open, read, pick once from the clock, free. Returns the title picked.
std::string LoadAndPick(const std::string& path);

// Read speed, memory, pick and free times of one file, printed as "key value" lines.
void MeasureFile(const std::string& path, int repeats);

// Rewrites and reloads a file `reloads` times, printing the resident size every `every` reloads.
void ReloadLoop(const std::string& path, int reloads, int every, std::uint64_t maxLines);

// Resident and peak resident size of this process, in bytes (0 where unknown).
std::size_t ResidentBytes();
std::size_t PeakResidentBytes();

}  // namespace zapotine::bench
