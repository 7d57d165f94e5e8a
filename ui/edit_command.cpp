#include "ui/edit_command.h"

#include <shellapi.h>

#include "ui/win/system.h"
#include "ui/win/system_library.h"
#include "ui/win/text.h"

namespace zapotine {

ExternalStart EditorStartFor(const FileName& dataFileName) {
  // Windows file names cannot hold a double quote, so quoting needs no escapes.
  const std::wstring fullPath = win::FullPathName(win::WideFromFileName(dataFileName));
  return {L"notepad.exe", L"\"" + fullPath + L"\"", win::WindowsFolder(), SW_SHOW};
}

void RunExternal(HWND owner, const ExternalStart& start) {
  const auto shellExecute = win::SystemFunction<win::kShellExecute>();
  if (shellExecute == nullptr) {
    return;
  }
  shellExecute(owner, nullptr, start.program.c_str(), start.parameters.c_str(),
               start.directory.c_str(), start.showCommand);
}

}  // namespace zapotine
