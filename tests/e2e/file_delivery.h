// Files handed to the program the ways a user's system hands them: dropped from the shell, or
// served through a named pipe whose other end can break in the middle of a read.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

// Drops `files` on `window` of `process` as the shell does: a WM_DROPFILES whose drop block
// (DROPFILES and the names) lies in the program's own memory, where DragQueryFile reads it.
// False when the block could not be made or the message not posted.
bool DropFiles(const Process& process, HWND window, const std::vector<std::wstring>& files);

// A data file served through a named pipe, one opening after another, as `servings` say: the
// bytes to send, then the end of the file, or a broken connection (a read error for the reader).
class PipeServedFile {
 public:
  struct Serving {
    std::string bytes;
    bool breaks = false;
  };

  explicit PipeServedFile(std::vector<Serving> servings);
  PipeServedFile(const PipeServedFile&) = delete;
  PipeServedFile& operator=(const PipeServedFile&) = delete;
  ~PipeServedFile();

  const std::wstring& name() const { return name_; }

 private:
  static DWORD WINAPI Serve(void* self);
  void ServeAll();

  std::wstring name_;
  std::vector<Serving> servings_;
  std::atomic<bool> stopping_ = false;
  win::KernelHandle thread_;
};

}  // namespace zapotine::e2e
