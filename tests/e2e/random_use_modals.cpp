// The parts of the person's actions that meet the program's modal windows: the hand brought to
// the menu's button, a modal window waited for and answered one way or another, and the way back
// after a file that does not open.
#include <string>

#include "tests/e2e/app.h"
#include "tests/e2e/random_use.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

// The mouse comes to rest on "Un autre..." before the right press that opens the menu: a move
// that reaches the open menu late takes its selection away from the keys that choose an item.
void RandomUse::RestHandOnButton() {
  BringMouseTo(MiddleOf(app_->Button()));
  Sleep(50);
}

HWND RandomUse::WaitModal(HWND window, const char* what) {
  if (window == nullptr) {
    Fail(std::string(what) + " never came; shown:" + Describe(ShownWindows(app_->pid())) +
         "\n  in front:" + Describe({GetForegroundWindow()}));
  }
  // Its own input, once it takes it.
  if (!WaitFor([&] { return IsWindowEnabled(window) && IsWindowVisible(window); })) {
    Fail(std::string(what) + " never took input");
  }
  CheckOnly({Main(), window});
  return window;
}

void RandomUse::TakeKeyboard(HWND window, const char* what) {
  if (GetForegroundWindow() == window) {
    return;
  }
  // A person brings the main window forward with a click on it.
  if (window == Main()) {
    Click(app_->Label());
  }
  if (!WaitFor([&] { return GetForegroundWindow() == window; }, 2s)) {
    Fail(std::string(what) + " never took the keyboard");
  }
}

void RandomUse::CloseErrorBox(HWND box, int way) {
  const char* const kWays[] = {"OK", "Enter", "Escape"};
  Note(std::string("box: ") + kWays[way]);
  switch (way) {
    case 0:
      Click(DescendantWithId(box, IDOK));
      break;
    case 1:
      TakeKeyboard(box, "the error box");
      PressKeys({VK_RETURN});
      break;
    default:
      TakeKeyboard(box, "the error box");
      PressKeys({VK_ESCAPE});
  }
  if (!WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); })) {
    Fail("the error box did not close");
  }
}

void RandomUse::CancelDialog(HWND dialog, int way) {
  Note(way == 0 ? "Annuler" : "Escape");
  if (way == 0) {
    PostCommand(dialog, IDCANCEL);
  } else {
    TakeKeyboard(dialog, "the file dialog");
    PressKeys({VK_ESCAPE});
  }
  if (!WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); })) {
    Fail("the file dialog did not close");
  }
}

void RandomUse::Recover(bool sameNameReturns) {
  const int cancels = dice_.Roll(3);
  const bool sameName = sameNameReturns && dice_.Chance(30);
  Note(std::to_string(cancels) + " dialog(s) cancelled, then " +
       (sameName ? "the same name made again" : "a good file"));
  for (int i = 0;; ++i) {
    const int boxWay = dice_.Roll(3);
    const int cancelWay = dice_.Roll(2);
    const HWND box = WaitModal(app_->WaitErrorBox(), "the error box");
    if (BoxText(box) !=
        L"Fichier de donn\u00E9es introuvable...\rFaut reconfigurer tout \u00E7a, s'pas ?") {
      Fail("the error box says \"" + Utf8FromWide(BoxText(box)) + "\"");
    }
    CloseErrorBox(box, boxWay);
    const HWND dialog = WaitModal(app_->WaitOpenDialog(), "the file dialog after the error box");
    if (i < cancels) {
      CancelDialog(dialog, cancelWay);
      continue;
    }
    // Whatever opens now, the program may have let the choice go: the person no longer counts on
    // it.
    decade_ = 0;
    if (sameName) {
      // Cancelling tries the same name again, which opens now.
      shelf_.Rewrite(data_);
      CancelDialog(dialog, cancelWay);
      Loaded(data_);
    } else {
      const fs::path good = shelf_.Write();
      OpenInDialog(dialog, good);
      Loaded(good);
    }
    return;
  }
}

}  // namespace zapotine::e2e
