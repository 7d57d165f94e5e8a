// Data files opened through the Windows file API, any name Windows accepts.
#pragma once

#include <optional>
#include <string>

#include "titles/data_file.h"
#include "ui/win/handles.h"

namespace zapotine::win {

// A data file open for reading, with its full name and what it was when it opened.
struct OpenedDataFile {
  std::unique_ptr<DataFile> file;
  FileName fullName;
  FileStamp stamp;
};

// Opens `name` for reading: nothing when it cannot be (missing, no access, held without
// sharing, a folder, not a file on a disk).
std::optional<OpenedDataFile> OpenDataFile(const FileName& name);

// The file `name` as the system tells of it, without opening it: nothing when it is not there
// (or cannot be looked at).
std::optional<FileStamp> StampOf(const FileName& name);

class Win32DataFiles final : public DataFiles {
 public:
  std::unique_ptr<DataFile> Open(const FileName& name) override;

  // The full name and stamp of the file opened last, as it was when it opened.
  struct Opened {
    FileName fullName;
    FileStamp stamp;
  };
  const std::optional<Opened>& LastOpened() const { return lastOpened_; }

 private:
  std::optional<Opened> lastOpened_;
};

// The name the system opens at any length.
std::wstring OpenableName(const FileName& name);

// The data read from a handle open for reading, whatever it is: Open lets only disk files through.
std::unique_ptr<DataFile> ReadingFrom(KernelHandle file);

}  // namespace zapotine::win
