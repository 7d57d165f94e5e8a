#include "tests/e2e/file_delivery.h"

// After windows.h, which it builds on.
#include <shlobj.h>

#include <cstring>

namespace zapotine::e2e {

bool DropFiles(const Process& process, HWND window, const std::vector<std::wstring>& files) {
  std::wstring names;
  for (const std::wstring& file : files) {
    names += file;
    names += L'\0';
  }
  names += L'\0';
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::vector<char> block(sizeof header + names.size() * sizeof(wchar_t));
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));

  // A drop is a fixed global memory block, whose handle is its address: memory of the program's
  // own, filled from here, reads as one. DragFinish cannot give it back; it is a few bytes.
  void* const remote = VirtualAllocEx(process.handle(), nullptr, block.size(),
                                      MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  SIZE_T written = 0;
  return remote != nullptr &&
         WriteProcessMemory(process.handle(), remote, block.data(), block.size(), &written) &&
         written == block.size() &&
         PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

PipeServedFile::PipeServedFile(std::vector<Serving> servings) : servings_(std::move(servings)) {
  static unsigned counter = 0;
  name_ = L"\\\\.\\pipe\\zapotine-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++counter);
  thread_.Reset(CreateThread(nullptr, 0, &PipeServedFile::Serve, this, 0, nullptr));
}

PipeServedFile::~PipeServedFile() {
  stopping_ = true;
  // A serving still waiting for the program is released by a connection of our own.
  const win::KernelHandle release(
      CreateFileW(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  WaitForSingleObject(thread_.get(), 5000);
}

DWORD WINAPI PipeServedFile::Serve(void* self) {
  static_cast<PipeServedFile*>(self)->ServeAll();
  return 0;
}

void PipeServedFile::ServeAll() {
  for (const Serving& serving : servings_) {
    const HANDLE created =
        CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                         PIPE_UNLIMITED_INSTANCES, 1 << 16, 1 << 16, 0, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
      return;
    }
    const win::KernelHandle pipe(created);
    // Connected already when the program opened the pipe before this call.
    if (!ConnectNamedPipe(pipe.get(), nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
      return;
    }
    if (stopping_) {
      return;
    }
    DWORD written = 0;
    WriteFile(pipe.get(), serving.bytes.data(), static_cast<DWORD>(serving.bytes.size()), &written,
              nullptr);
    // Waits until the program has read everything sent.
    FlushFileBuffers(pipe.get());
    if (serving.breaks) {
      DisconnectNamedPipe(pipe.get());
    }
  }
}

}  // namespace zapotine::e2e
