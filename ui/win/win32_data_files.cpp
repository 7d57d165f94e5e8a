#include "ui/win/win32_data_files.h"

#include <windows.h>

#include <algorithm>

#include "titles/long_names.h"
#include "ui/win/handles.h"
#include "ui/win/system.h"
#include "ui/win/text.h"

namespace zapotine::win {

namespace {

class Win32DataFile final : public DataFile {
 public:
  explicit Win32DataFile(KernelHandle file) : file_(std::move(file)) {}

  std::optional<FileStamp> Stamp() override {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file_.get(), &information)) {
      return std::nullopt;
    }
    return FileStamp{std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow,
                     std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32 |
                         information.ftLastWriteTime.dwLowDateTime};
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

}  // namespace

// Made absolute against the current folder, then given the extended-length form: a name of 260
// characters or more fails otherwise, unless the user switched long names on for the whole system.
std::wstring OpenableName(const FileName& name) {
  const FileName full = FullPathName(name);
  return std::wstring(WideView(full.empty() ? name : ExtendedLengthName(full)));
}

std::unique_ptr<DataFile> Win32DataFiles::Open(const FileName& name) {
  // Others may go on writing or renaming the file while it is read: it is read as it comes.
  const HANDLE file =
      CreateFileW(OpenableName(name).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  KernelHandle owned(file);
  // Only a file on a disk ends: a pipe, a serial port or the console would hold the window's
  // thread in the first read for as long as nothing comes, so they do not open as data files.
  if (GetFileType(owned.get()) != FILE_TYPE_DISK) {
    return nullptr;
  }
  return ReadingFrom(std::move(owned));
}

std::unique_ptr<DataFile> ReadingFrom(KernelHandle file) {
  return std::make_unique<Win32DataFile>(std::move(file));
}

}  // namespace zapotine::win
