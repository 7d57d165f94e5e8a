/*
 * Stamps alone decide here; without an `ownWrite`, a present `now` that differs from `read` gives
 * true.
 */
#include "app/following.h"

namespace zapotine {

bool ShouldReadAgain(const std::optional<FileStamp>& now, const FileStamp& read,
                     const std::optional<FileStamp>& ownWrite) {
  if (!now) {
    return false;
  }
  return *now != read && now != ownWrite;
}

}  // namespace zapotine
