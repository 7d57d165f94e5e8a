// The name of a data file.
#pragma once

#include <string>

namespace zapotine {

// File names are UTF-16, as Windows spells them, so that any name the system accepts can be
// opened and remembered.
using FileName = std::u16string;

}  // namespace zapotine
