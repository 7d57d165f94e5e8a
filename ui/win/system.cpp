/*
 * Asks Windows for paths and error texts and returns them as strings. The path queries share one
 * loop, which hands the Win32 call a buffer and tries again with a larger one until the text fits;
 * a call that fails gives an empty text. The sound lookup builds on them: the program's path gives
 * its folder, searched after the current directory.
 */
#include "ui/win/system.h"

#include <windows.h>

#include <memory>

#include "ui/win/text.h"

namespace zapotine::win {

namespace {

// Calls `get(buffer, size)`, which returns the length it wrote or the size it needs, with a
// buffer that grows until the whole text fits. Windows writes a FileName's units as they are.
template <typename Text = std::wstring, typename Get>
Text GrowingText(Get get) {
  Text text(MAX_PATH, {});
  for (;;) {
    const DWORD length =
        get(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
    if (length == 0) {
      return {};
    }
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    // Doubling matters when the call reports only the size it was given: 260 then becomes 520. A
    // call that reports a need of 2000 gets 2000 at once.
    text.resize(std::max<std::size_t>(length, text.size() * 2));
  }
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring ProgramPath() {
  // GetModuleFileName returns the size of the buffer when the name does not fit.
  return GrowingText(
      [](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); });
}

std::wstring WindowsFolder() {
  return GrowingText([](wchar_t* buffer, DWORD size) {
    return static_cast<DWORD>(GetSystemWindowsDirectoryW(buffer, size));
  });
}

std::wstring SystemFolder() {
  return GrowingText([](wchar_t* buffer, DWORD size) {
    return static_cast<DWORD>(GetSystemDirectoryW(buffer, size));
  });
}

std::wstring FullPathName(const std::wstring& name) {
  return GrowingText([&name](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(name.c_str(), size, buffer, nullptr);
  });
}

FileName FullPathName(const FileName& name) {
  return GrowingText<FileName>([&name](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(WideCString(name), size, buffer, nullptr);
  });
}

std::wstring SystemMessage(unsigned long errorCode) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Windows allocated this buffer, so LocalFree must release it, on both returns below. After a
  // failure it is still null and nothing is freed.
  const std::unique_ptr<wchar_t, decltype(&LocalFree)> owner(buffer, &LocalFree);
  if (length == 0) {
    return L"Erreur système " + WideDecimal(errorCode);
  }
  std::wstring message(buffer, length);
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return message;
}

std::wstring ProgramFolder() {
  const std::wstring path = ProgramPath();
  // The separator is dropped, so callers add their own: C:\Apps\z.exe gives C:\Apps.
  return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring FindSoundFile(const std::wstring& fileName) {
  if (IsFile(fileName)) {
    // Made absolute, so the result still names this file if the current directory changes later.
    return FullPathName(fileName);
  }
  const std::wstring besideProgram = ProgramFolder() + L"\\" + fileName;
  if (IsFile(besideProgram)) {
    return besideProgram;
  }
  return {};
}

}  // namespace zapotine::win
