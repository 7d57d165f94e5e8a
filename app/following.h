// Following the data file while the program runs: whether a change seen on disk is one to read.
#pragma once

#include <optional>

#include "titles/data_file.h"

namespace zapotine {

// Whether the data file, as it is `now` (nothing when it cannot be looked at: missing, or
// between a delete and a new file), is to be read again, the list having been read from it as
// it was at `read`, and the program having last written it itself as `ownWrite`. A file that
// is not there is waited for: its next version comes with a change of its own. A version the
// program wrote is already the list in memory.
bool ShouldReadAgain(const std::optional<FileStamp>& now, const FileStamp& read,
                     const std::optional<FileStamp>& ownWrite);

}  // namespace zapotine
