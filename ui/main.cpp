// Zapotine: picks a film from the user's list and types its title out.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <exception>

#include "settings/command_line.h"
#include "ui/error_report.h"
#include "ui/main_window.h"
#include "ui/win/system.h"
#include "ui/win/text.h"
#include "ui/win/window.h"

namespace {

// The data file named on the command line ("Ouvrir avec", a file dropped on the program's icon),
// made absolute: the name remembered must mean the same file whatever the current folder of a
// later run.
std::optional<zapotine::FileName> DataFileNamedOnCommandLine() {
  using namespace zapotine;
  std::optional<FileName> named = DataFileArgument(win::Utf16View(GetCommandLineW()));
  if (!named) {
    return std::nullopt;
  }
  FileName full = win::FullPathName(*named);
  if (full.empty()) {
    return named;
  }
  return full;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    zapotine::win::Window::SetErrorReporter(&zapotine::ReportError);

    zapotine::MainWindow mainWindow;
    mainWindow.LoadFirstDataFile(DataFileNamedOnCommandLine());
    // Closed while the load asked for a file, the window is gone and the program ends.
    if (mainWindow.hwnd() != nullptr) {
      mainWindow.Show();
    }
    // Gives "Un autre..." the keyboard handling of a dialog: Enter presses it too.
    return zapotine::win::RunMainLoop(mainWindow.hwnd());
  } catch (const std::exception& error) {
    zapotine::ReportStartupError(error);
    return 1;
  }
}
