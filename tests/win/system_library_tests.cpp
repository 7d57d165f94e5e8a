/*
 * Checks the lookup of system functions at run time, from the bare address, through the typed
 * pointer, to the table's entries. Where an address is compared, the reference is what
 * GetProcAddress gives for the module already loaded; for the table's entries the module's path
 * must also lie in the system folder, so a DLL of the same name from elsewhere fails.
 * GetModuleHandleW loads nothing, so in these comparisons the lookup has to come first.
 */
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
  // Both ways to fail are here, a DLL without the function and a DLL that does not exist, and each
  // must give null.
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
  // Finds the DLL only if the lookup above left it loaded.
  const HMODULE comdlg32 = GetModuleHandleW(L"comdlg32.dll");
  REQUIRE(comdlg32 != nullptr);
  // The inner parentheses hand doctest a plain bool, so it does not try to take apart and print
  // function pointers.
  CHECK((found == GetProcAddress(comdlg32, "GetOpenFileNameW")));

  // The template takes the function's type, not a pointer type. This function can also be called
  // directly, which gives the answer to compare with.
  const auto getSystemDirectory = win::FindSystemFunction<decltype(GetSystemDirectoryW)>(
      L"kernel32.dll", "GetSystemDirectoryW");
  REQUIRE((getSystemDirectory != nullptr));
  wchar_t folder[MAX_PATH] = {};
  CHECK(getSystemDirectory(folder, MAX_PATH) > 0);
  wchar_t expected[MAX_PATH] = {};
  GetSystemDirectoryW(expected, MAX_PATH);
  CHECK(std::wstring(folder) == expected);
}

namespace {

// Whether the function of `entry` was found, as its DLL exports it, in that DLL of the system
// folder.
template <const auto& entry>
bool FoundInSystemFolder() {
  const auto function = win::SystemFunction<entry>();
  const HMODULE module = GetModuleHandleW(entry.dll);
  if (function == nullptr || module == nullptr) {
    return false;
  }
  wchar_t file[MAX_PATH] = {};
  GetModuleFileNameW(module, file, MAX_PATH);
  wchar_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  // The full path is compared without regard to case, since the loader may spell the file name
  // differently from the table.
  return lstrcmpiW(file, (std::wstring(folder) + L"\\" + entry.dll).c_str()) == 0 &&
         reinterpret_cast<void*>(function) ==
             reinterpret_cast<void*>(GetProcAddress(module, entry.name));
}

}  // namespace

TEST_CASE("every function of the table is found, in the system folder's DLL it names") {
  struct Row {
    const char* name;
    bool found;
  };
  // The entry is a template argument and must be known at compile time, so no loop can go through
  // the table: an entry added there needs a row of its own here. The lookups all run while this
  // array is built, before the first check.
  const Row kRows[] = {
      {win::kGetDpiForWindow.name, FoundInSystemFolder<win::kGetDpiForWindow>()},
      {win::kAdjustWindowRectExForDpi.name, FoundInSystemFolder<win::kAdjustWindowRectExForDpi>()},
      {win::kGetOpenFileName.name, FoundInSystemFolder<win::kGetOpenFileName>()},
      {win::kDragQueryFile.name, FoundInSystemFolder<win::kDragQueryFile>()},
      {win::kDragFinish.name, FoundInSystemFolder<win::kDragFinish>()},
      {win::kShellExecute.name, FoundInSystemFolder<win::kShellExecute>()},
      {win::kNormalizeString.name, FoundInSystemFolder<win::kNormalizeString>()},
      {win::kScriptItemize.name, FoundInSystemFolder<win::kScriptItemize>()},
      {win::kScriptShape.name, FoundInSystemFolder<win::kScriptShape>()},
      {win::kScriptPlace.name, FoundInSystemFolder<win::kScriptPlace>()},
      {win::kScriptLayout.name, FoundInSystemFolder<win::kScriptLayout>()},
      {win::kScriptTextOut.name, FoundInSystemFolder<win::kScriptTextOut>()},
      {win::kScriptGetFontProperties.name, FoundInSystemFolder<win::kScriptGetFontProperties>()},
      {win::kScriptFreeCache.name, FoundInSystemFolder<win::kScriptFreeCache>()},
  };
  for (const Row& row : kRows) {
    CAPTURE(std::string(row.name));
    CHECK(row.found);
  }
}
