// Data files opened through the Windows file API, any name Windows accepts.
#pragma once

#include "titles/data_file.h"

namespace zapotine::win {

class Win32DataFiles final : public DataFiles {
 public:
  std::unique_ptr<DataFile> Open(const FileName& name) override;
};

}  // namespace zapotine::win
