// Opening the data file in the system's text editor.
#pragma once

#include <windows.h>

#include <string>

#include "titles/file_name.h"

namespace zapotine {

struct ExternalStart {
  std::wstring program;
  std::wstring parameters;
  std::wstring directory;
  int showCommand = SW_SHOW;
};

// Notepad on the data file's full path, quoted so that spaces keep it one argument, started in
// the Windows folder.
ExternalStart EditorStartFor(const FileName& dataFileName);

// Asks the shell to start a program, owned by `owner`. Neither waits for it nor reports a
// failure to start.
void RunExternal(HWND owner, const ExternalStart& start);

}  // namespace zapotine
