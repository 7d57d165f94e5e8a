// The system's file-open dialog. Each run offers the file name confirmed last.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace zapotine::win {

class OpenDialog {
 public:
  // The full name of the file confirmed, or nothing when the user cancelled. `title` is the
  // dialog's, or the system's own ("Ouvrir") when there is none.
  std::optional<std::wstring> Run(HWND owner, const wchar_t* title = nullptr);

  const std::wstring& FileName() const { return fileName_; }

 private:
  std::wstring fileName_;
};

}  // namespace zapotine::win
