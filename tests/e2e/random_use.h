// The person of a random run: the hand and eye they have (random_use_input.cpp), and their use of
// the program: its actions in random_use_actions.cpp (the windows they open answered in
// random_use_modals.cpp), the checks after every step in random_use_checks.cpp, and the steps
// run by random_use.cpp.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/random_use_shelf.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

// The top-level windows of process `pid` that are shown.
std::vector<HWND> ShownWindows(DWORD pid);
std::string Describe(const std::vector<HWND>& windows);

POINT MiddleOf(HWND window);
// Brings the mouse to `at` and waits until the system has it there.
void BringMouseTo(POINT at);
// As a hand clicks: the mouse goes there, then the button goes down and up where it is. Each
// event carries its place, so that the press cannot land where the mouse was before.
void ClickAt(POINT at, MouseButton button = MouseButton::Left);
void Click(HWND window, MouseButton button = MouseButton::Left);
// The close box of a window's caption, found as the system finds it under the mouse.
std::optional<POINT> CloseBoxOf(HWND window);

class RandomUse {
 public:
  explicit RandomUse(std::uint64_t seed) : dice_(seed), shelf_(dice_) {}

  void Start();
  void Step(int number);
  void Finish() { CheckSettled(); }

 private:
  struct Action {
    const char* name;
    int weight;
    void (RandomUse::*run)();
    // A settled label stays as it was.
    bool keepsLabel;
  };
  static const std::vector<Action> kActions;

  // The person's actions.
  void AnotherClick();
  void AnotherBurst();
  void AnotherSpace() { PressAnother(VK_SPACE); }
  void AnotherEnter() { PressAnother(VK_RETURN); }
  void RightPress();
  void QuickSecondRightPress();
  void ShiftF10();
  void ChooseCancelled();
  void ChooseFile();
  void ChooseMissingName();
  void Edit();
  void Reload();
  void RewriteAndReload();
  void FilmAddedElsewhere();
  void About();
  void SwitchSounds();
  void DeleteAndReload();
  void Drop();
  void DropFolder();
  void LabelClick() { Click(app_->Label()); }
  void QuitAndStartAgain();
  void MarkSeenByMenu() { MarkSeen(true); }
  void MarkSeenByDelete() { MarkSeen(false); }
  void PutBackByMenu() { PutBack(true); }
  void PutBackByCtrlZ() { PutBack(false); }
  void MarkSeen(bool byMenu);
  void PutBack(bool byMenu);
  // "Ce soir": the whole list, every era, or a decade the titles end with.
  void Tonight();
  // "À deux": a second file of some of the list's titles chosen, or the dialog cancelled; ended
  // when in use.
  void Together();

  // Their parts.
  void PressAnother(WORD key);
  void CheckPressTaken(bool wasSettled);
  void Loaded(const fs::path& file) {
    // Another file clears the choice; the same one read again keeps it.
    if (file != data_) {
      decade_ = 0;
      together_ = false;
    }
    data_ = file;
    titles_ = shelf_.Titles(file);
    replaced_.clear();
    seenOnScreen_.reset();
    canPutBack_ = false;
    listStale_ = false;
  }
  // The titles the label may show: those of the list, and until the next title those of a list
  // the file replaced under the title on screen.
  std::vector<std::wstring> Showable() const {
    std::vector<std::wstring> titles = titles_;
    titles.insert(titles.end(), replaced_.begin(), replaced_.end());
    return titles;
  }
  // Another program adds a film to the data file, which the program follows.
  void AddFilmElsewhere();
  void ChooseInMenu(MenuCommand item);
  void RestHandOnButton();
  HWND WaitModal(HWND window, const char* what);
  void TakeKeyboard(HWND window, const char* what);
  void CloseErrorBox(HWND box, int way);
  void CancelDialog(HWND dialog, int way);
  // The "Erreur" box and the dialog after a file that does not open, until a file does:
  // `sameNameReturns` when the name tried again can be made to open.
  void Recover(bool sameNameReturns);
  void Note(const std::string& detail) { std::printf(" (%s)", detail.c_str()); }

  // The checks.
  HWND Main() const { return app_->MainWindow(); }
  bool Alone() const;
  void WaitAlone();
  void CheckOnly(std::initializer_list<HWND> allowed);
  void CheckAlive();
  void CheckRemembered();
  void CheckSettled();
  // The label holds a whole title in navy, or the title "Vu !" took out, in grey.
  bool Settled() const;
  void CheckTitlesKept();
  // The choice less a decade the list no longer has, as the program fits it after a change.
  void FitChoice();
  // The title drawn last is one the choice keeps.
  void CheckKeptByChoice();
  // "À deux" ended, as the program ends it, when the list has no film of the second file any
  // more; the caption says whether it is in use, and the second file is as it was written.
  void FitTogether();
  // The list's titles also in the second file, of `decade` only when it is not 0.
  std::vector<std::wstring> InCommon(int decade) const;
  // The decades the titles of the list end with, oldest first.
  std::vector<int> Decades() const;

  Dice dice_;
  Shelf shelf_;
  std::optional<App> app_;
  fs::path data_;                     // the name the program remembers
  std::vector<std::wstring> titles_;  // of the file last loaded, as it is now on disk
  std::vector<std::wstring> replaced_;
  bool soundsOn_ = true;  // as the registry has it, for this run and the next
  // The title "Vu !" took out, still on screen.
  std::optional<std::wstring> seenOnScreen_;
  bool canPutBack_ = false;
  std::wstring lastSeen_;  // the title "Vu !" took out last
  // The data file was saved from the editor since the load: where "Remettre" puts a title back is
  // the program's to choose.
  bool listStale_ = false;
  // The era "Ce soir" keeps, 0 for none, as far as the person knows it (left at 0 when the program
  // may have cleared it); and whether this step drew a title, which must then be of it.
  int decade_ = 0;
  bool drew_ = false;
  // This step's action changed nothing after all: a dialog cancelled, a box that says why.
  bool unchanged_ = false;
  // "À deux" in use, with the second file and the titles and bytes it was written with.
  bool together_ = false;
  fs::path second_;
  std::vector<std::wstring> secondTitles_;
  std::string secondBytes_;
  int seconds_ = 0;  // second files written
};

}  // namespace zapotine::e2e
