/*
 * Checks, one table row at a time, when a file seen on disk has to be loaded again, given its
 * present stamp, the stamp last read and that of the program's own write.
 */
#include <doctest/doctest.h>

#include <optional>

#include "app/following.h"

using namespace zapotine;

TEST_CASE("a change of the data file on disk: read again or not") {
  const FileStamp read{120, 1000};
  struct Case {
    const char* name;
    std::optional<FileStamp> now;
    std::optional<FileStamp> ownWrite;
    bool readAgain;
  };
  // A file is read again when it exists and its stamp differs from both known ones, in size or in
  // time. {101, 1500} differs from the own write {100, 1500} by one byte, which is enough. A
  // missing file is not read, while an empty one is.
  const Case cases[] = {
      {"another file of the folder changed: the same size and time", read, std::nullopt, false},
      {"saved in place, longer", FileStamp{180, 2000}, std::nullopt, true},
      {"saved in place, the same size", FileStamp{120, 2000}, std::nullopt, true},
      {"rewritten with the same time, another size", FileStamp{90, 1000}, std::nullopt, true},
      {"missing: deleted, or renamed away before a new one comes", std::nullopt, std::nullopt,
       false},
      {"missing after the program's own write", std::nullopt, FileStamp{100, 1500}, false},
      {"the program's own write", FileStamp{100, 1500}, FileStamp{100, 1500}, false},
      {"the program's own write, then the same size by someone else", FileStamp{100, 1600},
       FileStamp{100, 1500}, true},
      {"the program's own write, then another size at the same time", FileStamp{101, 1500},
       FileStamp{100, 1500}, true},
      {"back to the version read, after the program's own write", read, FileStamp{100, 1500},
       false},
      {"an empty file", FileStamp{0, 2000}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    CHECK(ShouldReadAgain(c.now, read, c.ownWrite) == c.readAgain);
  }
}
