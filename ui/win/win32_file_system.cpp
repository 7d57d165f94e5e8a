#include "ui/win/win32_file_system.h"

#include <windows.h>

#include <algorithm>

#include "ui/win/handles.h"
#include "ui/win/system.h"
#include "ui/win/text.h"
#include "ui/win/win32_data_files.h"

namespace zapotine::win {

namespace {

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

std::uint64_t Combined(DWORD high, DWORD low) {
  return std::uint64_t{high} << 32 | low;
}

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

FileStamp StampAfterSwap(const FileName& target) {
  const KernelHandle file =
      OpenFile(target, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
               OPEN_EXISTING);
  return StampOf(file.get());
}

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
  return ReadUnlessKnown(name, {});
}

FileContent Win32FileSystem::ReadUnlessKnown(const FileName& name, std::string_view known) {
  // Others may hold it open, for reading or writing: a file is read as it is.
  const KernelHandle file = OpenFile(
      name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    throw FileError(Utf8FromWide(SystemMessage(ERROR_INVALID_FUNCTION)));
  }
  FileContent content;
  content.stamp = StampOf(file.get());
  if (content.stamp.size > SIZE_MAX / 2) {
    throw FileError(Utf8FromWide(SystemMessage(ERROR_NOT_ENOUGH_MEMORY)));
  }
  ReadContent(content, known, [&](std::span<char> buffer) -> std::size_t {
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer.data(), wanted, &read, nullptr)) {
      ThrowLastError();
    }
    return read;
  });
  const DWORD attributes = GetFileAttributesW(OpenableName(name).c_str());
  content.readOnly =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return content;
}

bool Win32FileSystem::Exists(const FileName& name) {
  return GetFileAttributesW(OpenableName(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Win32FileSystem::AppendAndFlush(const FileName& name, std::string_view bytes) {
  const KernelHandle file = OpenFile(name, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  WriteAll(file.get(), bytes);
  FlushToDisk(file.get());
}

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

std::unique_ptr<NewFile> Win32FileSystem::CreateNew(const FileName& name) {
  return std::make_unique<Win32NewFile>(OpenFile(name, GENERIC_WRITE, 0, CREATE_NEW));
}

FileStamp Win32FileSystem::Swap(const FileName& replacement, const FileName& target) {
  const std::wstring from = OpenableName(replacement);
  const std::wstring to = OpenableName(target);
  const std::wstring backup = OpenableName(BackupNameFor(target));
  // Left by a swap cut short after the target was in place again: the old content, no longer
  // needed (the target it was taken from has just been read).
  DeleteFileW(backup.c_str());
  // ReplaceFileW keeps the target's attributes, security and creation time. Given a backup name,
  // it never loses the target when it fails half-way: without one, a replacement it cannot move
  // leaves no file under the target's name, and only the new content under its own.
  if (ReplaceFileW(to.c_str(), from.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    DeleteFileW(backup.c_str());  // or by the next swap
    return StampAfterSwap(target);
  }
  // Where the folder cannot do that (some network shares and file systems), a plain move,
  // written through, replaces it. A ReplaceFileW that failed half-way left the target under the
  // backup name; otherwise both files kept their names.
  const bool targetMoved = GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(backup.c_str());
    return StampAfterSwap(target);
  }
  const DWORD error = GetLastError();
  if (targetMoved) {
    // Put back under its own name: the user's file stays as it was.
    MoveFileExW(backup.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
  }
  throw FileError(Utf8FromWide(SystemMessage(error)));
}

std::string Win32FileSystem::ReadOnlyReason() {
  return Utf8FromWide(SystemMessage(ERROR_ACCESS_DENIED));
}

}  // namespace zapotine::win
