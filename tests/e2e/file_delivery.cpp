#include "tests/e2e/file_delivery.h"

// After windows.h, which it builds on.
#include <shlobj.h>

#include <cstring>

#include "ui/win/handles.h"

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

bool SaveAsAnotherProgram(const std::filesystem::path& file, std::string_view bytes) {
  const HANDLE opened = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    return false;
  }
  const win::KernelHandle handle(opened);
  DWORD written = 0;
  return WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) &&
         written == bytes.size();
}

}  // namespace zapotine::e2e
