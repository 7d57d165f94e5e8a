#include "ui/error_report.h"

#include <new>
#include <stdexcept>

#include "titles/data_file.h"
#include "titles/failure.h"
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

std::wstring ErrorBoxText(const std::exception& error) {
  // Memory runs out nearly always over a data file too big for it, whatever was being done with
  // it: the user gets the reader's French words rather than the library's "std::bad_alloc".
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return win::WideFromUtf8(WithFullStop(kOutOfMemoryMessage));
  }
  // The program's own failures speak French to the user. Any other exception is a fault of the
  // program, and the library's English would tell the user nothing.
  const bool programFailure = dynamic_cast<const Failure*>(&error) != nullptr;
  return win::WideFromUtf8(WithFullStop(programFailure ? error.what() : kInternalErrorMessage));
}

void ReportError(HWND owner, const std::exception& error) {
  win::ShowErrorBox(owner, ProgramTitle(), ErrorBoxText(error));
}

void ReportStartupError(const std::exception& error) {
  win::ShowErrorBox(nullptr, L"Erreur de l'application", ErrorBoxText(error));
}

}  // namespace zapotine
