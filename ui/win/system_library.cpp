#include "ui/win/system_library.h"

#include <string>

#include "ui/win/system.h"

namespace zapotine::win {

FARPROC SystemFunctionAddress(const wchar_t* dll, const char* name) {
  // By its full path: a DLL of the same name beside the program or in the current folder is
  // never loaded instead. A DLL already loaded is only found again.
  const std::wstring path = SystemFolder() + L"\\" + dll;
  const HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    return nullptr;
  }
  return GetProcAddress(module, name);
}

}  // namespace zapotine::win
