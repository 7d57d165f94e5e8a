/*
 * Finds the program's windows from outside by process, class, caption and control id, and drives
 * them with posted messages and real mouse presses. Progress is judged from two things together:
 * the label's text and the colours of its pixels. The waiting methods poll through WaitFor until
 * their condition holds or the time is up, so callers check the handle or bool they get back.
 * Choosing a command counts the key presses first, then opens the menu and sends them.
 */
#include "tests/e2e/app.h"

#include <algorithm>
#include <stdexcept>

namespace zapotine::e2e {

namespace {

constexpr int kFileNameFieldId = 0x47c;
constexpr int kMessageBoxTextId = 0xFFFF;

}  // namespace

HWND App::WaitMainWindow(Milliseconds timeout) {
  return WaitTopWindow(pid(), L"ZapotineMain", {}, timeout);
}

// The text alone is not enough: the last letter can be in place while the title is still red. A
// null label gives false, so this can be polled before the window exists.
bool App::RevealDone(const std::vector<std::wstring>& entries) const {
  const HWND label = Label();
  if (label == nullptr ||
      std::find(entries.begin(), entries.end(), TextOf(label)) == entries.end()) {
    return false;
  }
  // Both colours are looked for in one picture, so they describe the same moment.
  const Picture picture = Picture::OfWindow(label);
  return picture.Has(kNavy) && !picture.Has(kRed);
}

bool App::WaitRevealDone(const std::vector<std::wstring>& entries, Milliseconds timeout) const {
  return WaitFor([&] { return RevealDone(entries); }, timeout);
}

bool App::Typing(std::size_t shorterThan) const {
  if (LabelText().size() >= shorterThan) {
    return false;
  }
  const Picture picture = LabelPicture();
  // Nothing typed yet draws nothing at all.
  return !picture.Has(kNavy) && (LabelText().empty() || picture.Has(kRed));
}

HWND App::OpenMenu() const {
  RightClickOn(Button());
  return WaitTopWindow(pid(), L"#32768");
}

namespace {

// How many Down presses select the item of `command` in a menu just opened: the first press
// selects the first item, and separators are skipped.
int DownPressesFor(MenuCommand command) {
  int presses = 0;
  for (const MenuItem& item : ContextMenuItems()) {
    // Separators carry None. With items A, separator, B, the command B needs 2 presses, not 3.
    if (item.command == MenuCommand::None) {
      continue;
    }
    ++presses;
    if (item.command == command) {
      return presses;
    }
  }
  throw std::invalid_argument("no such command in the menu");
}

}  // namespace

bool App::Choose(MenuCommand command) const {
  // Counted before the menu opens, so a command that is not in it throws without leaving a menu on
  // the screen.
  const int presses = DownPressesFor(command);
  const HWND menu = OpenMenu();
  if (menu == nullptr) {
    return false;
  }
  for (int i = 0; i < presses; ++i) {
    PostKey(menu, VK_DOWN);
  }
  PostKey(menu, VK_RETURN);
  // True means that the menu closed; what the command then does is for the caller to wait for.
  return WaitFor([&] { return !IsWindowVisible(menu); });
}

HWND App::WaitErrorBox(Milliseconds timeout) const {
  HWND box = nullptr;
  WaitFor(
      [&] {
        for (const HWND candidate : TopWindows(pid(), L"#32770", true, L"Erreur")) {
          if (TextOf(candidate) == L"Erreur") {
            box = candidate;
            return true;
          }
        }
        return false;
      },
      timeout);
  return box;
}

// Message boxes share the class #32770, so the dialog is told apart by its file name field,
// whatever its caption.
HWND App::WaitOpenDialog(Milliseconds timeout) const {
  HWND dialog = nullptr;
  WaitFor(
      [&] {
        for (const HWND candidate : TopWindows(pid(), L"#32770", true)) {
          if (DescendantWithId(candidate, kFileNameFieldId) != nullptr) {
            dialog = candidate;
            return true;
          }
        }
        return false;
      },
      timeout);
  return dialog;
}

bool App::ShowsProgramError() const {
  return WaitProgramErrorBox(0ms) != nullptr;
}

HWND App::WaitProgramErrorBox(Milliseconds timeout) const {
  HWND box = nullptr;
  WaitFor(
      [&] {
        for (const HWND candidate : TopWindows(pid(), L"#32770", true)) {
          if (TextOf(candidate) == L"zapotine") {
            box = candidate;
            return true;
          }
        }
        return false;
      },
      timeout);
  return box;
}

HWND FileNameEdit(HWND dialog) {
  const HWND field = DescendantWithId(dialog, kFileNameFieldId);
  if (field == nullptr || ClassOf(field) == L"Edit") {
    return field;
  }
  // A combo box holds the edit control.
  for (const HWND inner : Descendants(field)) {
    if (ClassOf(inner) == L"Edit") {
      return inner;
    }
  }
  return field;
}

void OpenInDialog(HWND dialog, const std::filesystem::path& file) {
  const std::wstring name = file.wstring();
  DWORD_PTR ignored = 0;
  // The send returns once the text is set, or after 2 seconds at most, so the name is in the field
  // before IDOK is posted and `name` outlives its use.
  SendMessageTimeoutW(FileNameEdit(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()),
                      SMTO_ABORTIFHUNG, 2000, &ignored);
  // The Open button ignores BM_CLICK under Wine; the command it sends works.
  PostCommand(dialog, IDOK);
}

std::wstring BoxText(HWND messageBox) {
  const HWND text = DescendantWithId(messageBox, kMessageBoxTextId);
  return text == nullptr ? std::wstring() : TextOf(text);
}

}  // namespace zapotine::e2e
