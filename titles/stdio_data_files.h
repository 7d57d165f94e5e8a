// Data files through the C runtime's streams: the portable way in, used where no window is
// involved (tests, benchmarks, tools).
#pragma once

#include <memory>

#include "titles/data_file.h"

namespace zapotine {

class StdioDataFiles final : public DataFiles {
 public:
  std::unique_ptr<DataFile> Open(const FileName& name) override;
};

// UTF-8 spelling of a file name, for systems whose file names are bytes. A lone surrogate becomes
// U+FFFD.
std::string Utf8FromFileName(const FileName& name);

}  // namespace zapotine
