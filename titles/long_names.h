// Names that reach past Windows's classic 260-character limit: the extended-length form.
#pragma once

#include "titles/file_name.h"

namespace zapotine {

// The extended-length form of an absolute name, which the system passes on as it stands, at any
// length: "C:\dir\f" becomes "\\?\C:\dir\f" and "\\server\share\f" becomes
// "\\?\UNC\server\share\f". That form skips the system's own tidying, so it is done here first:
// "/" becomes "\", repeated separators merge, "." parts go and ".." parts take the part before
// them away (never the drive or the share). A name in the extended-length or the device form
// ("\\?\...", "\\.\...") already is what the system reads, and a relative name ("films.txt",
// "C:films.txt", "\films.txt") has no full form without the current folder: both come back as
// they are.
FileName ExtendedLengthName(const FileName& name);

}  // namespace zapotine
