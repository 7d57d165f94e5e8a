#include "ui/error_report.h"

#include <filesystem>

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
  return std::filesystem::path(win::ProgramPath()).stem().wstring();
}

void ReportError(HWND owner, const std::exception& error) {
  const std::wstring text = win::WideFrom1252(WithFullStop(error.what()));
  MessageBoxW(owner, text.c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONERROR);
}

void ReportStartupError(const std::exception& error) {
  const std::wstring text = win::WideFrom1252(WithFullStop(error.what()));
  MessageBoxW(nullptr, text.c_str(), L"Erreur de l'application", MB_OK | MB_ICONERROR);
}

}  // namespace zapotine
