// Functions of the system's DLLs found while the program runs rather than when it starts: for
// DLLs needed only now and then (the file dialog, the shell, Uniscribe), which are then loaded on
// first use instead of slowing every start, and for functions newer than the oldest Windows the
// program runs on, where the caller falls back to an older way.
//
// Every such function is listed in the table below and called through SystemFunction<entry>().
#pragma once

#include <windows.h>
// After windows.h, which they build on.
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <usp10.h>

#include <type_traits>

namespace zapotine::win {

// The address of the function `name` of the system DLL `dll` (e.g. L"comdlg32.dll"), loaded
// from the system folder if it is not loaded yet, and kept loaded. Nothing (nullptr) when the
// DLL or the function is missing.
FARPROC SystemFunctionAddress(const wchar_t* dll, const char* name);

// The same, typed after the function's declaration:
//   FindSystemFunction<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW")
template <typename Function>
Function* FindSystemFunction(const wchar_t* dll, const char* name) {
  // Through void (*)(), the generic function pointer type: a direct cast from FARPROC draws a
  // warning about incompatible function types.
  return reinterpret_cast<Function*>(
      reinterpret_cast<void (*)()>(SystemFunctionAddress(dll, name)));
}

// Where a function is found, typed after its declaration.
template <typename Declared>
struct SystemFunctionEntry {
  using Function = Declared;
  const wchar_t* dll;
  const char* name;
};

// The function of `entry`, found the first time it is asked for and remembered: a DLL is loaded
// only when one of its functions is first needed. Nothing (nullptr) when the system lacks it.
template <const auto& entry>
auto* SystemFunction() {
  using Function = typename std::remove_cvref_t<decltype(entry)>::Function;
  static Function* const found = FindSystemFunction<Function>(entry.dll, entry.name);
  return found;
}

// The table. Windows 10 1607 and later: the density of each window.
inline constexpr SystemFunctionEntry<decltype(::GetDpiForWindow)> kGetDpiForWindow{
    L"user32.dll", "GetDpiForWindow"};
inline constexpr SystemFunctionEntry<decltype(::AdjustWindowRectExForDpi)>
    kAdjustWindowRectExForDpi{L"user32.dll", "AdjustWindowRectExForDpi"};

// comdlg32 brings the printing stack with it: loaded when the file dialog first opens.
inline constexpr SystemFunctionEntry<decltype(::GetOpenFileNameW)> kGetOpenFileName{
    L"comdlg32.dll", "GetOpenFileNameW"};

// shell32, loaded on the first drop or the first start of the editor.
inline constexpr SystemFunctionEntry<decltype(::DragQueryFileW)> kDragQueryFile{L"shell32.dll",
                                                                                "DragQueryFileW"};
inline constexpr SystemFunctionEntry<decltype(::DragFinish)> kDragFinish{L"shell32.dll",
                                                                         "DragFinish"};
inline constexpr SystemFunctionEntry<decltype(::ShellExecuteW)> kShellExecute{L"shell32.dll",
                                                                              "ShellExecuteW"};

// COM, for the accessibility services only: loaded at the first title told to screen readers.
inline constexpr SystemFunctionEntry<decltype(::CoInitializeEx)> kCoInitializeEx{L"ole32.dll",
                                                                                 "CoInitializeEx"};
inline constexpr SystemFunctionEntry<decltype(::CoCreateInstance)> kCoCreateInstance{
    L"ole32.dll", "CoCreateInstance"};
inline constexpr SystemFunctionEntry<decltype(::CoUninitialize)> kCoUninitialize{L"ole32.dll",
                                                                                 "CoUninitialize"};

// Unicode's normalization: its own DLL on Windows 7, kernel32's later.
inline constexpr SystemFunctionEntry<decltype(::NormalizeString)> kNormalizeString{
    L"normaliz.dll", "NormalizeString"};

// Uniscribe, loaded on the first text that needs it: a Windows-1252 title never pays for it.
inline constexpr SystemFunctionEntry<decltype(::ScriptItemize)> kScriptItemize{L"usp10.dll",
                                                                               "ScriptItemize"};
inline constexpr SystemFunctionEntry<decltype(::ScriptShape)> kScriptShape{L"usp10.dll",
                                                                           "ScriptShape"};
inline constexpr SystemFunctionEntry<decltype(::ScriptPlace)> kScriptPlace{L"usp10.dll",
                                                                           "ScriptPlace"};
inline constexpr SystemFunctionEntry<decltype(::ScriptLayout)> kScriptLayout{L"usp10.dll",
                                                                             "ScriptLayout"};
inline constexpr SystemFunctionEntry<decltype(::ScriptTextOut)> kScriptTextOut{L"usp10.dll",
                                                                               "ScriptTextOut"};
inline constexpr SystemFunctionEntry<decltype(::ScriptGetFontProperties)> kScriptGetFontProperties{
    L"usp10.dll", "ScriptGetFontProperties"};
inline constexpr SystemFunctionEntry<decltype(::ScriptFreeCache)> kScriptFreeCache{
    L"usp10.dll", "ScriptFreeCache"};

}  // namespace zapotine::win
