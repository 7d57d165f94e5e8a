#include "ui/win/win32_data_files.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "titles/long_names.h"
#include "ui/win/handles.h"
#include "ui/win/system.h"
#include "ui/win/text.h"

namespace zapotine::win {

namespace {

FileStamp StampFrom(DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite) {
  return {std::uint64_t{sizeHigh} << 32 | sizeLow,
          std::uint64_t{lastWrite.dwHighDateTime} << 32 | lastWrite.dwLowDateTime};
}

class Win32DataFile final : public DataFile {
 public:
  explicit Win32DataFile(KernelHandle file) : file_(std::move(file)) {}

  std::optional<FileStamp> Stamp() override {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file_.get(), &information)) {
      return std::nullopt;
    }
    return StampFrom(information.nFileSizeHigh, information.nFileSizeLow,
                     information.ftLastWriteTime);
  }

  std::uint64_t SizeHint() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size) || size.QuadPart < 0) {
      return 0;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::size_t Read(std::span<char> buffer) override {
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD read = 0;
    if (!ReadFile(file_.get(), buffer.data(), wanted, &read, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
        return 0;
      }
      throw InOutError(Utf8FromWide(SystemMessage(error)));
    }
    return read;
  }

 private:
  KernelHandle file_;
};

// The name made absolute against the current folder (the name itself when that fails).
FileName FullName(const FileName& name) {
  FileName full = FullPathName(name);
  return full.empty() ? name : full;
}

}  // namespace

// The full name in the extended-length form: a name of 260 characters or more fails otherwise,
// unless the user switched long names on for the whole system.
std::wstring OpenableName(const FileName& name) {
  return std::wstring(WideView(ExtendedLengthName(FullName(name))));
}

std::optional<OpenedDataFile> OpenDataFile(const FileName& name) {
  FileName fullName = FullName(name);
  // Others may go on writing or renaming the file while it is read: it is read as it comes.
  const HANDLE file =
      CreateFileW(OpenableName(fullName).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  KernelHandle owned(file);
  // Only a file on a disk ends: a pipe, a serial port or the console would hold the window's
  // thread in the first read for as long as nothing comes, so they do not open as data files.
  if (GetFileType(owned.get()) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  std::unique_ptr<DataFile> reading = ReadingFrom(std::move(owned));
  // Taken before the first byte is read: a change while it is read makes a newer version.
  const FileStamp stamp = reading->Stamp().value_or(FileStamp{});
  return OpenedDataFile{std::move(reading), std::move(fullName), stamp};
}

std::optional<FileStamp> StampOf(const FileName& name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(OpenableName(name).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return StampFrom(data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

std::unique_ptr<DataFile> Win32DataFiles::Open(const FileName& name) {
  std::optional<OpenedDataFile> opened = OpenDataFile(name);
  if (!opened) {
    return nullptr;
  }
  lastOpened_ = Opened{std::move(opened->fullName), opened->stamp};
  return std::move(opened->file);
}

std::unique_ptr<DataFile> ReadingFrom(KernelHandle file) {
  return std::make_unique<Win32DataFile>(std::move(file));
}

}  // namespace zapotine::win
