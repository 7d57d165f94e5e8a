// The two kinds of message box the program shows: the error icon or the information icon, and one
// "OK" button.
#pragma once

#include <windows.h>

#include <string>

namespace zapotine::win {

// Modal to `owner` (none: the desktop); returns once the user closed it.
inline void ShowErrorBox(HWND owner, const std::wstring& caption, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

// What a choice of "Ce soir" or "À deux" that keeps no film says.
inline void ShowInformationBox(HWND owner, const std::wstring& caption, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace zapotine::win
