// Zapotine: picks a film from the user's list and types its title out.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <exception>

#include "ui/about_box.h"
#include "ui/error_report.h"
#include "ui/main_window.h"

namespace {

int RunMessageLoop(HWND mainWindow) {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Gives "Un autre..." the keyboard handling of a dialog: Enter presses it too.
    if (!IsDialogMessageW(mainWindow, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    zapotine::TForm1 Form1;
    Form1.FormCreate();
    zapotine::TForm2 Form2(Form1.hwnd());
    Form1.SetAboutBox(Form2);
    Form1.Show();
    return RunMessageLoop(Form1.hwnd());
  } catch (const std::exception& error) {
    zapotine::ReportStartupError(error);
    return 1;
  }
}
