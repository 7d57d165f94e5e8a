#include "ui/edit_command.h"

#include <shellapi.h>

#include "ui/win/system.h"
#include "ui/win/system_library.h"
#include "ui/win/text.h"

namespace zapotine {

ExternalStart EditorStartFor(const FileName& dataFileName) {
  // Windows file names cannot hold a double quote, so quoting needs no escapes.
  std::wstring quoted = L"\"";
  quoted += win::WideView(win::FullPathName(dataFileName));
  quoted += L'"';
  return {L"notepad.exe", std::move(quoted), win::WindowsFolder(), SW_SHOW};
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
