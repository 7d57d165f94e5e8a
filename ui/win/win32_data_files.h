// Data files opened through the Windows file API, any name Windows accepts.
#pragma once

#include "titles/data_file.h"
#include "ui/win/handles.h"

namespace zapotine::win {

class Win32DataFiles final : public DataFiles {
 public:
  std::unique_ptr<DataFile> Open(const FileName& name) override;
};

// The data read from a handle open for reading, whatever it is: Open lets only disk files through.
std::unique_ptr<DataFile> ReadingFrom(KernelHandle file);

}  // namespace zapotine::win
