// Following the data file while the program runs: whether a change seen on disk is one to read.
#pragma once

#include <cstdint>
#include <optional>

namespace zapotine {

// What the system tells of a file without reading it: enough to tell one version from another.
struct FileStamp {
  std::uint64_t size = 0;
  // The last write time as the system counts it (for Windows, 100 ns steps since 1601).
  std::uint64_t lastWrite = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Whether the data file, as it is `now` (nothing when it cannot be looked at: missing, or
// between a delete and a new file), is to be read again, the list having been read from it as
// it was at `read`, and the program having last written it itself as `ownWrite`. A file that
// is not there is waited for: its next version comes with a change of its own. A version the
// program wrote is already the list in memory.
bool ShouldReadAgain(const std::optional<FileStamp>& now, const FileStamp& read,
                     const std::optional<FileStamp>& ownWrite);

}  // namespace zapotine
