// The data file named on the command line: "Ouvrir avec", a file dropped on the program's icon,
// or a name typed after the program's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "titles/file_name.h"

namespace zapotine {

// The arguments of a Windows command line, split as CommandLineToArgvW splits them: the first is
// the program's name, taken up to its closing quote or its first blank with backslashes as plain
// characters; the others are separated by blanks outside quotes, where 2n backslashes before a
// quote stand for n and let the quote open or close, 2n + 1 stand for n and a literal quote.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

// The first argument after the program's name, as given (relative names stay relative); nothing
// when there is none or when it is empty.
std::optional<FileName> DataFileArgument(std::u16string_view commandLine);

}  // namespace zapotine
