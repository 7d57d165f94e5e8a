// One run of zapotine.exe as the tests see it: its main window, the label, "Un autre...", the
// context menu and the boxes it opens.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/win32_support.h"
#include "ui/context_menu.h"

namespace zapotine::e2e {

inline constexpr COLORREF kRed = 0x0000FF;
inline constexpr COLORREF kNavy = 0x800000;

class App {
 public:
  App(const std::filesystem::path& exe, const std::filesystem::path& workingFolder,
      std::wstring_view arguments = {})
      : process_(exe, workingFolder, arguments) {}

  Process& process() { return process_; }
  DWORD pid() const { return process_.id(); }

  // The main window once it is shown; null when it never is.
  HWND WaitMainWindow(Milliseconds timeout = kPatience);
  // The main window, shown or not.
  HWND MainWindow() const { return FindTopWindow(pid(), L"ZapotineMain", false); }
  HWND Label() const { return DescendantWithId(MainWindow(), 101); }
  HWND Button() const { return DescendantWithId(MainWindow(), 100); }
  std::wstring LabelText() const { return TextOf(Label()); }
  Picture LabelPicture() const { return Picture::OfWindow(Label()); }

  // The reveal is over when the label holds a whole entry drawn in navy, with no red left.
  bool RevealDone(const std::vector<std::wstring>& entries) const;
  bool WaitRevealDone(const std::vector<std::wstring>& entries,
                      Milliseconds timeout = kPatience) const;
  // Typing is under way: part of the text shown (or none yet), in red.
  bool Typing(std::size_t shorterThan) const;

  // Right button on "Un autre...": the menu window, or null.
  HWND OpenMenu() const;
  // Opens the menu and chooses the item of `command` with the keyboard, as a user who reads the
  // menu would; false when the menu did not behave.
  bool Choose(MenuCommand command) const;

  HWND WaitErrorBox(Milliseconds timeout = kPatience) const;
  // The box of an error that escaped an event, captioned with the program's name.
  HWND WaitProgramErrorBox(Milliseconds timeout = kPatience) const;
  HWND WaitOpenDialog(Milliseconds timeout = kPatience) const;
  // An "zapotine" box means an error escaped an event.
  bool ShowsProgramError() const;

 private:
  Process process_;
};

// The file name field of an open dialog.
HWND FileNameEdit(HWND dialog);
// Types `file` into the open dialog and opens it.
void OpenInDialog(HWND dialog, const std::filesystem::path& file);
std::wstring BoxText(HWND messageBox);

}  // namespace zapotine::e2e
