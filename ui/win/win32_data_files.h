// Data files opened through the Windows file API, any name Windows accepts.
#pragma once

#include <string>

#include "titles/data_file.h"
#include "ui/win/handles.h"

namespace zapotine::win {

class Win32DataFiles final : public DataFiles {
 public:
  std::unique_ptr<DataFile> Open(const FileName& name) override;
};

// The name the system opens at any length.
std::wstring OpenableName(const FileName& name);

// The data read from a handle open for reading, whatever it is: Open lets only disk files through.
std::unique_ptr<DataFile> ReadingFrom(KernelHandle file);

}  // namespace zapotine::win
