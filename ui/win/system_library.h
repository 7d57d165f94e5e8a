// Functions of the system's DLLs found while the program runs rather than when it starts: for
// DLLs needed only now and then (the file dialog, the shell), which are then loaded on first use
// instead of slowing every start, and for functions newer than the oldest Windows the program
// runs on, where the caller falls back to an older way.
#pragma once

#include <windows.h>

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

}  // namespace zapotine::win
