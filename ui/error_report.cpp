#include "ui/error_report.h"

#include "ui/win/message_box.h"
#include "ui/win/system.h"
#include "ui/win/text.h"

namespace zapotine {

std::string WithFullStop(std::string_view message) {
  std::string shown(message);
  if (!shown.empty() && shown.back() != '.') {
    shown += '.';
  }
  return shown;
}

std::wstring ProgramTitle() {
  const std::wstring path = win::ProgramPath();
  const std::size_t nameStart = path.find_last_of(L"\\/:") + 1;  // 0 when there is no folder
  const std::size_t extension = path.find_last_of(L'.');
  const std::size_t nameEnd =
      extension == std::wstring::npos || extension < nameStart ? path.size() : extension;
  return path.substr(nameStart, nameEnd - nameStart);
}

void ReportError(HWND owner, const std::exception& error) {
  win::ShowErrorBox(owner, ProgramTitle(), win::WideFromUtf8(WithFullStop(error.what())));
}

void ReportStartupError(const std::exception& error) {
  win::ShowErrorBox(nullptr, L"Erreur de l'application",
                    win::WideFromUtf8(WithFullStop(error.what())));
}

}  // namespace zapotine
