#include <doctest/doctest.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <commdlg.h>

#include <string>

#include "ui/win/system_library.h"

using namespace zapotine;

TEST_CASE("system functions found while the program runs") {
  struct Case {
    const wchar_t* dll;
    const char* name;
    bool found;
  };
  const Case cases[] = {
      // Loaded on first use.
      {L"comdlg32.dll", "GetOpenFileNameW", true},
      {L"shell32.dll", "ShellExecuteW", true},
      // Loaded already.
      {L"user32.dll", "GetDpiForWindow", true},
      {L"user32.dll", "NoSuchFunction", false},
      {L"no-such-library.dll", "GetOpenFileNameW", false},
  };
  for (const Case& c : cases) {
    CAPTURE(c.name);
    CHECK((win::SystemFunctionAddress(c.dll, c.name) != nullptr) == c.found);
  }
}

TEST_CASE("a system function found while running is the DLL's own, and can be called") {
  const FARPROC found = win::SystemFunctionAddress(L"comdlg32.dll", "GetOpenFileNameW");
  const HMODULE comdlg32 = GetModuleHandleW(L"comdlg32.dll");
  REQUIRE(comdlg32 != nullptr);
  CHECK((found == GetProcAddress(comdlg32, "GetOpenFileNameW")));

  const auto getSystemDirectory = win::FindSystemFunction<decltype(GetSystemDirectoryW)>(
      L"kernel32.dll", "GetSystemDirectoryW");
  REQUIRE((getSystemDirectory != nullptr));
  wchar_t folder[MAX_PATH] = {};
  CHECK(getSystemDirectory(folder, MAX_PATH) > 0);
  wchar_t expected[MAX_PATH] = {};
  GetSystemDirectoryW(expected, MAX_PATH);
  CHECK(std::wstring(folder) == expected);
}
