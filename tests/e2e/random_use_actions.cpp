// What the person does in a random run, each action with its weight (the windows it opens are
// answered in random_use_modals.cpp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/app.h"
#include "tests/e2e/file_delivery.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/random_use.h"
#include "tests/e2e/win32_support.h"

namespace zapotine::e2e {

const std::vector<RandomUse::Action> RandomUse::kActions = {
    {"Un autre... clicked", 10, &RandomUse::AnotherClick, false},
    {"Un autre... clicked several times quickly", 5, &RandomUse::AnotherBurst, false},
    {"Space on Un autre...", 5, &RandomUse::AnotherSpace, false},
    {"Enter on Un autre...", 5, &RandomUse::AnotherEnter, false},
    {"right press, Escape", 4, &RandomUse::RightPress, true},
    {"a quick second right press", 3, &RandomUse::QuickSecondRightPress, true},
    {"Shift+F10", 4, &RandomUse::ShiftF10, true},
    {"Choisir, cancelled", 3, &RandomUse::ChooseCancelled, true},
    {"Choisir a file", 5, &RandomUse::ChooseFile, false},
    {"Choisir a missing name", 1, &RandomUse::ChooseMissingName, false},
    {"Editer, then the editor closed", 2, &RandomUse::Edit, true},
    {"Recharger", 3, &RandomUse::Reload, false},
    {"the file rewritten, then Recharger", 4, &RandomUse::RewriteAndReload, false},
    {"another program adds a film to the file", 4, &RandomUse::FilmAddedElsewhere, true},
    {"A propos", 5, &RandomUse::About, true},
    {"Sons", 2, &RandomUse::SwitchSounds, true},
    {"the file deleted, then Recharger", 3, &RandomUse::DeleteAndReload, false},
    {"files dropped", 4, &RandomUse::Drop, false},
    {"a folder dropped", 1, &RandomUse::DropFolder, false},
    {"a left click on the label", 3, &RandomUse::LabelClick, true},
    {"Quitter, then a new start", 1, &RandomUse::QuitAndStartAgain, false},
    {"Vu ! from the menu", 3, &RandomUse::MarkSeenByMenu, false},
    {"Vu ! with Delete", 3, &RandomUse::MarkSeenByDelete, false},
    {"Remettre from the menu", 3, &RandomUse::PutBackByMenu, false},
    {"Remettre with Ctrl+Z", 3, &RandomUse::PutBackByCtrlZ, false},
    {"Ce soir: an era, every era or the whole list", 4, &RandomUse::Tonight, false},
    {"A deux: a second file, cancelled, or ended", 4, &RandomUse::Together, false},
};

void RandomUse::AnotherClick() {
  drew_ = true;
  const bool wasSettled = app_->RevealDone(Showable());
  Click(app_->Button());
  CheckPressTaken(wasSettled);
}

void RandomUse::AnotherBurst() {
  drew_ = true;
  const int presses = 2 + dice_.Roll(4);
  std::vector<int> gaps;
  for (int i = 1; i < presses; ++i) {
    gaps.push_back(dice_.Roll(80));
  }
  Note(std::to_string(presses) + " presses");
  const bool wasSettled = app_->RevealDone(Showable());
  Click(app_->Button());
  for (const int gap : gaps) {
    Sleep(static_cast<DWORD>(gap));
    Click(app_->Button());
  }
  CheckPressTaken(wasSettled);
}

void RandomUse::PressAnother(WORD key) {
  drew_ = true;
  TakeKeyboard(Main(), "the main window");
  const bool wasSettled = app_->RevealDone(Showable());
  PressKeys({key});
  CheckPressTaken(wasSettled);
}

// A title in navy gives way to a new typing, in red, of a title from the list as it is now.
void RandomUse::CheckPressTaken(bool wasSettled) {
  if (wasSettled && !WaitFor([&] { return !app_->RevealDone(Showable()); }, 2s)) {
    Fail("the press on \"Un autre...\" started no new title");
  }
  replaced_.clear();
}

void RandomUse::RightPress() {
  RestHandOnButton();
  const HWND menu = app_->OpenMenu();
  if (menu == nullptr) {
    Fail("a right press on \"Un autre...\" opened no menu");
  }
  CheckOnly({Main(), menu});
  PressKeys({VK_ESCAPE});
  if (!WaitFor([&] { return !IsWindowVisible(menu); })) {
    Fail("Escape left the menu open");
  }
}

void RandomUse::QuickSecondRightPress() {
  RestHandOnButton();
  const HWND first = app_->OpenMenu();
  if (first == nullptr) {
    Fail("a right press on \"Un autre...\" opened no menu");
  }
  PressKeys({VK_ESCAPE});
  if (!WaitFor([&] { return !IsWindowVisible(first); })) {
    Fail("Escape left the menu open");
  }
  // Within the double-click time, on the same spot.
  Click(app_->Button(), MouseButton::Right);
  const HWND second = WaitTopWindow(app_->pid(), L"#32768");
  if (second == nullptr) {
    Fail("a quick second right press opened no menu");
  }
  CheckOnly({Main(), second});
  PressKeys({VK_ESCAPE});
  if (!WaitFor([&] { return !IsWindowVisible(second); })) {
    Fail("Escape left the menu open");
  }
}

void RandomUse::ShiftF10() {
  const bool choose = dice_.Chance(40);
  const int cancelWay = dice_.Roll(2);
  TakeKeyboard(Main(), "the main window");
  PressKeys({VK_SHIFT, VK_F10});
  const HWND menu = WaitTopWindow(app_->pid(), L"#32768");
  if (menu == nullptr) {
    Fail("Shift+F10 opened no menu");
  }
  CheckOnly({Main(), menu});
  if (!choose) {
    Note("Escape");
    PressKeys({VK_ESCAPE});
    if (!WaitFor([&] { return !IsWindowVisible(menu); })) {
      Fail("Escape left the menu open");
    }
    return;
  }
  // The first item is selected: past "Vu !", "Remettre", "Ce soir" and "À deux", Enter chooses a
  // data file.
  Note("Enter, the dialog cancelled");
  for (int i = 0; i < 4; ++i) {
    PressKeys({VK_DOWN});
  }
  PressKeys({VK_RETURN});
  const HWND dialog = WaitModal(app_->WaitOpenDialog(), "the file dialog");
  CancelDialog(dialog, cancelWay);
}

void RandomUse::ChooseInMenu(MenuCommand item) {
  RestHandOnButton();
  if (!app_->Choose(item)) {
    Fail("the context menu did not open or close");
  }
}

void RandomUse::ChooseCancelled() {
  const int way = dice_.Roll(2);
  ChooseInMenu(MenuCommand::Choose);
  CancelDialog(WaitModal(app_->WaitOpenDialog(), "the file dialog"), way);
}

void RandomUse::ChooseFile() {
  const fs::path file = shelf_.Existing();
  Note(Utf8FromWide(file.filename().wstring()));
  ChooseInMenu(MenuCommand::Choose);
  const HWND dialog = WaitModal(app_->WaitOpenDialog(), "the file dialog");
  OpenInDialog(dialog, file);
  decade_ = 0;  // a file chosen clears the choice and ends À deux, the same one's included
  together_ = false;
  Loaded(file);
}

void RandomUse::ChooseMissingName() {
  ChooseInMenu(MenuCommand::Choose);
  const HWND dialog = WaitModal(app_->WaitOpenDialog(), "the file dialog");
  OpenInDialog(dialog, shelf_.folder() / L"pas l\u00e0.txt");
  Recover(false);
}

void RandomUse::Edit() {
  const bool rewrite = dice_.Chance(50);
  ChooseInMenu(MenuCommand::Edit);
  // Not the program's window: found by its caption, the data file's name being this run's own.
  const HWND editor = WaitTopWindow(0, L"Notepad", data_.filename().wstring());
  if (editor == nullptr) {
    Fail("Editer showed no editor with " + Utf8FromWide(data_.filename().wstring()));
  }
  const auto saved = std::chrono::steady_clock::now();
  if (rewrite) {
    // Saved from the editor: the list follows the file, the title on screen stays.
    replaced_ = Showable();
    shelf_.Rewrite(data_);
    titles_ = shelf_.Titles(data_);
    listStale_ = true;
    Note("saved as " + shelf_.lastEncoding());
  }
  PostMessageW(editor, WM_CLOSE, 0, 0);
  if (!WaitFor([&] { return !IsWindow(editor); })) {
    Fail("the editor did not close");
  }
  // The next "Un autre..." draws from the new titles once the program had its second to read them.
  const auto since = std::chrono::steady_clock::now() - saved;
  if (rewrite && since < 1s) {
    Sleep(static_cast<DWORD>(std::chrono::duration_cast<Milliseconds>(1s - since).count()));
  }
}

void RandomUse::Reload() {
  ChooseInMenu(MenuCommand::Reload);
  Loaded(data_);
}

// The sounds go off or on, and the registry says which.
void RandomUse::SwitchSounds() {
  soundsOn_ = !soundsOn_;
  Note(soundsOn_ ? "on" : "off");
  ChooseInMenu(MenuCommand::Sounds);
  const std::vector<BYTE> stored{static_cast<BYTE>(soundsOn_ ? 1 : 0), 0, 0, 0};
  if (!WaitFor(
          [&] {
            const std::optional<RegistryValue> value = ReadStoredSoundsSwitch();
            return value && value->type == REG_DWORD && value->bytes == stored;
          },
          2s)) {
    Fail(std::string("Sons did not store the sounds ") + (soundsOn_ ? "on" : "off"));
  }
}

void RandomUse::RewriteAndReload() {
  shelf_.Rewrite(data_);
  Note(shelf_.lastEncoding());
  ChooseInMenu(MenuCommand::Reload);
  Loaded(data_);
}

void RandomUse::FilmAddedElsewhere() {
  AddFilmElsewhere();
}

void RandomUse::AddFilmElsewhere() {
  if (!shelf_.Holds(data_)) {
    Note("no data file to change");
    return;
  }
  shelf_.AddFilm(data_);
  titles_ = shelf_.Titles(data_);
  Note("saved in " + shelf_.lastEncoding());
}

void RandomUse::About() {
  const char* const kWays[] = {"OK", "Enter", "Escape", "the close box"};
  const int way = dice_.Roll(4);
  Note(kWays[way]);
  ChooseInMenu(MenuCommand::About);
  const HWND about = WaitModal(WaitTopWindow(app_->pid(), L"ZapotineAbout"), "the About box");
  if (IsWindowEnabled(Main())) {
    Fail("the main window takes input under the About box");
  }
  switch (way) {
    case 0:
      Click(DescendantWithId(about, IDOK));
      break;
    case 1:
      TakeKeyboard(about, "the About box");
      PressKeys({VK_RETURN});
      break;
    case 2:
      TakeKeyboard(about, "the About box");
      PressKeys({VK_ESCAPE});
      break;
    default: {
      const std::optional<POINT> closeBox = CloseBoxOf(about);
      if (!closeBox) {
        Fail("the About box has no close box");
      }
      ClickAt(*closeBox);
    }
  }
  if (!WaitFor([&] { return !IsWindowVisible(about); }, 2s)) {
    Fail(std::string("the About box stayed open after ") + kWays[way]);
  }
}

void RandomUse::DeleteAndReload() {
  shelf_.Remove(data_);
  ChooseInMenu(MenuCommand::Reload);
  Recover(true);
}

void RandomUse::Drop() {
  std::vector<fs::path> files{shelf_.Existing()};
  if (dice_.Chance(30)) {
    files.push_back(shelf_.Existing());
  }
  Note(std::to_string(files.size()) + " file(s)");
  std::vector<std::wstring> names;
  for (const fs::path& file : files) {
    names.push_back(file.wstring());
  }
  if (!DropFiles(app_->process(), Main(), names)) {
    Fail("the drop could not be made");
  }
  // The first of them opens, and the choice and À deux go.
  decade_ = 0;
  together_ = false;
  Loaded(files.front());
}

void RandomUse::DropFolder() {
  if (!DropFiles(app_->process(), Main(), {shelf_.MakeFolder().wstring()})) {
    Fail("the drop could not be made");
  }
  Recover(false);
}

void RandomUse::QuitAndStartAgain() {
  const bool missing = dice_.Chance(35);
  canPutBack_ = false;
  ChooseInMenu(MenuCommand::Quit);
  const std::optional<DWORD> code = app_->process().WaitExit();
  if (!code) {
    Fail("Quitter did not end the program");
  }
  if (*code != 0) {
    Fail("the program ended with exit code " + std::to_string(*code));
  }
  if (missing) {
    Note("the remembered file deleted");
    shelf_.Remove(data_);
  }
  app_.reset();
  decade_ = 0;  // never stored
  together_ = false;
  app_.emplace(gProgram, shelf_.folder());
  if (missing) {
    Recover(true);
  } else {
    Loaded(data_);
  }
  if (app_->WaitMainWindow() == nullptr) {
    Fail("the main window never came");
  }
}

// "Vu !" on the title on screen once it is whole; with nothing to take out, the item is greyed and
// the key does nothing, which a person sees and leaves.
void RandomUse::MarkSeen(bool byMenu) {
  if (seenOnScreen_) {
    Note("nothing to take out");
    return;
  }
  if (titles_.size() < 2) {
    Note("the last title stays");  // a file of no title would show an empty one
    return;
  }
  // A person waits for the whole title before saying it was seen.
  CheckSettled();
  const std::wstring shown = app_->LabelText();
  if (byMenu) {
    ChooseInMenu(MenuCommand::MarkSeen);
  } else {
    TakeKeyboard(Main(), "the main window");
    PressKeys({VK_DELETE});
  }
  if (std::find(titles_.begin(), titles_.end(), shown) == titles_.end()) {
    // Saved from the editor without it: the box says this one is gone, and nothing changes.
    const HWND box = WaitModal(app_->WaitErrorBox(), "the box of a title no longer in the file");
    Note("not in the file any more");
    CloseErrorBox(box, dice_.Roll(3));
    return;
  }
  if (!WaitFor([&] { return app_->LabelText() == shown + L" : vu !"; }, 5s)) {
    Fail("\"Vu !\" did not mark \"" + Utf8FromWide(shown) + "\" as seen");
  }
  Note(Utf8FromWide(shown));
  shelf_.TakenOut(data_, shown);
  titles_ = shelf_.Titles(data_);
  seenOnScreen_ = shown;
  lastSeen_ = shown;
  canPutBack_ = true;
}

void RandomUse::PutBack(bool byMenu) {
  if (!canPutBack_ || listStale_) {
    Note("nothing to put back");
    return;
  }
  // The person may have asked for the next title before changing their mind.
  const bool anotherFirst = seenOnScreen_ && dice_.Chance(40);
  // Since "Vu !", another program may have changed the file: the title then goes back at its end.
  const bool changedMeanwhile = dice_.Chance(50);
  // With another title on screen afterwards, the person marks that one seen: the one they meant.
  const bool thenMarkSeen = dice_.Chance(70);
  const bool markByMenu = dice_.Chance(50);
  if (anotherFirst) {
    Note("Un autre... first");
    const std::wstring seen = app_->LabelText();
    Click(app_->Button());
    if (!WaitFor([&] { return app_->LabelText() != seen; }, 2s)) {
      Fail("the press on \"Un autre...\" started no new title");
    }
    seenOnScreen_.reset();
    replaced_.clear();
  }
  if (changedMeanwhile) {
    AddFilmElsewhere();
  }
  const std::wstring title = lastSeen_;
  if (byMenu) {
    ChooseInMenu(MenuCommand::PutBack);
  } else {
    TakeKeyboard(Main(), "the main window");
    PressKeys({VK_CONTROL, 'Z'});
  }
  shelf_.PutBack(data_, title);
  titles_ = shelf_.Titles(data_);
  canPutBack_ = false;
  if (seenOnScreen_) {
    seenOnScreen_.reset();
    if (!WaitFor([&] { return app_->LabelText() == title && app_->RevealDone(titles_); }, 5s)) {
      Fail("\"Remettre\" did not show \"" + Utf8FromWide(title) + "\" in navy again");
    }
  } else if (thenMarkSeen) {
    Note("then Vu ! on the title on screen");
    MarkSeen(markByMenu);
  }
}

void RandomUse::Tonight() {
  const std::vector<int> decades = Decades();
  // The submenu's items, separators left out: the whole list first, "Toutes les époques" sixth,
  // then the decades; a list without years offers only the whole list.
  int item = 0;
  int decade = 0;
  const int roll = decades.empty() ? 0 : dice_.Roll(static_cast<int>(decades.size()) + 2);
  if (roll == 1) {
    item = 5;
  } else if (roll >= 2) {
    item = 6 + roll - 2;
    decade = decades[static_cast<std::size_t>(roll - 2)];
  }
  Note(item == 0   ? "Toute la liste"
       : item == 5 ? "Toutes les époques"
                   : "Années " + std::to_string(decade));
  RestHandOnButton();
  const HWND menu = app_->OpenMenu();
  if (menu == nullptr) {
    Fail("the context menu did not open");
  }
  // Vu !, Remettre, then Ce soir, whose submenu opens with its first item selected.
  for (int i = 0; i < 3; ++i) {
    PostKey(menu, VK_DOWN);
  }
  PostKey(menu, VK_RIGHT);
  if (!WaitFor([&] { return TopWindows(app_->pid(), L"#32768", true).size() == 2; })) {
    Fail("the Ce soir submenu did not open");
  }
  for (int i = 0; i < item; ++i) {
    PostKey(menu, VK_DOWN);
  }
  PostKey(menu, VK_RETURN);
  if (!WaitFor([&] { return TopWindows(app_->pid(), L"#32768", true).empty(); })) {
    Fail("the context menu did not close");
  }
  if (together_ && decade != 0 && InCommon(decade).empty()) {
    // No film of both lists is of that decade: a box says so, and nothing changes.
    const HWND box =
        WaitModal(WaitTopWindow(app_->pid(), L"#32770", L"Ce soir"), "the box of Ce soir");
    CloseErrorBox(box, dice_.Roll(2));
    unchanged_ = true;
    return;
  }
  decade_ = decade;
  drew_ = true;
}

void RandomUse::Together() {
  if (together_) {
    Note("ended");
    ChooseInMenu(MenuCommand::Together);
    together_ = false;
    drew_ = true;
    if (!HoldsFor([&] { return Alone(); }, 300ms)) {
      Fail("ending A deux opened a window");
    }
    return;
  }
  const bool cancel = dice_.Chance(20);
  ChooseInMenu(MenuCommand::Together);
  const HWND dialog = WaitModal(app_->WaitOpenDialog(), "the dialog of A deux");
  if (TextOf(dialog) != L"Films en commun avec...") {
    Fail("the dialog of A deux is titled \"" + Utf8FromWide(TextOf(dialog)) + "\"");
  }
  if (cancel) {
    Note("cancelled");
    unchanged_ = true;
    return CancelDialog(dialog, dice_.Roll(2));
  }
  // Some of the list's titles, maybe none, and a film of the second file's own, in UTF-8.
  std::vector<std::wstring> titles;
  for (const std::wstring& title : titles_) {
    if (dice_.Chance(60)) {
      titles.push_back(title);
    }
  }
  titles.push_back(L"Un film d'ailleurs n\u00b0" + std::to_wstring(++seconds_));
  std::string bytes = "\xEF\xBB\xBF";
  for (const std::wstring& title : titles) {
    bytes += Utf8FromWide(title) + "\r\n";
  }
  const fs::path second = shelf_.folder() / (L"\u00e0 deux " + std::to_wstring(seconds_) + L".txt");
  {
    std::ofstream out(second, std::ios::binary);
    out << bytes;
  }
  second_ = second;
  secondTitles_ = titles;
  secondBytes_ = bytes;
  const std::size_t common = InCommon(0).size();
  const std::size_t kept = InCommon(decade_).size();
  Note(std::to_string(common) + " in common, " + std::to_string(kept) + " kept");
  OpenInDialog(dialog, second);
  if (kept != 0) {
    together_ = true;
    drew_ = true;
    return;
  }
  unchanged_ = true;
  const HWND box = WaitModal(WaitTopWindow(app_->pid(), L"#32770", L"\u00c0 deux"),
                             "the box of no film in common");
  const std::wstring expected = L"Aucun film de \u00ab " + data_.filename().wstring() +
                                L" \u00bb n'est aussi dans \u00ab " + second.filename().wstring() +
                                L" \u00bb.";
  if (BoxText(box) != expected) {
    Fail("the box of A deux says \"" + Utf8FromWide(BoxText(box)) + "\"");
  }
  CloseErrorBox(box, dice_.Roll(2));
}

}  // namespace zapotine::e2e
