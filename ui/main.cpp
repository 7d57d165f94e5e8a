// Zapotine: picks a film from the user's list and types its title out.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <exception>

#include "ui/about_box.h"
#include "ui/error_report.h"
#include "ui/main_window.h"
#include "ui/win/window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    zapotine::win::Window::SetErrorReporter(&zapotine::ReportError);

    zapotine::MainWindow mainWindow;
    mainWindow.LoadRememberedDataFile();
    zapotine::AboutBox aboutBox(mainWindow.hwnd());
    mainWindow.SetAboutBox(aboutBox);
    mainWindow.Show();
    // Gives "Un autre..." the keyboard handling of a dialog: Enter presses it too.
    constexpr bool kUntilQuit = true;
    return zapotine::win::RunMessageLoop(mainWindow.hwnd(), kUntilQuit).value_or(0);
  } catch (const std::exception& error) {
    zapotine::ReportStartupError(error);
    return 1;
  }
}
