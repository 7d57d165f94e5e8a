#include "ui/win/win32_file_system.h"

#include <windows.h>

#include <algorithm>

#include "ui/win/handles.h"
#include "ui/win/system.h"
#include "ui/win/text.h"
#include "ui/win/win32_data_files.h"

namespace zapotine::win {

namespace {

// Call it straight after the call that failed: another system call in between may overwrite the
// error code. The code is read before the stack unwinds, so closing handles cannot change it.
[[noreturn]] void ThrowLastError() {
  throw FileError(Utf8FromWide(SystemMessage(GetLastError())));
}

KernelHandle OpenFile(const FileName& name, DWORD access, DWORD share, DWORD disposition) {
  const HANDLE file = CreateFileW(OpenableName(name).c_str(), access, share, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ThrowLastError();
  }
  return KernelHandle(file);
}

// For example, high 1 and low 5 give 4294967301.
std::uint64_t Combined(DWORD high, DWORD low) {
  return std::uint64_t{high} << 32 | low;
}

// Size and time come from one query on the open handle, so they describe the same file even if its
// name is moved meanwhile.
FileStamp StampOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) {
    ThrowLastError();
  }
  return {Combined(information.nFileSizeHigh, information.nFileSizeLow),
          Combined(information.ftLastWriteTime.dwHighDateTime,
                   information.ftLastWriteTime.dwLowDateTime)};
}

void WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in a DWORD, so a large text goes out in pieces of at most 1 GiB; the loop
    // advances by what was really written.
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), wanted, &written, nullptr)) {
      ThrowLastError();
    }
    bytes.remove_prefix(written);
  }
}

void FlushToDisk(HANDLE file) {
  if (!FlushFileBuffers(file)) {
    ThrowLastError();
  }
}

std::optional<FileStamp> StampIfKnown(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (file == nullptr || !GetFileInformationByHandle(file, &information)) {
    return std::nullopt;
  }
  return FileStamp{Combined(information.nFileSizeHigh, information.nFileSizeLow),
                   Combined(information.ftLastWriteTime.dwHighDateTime,
                            information.ftLastWriteTime.dwLowDateTime)};
}

// Reads the whole file through `file`, compared with `known` where it can (ReadContent).
FileContent ReadWhole(HANDLE file, std::string_view known) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    throw FileError(Utf8FromWide(SystemMessage(ERROR_INVALID_FUNCTION)));
  }
  FileContent content;
  content.stamp = StampOf(file);
  if (content.stamp.size > SIZE_MAX / 2) {
    throw FileError(Utf8FromWide(SystemMessage(ERROR_NOT_ENOUGH_MEMORY)));
  }
  ReadContent(content, known, [&](std::span<char> buffer) -> std::size_t {
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD read = 0;
    if (!ReadFile(file, buffer.data(), wanted, &read, nullptr)) {
      ThrowLastError();
    }
    return read;
  });
  return content;
}

bool ReadOnly(HANDLE file) {
  FILE_BASIC_INFO information{};
  return GetFileInformationByHandleEx(file, FileBasicInfo, &information, sizeof information) &&
         (information.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The name of the file `file` is, where a symbolic link led; nothing when the system cannot tell.
FileName FinalName(HANDLE file) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(
        file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) {
      return {};
    }
    if (length < name.size()) {
      name.resize(length);
      return FileName(Utf16View(name));
    }
    name.resize(length);
  }
}

class HandleHold final : public FileHold {
 public:
  explicit HandleHold(KernelHandle file) : file_(std::move(file)) {}

 private:
  KernelHandle file_;
};

class Win32NewFile final : public NewFile {
 public:
  explicit Win32NewFile(KernelHandle file) : file_(std::move(file)) {}
  void Write(std::string_view bytes) override { WriteAll(file_.get(), bytes); }
  void Flush() override { FlushToDisk(file_.get()); }

 private:
  KernelHandle file_;
};

}  // namespace

FileContent Win32FileSystem::Read(const FileName& name) {
  // Others may hold it open, for reading or writing: a file is read as it is.
  const KernelHandle file = OpenFile(
      name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  FileContent content = ReadWhole(file.get(), {});
  content.readOnly = ReadOnly(file.get());
  return content;
}

FileContent Win32FileSystem::ReadToReplace(const FileName& name, std::string_view known) {
  // Shared for reading and for the swap's renames only: from now until the swap no other program
  // writes it, and one that has it open to write makes this open fail.
  const HANDLE opened =
      CreateFileW(OpenableName(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_SHARING_VIOLATION) {
      throw FileError(std::string(kOpenElsewhere));
    }
    ThrowLastError();
  }
  KernelHandle file(opened);
  FileContent content = ReadWhole(file.get(), known);
  content.readOnly = ReadOnly(file.get());
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file.get(), &information)) {
    content.names = information.nNumberOfLinks;
  }
  content.file = FinalName(file.get());
  content.hold = std::make_unique<HandleHold>(std::move(file));
  return content;
}

bool Win32FileSystem::Exists(const FileName& name) {
  // A folder counts as existing, and a name that cannot be looked at counts as missing.
  return GetFileAttributesW(OpenableName(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Win32FileSystem::AppendAndFlush(const FileName& name, std::string_view bytes) {
  // Append access without general write access puts the bytes at the end of the file. A missing
  // file is created, and other writers are kept out while the handle is open.
  const KernelHandle file = OpenFile(name, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  WriteAll(file.get(), bytes);
  FlushToDisk(file.get());
}

// Cutting a file of 130 bytes to 100 drops the last 30; a length beyond the end would extend the
// file instead.
void Win32FileSystem::CutBack(const FileName& name, std::uint64_t length) {
  const KernelHandle file = OpenFile(name, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get())) {
    ThrowLastError();
  }
  FlushToDisk(file.get());
}

void Win32FileSystem::Delete(const FileName& name) {
  if (!DeleteFileW(OpenableName(name).c_str())) {
    ThrowLastError();
  }
}

void Win32FileSystem::Rename(const FileName& from, const FileName& to) {
  if (!MoveFileExW(OpenableName(from).c_str(), OpenableName(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    ThrowLastError();
  }
}

std::unique_ptr<NewFile> Win32FileSystem::CreateNew(const FileName& name) {
  // CREATE_NEW fails if the name is taken, so an existing file is not overwritten. Nothing is
  // shared: the NewFile must be gone before Swap() or Delete() can work on that name.
  return std::make_unique<Win32NewFile>(OpenFile(name, GENERIC_WRITE, 0, CREATE_NEW));
}

std::optional<FileStamp> Win32FileSystem::Swap(const FileName& replacement, const FileName& target,
                                               const FileName& backup) {
  // A handle for the stamp only: it follows the new file under its new name, and takes no part
  // in sharing, so the swap goes on beside it.
  const HANDLE stampHandle = CreateFileW(OpenableName(replacement).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
  const KernelHandle stampOf(stampHandle == INVALID_HANDLE_VALUE ? nullptr : stampHandle);
  const std::optional<FileStamp> written = StampIfKnown(stampOf.get());
  // ReplaceFileW keeps the target's attributes, security and creation time. Given a backup name,
  // it never loses the target when it fails half-way: the target stays under that name.
  if (!ReplaceFileW(OpenableName(target).c_str(), OpenableName(replacement).c_str(),
                    OpenableName(backup).c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                    nullptr)) {
    ThrowLastError();
  }
  // The file as written, still so once swapped in: a save made into it since is another
  // version, which the window then reads (nothing: it cannot know).
  if (!written || StampIfKnown(stampOf.get()) != written) {
    return std::nullopt;
  }
  return written;
}

std::string Win32FileSystem::ReadOnlyReason() {
  return Utf8FromWide(SystemMessage(ERROR_ACCESS_DENIED));
}

}  // namespace zapotine::win
